/*
 * Changes of the environment made here are followed by a reset of YFile's folder table, while the
 * environment member logs the old values and puts them back on destruction.
 */
#include "testing/YScopedUserFolders.h"

#include <filesystem>
#include <optional>

#include "runtime/YFile.h"

YScopedUserFolders::YScopedUserFolders(const YTemporaryFolder& folder) : home(folder.PathOf("home")) {
    std::filesystem::create_directories(home);
    environment.Set("HOME", home);
    // Inherited values could name folders outside the temporary home, so these are removed rather
    // than redirected.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR",
                             "XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"})
        environment.Set(name, std::nullopt);
    // Temporary folders made inside the test are made here, so it must exist.
    std::filesystem::create_directories(folder.PathOf("tmp"));
    environment.Set("TMPDIR", folder.PathOf("tmp"));
    YFile::ResetSystemFolders();
}

YScopedUserFolders::~YScopedUserFolders() {
    YFile::ResetSystemFolders();
}

void YScopedUserFolders::Set(const char* name, const std::string& value) {
    environment.Set(name, value);
    YFile::ResetSystemFolders();
}
