/*
 * Puts a plain X11 window on the server, reads its pixels back, and sends synthetic input while
 * the test itself runs the window system and the timer hub. When no display opens, the constructor
 * returns early and the window id stays 0. The destructor, Capture and Pump allow for that, but
 * the input methods use the display unchecked and need IsReady first. No input method here runs
 * the GUI, so a test calls Pump after one to have its events handled.
 */
#include "testing/YX11TestHost.h"

#include <chrono>
#include <filesystem>
#include <vector>

#include "graphics/YPNGImage.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YTimerHub.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "platform/X11Display.h"
#include "platform/X11TestInput.h"
#include "platform/X11Window.h"
#include "testing/YTestPaths.h"

YX11TestHost::YX11TestHost(int32_t width, int32_t height) {
    display = X11Display::Open();
    if (!display) return;
    window = X11Window::Create(*display, 0, 0, width, height, X11Window::Type::Normal, 0, "test host");
    X11Window::Map(*display, window);
    // Where no editor covers it, the host's window shows its own colour.
    X11Window::SetBackgroundColour(*display, window, kBackground & 0xFFFFFF);
    display->Sync();
}

YX11TestHost::~YX11TestHost() {
    if (display && window) {
        X11Window::Destroy(*display, window);
        display->Flush();
    }
    // Closed last, since destroying the window above still needs the connection.
    if (display) X11Display::Close();
}

YBitmap YX11TestHost::Capture() const {
    YBitmap bitmap;
    X11Window::Geometry g;
    // Without a display or a geometry the caller gets the bitmap on which Create was never called.
    if (!display || !X11Window::GetGeometry(*display, window, g)) return bitmap;
    bitmap.Create(g.width, g.height);
    X11Window::ReadPixels(*display, window, 0, 0, g.width, g.height, bitmap.GetPixels());
    return bitmap;
}

void YX11TestHost::SaveScreenshot(const YBitmap& capture, const std::string& name) const {
    const std::string path = YTestScreenshotPath(name + ".png");
    SaveBitmapAsPNG(capture, YString::FromUtf8(path));
}

// The end time is tested after a pass, so even 0 milliseconds runs one full pass, and a slow pass
// can overrun the time asked for.
void YX11TestHost::Pump(int32_t milliseconds, const std::function<bool()>& done) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    do {
        if (system) system->ProcessMessages();
        YTimerHub::Get().Run();
        // Handles what the timers just queued, so that done judges the state after them.
        if (system) system->ProcessMessages();
        if (done && done()) return;
        if (display) display->WaitForEvents(5);
    } while (std::chrono::steady_clock::now() < end);
}

bool YX11TestHost::HasFocus(const YControl& window) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return system && system->GetDisplay() && window.Has(YControlFlag::WindowFocused) &&
           X11Window::FocusedWindow(*system->GetDisplay()) == system->GetHandle(window);
}

void YX11TestHost::MoveTo(int32_t x, int32_t y) const {
    X11TestInput::MoveTo(*display, window, x, y);
}

void YX11TestHost::Click(int32_t x, int32_t y, int32_t button) const {
    // A button event carries no position: it lands where the pointer is, so the move comes first.
    MoveTo(x, y);
    Button(button, true);
    Button(button, false);
}

void YX11TestHost::Button(int32_t button, bool down) const {
    X11TestInput::Button(*display, button, down);
}

void YX11TestHost::Key(unsigned long keySym) const {
    X11TestInput::Key(*display, keySym, true);
    X11TestInput::Key(*display, keySym, false);
}
