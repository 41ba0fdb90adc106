#include "testing/YXvfbServer.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "testing/YTestDeadline.h"

namespace {

std::string SocketPath(const std::string& name) {
    return "/tmp/.X11-unix/X" + name.substr(1);
}

// Whether the process has ended within seconds; it is left unreaped, so
// that its id cannot pass to another process meanwhile.
bool EndsWithin(pid_t process, double seconds) noexcept {
    const YTestDeadline deadline(seconds);
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_PID, id_t(process), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == process)
            return true;
        if (deadline.Passed()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

} // namespace

YXvfbServer::~YXvfbServer() {
    Kill();
}

bool YXvfbServer::Start(double seconds, bool withGLX) {
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    const pid_t parent = ::getpid();
    server = ::fork();
    if (server == 0) {
        // The server goes with the test process, however that ends; it
        // writes its display number to descriptor 3. Only async-signal-safe
        // calls here (and execlp).
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) _exit(127);
        if (pipeFds[1] == 3)
            ::fcntl(3, F_SETFD, 0);
        else
            ::dup2(pipeFds[1], 3);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, 1);
        ::dup2(quiet, 2);
        if (withGLX)
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
        else
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     "-extension", "GLX", static_cast<char*>(nullptr));
        _exit(127);
    }
    ::close(pipeFds[1]);
    if (server < 0) {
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
    struct stat made {};
    if (::stat(SocketPath(name).c_str(), &made) == 0) {
        socketDevice = made.st_dev;
        socketInode = made.st_ino;
        socketMade = made.st_ctim;
    }
    return true;
}

void YXvfbServer::Kill() noexcept {
    if (server <= 0) return;
    ::kill(server, SIGTERM);
    if (!EndsWithin(server, 5.0)) {
        ::kill(server, SIGKILL);
        EndsWithin(server, 10.0);
    }
    // Ended, not yet reaped. A killed server (past the deadline, or by the
    // test) has left its socket file.
    if (!name.empty()) RemoveLeftSocket();
    ::waitpid(server, nullptr, 0);
    server = -1;
}

void YXvfbServer::RemoveLeftSocket() const noexcept {
    // Xvfb choosing its display (-displayfd) makes no lock file, only the
    // socket file.
    const std::string path = SocketPath(name);
    struct stat now {};
    if (::stat(path.c_str(), &now) != 0) return;
    if (now.st_dev == socketDevice && now.st_ino == socketInode && now.st_ctim.tv_sec == socketMade.tv_sec &&
        now.st_ctim.tv_nsec == socketMade.tv_nsec)
        ::unlink(path.c_str());
}
