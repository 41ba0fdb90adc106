#include "platform/X11Clipboard.h"

#include <gtest/gtest.h>

#include "platform/Process.h"
// After GoogleTest and our headers: Xlib defines None and Bool as macros.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "testing/YTestClipboardManager.h"
#include "testing/YTestDeadline.h"
#include "testing/YTestPaths.h"

extern char** environ;

namespace {

class X11ClipboardTests : public ::testing::Test {
protected:
    void SetUp() override {
        display = X11Display::Open();
        ASSERT_NE(display, nullptr) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
        clipboard = std::make_unique<X11Clipboard>(*display);
        ASSERT_TRUE(clipboard->IsReady());
    }
    void TearDown() override {
        clipboard.reset();
        if (display) X11Display::Close();
    }
    // Serves requests for a while, as the GUI thread's event handling does.
    void Serve(int32_t milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        X11Event event;
        while (std::chrono::steady_clock::now() < end) {
            while (display->NextEvent(event)) {
            }
            display->WaitForEvents(5);
        }
    }

    // Waits until a program of its own holds the selection (xclip takes it
    // in a child it leaves running).
    bool WaitForOtherOwner() {
        Display* d = static_cast<Display*>(display->Handle());
        for (const YTestDeadline deadline(10); !deadline.Passed();) {
            Serve(5);
            const Window owner = XGetSelectionOwner(d, XInternAtom(d, "CLIPBOARD", False));
            if (owner != None && !clipboard->Owns()) return true;
        }
        return false;
    }

    X11Display* display = nullptr;
    std::unique_ptr<X11Clipboard> clipboard;
};

// Another X client of the test, on a connection of its own.
struct OtherClient {
    OtherClient() : d(XOpenDisplay(nullptr)) {
        window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(d, window, PropertyChangeMask);
    }
    ~OtherClient() {
        XDestroyWindow(d, window);
        XCloseDisplay(d);
    }
    // Asks for the clipboard as target while serve keeps the owner going;
    // the property's bytes, "<none>" when refused, "<timeout>" when no
    // answer came within the seconds.
    template <typename Serve> std::string Request(const char* target, Serve&& serve, double seconds = 10) {
        const Atom clipboard = XInternAtom(d, "CLIPBOARD", False), property = XInternAtom(d, "OTHER", False);
        XConvertSelection(d, clipboard, XInternAtom(d, target, False), property, window, CurrentTime);
        XFlush(d);
        XEvent e;
        for (const YTestDeadline deadline(seconds); !deadline.Passed();) {
            serve();
            if (XCheckTypedWindowEvent(d, window, SelectionNotify, &e)) {
                if (e.xselection.property == None) return "<none>";
                Atom type;
                int format;
                unsigned long count, after;
                unsigned char* data = nullptr;
                XGetWindowProperty(d, window, property, 0, 1 << 20, True, AnyPropertyType, &type, &format,
                                   &count, &after, &data);
                std::string bytes;
                if (format == 8) bytes.assign(reinterpret_cast<char*>(data), count);
                if (format == 32)
                    for (unsigned long k = 0; k < count; ++k) {
                        char* name = XGetAtomName(d, reinterpret_cast<Atom*>(data)[k]);
                        bytes += std::string(name) + " ";
                        XFree(name);
                    }
                XFree(data);
                return bytes;
            }
        }
        return "<timeout>";
    }
    Display* d;
    Window window;
};

TEST_F(X11ClipboardTests, AnotherClientGetsOurTextInEachForm) {
    OtherClient other;
    const std::string text = "Gr\xC3\xBC\xC3\x9F"
                             "e \xE2\x82\xAC";
    ASSERT_TRUE(clipboard->SetText(text));
    EXPECT_TRUE(clipboard->Owns());
    auto serve = [&] { Serve(5); };
    EXPECT_EQ(other.Request("UTF8_STRING", serve), text);
    EXPECT_EQ(other.Request("text/plain;charset=utf-8", serve), text);
    // Latin-1 where it can, "?" where it cannot.
    EXPECT_EQ(other.Request("STRING", serve), "Gr\xFC\xDF"
                                              "e ?");
    EXPECT_EQ(other.Request("TARGETS", serve),
              "TARGETS SAVE_TARGETS UTF8_STRING text/plain;charset=utf-8 STRING ");
    EXPECT_EQ(other.Request("image/png", serve), "<none>");
    std::string back;
    EXPECT_EQ(clipboard->GetText(back), X11Clipboard::Result::Text);
    EXPECT_EQ(back, text);
    // Another owner takes it away.
    XSetSelectionOwner(other.d, XInternAtom(other.d, "CLIPBOARD", False), other.window, CurrentTime);
    XSync(other.d, False);
    Serve(50);
    EXPECT_FALSE(clipboard->Owns());
}

TEST_F(X11ClipboardTests, AnOwnerThatNeverAnswersTimesOutAndNoOwnerIsNoText) {
    std::string text;
    {
        OtherClient other;
        XSetSelectionOwner(other.d, XInternAtom(other.d, "CLIPBOARD", False), other.window, CurrentTime);
        XSync(other.d, False);
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(clipboard->GetText(text, 300), X11Clipboard::Result::TimedOut);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    }
    EXPECT_EQ(clipboard->GetText(text, 300), X11Clipboard::Result::NoOwner);
    EXPECT_FALSE(clipboard->SetText(std::string(X11Clipboard::kMaxBytes + 1, 'x')));
}

// Runs a program with an argument vector, feeding it input and keeping its
// output, while serve runs; its exit status.
template <typename Serve>
int RunProgram(const std::vector<const char*>& arguments, const std::string& input, std::string& output,
               Serve&& serve) {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<char*> argv;
    for (const char* a : arguments) argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    if (spawned != 0) return -1;
    (void)!write(in[1], input.data(), input.size());
    close(in[1]);
    fcntl(out[0], F_SETFL, O_NONBLOCK);
    // Until the output ends or the program exits (xclip -i leaves a child
    // that keeps the output open), serving the selection meanwhile; a
    // program still running after 30 s is killed and fails.
    char buffer[65536];
    int status = 0;
    bool exited = false;
    const YTestDeadline deadline(30);
    while (!exited && !deadline.Passed()) {
        serve();
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n > 0) {
            output.append(buffer, size_t(n));
            continue;
        }
        exited = waitpid(child, &status, WNOHANG) == child;
        pollfd fd{out[0], POLLIN, 0};
        if (!exited && n < 0) ::poll(&fd, 1, deadline.MillisecondsLeft(2));
        if (!exited && n == 0) ::poll(nullptr, 0, deadline.MillisecondsLeft(2));
    }
    // What the program wrote before it exited.
    for (ssize_t n = 1; exited && n > 0;) {
        n = read(out[0], buffer, sizeof buffer);
        if (n > 0) output.append(buffer, size_t(n));
    }
    close(out[0]);
    if (!exited) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool HaveXclip() {
    return std::system("command -v xclip >/dev/null 2>&1") == 0;
}

TEST_F(X11ClipboardTests, XclipReadsOurTextAndWeReadItsTextIncrementally) {
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
    clipboard->SetChunkSize(64 << 10);
    std::string large(1 << 20, 'a');
    for (size_t i = 0; i < large.size(); i += 97) large[i] = char('b' + i % 20);
    ASSERT_TRUE(clipboard->SetText(large));
    std::string read;
    EXPECT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-o"}, "", read, [&] { Serve(2); }), 0);
    EXPECT_EQ(read.size(), large.size());
    EXPECT_TRUE(read == large);

    // xclip owns the selection, in the background, until someone takes it.
    std::string ignored;
    const std::string theirs(3 << 20, 'z');
    ASSERT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-i"}, theirs, ignored, [] {}), 0);
    ASSERT_TRUE(WaitForOtherOwner());
    std::string got;
    EXPECT_EQ(clipboard->GetText(got, 5000), X11Clipboard::Result::Text);
    EXPECT_EQ(got.size(), theirs.size());
    EXPECT_TRUE(got == theirs);
    clipboard->SetText("taken back");
}

TEST_F(X11ClipboardTests, ATextBeyondTheCapIsRefused) {
    if (!HaveXclip()) GTEST_SKIP() << "xclip is not installed (scripts/setup installs it)";
    std::string ignored;
    const std::string huge(X11Clipboard::kMaxBytes + 4096, 'q');
    ASSERT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-i"}, huge, ignored, [] {}), 0);
    ASSERT_TRUE(WaitForOtherOwner());
    std::string got;
    EXPECT_EQ(clipboard->GetText(got, 10000), X11Clipboard::Result::TooLarge);
    EXPECT_LE(got.size(), X11Clipboard::kMaxBytes);
    clipboard->SetText("taken back");
}

TEST_F(X11ClipboardTests, OthersAreAnsweredWithinMillisecondsWhileTheGUIThreadHandlesNoEvent) {
    ASSERT_TRUE(clipboard->SetText("copied"));
    // From here this thread, the GUI thread, handles no X event: it waits,
    // as a host's GUI thread waits for the clipboard it asked.
    std::string got;
    std::thread asker([&] {
        OtherClient other;
        got = other.Request(
            "UTF8_STRING", [] {}, 0.1);
    });
    asker.join();
    EXPECT_EQ(got, "copied");
    if (!HaveXclip()) return;
    std::string read;
    EXPECT_EQ(RunProgram({"xclip", "-selection", "clipboard", "-o"}, "", read, [] {}), 0);
    EXPECT_EQ(read, "copied");
}

// The first copy of a fresh clipboard (a host's first Ctrl+C) reaches a
// previous owner that asks for TARGETS and the text the moment it loses the
// clipboard, as a manager holding the last session's text does: many times,
// for a race between the thread's start and the first request.
TEST_F(X11ClipboardTests, TheFirstCopyOfAFreshClipboardReachesAReaderThatAsksAtOnce) {
    clipboard.reset();
    int32_t missed = 0;
    for (int32_t i = 0; i < 100; ++i) {
        const std::string copied = "copy " + std::to_string(i);
        OtherClient previous;
        XSetSelectionOwner(previous.d, XInternAtom(previous.d, "CLIPBOARD", False), previous.window,
                           CurrentTime);
        XSync(previous.d, False);
        std::string targets, text;
        std::thread reader([&] {
            XEvent e;
            for (const YTestDeadline deadline(10);
                 !XCheckTypedWindowEvent(previous.d, previous.window, SelectionClear, &e) &&
                 !deadline.Passed();) {
                pollfd fd{ConnectionNumber(previous.d), POLLIN, 0};
                ::poll(&fd, 1, 1);
            }
            targets = previous.Request(
                "TARGETS", [] {}, 5);
            text = previous.Request(
                "UTF8_STRING", [] {}, 5);
        });
        X11Clipboard fresh(*display);
        const bool taken = fresh.SetText(copied);
        reader.join();
        if (taken && text == copied && targets.find("UTF8_STRING") != std::string::npos) continue;
        ADD_FAILURE() << "copy " << i << ": taken " << taken << ", TARGETS '" << targets << "', text '"
                      << text << "'";
        if (++missed == 3) break;
    }
}

// Waits until the manager owns the clipboard; whether it does.
bool WaitUntilItHolds(const YTestClipboardManager& manager) {
    for (const YTestDeadline deadline(10); !deadline.Passed(); ::poll(nullptr, 0, 2))
        if (manager.HoldsClipboard()) return true;
    return false;
}

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The caller of HandOver never waits for the manager; the hand-over ends
// once the manager answered or has the text (whether it read it when asked
// or when the owner changed), and only a manager that does neither holds
// it to its deadline. Whoever took the text serves it once we are gone.
TEST_F(X11ClipboardTests, AHandOverLeavesTheCallerAtOnceAndEndsOnceTheManagerHasTheText) {
    using Kind = YTestClipboardManager::Kind;
    struct Case {
        const char* what;
        Kind kind;
        bool kept;
        double shortestMs, longestMs;
    };
    // The ones that end early must stay clear of the deadline, whatever the
    // load, and still be told from the silent one.
    constexpr double kDeadline = X11Clipboard::kHandOverMs, kEarly = kDeadline - 200;
    for (const Case& c : {Case{"answers", Kind::Answers, true, 0, kEarly},
                          Case{"reads when asked, never answers", Kind::ReadsWhenAsked, true, 0, kEarly},
                          Case{"read at the copy, never answers", Kind::ReadsOnChange, true, 0, kEarly},
                          Case{"silent", Kind::Silent, false, kDeadline - 50, kDeadline + 2000}}) {
        SCOPED_TRACE(c.what);
        YTestClipboardManager manager(c.kind);
        ASSERT_TRUE(manager.IsReady());
        auto ending = std::make_unique<X11Clipboard>(*display);
        ASSERT_TRUE(ending->SetText("kept text"));
        if (c.kind == Kind::ReadsOnChange)
            for (const YTestDeadline deadline(10); manager.Kept().empty() && !deadline.Passed();)
                ::poll(nullptr, 0, 2);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ending->HandOver(), X11Clipboard::HandOverResult::Started);
        ending.reset();
        EXPECT_LT(MillisecondsSince(start), 500);
        EXPECT_TRUE(X11Clipboard::FinishHandOvers(10000));
        const double handOverMs = MillisecondsSince(start);
        EXPECT_GE(handOverMs, c.shortestMs);
        EXPECT_LT(handOverMs, c.longestMs);
        EXPECT_TRUE(manager.Asked());
        OtherClient other;
        if (!c.kept) {
            EXPECT_EQ(XGetSelectionOwner(other.d, XInternAtom(other.d, "CLIPBOARD", False)), None);
            continue;
        }
        if (c.kind == Kind::Answers) {
            EXPECT_EQ(manager.Forms(), "UTF8_STRING text/plain;charset=utf-8 STRING ");
        }
        ASSERT_TRUE(WaitUntilItHolds(manager));
        EXPECT_EQ(other.Request("UTF8_STRING", [] {}), "kept text");
    }
}

TEST_F(X11ClipboardTests, WithoutAManagerOrAnOwnershipTheEndIsImmediateAndNobodyOwnsTheClipboard) {
    OtherClient other;
    const Atom selection = XInternAtom(other.d, "CLIPBOARD", False);
    ASSERT_TRUE(clipboard->SetText("gone"));
    EXPECT_EQ(clipboard->HandOver(), X11Clipboard::HandOverResult::NoManager);
    EXPECT_FALSE(clipboard->IsReady());
    EXPECT_EQ(XGetSelectionOwner(other.d, selection), None);
    EXPECT_EQ(clipboard->HandOver(), X11Clipboard::HandOverResult::NotOwned);
    // One whose text another program took hands nothing over.
    YTestClipboardManager manager(YTestClipboardManager::Kind::Answers);
    X11Clipboard taken(*display);
    ASSERT_TRUE(taken.SetText("taken"));
    XSetSelectionOwner(other.d, selection, other.window, CurrentTime);
    XSync(other.d, False);
    EXPECT_EQ(taken.HandOver(), X11Clipboard::HandOverResult::NotOwned);
    EXPECT_FALSE(manager.Asked());
}

// A program that quits right after its hand-over still waits, as it ends,
// until a slow manager has read the text.
TEST_F(X11ClipboardTests, TheTextOutlivesAProgramThatQuitsRightAfterItsHandOver) {
    YTestClipboardManager manager(YTestClipboardManager::Kind::ReadsWhenAsked, 300);
    ASSERT_TRUE(manager.IsReady());
    const int program =
        StartProgram(YTestBuildPath("platform/x11-clipboard-quit"), {"outlives the program"}, "");
    ASSERT_GT(program, 0);
    // Polled without reaping, so that the kill cannot reach a process that
    // took its id; one still running after 10 s is killed and fails.
    bool ended = false;
    for (const YTestDeadline deadline(10); !ended && !deadline.Passed(); ::poll(nullptr, 0, 5)) {
        siginfo_t info{};
        ended =
            ::waitid(P_PID, id_t(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == program;
    }
    if (!ended) ::kill(program, SIGKILL);
    const int code = WaitForProgram(program);
    ASSERT_TRUE(ended) << "the program did not end within 10 s";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(manager.Kept(), "outlives the program");
    OtherClient other;
    ASSERT_TRUE(WaitUntilItHolds(manager));
    EXPECT_EQ(other.Request("UTF8_STRING", [] {}), "outlives the program");
}

} // namespace
