#include "gui/controls/YTextViewer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YStaticControls.h"
#include "testing/YTestGUIFixture.h"

// The initial size: the text's area at the work area's aspect, at most half
// the work area each way.
TEST(YTextViewerTests, InitialSizeFollowsTheWorkAreasAspect) {
    struct Case {
        const char* name;
        YPoint natural;
        // The wrapped height is the text's area over the width.
        YPoint expected;
    };
    const Case cases[] = {
        // 960 x 540 is half of 1920 x 1080: sqrt(960 * 20 * 200 / 540) = 84.3.
        {"one line", {200, 20}, {84, 4000 / 84 + 1}},
        {"wider than half", {3000, 20}, {int32_t(std::sqrt(960.0 * 63 * 960 / 540)), 0}},
        {"longer than half at half width", {100000, 20}, {960, 540}},
        // Short lines, many of them: never taller than half the work area.
        {"narrow and long", {200, 3400}, {960, 540}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t area = int64_t(c.natural.x) * c.natural.y;
        const auto height = [&](int32_t width) { return int32_t(area / std::max(width, 1) + 1); };
        const YPoint got = YTextViewer::InitialSize(c.natural, {1920, 1080}, height);
        EXPECT_EQ(got.x, c.expected.x);
        EXPECT_EQ(got.y, c.expected.y ? c.expected.y : height(got.x));
        EXPECT_LE(got.x, 960);
        EXPECT_LE(got.y, 540);
    }
}

// The viewer wraps a single-line label; the window's title defaults, and it
// has the Close row or the Ok and Cancel row.
TEST(YTextViewerTests, TheInformationWindowWrapsItsTextAndHasItsButtons) {
    YTestGUIFixture gui;
    YControl parent(gui.module.GetContextControl(), YString::Static("parent"));
    const YLabelRef label(YString::Static("Missing: a.png, b.png"), YControlConstants::kSingleLineText);
    YButton* first = nullptr;
    YButton* second = reinterpret_cast<YButton*>(1);
    std::unique_ptr<YControl> window(
        CreateInformationWindow(parent, YString::Static("help"), label, YString(), false, &first, &second));
    EXPECT_EQ(window->caption.ToUtf8(), "Information");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetLabelRef()->GetText().ToUtf8(), "Close");
    EXPECT_EQ(second, nullptr);
    auto* viewer = dynamic_cast<YTextViewer*>(window->clientLayoutControl);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->controlType, 1);
    EXPECT_EQ(viewer->GetText()->GetLabelRef()->GetContent().GetTextFormat() & 0x10, 0);
    // The caller's label keeps its own format.
    EXPECT_EQ(label.GetContent().GetTextFormat(), YControlConstants::kSingleLineText);
    EXPECT_GT(viewer->minimalClientSize.x, 0);

    std::unique_ptr<YControl> asking(CreateInformationWindow(
        parent, YString::Static("help"), label, YString::Static("Report"), true, &first, &second));
    EXPECT_EQ(asking->caption.ToUtf8(), "Report");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->resultValue, 1);
    EXPECT_EQ(second->resultValue, 2);
}

// A long report's window is no taller than the screen: the viewer scrolls
// what its minimal size leaves out.
TEST(YTextViewerTests, ALongReportsWindowStaysWithinTheScreen) {
    YTestGUIFixture gui;
    YControl parent(gui.module.GetContextControl(), YString::Static("parent"));
    std::string report;
    for (int32_t i = 0; i < 300; ++i) report += "Missing image: knob" + std::to_string(i) + ".png\n";
    std::unique_ptr<YControl> window(CreateInformationWindow(parent, YString::Static("help"),
                                                             YLabelRef(YString::FromUtf8(report.c_str()), 8),
                                                             YString(), false, nullptr, nullptr));
    // Measured, arranged (the inner control takes the text's height) and
    // measured again, as every later layout of the window does.
    window->ComputeMinimalSize();
    window->Resize(0, 0);
    window->ArrangeTree();
    window->ComputeMinimalSize();
    const YPoint work = window->GetWorkAreaSize();
    ASSERT_GT(work.y, 0);
    auto* viewer = static_cast<YTextViewer*>(window->clientLayoutControl);
    EXPECT_GT(viewer->GetInner()->minimalSize.y, work.y);
    EXPECT_LE(viewer->minimalSize.y, work.y / 2 + 40);
    EXPECT_LT(window->minimalSize.y, work.y);
}
