#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "core/YString.h"
#include "runtime/YEvent.h"

class YBitmap;
class YControl;
class YStream;
class YSwitchItem;
class YXMLItem;

// The argument of SubWindowShown: the sub-window prepared for its page.
struct YSubWindowRecord {
    YPendingEventQueue* postedTo = nullptr;
    YControl* window = nullptr;
    void* third = nullptr;
};

// One run of the HTML manual of a window tree: for every control with a
// help text a section with its title, a screenshot or an icon and its help
// converted to HTML; the items its caption shows; one description per
// control type (collected, not written); and the sub-windows the controls'
// manual hooks open, captured and documented in turn. Screenshots are cut
// from the capture of the window being documented (WindowImage) and saved
// as PNG files in ImageFolder, which the HTML calls "images/".
// Nothing in the product starts a run: the process-wide Mode is 0 unless a
// run's entry sets it; while it is not 0 windows paint all of themselves,
// and while CurrentWindow is set no other framework window handles events.
// Threads: the GUI thread.
class YManualGenerator {
public:
    // The heading tag of the small sections and the most deeply nested
    // container level.
    static constexpr int32_t kMaxHeadingLevel = 5;
    // Screenshot file names keep their id path within this many characters
    // with the image folder, before a number and ".png".
    static constexpr int32_t kPathBudget = 250;
    static constexpr int32_t kMaxIdLength = 56;

    // 0 off, 1 on, 2 on without the editors' sub-window pages.
    static int32_t& Mode() noexcept;
    // The window being documented; null outside a sub-window page.
    static YControl*& CurrentWindow() noexcept;
    // Raised at once after a sub-window was prepared for its page; the
    // framework connects no handler.
    static YEvent<YSubWindowRecord>& SubWindowShown();

    YManualGenerator(YStream* output, const YString& imageFolder);
    ~YManualGenerator();
    YManualGenerator(const YManualGenerator&) = delete;
    YManualGenerator& operator=(const YManualGenerator&) = delete;

    // --- Markup to HTML ---
    // The semantic and heading tags of the markup as HTML spans and headings.
    static YString ConvertMarkupToHTML(YString text);
    // Drops inline icon tags, putting "This" where an icon began a sentence.
    static void RemoveInlineIcons(YString& text);

    // --- Images ---
    // The id path of the control: its ids from the root down, each cut to
    // maximalLength characters, joined by "_"; empty ids are left out.
    static YString GetControlPath(const YControl& control, int32_t maximalLength);
    // Cuts the control out of WindowImage into the image folder; the
    // attributes of its image tag (" src=... width=... "), empty without a
    // window image.
    YString SaveControlScreenshot(YControl& control, const YString& prefix);
    // The image of one of the control's items, as SaveControlScreenshot.
    YString SaveItemIcon(YControl& control, YSwitchItem& item, const YString& prefix);

    // --- Pages ---
    void WriteControlPage(YControl& control, YString title, bool topLevel);
    void WriteSubWindowPage(YControl& window, YString pageName, int32_t placement, bool topLevel);
    // Shows the window, writes its page and closes its native windows again.
    void OpenSubWindow(YControl& window, const YString& pageName, int32_t placement);
    // True when the page was written already; else notes it.
    bool MarkPageWritten(const YString& pageName);
    // Captures the root window into WindowImage; false when it cannot.
    bool CaptureWindow(YControl& window);

    static bool HasDescendantWithHelp(const YControl& control);
    static bool IsDisplayed(const YControl& control);
    // Window (2), panel (3), control (4) and menu (23).
    static bool IsContainerType(int32_t controlType) noexcept;

    // The run's state.
    std::vector<YString> pages;
    YStream* output;
    std::unique_ptr<YBitmap> windowImage;
    YString imageFolder;
    // The HTML of each control type by name, in the order first met.
    std::vector<std::pair<YString, YString>> controlTypes;
    int32_t depth = 0;
    int32_t headingLevel = 1;
    bool inContainer = false;

private:
    void WriteMainScreenshotSection(YControl& control, const YString& title);
    // The file name, free in the image folder, for a name without extension.
    YString FreeImageName(const YString& name) const;
    YString SaveImage(const YBitmap& image, const YString& name, bool withWidth);
};

// Saves the image of the control's whole window as the next free numbered
// PNG file of the module in "SCREENSHOTS" of the per-user data folder; an
// error is shown in an error box, and nothing is saved then. The file's
// path, empty after an error.
YString SaveWindowScreenshot(YControl& control);
// Lets Ctrl and Shift clicks on a caption save the window's screenshot, and
// with Alt its structure dump. For developer builds and tests only.
void InstallDeveloperCaptionTools();
// The folder "SCREENSHOTS" of the vendor's per-user data folder (under the
// XDG data home).
YString GetScreenshotFolder();
// The module name of the control's files: the module's data folder name
// without the vendor's "<vendor> " prefix.
YString GetModuleFileName(const YControl& control);
