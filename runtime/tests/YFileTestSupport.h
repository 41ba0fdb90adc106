#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/YString.h"
#include "runtime/YFile.h"

// Real files and folders for the file-system tests: a fresh folder under the
// system's temporary folder, removed with everything in it, and environment
// variables changed for one test only, so that no test touches the real
// user's folders.
namespace YFileTestSupport {

inline YString FromUtf8(const std::string& text) {
    return YString::FromUtf8(text);
}

class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "YFileTests.XXXXXX").string();
        if (mkdtemp(pattern.data())) path = pattern;
        EXPECT_FALSE(path.empty()) << "no temporary folder";
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        // Tests make folders read-only; the owner gets the rights back to remove them.
        for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string PathOf(const std::string& name) const { return path + "/" + name; }
    // The same path as the framework's text.
    YString TextOf(const std::string& name) const { return YString::FromUtf8(PathOf(name)); }
    YString Text() const { return YString::FromUtf8(path); }

    // Creates the folders on the way.
    void WriteFile(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path file(PathOf(name));
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    std::string ReadFile(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void MakeFolder(const std::string& name) const { std::filesystem::create_directories(PathOf(name)); }
    // A symbolic link named name holding target as it is.
    void MakeLink(const std::string& target, const std::string& name) const {
        std::filesystem::create_symlink(target, PathOf(name));
    }
    // The names in a folder, sorted.
    std::vector<std::string> Names(const std::string& name = ".") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(PathOf(name)))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path;
};

// Sets (or with no value removes) environment variables until destroyed.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() {
        for (auto it = saved.rbegin(); it != saved.rend(); ++it) Apply(it->first.c_str(), it->second);
    }

    void Set(const char* name, std::optional<std::string> value) {
        const char* old = std::getenv(name);
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const char* name, const std::optional<std::string>& value) {
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// Points HOME and the XDG folders into a temporary folder and makes the
// system folder table read them again; restores both when destroyed.
class ScopedUserFolders {
public:
    explicit ScopedUserFolders(const TemporaryFolder& folder) : home(folder.PathOf("home")) {
        std::filesystem::create_directories(home);
        environment.Set("HOME", home);
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DOCUMENTS_DIR", "XDG_DESKTOP_DIR",
                                 "XDG_MUSIC_DIR", "XDG_VIDEOS_DIR", "XDG_PICTURES_DIR"})
            environment.Set(name, std::nullopt);
        environment.Set("TMPDIR", folder.PathOf("tmp"));
        YFile::ResetSystemFolders();
    }
    ~ScopedUserFolders() { YFile::ResetSystemFolders(); }
    ScopedUserFolders(const ScopedUserFolders&) = delete;
    ScopedUserFolders& operator=(const ScopedUserFolders&) = delete;

    void Set(const char* name, const std::string& value) {
        environment.Set(name, value);
        YFile::ResetSystemFolders();
    }
    const std::string& Home() const { return home; }

private:
    std::string home;
    ScopedEnvironment environment;
};

} // namespace YFileTestSupport
