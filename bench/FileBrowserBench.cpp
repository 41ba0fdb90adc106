// The file browser on folders of the sizes users have (a sample library, a
// downloads folder): 1,000, 10,000 and 100,000 entries. Each row should grow
// linearly with its size; peak_MB is the most memory the row held at once.
// - FileListing: the names of a folder of files (YFile::GetFileList).
// - FileListShown: the file list with its icons, listed, laid out and its
//   first page painted by the software drawer.
// - FileListFolders and FileListFoldersWithIcons: a file list that shows
//   folders, listed on a folder of sub-folders, without icons and with them
//   (each sub-folder's own picture looked for, the folders above once).
// - FileWindow: the file selection window opened on the folder.
// - FolderPictureBelow: the icons of the sub-folders of a folder whose
//   ".directoryicon" is a 4096 x 4096 picture, which is refused.
// - DirectoryTreeFolders and DirectoryTreeFiles: a decorated directory tree
//   on a folder of sub-folders (or of files, listed too), opened, laid out
//   and painted.
// - SelectorNavigate: the file selector stepping between the first and the
//   last of the sub-folders.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <string>

#include "PeakMemory.h"
#include "graphics/YBitmap.h"
#include "graphics/YPNGImage.h"
#include "graphics/fileicons/YFileIconBitmaps.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileList.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/dialogs/YFileSelector.h"
#include "runtime/YFile.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTextStyleDrawer.h"

namespace FileBrowserBenchDetail {

enum class Contents { Files, Folders, FoldersBelowPicture };

// One folder per contents and size, made once per process: empty files
// "take <i>.wav" or sub-folders "folder <i>".
const YTemporaryFolder& Fixture(Contents contents, int32_t n) {
    static std::map<std::pair<Contents, int32_t>, std::unique_ptr<YTemporaryFolder>> made;
    auto& slot = made[{contents, n}];
    if (slot) return *slot;
    slot = std::make_unique<YTemporaryFolder>();
    const std::string& root = slot->Path();
    if (contents == Contents::FoldersBelowPicture) {
        YBitmap picture(4096, 4096);
        SaveBitmapAsPNG(picture, YString::FromUtf8((root + "/.directoryicon").c_str()));
    }
    for (int32_t i = 0; i < n; ++i) {
        if (contents == Contents::Files) {
            const int file = ::open((root + "/take " + std::to_string(i) + ".wav").c_str(),
                                    O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            if (file >= 0) ::close(file);
        } else {
            ::mkdir((root + "/folder " + std::to_string(i)).c_str(), 0755);
        }
    }
    return *slot;
}

YString FolderText(const YTemporaryFolder& folder) {
    return YString::FromUtf8(folder.Path().c_str());
}

// A control of the size, made by make (given its window), alone in an open
// window of that size; deleting the window deletes it.
template <typename Make> auto* InWindow(YRecordingGUIFixture& gui, YPoint size, Make make) {
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    auto* control = make(window);
    control->Clear(YControlFlag::GrowToMinimal);
    control->size = size;
    gui.OpenWindow(window, {0, 0}, size);
    return control;
}

// Paints the control's first page as the software drawer would on screen.
void PaintPage(YControl& control) {
    YBitmap bitmap(control.size.x, control.size.y);
    YTextStyleDrawer drawer(&bitmap);
    control.Paint(drawer);
    benchmark::DoNotOptimize(bitmap.GetPixels());
}

void BM_FileListing(benchmark::State& state) {
    const YTemporaryFolder& folder = Fixture(Contents::Files, int32_t(state.range(0)));
    const YString path = FolderText(folder);
    PeakMemory peak;
    for (auto _ : state) {
        YStringArray names;
        YFile::GetFileList(false, true, path, path, false, names, nullptr, nullptr);
        benchmark::DoNotOptimize(names.Count());
    }
    peak.Report(state);
}

void BM_FileListShown(benchmark::State& state) {
    const YTemporaryFolder& folder = Fixture(Contents::Files, int32_t(state.range(0)));
    const YString path = FolderText(folder);
    YRecordingGUIFixture gui;
    PeakMemory peak;
    for (auto _ : state) {
        YFileList* list = InWindow(gui, {600, 400}, [](YControl* window) {
            return new YFileList(window, YString::Static("files"), false, true);
        });
        list->SetDirectory(path, nullptr);
        list->GetParent()->Relayout();
        PaintPage(*list);
        benchmark::DoNotOptimize(list->Count());
        delete list->GetParent();
    }
    peak.Report(state);
}

void ListFolders(benchmark::State& state, bool icons) {
    const YTemporaryFolder& folder = Fixture(Contents::Folders, int32_t(state.range(0)));
    const YString path = FolderText(folder);
    YRecordingGUIFixture gui;
    PeakMemory peak;
    for (auto _ : state) {
        YFileList* list = InWindow(gui, {600, 400}, [icons](YControl* window) {
            return new YFileList(window, YString::Static("folders"), true, icons);
        });
        list->SetDirectory(path, nullptr);
        benchmark::DoNotOptimize(list->Count());
        delete list->GetParent();
    }
    peak.Report(state);
}

void BM_FileListFolders(benchmark::State& state) {
    ListFolders(state, false);
}

void BM_FileListFoldersWithIcons(benchmark::State& state) {
    ListFolders(state, true);
}

void BM_FileWindow(benchmark::State& state) {
    const YTemporaryFolder& folder = Fixture(Contents::Files, int32_t(state.range(0)));
    YRecordingGUIFixture gui;
    YControl* caller =
        gui.OpenWindow(new YControl(gui.Context(), YString::Static("caller")), {0, 0}, {300, 200});
    PeakMemory peak;
    for (auto _ : state) {
        auto window = OpenFileDialogWindow(*caller, YString::Static("Bench"), 1, YString::Static("Save"),
                                           nullptr, FolderText(folder), 62);
        window->Relayout();
        benchmark::DoNotOptimize(window.get());
    }
    peak.Report(state);
    delete caller;
}

void BM_FolderPictureBelow(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const YTemporaryFolder& folder = Fixture(Contents::FoldersBelowPicture, n);
    PeakMemory peak;
    for (auto _ : state) {
        int32_t shown = 0;
        for (int32_t i = 0; i < n; ++i)
            shown +=
                GetFileIcon(YString::FromUtf8(folder.PathOf("folder " + std::to_string(i)).c_str())) ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    peak.Report(state);
}

void OpenTree(benchmark::State& state, Contents contents) {
    const YTemporaryFolder& folder = Fixture(contents, int32_t(state.range(0)));
    YRecordingGUIFixture gui;
    PeakMemory peak;
    for (auto _ : state) {
        YDirectoryTree* tree = InWindow(gui, {300, 400}, [&](YControl* window) {
            return new YDirectoryTree(window, YString::Static("tree"), FolderText(folder),
                                      contents == Contents::Files, true);
        });
        tree->GetParent()->Relayout();
        PaintPage(*tree);
        benchmark::DoNotOptimize(tree->GetRowCount());
        delete tree->GetParent();
    }
    peak.Report(state);
}

void BM_DirectoryTreeFolders(benchmark::State& state) {
    OpenTree(state, Contents::Folders);
}

void BM_DirectoryTreeFiles(benchmark::State& state) {
    OpenTree(state, Contents::Files);
}

void BM_SelectorNavigate(benchmark::State& state) {
    const int32_t n = int32_t(state.range(0));
    const YTemporaryFolder& folder = Fixture(Contents::Folders, n);
    YRecordingGUIFixture gui;
    YFileSelector* selector = InWindow(gui, {600, 400}, [&](YControl* window) {
        return new YFileSelector(window, YString::Static("selector"), FolderText(folder), nullptr, 56);
    });
    selector->GetParent()->Relayout();
    const YString first = YString::Static("folder 0");
    const YString last = YString::FromUtf8(("folder " + std::to_string(n - 1)).c_str());
    bool atFirst = false;
    PeakMemory peak;
    for (auto _ : state) {
        selector->Navigate(atFirst ? last : first, YString());
        atFirst = !atFirst;
    }
    peak.Report(state);
    delete selector->GetParent();
}

#define FILE_BROWSER_SIZES(name)                                                                             \
    BENCHMARK(name)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3)

FILE_BROWSER_SIZES(BM_FileListing);
FILE_BROWSER_SIZES(BM_FileListShown);
FILE_BROWSER_SIZES(BM_FileListFolders);
FILE_BROWSER_SIZES(BM_FileListFoldersWithIcons);
FILE_BROWSER_SIZES(BM_FileWindow);
FILE_BROWSER_SIZES(BM_FolderPictureBelow);
FILE_BROWSER_SIZES(BM_DirectoryTreeFolders);
FILE_BROWSER_SIZES(BM_DirectoryTreeFiles);
FILE_BROWSER_SIZES(BM_SelectorNavigate);

} // namespace FileBrowserBenchDetail
