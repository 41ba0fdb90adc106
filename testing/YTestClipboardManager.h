#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A clipboard manager of the tests' own: another X client, on a connection
// and a thread of its own, that owns CLIPBOARD_MANAGER from construction
// (which returns once it does) until destruction. Its kind says how it
// treats an owner that asks it to keep the text (SAVE_TARGETS):
// - Answers: it reads the forms the owner names and the UTF-8 text, owns the
//   clipboard with the text, then answers;
// - ReadsWhenAsked: it reads TARGETS and the text, and never answers;
// - ReadsOnChange: it reads TARGETS and the text as soon as the clipboard
//   has a new owner, and never answers SAVE_TARGETS;
// - Silent: it reads nothing and answers nothing.
// The two that never answer own the clipboard with the text they read once
// nobody else does. Whoever owns the clipboard, the manager's text is served
// as UTF8_STRING. A delay holds each read back, as a busy manager would.
// Threads: made and destroyed on the test's thread; the accessors from any.
class YTestClipboardManager {
public:
    enum class Kind { Answers, ReadsWhenAsked, ReadsOnChange, Silent };

    explicit YTestClipboardManager(Kind kind, int32_t delayMs = 0);
    ~YTestClipboardManager();
    YTestClipboardManager(const YTestClipboardManager&) = delete;
    YTestClipboardManager& operator=(const YTestClipboardManager&) = delete;

    // False when there was no X server to connect to.
    bool IsReady() const noexcept { return thread.joinable(); }
    // Whether an owner asked it to keep the text.
    bool Asked() const noexcept { return asked.load(); }
    // Whether it owned the clipboard when it last looked (every few
    // milliseconds).
    bool HoldsClipboard() const noexcept { return holds.load(); }
    // The text it read, and the forms the owner named ("UTF8_STRING
    // STRING "), empty until then.
    std::string Kept() const;
    std::string Forms() const;

private:
    struct Client;
    void Serve(Client& client);

    const Kind kind;
    const int32_t delayMs;
    std::atomic<bool> asked{false}, holds{false}, stop{false};
    mutable std::mutex lock;
    std::string kept, forms;
    std::thread thread;
};
