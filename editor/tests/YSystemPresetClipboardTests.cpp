/*
 * Round-trips preset text through the clipboard with the GUI module initialised, and checks that
 * with no display a copy vanishes and a paste gives empty text.
 */
#include "editor/YSystemPresetClipboard.h"

#include <gtest/gtest.h>

#include "gui/core/YWindowsModule.h"
#include "testing/YScopedEnvironment.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace {

TEST(YSystemPresetClipboardTests, TextGoesThroughTheSystemClipboard) {
    YTemporaryFolder folder;
    YScopedUserFolders users(folder);
    YWindowsModule module;
    module.InitializeGUI();
    YSystemPresetClipboard clipboard;
    // The tab and the word after it show that the text comes back whole, not cut at white space.
    const YString text = YString::FromUtf8("$eNrjYmBgYGQEAAAaAAQ=\tpreset");
    clipboard.SetText(text);
    EXPECT_EQ(clipboard.GetText(), text);
}

TEST(YSystemPresetClipboardTests, WithoutADisplayCopiesAreDroppedAndPastesAreEmpty) {
    YScopedEnvironment environment("DISPLAY", std::nullopt);
    YSystemPresetClipboard clipboard;
    clipboard.SetText(YString::Static("lost"));
    EXPECT_TRUE(clipboard.GetText().IsEmpty());
}

} // namespace
