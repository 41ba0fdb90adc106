/*
 * Checks the order control at two levels: the permutation that packs an order into one index, and
 * the control that changes that order through input. The permutation tests go from an index to an
 * order and back with no window involved. The control test sends pointer events through the
 * window's dispatcher and key events straight to the control, then reads the permutation, the
 * active position, the change count and the bound value. Its steps build on each other: the double
 * clicks at the end rely on the order left by the drag.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/YException.h"
#include "gui/controls/YOrderControl.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YValue.h"
#include "testing/YExpectThrows.h"
#include "testing/YRecordingWindowSystem.h"

namespace OrderControlTests {

// Copies just the entries in use, so whatever the array holds past the count never enters a
// comparison.
std::vector<int32_t> OrderOf(const YOrderPermutation& p) {
    return std::vector<int32_t>(p.order, p.order + p.GetCount());
}

TEST(YOrderPermutationTests, EncodingIsTheExactInverseOfDecodingForEveryIndex) {
    for (int32_t count = 1; count <= 8; ++count) {
        YOrderPermutation p;
        p.SetCount(count);
        int32_t factorial = 1;
        for (int32_t i = 2; i <= count; ++i) factorial *= i;
        std::vector<std::vector<int32_t>> seen;
        // Getting the same index back from Encode also proves that no two indices share an order.
        // The largest count here, 8, gives 40320 orders to walk through.
        for (int32_t index = 0; index < factorial; ++index) {
            p.index = index;
            p.Decode();
            std::vector<int32_t> sorted = OrderOf(p);
            std::sort(sorted.begin(), sorted.end());
            std::vector<int32_t> identity(static_cast<size_t>(count));
            std::iota(identity.begin(), identity.end(), 0);
            ASSERT_EQ(sorted, identity) << count << " " << index;
            // The index is spoiled first, so an Encode that left it alone could not pass.
            p.index = -1;
            p.Encode();
            ASSERT_EQ(p.index, index) << count;
        }
    }
}

TEST(YOrderPermutationTests, KnownOrdersAndTheLimitsOfTheCount) {
    YOrderPermutation p;
    p.SetCount(3);
    struct Case {
        int32_t index;
        std::vector<int32_t> order;
    };
    // Index 5 is 3! - 1 and gives the fully reversed order. Index 6 is one past the end for three
    // items and decodes like index 0.
    for (const Case& c : {Case{0, {0, 1, 2}}, Case{1, {1, 0, 2}}, Case{5, {2, 1, 0}}, Case{6, {0, 1, 2}}}) {
        p.index = c.index;
        p.Decode();
        EXPECT_EQ(OrderOf(p), c.order) << c.index;
    }
    p.SetCount(12);
    p.index = YOrderPermutation::kMaxIndex;
    p.Decode();
    EXPECT_EQ(OrderOf(p), (std::vector<int32_t>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}));
    // A count beyond the twelve entries is refused and changes nothing.
    for (int32_t bad : {13, -1, 1000}) {
        ExpectThrows([&] { p.SetCount(bad); }, "An order holds at most 12 items.", YException::kBadArgument);
        EXPECT_EQ(p.GetCount(), 12);
    }
    // The expected result shows that the smaller count starts again from 0, 1, 2, 3 and not from
    // the reversed order above. Moving entry 0 to slot 2 then shifts 1 and 2 one place forward.
    p.SetCount(4);
    p.MoveItem(0, 2);
    EXPECT_EQ(OrderOf(p), (std::vector<int32_t>{1, 2, 0, 3}));
}

TEST(YOrderControlTests, DraggingTheFirstItemOntoTheThirdSlotReordersAndSetsTheValue) {
    YRecordingGUIFixture gui;
    auto* window = new YControl(gui.Context(), YString::Static("window"));
    gui.OpenWindow(window, {100, 100}, {420, 100});
    window->Clear(YControlFlag::AutoSaveState);
    auto* value = new YValue(YValueCell<double>(0), 0, 1);
    auto* order = new YOrderControl(window, YString::Static("order"), value);
    order->SetValueObject(value, true);
    for (const char* name : {"Gate", "Comp", "EQ", "Limit"})
        order->AddItem(YLabelRef(YString::FromUtf8(name), 24), 0xFF808080u);
    order->Permutation().SetCount(4);
    order->position = {10, 10};
    order->size = {400, 30};
    order->clientRect = {0, 0, 399, 29};
    // The pointer coordinates below depend on a width of exactly 400: four slots of 100 pixels,
    // starting at window x 10. So x 30 and 60 hit slot 0, and x 260 hits slot 2.
    order->Clear(YControlFlag::GrowToMinimal);
    window->ShowWindow();
    int32_t changes = 0;
    struct Listener : YEventReceiver {
        int32_t* count;
        void OnOrder(YControlRecord*) { ++*count; }
    } listener;
    listener.count = &changes;
    order->orderChangedEvent.ConnectMethod(&listener, &Listener::OnOrder);
    const auto send = [&](int32_t type, YPoint at) {
        YInputEvent e;
        e.Control = window;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        // The window system's pointer moves along with the event, so code that asks for the
        // pointer sees the same place as code that reads the event.
        gui.system->pointer = at;
        window->DispatchEvent(e);
    };
    send(kLeftDown, {30, 25});
    send(kMouseMove, {260, 25});
    send(kLeftUp, {260, 25});
    EXPECT_EQ(OrderOf(order->Permutation()), (std::vector<int32_t>{1, 2, 0, 3}));
    EXPECT_EQ(order->GetActivePosition(), 2);
    EXPECT_EQ(changes, 1);
    // The value is scaled by 12! - 1 = 479001599, the largest index of twelve items, even though
    // four are in use. Neighbouring indices lie about 2e-9 apart, so the tolerance of 1e-12 still
    // tells them apart.
    EXPECT_NEAR(value->GetNormalized(), order->Permutation().index / 479001599.0, 1e-12);
    // The keys move the active position within the items only.
    YInputEvent key;
    key.Type = kKeyDown;
    key.KeyCode = 39;
    order->OnEvent(key);
    // The first press goes from position 2 to 3, the last one; the second has nowhere to go and
    // leaves it there.
    order->OnEvent(key);
    EXPECT_EQ(order->GetActivePosition(), 3);
    // A double click on an item with a switch turns it off; on one without
    // it acts as a press.
    YRangedParameter gate;
    gate.SetNormalized(1);
    // Switches are looked up by item, not by position. The single entry belongs to item 0, which
    // the drag left at position 2; position 0 now holds item 1, which has no switch and counts as
    // on.
    order->switches = {&gate};
    const int32_t gatePosition = 2; // the order is (1, 2, 0, 3)
    EXPECT_TRUE(order->IsItemOn(gatePosition));
    send(kLeftDoubleClick, {260, 25});
    send(kLeftUp, {260, 25});
    EXPECT_FALSE(order->IsItemOn(gatePosition));
    EXPECT_LT(gate.GetNormalized(), 0.5);
    send(kLeftDoubleClick, {60, 25});
    send(kLeftUp, {60, 25});
    EXPECT_EQ(order->GetActivePosition(), 0);
    EXPECT_TRUE(order->IsItemOn(0));
    // The control still refers to the local gate and listener, so the window goes before they
    // leave scope.
    delete window;
}

} // namespace OrderControlTests
