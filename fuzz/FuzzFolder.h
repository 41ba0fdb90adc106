// A folder of a fuzzing process's own, for targets that read real files.
// libFuzzer ends a timed run with exit(), which removes the folder with what
// is in it; a finding's abort leaves it beside the finding.

#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class FuzzFolder {
public:
    // pattern: a path ending in "XXXXXX", as mkdtemp takes it.
    explicit FuzzFolder(std::string pattern) : path(std::move(pattern)) {
        if (!mkdtemp(path.data())) std::abort();
    }
    ~FuzzFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    FuzzFolder(const FuzzFolder&) = delete;
    FuzzFolder& operator=(const FuzzFolder&) = delete;

    const std::string& Path() const { return path; }

private:
    std::string path;
};
