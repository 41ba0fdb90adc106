#pragma once
#include <atomic>
#include <cstdint>

#include "editor/YPluginEditorWindow.h"
#include "hosts/vst2/YVST2Effect.h"

// The VST2 editor of the adapter: the editor opcodes (rectangle, open into
// the host's X11 window, close, idle, keys) on the plug-in's editor window,
// and the plug-in's size requests passed to the host through
// audioMasterSizeWindow. Each editor has a rectangle of its own.
// Threads: the host's UI thread.
class YVST2Editor final : public YVST2EditorOperations {
public:
    explicit YVST2Editor(YVST2Effect& effect);

    bool GetRect(vst2::ERect** rect) override;
    bool Open(void* window) override;
    void Close() override;
    void Idle() override;
    bool Key(char16_t character, int32_t virtualKey, bool down) override;
    // The plug-in asks for another size: 1 when the host agreed.
    int32_t ChangeEditorSize(int32_t width, int32_t height);

    YPluginEditorWindow& GetWindow() noexcept { return window; }

private:
    YVST2Effect& effect;
    YPluginEditorWindow window;
    vst2::ERect rect{};
    unsigned long hostWindow = 0;
    // Held while the editor opens or a size request runs: a size request
    // meanwhile is dropped.
    std::atomic<int32_t> resizeGuard{0};
};
