/*
 * Makes a uniquely named folder on construction, serves file operations on names relative to it,
 * and removes the tree on destruction. Construction and most operations report trouble by
 * throwing, while the clean-up ignores errors, since a destructor must not throw.
 */
#include "testing/YTemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace {

// Outside a running test the prefix is "YTests". With /tmp as the temporary folder, the suite
// "Desktops/Menu" gives /tmp/Desktops-Menu.XXXXXX; a slash left in would name a parent folder that
// does not exist.
std::string FolderPattern() {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string prefix = test ? test->test_suite_name() : "YTests";
    // A parameterised suite's name holds its instantiation's ("Desktops/...").
    std::replace(prefix.begin(), prefix.end(), '/', '-');
    return (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
}

} // namespace

YTemporaryFolder::YTemporaryFolder() {
    std::string pattern = FolderPattern();
    // mkdtemp replaces the X's in the string itself, so the pattern is the real path afterwards.
    if (!mkdtemp(pattern.data())) {
        // Read first, as reporting the failure may change errno.
        const std::string reason = std::strerror(errno);
        ADD_FAILURE() << "no temporary folder: " << reason;
        // No test may write beside a folder that is not there.
        throw std::runtime_error("no temporary folder: " + reason);
    }
    path = pattern;
}

YTemporaryFolder::~YTemporaryFolder() {
    std::error_code ignored;
    // Tests make folders read-only; the owner gets the rights back to remove them.
    const auto writable = [&](const std::filesystem::path& folder) {
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    };
    writable(path);
    // The iterator yields a folder before it descends into it, so the rights are back by the time
    // the next increment opens that folder. Links are skipped because changing rights through one
    // would reach its target, which may lie outside this tree.
    for (auto it = std::filesystem::recursive_directory_iterator(path, ignored);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
        if (it->is_directory(ignored) && !it->is_symlink(ignored)) writable(it->path());
    std::filesystem::remove_all(path, ignored);
}

YString YTemporaryFolder::Text() const {
    return YString::FromUtf8(path);
}

YString YTemporaryFolder::TextOf(const std::string& name) const {
    return YString::FromUtf8(PathOf(name));
}

// An existing file is replaced, not appended to.
void YTemporaryFolder::WriteFile(const std::string& name, const std::string& bytes) const {
    const std::filesystem::path file(PathOf(name));
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string YTemporaryFolder::ReadFile(const std::string& name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void YTemporaryFolder::MakeFolder(const std::string& name) const {
    std::filesystem::create_directories(PathOf(name));
}

// The target is not resolved against this folder and need not exist, so dangling links can be
// made; a relative target counts from the link's own folder.
void YTemporaryFolder::MakeLink(const std::string& target, const std::string& name) const {
    std::filesystem::create_symlink(target, PathOf(name));
}

std::vector<std::string> YTemporaryFolder::Names(const std::string& name) const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(PathOf(name)))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified; sorting lets tests compare the whole list.
    std::sort(names.begin(), names.end());
    return names;
}
