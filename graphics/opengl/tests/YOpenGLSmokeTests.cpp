/*
 * Paints an opaque background and a red square, then checks the same picture in the frame Paint
 * captured and in the window as ReadScreen sees it.
 */
#include <gtest/gtest.h>

#include "graphics/opengl/tests/YOpenGLTestWindow.h"

TEST(YOpenGLSmoke, FillsAndReadsBack) {
    YOpenGLTestWindow w(64, 32);
    ASSERT_TRUE(w.IsReady()) << w.Drawer().GetErrorText().ToUtf8();
    const YBitmap frame = w.Paint([](YDrawer& d) {
        d.FillRectangle({0, 0, 63, 31}, 0xFF102030u, YMixingMode::Copy);
        d.FillRectangle({10, 5, 19, 14}, 0xFFFF0000u, YMixingMode::AlphaBlend);
    });
    ASSERT_EQ(frame.GetWidth(), 64);
    EXPECT_EQ(frame.At(0, 0), 0xFF102030u);
    EXPECT_EQ(frame.At(10, 5), 0xFFFF0000u);
    EXPECT_EQ(frame.At(19, 14), 0xFFFF0000u);
    // Rectangle corners are inclusive: x 19 is still red, x 20 is background.
    EXPECT_EQ(frame.At(20, 14), 0xFF102030u);
    const YBitmap screen = w.ReadScreen();
    EXPECT_EQ(screen.At(10, 5), 0xFFFF0000u);
    EXPECT_EQ(screen.At(20, 15), 0xFF102030u);
}
