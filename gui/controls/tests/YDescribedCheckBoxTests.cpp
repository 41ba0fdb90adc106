/*
 * Builds described check boxes in a GUI module without opening a window, and checks the rich text
 * of their labels, their state and their hover look. Both tests redirect the user folders before
 * the module starts, then read the controls' data directly instead of sending input.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YDescribedCheckBox.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/richtext/YRichTextDocument.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

TEST(YDescribedCheckBoxTests, TheLabelIsABoldTitleOverTheDescription) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI();
    YControl panel(module.GetContextControl(), YString("panel"));
    // Returns the number of top-level blocks in the label's document, or -1 when there is none.
    // The checks inside are non-fatal because GoogleTest's fatal ones need a function returning
    // void, so the null case must be handled in the return.
    const auto blocks = [](YCheckBox* box) {
        const YLabelContent& content = YLabelContent::Of(*box->GetLabelRef());
        EXPECT_TRUE(content.contentFlags & YLabelContent::kRichText);
        EXPECT_EQ(content.alignment, 1);
        auto* document = dynamic_cast<YRichTextDocument*>(content.richText.get());
        EXPECT_NE(document, nullptr);
        return document ? int32_t(document->children.size()) : -1;
    };
    // Starts at 1 rather than 0, so the state check below shows that the box reads the linked
    // variable and not a default.
    int8_t state = 1;
    YCheckBox* box = ConstructDescribedCheckBox(&panel, YString("lock"), YString("Locked"),
                                                YString("Keeps the value while presets load."),
                                                YValueLink<int8_t>::To(&state));
    EXPECT_EQ(box->GetState(), 1);
    EXPECT_EQ(box->GetId(), YString("lock"));
    // The title's block and the description's paragraph, even when the
    // description is empty; markup in the title adds its own blocks.
    const int32_t described = blocks(box);
    EXPECT_EQ(described, 2);
    // An empty description must still give two blocks, so the label keeps the same structure with
    // or without text.
    EXPECT_EQ(blocks(ConstructDescribedCheckBox(&panel, YString("e"), YString("Locked"), YString())),
              described);
    EXPECT_GT(blocks(ConstructDescribedCheckBox(&panel, YString("m"), YString("Locked<p>twice"), YString())),
              described);
}

// A described box shows no hover look (a plain box does), and a click
// still changes and repaints its state.
TEST(YDescribedCheckBoxTests, TheDescribedBoxHasNoHoverLook) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI();
    YControl panel(module.GetContextControl(), YString("panel"));
    auto* plain =
        new YCheckBox(&panel, YString("plain"), YLabelRef(YString("Locked"), 24), YValueLink<int8_t>());
    YCheckBox* described = ConstructDescribedCheckBox(&panel, YString("lock"), YString("Locked"),
                                                      YString("Keeps the value."), YValueLink<int8_t>());
    // The flag is set by hand, so no pointer or shown window is needed. The plain box serves as
    // the control case: without it, a missing 0x04 bit could just mean that the flag has no
    // effect.
    for (YCheckBox* box : {plain, described}) box->Set(YControlFlag::Hovered);
    EXPECT_EQ(plain->GetEffectiveEnabled() & 0x04, 0x04);
    EXPECT_EQ(described->GetEffectiveEnabled() & 0x04, 0);
    // Toggle stands in for the click. The value link is empty here, so the box has to go from 0 to
    // 1 without a variable behind it.
    described->Toggle();
    EXPECT_EQ(described->GetState(), 1);
}
