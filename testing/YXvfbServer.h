#pragma once
#include <string>
#include <sys/types.h>

// An X server (Xvfb) of a test's own, for tests that do to the server what
// they must not do to the one their binary runs on: kill it while clients
// are connected. The server picks a free display; Start waits for it at
// most a given number of seconds. The destructor kills a server that still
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
    // Kills the server (SIGKILL, as a crash ends it), reaps it and removes
    // the lock and socket files it leaves.
    void Kill() noexcept;

private:
    pid_t server = -1;
    std::string name;
};
