#pragma once
#include <ctime>
#include <string>
#include <sys/types.h>

// An X server (Xvfb) of a test's own, for tests that do to the server what
// they must not do to the one their binary runs on: take it away while
// clients are connected. The server picks a free display; Start waits for it
// at most a given number of seconds. The destructor ends a server that still
// runs, and the server dies with the test process however that ends.
// Threads: the test's thread.
class YXvfbServer {
public:
    YXvfbServer() = default;
    ~YXvfbServer();
    YXvfbServer(const YXvfbServer&) = delete;
    YXvfbServer& operator=(const YXvfbServer&) = delete;

    // Starts the server, without the GLX extension unless withGLX; false
    // when Xvfb is missing or gave no display within seconds.
    bool Start(double seconds = 10.0, bool withGLX = true);
    // ":N", empty before Start succeeded.
    const std::string& Name() const noexcept { return name; }
    // The server's process while it is ours to end, else -1: for a test
    // that ends it otherwise, as a crash would.
    pid_t ProcessId() const noexcept { return server; }
    // Ends the server and reaps it. Asked to stop (SIGTERM), it closes its
    // clients' connections and removes its socket file itself; one that
    // has not ended within 5 s is killed. The socket file a killed server
    // leaves is removed only while it is still the one that server made: by
    // then another server may have taken the number and made its own.
    void Kill() noexcept;

private:
    // Removes the socket file the server made, if it is still that file.
    void RemoveLeftSocket() const noexcept;

    pid_t server = -1;
    std::string name;
    // The server's socket file as Start found it, to tell it from another
    // server's file at the same path (an inode number alone may be reused).
    dev_t socketDevice = 0;
    ino_t socketInode = 0;
    timespec socketMade{};
};
