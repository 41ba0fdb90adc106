#include "testing/YXvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

YXvfbServer::~YXvfbServer() {
    Kill();
}

bool YXvfbServer::Start(double seconds) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    // The server writes its display number to descriptor 3.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char program[] = "Xvfb";
    char displayFd[] = "-displayfd", three[] = "3", screenOption[] = "-screen", zero[] = "0",
         geometry[] = "1024x768x24", noListen[] = "-nolisten", tcp[] = "tcp";
    char* arguments[] = {program, displayFd, three, screenOption, zero, geometry, noListen, tcp, nullptr};
    const int spawned = posix_spawnp(&server, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (spawned != 0) {
        server = -1;
        ::close(pipeFds[0]);
        return false;
    }
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (::poll(&fd, 1, int(left.count())) <= 0) continue;
        char c = 0;
        if (::read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(pipeFds[0]);
    if (number.empty()) {
        Kill();
        return false;
    }
    name = ":" + number;
    return true;
}

void YXvfbServer::Kill() noexcept {
    if (server <= 0) return;
    ::kill(server, SIGKILL);
    ::waitpid(server, nullptr, 0);
    server = -1;
    // A killed server leaves its lock and socket files behind.
    if (name.empty()) return;
    const std::string number = name.substr(1);
    ::unlink(("/tmp/.X" + number + "-lock").c_str());
    ::unlink(("/tmp/.X11-unix/X" + number).c_str());
}
