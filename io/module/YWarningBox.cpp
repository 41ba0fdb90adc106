#include "io/module/YWarningBox.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "core/YException.h"
#include "io/module/YGlobalRegistry.h"
#include "runtime/YEvent.h"
#include "runtime/YFile.h"

namespace YWarningBoxDetail {

// Boxes shown at this moment: two threads may show one each, and the first
// to close must not end the pause of the GUI tick.
constinit std::atomic<int32_t> openBoxes{0};
constinit std::atomic<YWarningBoxHook> hook{nullptr};

// Line breaks become single spaces so that each box is one line.
std::string OneLineBytes(const YString& text) {
    std::string line;
    bool inBreak = false;
    for (char c : text.ToUtf8()) {
        const bool lineBreak = c == '\n' || c == '\r';
        if (lineBreak && !inBreak) line += ' ';
        if (!lineBreak) line += c;
        inBreak = lineBreak;
    }
    return line;
}

void WriteLine(const YString& text) {
    const std::string line = OneLineBytes(text) + '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

class OpenBox {
public:
    OpenBox() noexcept { openBoxes.fetch_add(1); }
    ~OpenBox() { openBoxes.fetch_sub(1); }
    OpenBox(const OpenBox&) = delete;
    OpenBox& operator=(const OpenBox&) = delete;
};

} // namespace YWarningBoxDetail

void ShowWarningBox(const YString& text) noexcept {
    using namespace YWarningBoxDetail;
    OpenBox open;
    GuardBorder("ShowWarningBox", [&] {
        const YWarningBoxHook show = hook.load();
        (show ? show : &WriteLine)(text);
    });
}

void ShowWarningBoxRef(const YString& text) noexcept {
    ShowWarningBox(text);
}

void WriteWarningLine(const YString& text) noexcept {
    GuardBorder("WriteWarningLine", [&] { YWarningBoxDetail::WriteLine(text); });
}

YString AsOneLine(const YString& text) {
    return YString::FromUtf8(YWarningBoxDetail::OneLineBytes(text));
}

void ShowRefusedFileWarning(const YString& path, const YString& reason) noexcept {
    GuardBorder("ShowRefusedFileWarning", [&] {
        if (path.IsEmpty() || !YFile::Exists(path)) return;
        const std::string file = path.ToUtf8();
        std::string line = YWarningBoxDetail::OneLineBytes(reason);
        // The file stream's own texts name the file already.
        if (line.find(file) == std::string::npos) line = "File \"" + file + "\" was not read: " + line;
        ShowWarningBox(YString::FromUtf8(line));
    });
}

bool WarningBoxOpen() noexcept {
    return YWarningBoxDetail::openBoxes.load() > 0;
}

YWarningBoxHook SetWarningBoxHook(YWarningBoxHook newHook) noexcept {
    return YWarningBoxDetail::hook.exchange(newHook);
}

void RunGUITick() noexcept {
    if (WarningBoxOpen()) return;
    GuardBorder("YWindows::OnTimer", [] {
        YScopedLock hold(YGlobalRegistry::Get().GetGUILock());
        YPendingEventQueue::Global().ExecuteAll();
    });
}
