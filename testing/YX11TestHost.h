#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "graphics/YBitmap.h"

class X11Display;
class YControl;

// What a host does with our windows in the GUI tests: a plain X11 window of
// its own (mapped, with no record of the GUI) that editors are embedded in,
// a capture of its pixels (XGetImage) saved to build/screenshots, synthetic
// input through XTest, and a pump that runs the window system and the timer
// hub as a host's run loop would. Needs an X server (the tests run under
// Xvfb); IsReady tells whether one was there.
// Threads: the test's thread, which is the GUI thread.
class YX11TestHost {
public:
    // The colour of the host's window where nothing covers it.
    static constexpr uint32_t kBackground = 0xFF101820;

    YX11TestHost(int32_t width, int32_t height);
    ~YX11TestHost();
    YX11TestHost(const YX11TestHost&) = delete;
    YX11TestHost& operator=(const YX11TestHost&) = delete;

    bool IsReady() const noexcept { return window != 0; }
    unsigned long Window() const noexcept { return window; }
    X11Display& Display() const noexcept { return *display; }

    // The host window's pixels as the screen shows them (embedded windows
    // included), alpha 255.
    YBitmap Capture() const;
    // Writes the capture to build/screenshots/<name>.png.
    void SaveScreenshot(const YBitmap& capture, const std::string& name) const;

    // Runs the GUI (events, queued requests, due timers, paints) for about
    // milliseconds, or until done answers true.
    void Pump(int32_t milliseconds, const std::function<bool()>& done = {}) const;

    // Whether the window has the keyboard focus as the server sees it and as
    // it notes it itself: keys typed go to the server's focus, which a
    // window that asked for it while it was still being mapped takes a
    // while to reach.
    static bool HasFocus(const YControl& window);

    // XTest input at a point of the host window.
    void MoveTo(int32_t x, int32_t y) const;
    void Click(int32_t x, int32_t y, int32_t button = 1) const;
    void Button(int32_t button, bool down) const;
    void Key(unsigned long keySym) const;

private:
    X11Display* display = nullptr;
    unsigned long window = 0;
};
