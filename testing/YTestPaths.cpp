/*
 * Locates the build and source folders once per process and joins relative paths onto them. The
 * search climbs from the target of /proc/self/exe, so the working directory plays no part. Its
 * result sits in a function-local static shared by the public functions, which pass it through a
 * helper that reports an empty folder as a test failure.
 */
#include "testing/YTestPaths.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include <gtest/gtest.h>

namespace {

struct Folders {
    std::filesystem::path build;
    std::filesystem::path source;
};

Folders FindFolders() {
    Folders found;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return found;
    for (std::filesystem::path folder = program.parent_path(); !folder.empty();
         folder = folder.parent_path()) {
        std::ifstream cache(folder / "CMakeCache.txt");
        if (cache) {
            found.build = folder;
            const std::string_view key = "CMAKE_HOME_DIRECTORY:INTERNAL=";
            // Without this key in the cache, source stays empty while build is set, so only source
            // paths fail.
            for (std::string line; std::getline(cache, line);)
                if (line.starts_with(key)) found.source = line.substr(key.size());
            break;
        }
        // The parent of "/" is "/" itself, so the loop's own condition would never end it there.
        if (folder == folder.root_path()) break;
    }
    return found;
}

const Folders& TheFolders() {
    static const Folders folders = FindFolders();
    return folders;
}

// ADD_FAILURE doesn't return, so the caller carries on with the bare relative path.
std::string Below(const std::filesystem::path& folder, std::string_view relative, const char* what) {
    if (folder.empty()) {
        ADD_FAILURE() << "the test program lies in no build folder, so it finds no " << what;
        return std::string(relative);
    }
    return (folder / relative).string();
}

} // namespace

std::string YTestBuildPath(std::string_view relative) {
    return Below(TheFolders().build, relative, "build folder");
}

std::string YTestSourcePath(std::string_view relative) {
    return Below(TheFolders().source, relative, "source tree");
}

std::string YTestScreenshotPath(std::string_view name) {
    const std::filesystem::path path = std::filesystem::path(YTestBuildPath("screenshots")) / name;
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    return path.string();
}

std::string YTestBundlePath() {
    return YTestBuildPath("OstrelCompressor.vst3");
}

std::string YTestPluginBinaryPath() {
    return YTestBundlePath() + "/Contents/x86_64-linux/OstrelCompressor.so";
}
