/*
 * Creating a native window here appends a record for its control, later calls find that record and
 * change or read it, and destroying the window erases it. Questions that no record can answer,
 * such as scale, work areas, pointer and modifiers, are answered from public fields that a test
 * sets beforehand. A control without a record is no error: setters leave the records alone and
 * getters give false or a default rectangle. The fixture at the end hands the system to a GUI
 * module, so controls opened through the module are recorded.
 */
#pragma once
#include <memory>
#include <vector>

#include "gui/core/YControl.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// A window system without a server: it keeps what the control tree asks of
// each window (position, size, visibility, maximized state, capture,
// cursor, focus) so that tests can read it back, and answers the monitors'
// work areas, the scale factor, the pointer and the modifier keys that the
// test sets.
class YRecordingWindowSystem : public YWindowSystem {
public:
    struct Window {
        YControl* control = nullptr;
        YRect rect;
        bool visible = false;
        bool maximized = false;
        bool captured = false;
        // Stays -1 until the first SetCursor, which tells "never set" from a kind of 0.
        int32_t cursor = -1;
        // Counts SetSize calls, also those that repeat the same rectangle; creation and
        // SetPosition leave it alone.
        int32_t sizeRequests = 0;
    };

    void Initialize(YWindows*) override {}
    // Rectangles include their last pixel, hence the -1: position (10, 20) with size (100, 50) is
    // kept as {10, 20, 109, 69}. The window data takes the scale of this moment, so a test that
    // wants another scale there sets it before opening the window.
    void CreateNativeWindow(YControl& control, const YString&, bool, YPoint position, YPoint size,
                            bool embedded) override {
        auto* record = new YX11WindowData;
        record->embedded = embedded;
        record->scale = scale;
        control.InsertService(YX11WindowData::kTag, 2, record);
        windows.push_back(
            {&control, {position.x, position.y, position.x + size.x - 1, position.y + size.y - 1}});
    }
    void DestroyNativeWindow(YControl& control) override {
        control.RemoveService(YX11WindowData::kTag);
        // Matches the control itself and not its root, unlike Find, so destroying a child leaves
        // the record of the window around it.
        std::erase_if(windows, [&](const Window& w) { return w.control == &control; });
    }
    // A control inside a window gets its root's record. The pointer goes into the vector, so it
    // must not be kept across the creation or destruction of a window.
    Window* Find(const YControl& control) {
        for (Window& w : windows)
            if (w.control == control.GetRoot() || w.control == &control) return &w;
        return nullptr;
    }
    double GetScaleFactor(const YControl&) override { return scale; }
    void UpdateDPI(YControl&) override {}
    // The window's top-left corner decides the monitor. With a second area starting at x 1920, a
    // window at x 1900 still belongs to the first, however far it reaches into the second.
    YRect GetMonitorWorkArea(YControl& control) override {
        Window* w = Find(control);
        const YPoint at = w ? YPoint{w->rect.x1, w->rect.y1} : YPoint{};
        return GetWorkAreaAtPoint(&at);
    }
    // Edges count as inside and the first matching area wins. A null point or one outside the
    // areas gets the first area, so the list must not be empty.
    YRect GetWorkAreaAtPoint(const YPoint* point) override {
        if (!point) return workAreas.front();
        for (const YRect& area : workAreas)
            if (point->x >= area.x1 && point->x <= area.x2 && point->y >= area.y1 && point->y <= area.y2)
                return area;
        return workAreas.front();
    }
    bool IsVisible(const YControl& control) override {
        Window* w = Find(control);
        return w && w->visible;
    }
    void Show(YControl& control) override {
        if (Window* w = Find(control)) w->visible = true;
    }
    void Hide(YControl& control) override {
        if (Window* w = Find(control)) w->visible = false;
    }
    // Keeps the size by rebuilding the far corner: a window 100 wide moved to x 50 ends at x 149.
    // The control's own position is written even when there is no record.
    void SetPosition(YControl& control, YPoint point) override {
        if (Window* w = Find(control))
            w->rect = {point.x, point.y, point.x + int32_t(w->rect.Width()) - 1,
                       point.y + int32_t(w->rect.Height()) - 1};
        control.position = point;
    }
    // Takes the whole rectangle, so it can move the window too; unlike SetPosition it writes
    // nothing back to the control.
    void SetSize(YControl& control, const YRect& rectangle) override {
        if (Window* w = Find(control)) {
            w->rect = rectangle;
            ++w->sizeRequests;
        }
    }
    YRect GetWindowRect(const YControl& control) override {
        Window* w = Find(control);
        return w ? w->rect : YRect{};
    }
    void Maximize(YControl& control) override {
        if (Window* w = Find(control)) w->maximized = true;
    }
    void Restore(YControl& control) override {
        if (Window* w = Find(control)) w->maximized = false;
    }
    bool IsMaximized(const YControl& control) override {
        Window* w = const_cast<YRecordingWindowSystem*>(this)->Find(control);
        return w && w->maximized;
    }
    bool Focus(YControl& control) override {
        // The root is kept, not the control that asked, so tests compare with the top-level
        // control.
        focused = control.GetRoot();
        return true;
    }
    void SetCapture(YControl& control, bool capture) override {
        if (Window* w = Find(control)) w->captured = capture;
    }
    void SetCursor(YControl& control, const YBitmap*, int32_t kind, YPoint = {}, uint8_t = 128) override {
        if (Window* w = Find(control)) w->cursor = kind;
    }
    YPoint GetCursorScreenPos() override { return screenPointer; }
    YPoint GetCursorClientPos(const YControl&) override { return pointer; }
    bool SetCursorPos(YControl&, YPoint point) override {
        // Moves the client pointer alone; the screen pointer keeps what the test set, as no
        // coordinates are converted here.
        pointer = point;
        return true;
    }
    uint8_t GetModifierKeys() override { return modifiers; }
    void InvalidateRect(YControl&, const YRect*) override { ++invalidations; }
    void UpdateWindow(YControl&) override {}
    void SetTitle(YControl&) override {}
    void AttachToOwner(YControl&, YControl*, bool) override {}
    bool SetHostParent(YControl&, unsigned long) override { return true; }
    void DrawDragFrame(YControl&, int32_t, int32_t, int32_t, int32_t, bool) override { ++dragFrames; }
    int32_t ProcessMessages() override { return 0; }
    // Returns at once, so code that opens a modal window runs on without waiting for it to close.
    void RunModalLoop(YControl&) override {}

    double scale = 1.0;
    std::vector<YRect> workAreas{{0, 0, 1919, 1079}};
    std::vector<Window> windows;
    YPoint pointer;
    YPoint screenPointer;
    uint8_t modifiers = 0;
    YControl* focused = nullptr;
    int32_t invalidations = 0;
    int32_t dragFrames = 0;
};

// A GUI module in temporary user folders whose windows live in a recording
// window system.
struct YRecordingGUIFixture {
    // Members are destroyed in reverse order: the module goes first, then the environment is
    // restored, and the folder is removed last.
    YTemporaryFolder folder;
    YScopedUserFolders userFolders{folder};
    YWindowsModule module;
    YRecordingWindowSystem* system = new YRecordingWindowSystem;
    YRecordingGUIFixture() { module.InitializeGUI(nullptr, nullptr, system); }
    YControl* Context() { return module.GetContextControl(); }
    // A top-level window at the position with the size, laid out.
    YControl* OpenWindow(YControl* window, YPoint at, YPoint size) {
        window->OpenWindow(nullptr, YString::Static("W"), true, at, size, false);
        return window;
    }
};
