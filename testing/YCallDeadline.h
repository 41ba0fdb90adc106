#pragma once
#include <csignal>
#include <cstring>

#include <unistd.h>

// Ends the test program with a message when the calls made while it lives
// take longer than the given seconds: for a call that could block for good
// (opening a pipe that nobody writes, reading a device that never ends),
// where no loop could look at a YTestDeadline. The failure is the program's
// exit code 1 and the message on standard error.
// Threads: the test's main thread; one at a time (it takes SIGALRM).
class YCallDeadline {
public:
    YCallDeadline(unsigned seconds, const char* what) noexcept {
        Current() = what;
        previous = std::signal(SIGALRM, &Expire);
        alarm(seconds);
    }
    ~YCallDeadline() {
        alarm(0);
        std::signal(SIGALRM, previous);
    }
    YCallDeadline(const YCallDeadline&) = delete;
    YCallDeadline& operator=(const YCallDeadline&) = delete;

private:
    static const char*& Current() noexcept {
        static const char* what = "";
        return what;
    }
    static void Expire(int) {
        constexpr char prefix[] = "deadline passed: ";
        [[maybe_unused]] ssize_t written = write(2, prefix, sizeof prefix - 1);
        written = write(2, Current(), std::strlen(Current()));
        written = write(2, "\n", 1);
        _exit(1);
    }

    void (*previous)(int) = nullptr;
};
