#include <gtest/gtest.h>

#include <memory>

#include "gui/core/YControl.h"
#include "gui/skin/YValueBinding.h"
#include "parameters/YParameterKinds.h"
#include "testing/YTestGUIFixture.h"

// The parameter record of a control: found again, replaced by a second
// attach, refused when the table has no room, cleared with the binding.
TEST(YValueBindingTests, TheControlRecordsItsParameterInOneServiceEntry) {
    YTestGUIFixture gui;
    YControl control(gui.module.GetContextControl(), YString::Static("knob"));
    YRangedParameter first, second;
    auto a = AttachValueToControl(first, control);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(FindAttachedValue(control), &first);
    const int32_t entry = control.FindServiceIndex(YValueBinding::kServiceTag);
    EXPECT_EQ(entry, 2) << "'PARA' starts its search at entry 2";
    auto b = AttachValueToControl(second, control);
    EXPECT_EQ(FindAttachedValue(control), &second);
    EXPECT_EQ(control.FindServiceIndex(YValueBinding::kServiceTag), entry) << "the entry is reused";
    // The first binding goes without touching the second's record.
    a.reset();
    EXPECT_EQ(FindAttachedValue(control), &second);
    b.reset();
    EXPECT_EQ(FindAttachedValue(control), nullptr);

    // Sixteen other tags leave no room: the attach is refused after sixteen probes.
    YControl full(gui.module.GetContextControl(), YString::Static("full"));
    for (uint32_t tag = 1; tag <= 16; ++tag) ASSERT_GE(full.InsertService(tag, 1, &full), 0);
    EXPECT_EQ(AttachValueToControl(first, full), nullptr);
    EXPECT_EQ(FindAttachedValue(full), nullptr);
}
