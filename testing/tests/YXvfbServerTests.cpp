#include "testing/YXvfbServer.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testing/YTestDeadline.h"

namespace YXvfbServerTestsDetail {

std::string SocketOf(const std::string& number) {
    return "/tmp/.X11-unix/X" + number;
}
std::string LockOf(const std::string& number) {
    return "/tmp/.X" + number + "-lock";
}

// Whether path still names the file that made was taken of: a file made
// there since, even with the inode number reused, has another change time.
bool SameFile(const std::string& path, const struct stat& made) {
    struct stat now {};
    return ::stat(path.c_str(), &now) == 0 && now.st_dev == made.st_dev && now.st_ino == made.st_ino &&
           now.st_ctim.tv_sec == made.st_ctim.tv_sec && now.st_ctim.tv_nsec == made.st_ctim.tv_nsec;
}

// Whether a server listens on the socket file at path.
bool Listening(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return reached;
}

// The process id a lock file names, or -1.
pid_t LockHolder(const std::string& path) {
    std::ifstream lock(path);
    long holder = -1;
    return lock >> holder ? pid_t(holder) : -1;
}

// An X server started on a display number it is given, as a desktop's is:
// it makes a lock file naming its process beside its socket file. It is
// asked to stop and given 5 s before it is killed.
class NumberedServer {
public:
    NumberedServer() = default;
    NumberedServer(const NumberedServer&) = delete;
    NumberedServer& operator=(const NumberedServer&) = delete;
    ~NumberedServer() {
        if (process <= 0) return;
        ::kill(process, SIGTERM);
        const YTestDeadline deadline(5);
        while (::waitpid(process, nullptr, WNOHANG) != process) {
            if (deadline.Passed()) {
                ::kill(process, SIGKILL);
                ::waitpid(process, nullptr, 0);
                return;
            }
            ::usleep(2000);
        }
    }
    // False when it did not take the number (another server has it) or did
    // not listen within seconds.
    bool Start(const std::string& number, double seconds) {
        const pid_t parent = ::getpid();
        process = ::fork();
        if (process == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) _exit(127);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string display = ":" + number;
            ::execlp("Xvfb", "Xvfb", display.c_str(), "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (process < 0) return false;
        for (const YTestDeadline deadline(seconds); !deadline.Passed(); ::usleep(5000)) {
            if (::waitpid(process, nullptr, WNOHANG) == process) {
                process = -1;
                return false;
            }
            if (LockHolder(LockOf(number)) == process && Listening(SocketOf(number))) return true;
        }
        return false;
    }
    pid_t process = -1;
};

} // namespace YXvfbServerTestsDetail

using namespace YXvfbServerTestsDetail;

// Tests' servers come and go side by side, each display number taken by
// the next server once free: ending one must never take away the files of
// another that holds its number now.
TEST(YXvfbServerTests, EndingAServerRemovesItsOwnFilesOnly) {
    {
        YXvfbServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb did not start (scripts/setup installs it)";
        const std::string socket = SocketOf(server.Name().substr(1));
        ASSERT_TRUE(Listening(socket));
        struct stat made {};
        ASSERT_EQ(::stat(socket.c_str(), &made), 0);
        server.Kill();
        // The next server may have made its own there at once, and not yet
        // listen on it.
        EXPECT_FALSE(SameFile(socket, made)) << "the server's own socket file stays";
    }
    // A server that crashed, its number then taken by another server before
    // the first is ended. Other tests' servers come and go meanwhile and may
    // take the number first, or race the next server for it: then another
    // try. Only what ending the first changes counts.
    bool taken = false;
    for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
        YXvfbServer crashed;
        ASSERT_TRUE(crashed.Start()) << "Xvfb did not start";
        const std::string number = crashed.Name().substr(1);
        struct stat left {};
        ASSERT_EQ(::stat(SocketOf(number).c_str(), &left), 0);
        ::kill(crashed.ProcessId(), SIGKILL);
        siginfo_t info{};
        const YTestDeadline died(10);
        while (::waitid(P_PID, id_t(crashed.ProcessId()), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
               info.si_pid != crashed.ProcessId()) {
            ASSERT_FALSE(died.Passed()) << "a killed server did not end";
            ::usleep(2000);
        }
        if (!SameFile(SocketOf(number), left)) continue;
        NumberedServer next;
        if (!next.Start(number, 10)) continue;
        struct stat nextSocket {};
        if (::stat(SocketOf(number).c_str(), &nextSocket) != 0 || LockHolder(LockOf(number)) != next.process)
            continue;
        taken = true;
        crashed.Kill();
        EXPECT_EQ(LockHolder(LockOf(number)), next.process) << "the next server's lock file went";
        EXPECT_TRUE(SameFile(SocketOf(number), nextSocket)) << "the next server's socket file went";
        EXPECT_TRUE(Listening(SocketOf(number)));
    }
    EXPECT_TRUE(taken) << "no server took a crashed server's number";
}
