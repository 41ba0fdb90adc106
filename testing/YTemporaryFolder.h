#pragma once
#include <string>
#include <vector>

#include "core/YString.h"

// A fresh folder under the system's temporary folder for tests that need
// real files, removed with everything in it when destroyed (read-only
// folders inside get their owner's rights back first). The folder's name
// starts with the running test suite's name, so a left-over one shows whose
// it was. Construction fails the test, and throws, when no folder can be made.
// Threads: the test's own thread.
class YTemporaryFolder {
public:
    YTemporaryFolder();
    ~YTemporaryFolder();
    YTemporaryFolder(const YTemporaryFolder&) = delete;
    YTemporaryFolder& operator=(const YTemporaryFolder&) = delete;

    const std::string& Path() const { return path; }
    std::string PathOf(const std::string& name) const { return path + "/" + name; }
    // The same paths as the framework's text.
    YString Text() const;
    YString TextOf(const std::string& name) const;

    // Creates the folders on the way.
    void WriteFile(const std::string& name, const std::string& bytes) const;
    // The whole file; empty when it cannot be read.
    std::string ReadFile(const std::string& name) const;
    void MakeFolder(const std::string& name) const;
    // A symbolic link named name holding target as it is.
    void MakeLink(const std::string& target, const std::string& name) const;
    // The names in a folder, sorted.
    std::vector<std::string> Names(const std::string& name = ".") const;

private:
    std::string path;
};
