// The data paths of YModule: the vendor's per-user and machine-wide folders
// and the files in them.
#include <atomic>

#include "core/YException.h"
#include "io/module/YModule.h"
#include "runtime/YFile.h"

namespace YDataPathsDetail {

// Null selects YFile's system folders. Constant-initialised, so static constructors elsewhere can
// already look up paths.
constinit std::atomic<YModule::FolderSource> folderSource{nullptr};

YString VendorFolder(int32_t index) {
    // Loaded once into a local: a second load for the call could see null if another thread swaps
    // the source after the test.
    const YModule::FolderSource source = folderSource.load();
    return source ? source(index) : YFile::GetSystemFolder(index);
}

YString FolderPath(int32_t index, const YString& productPath) {
    return YFile::GetAbsolutePath(YFile::CombinePath(VendorFolder(index), productPath));
}

YString UserFile(const YString& productPath, const YString& fileName, bool copy) {
    // Passing false for fallBack keeps this path in the user folder, which is created if missing,
    // so the copy below has a place to go.
    const YString result = YFile::CombinePath(YModule::GetDataPath_User(productPath, false), fileName);
    // A file the user already has is never overwritten by the machine-wide one.
    if (copy && !YFile::Exists(result))
        GuardBorder("YModule::GetDataPath_File_User", [&] {
            const YString global = YFile::CombinePath(YModule::GetDataPath_Global(productPath), fileName);
            // Nothing to copy is no failure: the caller finds the file missing.
            if (YFile::Exists(global)) YFile::CopyTree(global, result);
        });
    return result;
}

} // namespace YDataPathsDetail

// Hands back the previous source so the caller can restore it. No path is cached, so the next
// look-up uses the new source.
YModule::FolderSource YModule::SetSystemFolderSource(FolderSource source) noexcept {
    return YDataPathsDetail::folderSource.exchange(source);
}

YString YModule::GetDataPath_User(YString productPath, bool fallBack) {
    const YString path = YDataPathsDetail::FolderPath(YFile::kVendorUserFolder, productPath);
    if (YFile::Exists(path)) return path;
    // The fallback applies only while the user folder is missing, and leaves it uncreated.
    if (fallBack) return GetDataPath_Global(productPath);
    GuardBorder("YModule::GetDataPath_User", [&] { YFile::CreatePath(path); });
    return path;
}

YString YModule::GetDataPath_Global(YString productPath) {
    const YString path = YDataPathsDetail::FolderPath(YFile::kVendorMachineFolder, productPath);
    GuardBorder("YModule::GetDataPath_Global", [&] { YFile::CreatePath(path); });
    return path;
}

// YModule::Initialize fills an empty folder name from the library's file name, so a library
// "Gain.so" looks in "Gain".
YString YModule::GetDataPath_File_User(const YModule& module, YString fileName, bool copy) {
    return YDataPathsDetail::UserFile(module.GetDataFolderName(), fileName, copy);
}

YString YModule::GetDataPath_File_User(YString fileName, bool copy) {
    return YDataPathsDetail::UserFile(YString(), fileName, copy);
}

// Builds the path without checking that the file exists, though the folder look-up may create the
// folder.
YString YModule::GetDataPath_File_Global(const YModule& module, YString fileName) {
    return YFile::CombinePath(GetDataPath_Global(module.GetDataFolderName()), fileName);
}

YString YModule::GetDataPath_File_Global(YString fileName) {
    return YFile::CombinePath(GetDataPath_Global(YString()), fileName);
}
