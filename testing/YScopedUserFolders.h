#pragma once
#include <string>

#include "testing/YScopedEnvironment.h"
#include "testing/YTemporaryFolder.h"

// Points HOME, TMPDIR and the XDG folders into a temporary folder and makes
// the system folder table read them again, so that no test touches the real
// user's folders; restores both when destroyed.
// Threads: the test's own thread.
class YScopedUserFolders {
public:
    explicit YScopedUserFolders(const YTemporaryFolder& folder);
    ~YScopedUserFolders();
    YScopedUserFolders(const YScopedUserFolders&) = delete;
    YScopedUserFolders& operator=(const YScopedUserFolders&) = delete;

    // Sets one more variable and makes the folder table read it.
    void Set(const char* name, const std::string& value);
    const std::string& Home() const { return home; }

private:
    std::string home;
    YScopedEnvironment environment;
};
