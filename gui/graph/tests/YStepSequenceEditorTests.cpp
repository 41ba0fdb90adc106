/*
 * Drives the step sequence editor through its handlers and preset calls, on a count and a value
 * array that belong to the test, and checks what arrives in those, in the recording source and in
 * the change events. The fixture opens the editor on demand, so a test can first arrange the
 * stored state that the editor is to find. Many steps write to the source directly and then call
 * the handler that makes the editor read it. Two tests stand apart from the fixture: one compares
 * the pixels of shape icons, the other shows the window on an X server.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YRandom.h"
#include "graphics/YBitmap.h"
#include "gui/controls/YKnob.h"
#include "gui/core/YWindowsModule.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YStepSequenceEditor.h"
#include "gui/graph/tests/YStepSequenceTestSource.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace YStepSequenceEditorTestsDetail {

struct Changes : YEventReceiver {
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

YVariant Text(const YString& text) {
    YVariant v;
    v.SetText(text);
    return v;
}

// An unlabelled mark gives an empty string instead of being skipped, so entry i here belongs to
// entry i of Positions.
std::vector<std::string> Labels(const YScaleMarks& marks) {
    std::vector<std::string> labels;
    for (const YScaleMark& mark : marks.GetMarks()) labels.push_back(mark.label.GetText().ToUtf8());
    return labels;
}

std::vector<double> Positions(const YScaleMarks& marks) {
    std::vector<double> positions;
    for (const YScaleMark& mark : marks.GetMarks()) positions.push_back(mark.position);
    return positions;
}

// The editor works on count, values and sequence through pointers, so they must outlive it. As
// fixture members they do, because TearDown deletes the editor before they are destroyed.
class YStepSequenceEditorTests : public ::testing::Test {
protected:
    void SetUp() override {
        owner = new YControl(gui.Context(), YString::Static("owner"));
        gui.OpenWindow(owner, {100, 100}, {500, 300});
        owner->Clear(YControlFlag::AutoSaveState);
        // The whole array is filled although count is 8. Steps 8 to 31 then hold a known 1 or -1,
        // which shows whether an operation reached beyond the count.
        for (int32_t i = 0; i < 32; ++i) values[i] = i % 2 == 0 ? 1 : -1;
    }
    void TearDown() override {
        // The editor was created with owner as its parent, so it goes first. For a test that
        // opened none the pointer is null and the delete does nothing.
        delete editor;
        delete owner;
    }
    // What the editor finds at this call is what it holds to range and what OnCancel brings back,
    // so a test sets count, values or types before it. The fixture tracks one editor; a further
    // call needs the previous one deleted.
    YStepSequenceEditor& Open(YStepSequenceSource* source) {
        editor = new YStepSequenceEditor(owner, YString("steps"), YString("Step sequencer"), &count, values,
                                         source);
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
        return *editor;
    }

    YRecordingGUIFixture gui;
    YControl* owner = nullptr;
    YStepSequenceEditor* editor = nullptr;
    int32_t count = 8;
    double values[32];
    YStepSequenceTestSource sequence;
    Changes changes;
};

TEST_F(YStepSequenceEditorTests, OpeningHoldsTheCountToTwoToThirtyTwo) {
    struct Case {
        int32_t stored, held;
    };
    for (const Case& c : {Case{40, 32}, Case{1, 2}, Case{-7, 2}, Case{12, 12}}) {
        count = c.stored;
        Open(nullptr);
        // The limit is written back to the caller's variable, not just kept inside the editor: 40
        // becomes 32, and both 1 and -7 become 2.
        EXPECT_EQ(count, c.held) << c.stored;
        EXPECT_EQ(editor->SavedCount, c.held) << c.stored;
        delete editor;
        // Without the reset TearDown would delete the last editor a second time.
        editor = nullptr;
    }
}

TEST_F(YStepSequenceEditorTests, TheScalesFollowTheCountTheQuantizationAndTheBase) {
    Open(&sequence);
    // 8 steps: 1 to 8 at the step starts and an unlabelled end.
    EXPECT_EQ(Labels(editor->MarksX), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", ""}));
    // Marks lie at step / count, so the second of 8 steps starts at 0.125.
    EXPECT_DOUBLE_EQ(Positions(editor->MarksX)[1], 1.0 / 8);
    EXPECT_EQ(editor->GraphEditor->marksX, &editor->MarksX);
    EXPECT_EQ(editor->GraphEditor->marksY, &editor->MarksPercent);
    EXPECT_EQ(Labels(editor->MarksPercent).front(), "-100%");
    EXPECT_EQ(Labels(editor->MarksPercent).back(), "100%");

    sequence.baseLowest = true;
    // The base has no handler of its own in this test: OnCountChanged reads it again and moves
    // both the percent scale and the lower end of the plot.
    editor->OnCountChanged();
    EXPECT_EQ(Labels(editor->MarksPercent).front(), "0%");
    EXPECT_EQ(editor->GraphEditor->minY2, 0);

    sequence.quantization = 5;
    editor->OnQuantizationChanged();
    EXPECT_EQ(editor->Graph.Quantization, 5);
    EXPECT_EQ(editor->GraphEditor->marksY, &editor->MarksLevels);
    EXPECT_EQ(Labels(editor->MarksLevels), (std::vector<std::string>{"0", "1", "2", "3", "4"}));
    // Level k of n lies at k / (n - 1): with 5 levels, level 3 is at 3 / 4 = 0.75.
    EXPECT_EQ(Positions(editor->MarksLevels), (std::vector<double>{0, 0.25, 0.5, 0.75, 1}));
    EXPECT_EQ(editor->QuantizationValue.GetDisplayText(), "5");
    // No handler is called after this write. The text still changes to "Off", so the display reads
    // the source at the time it is asked.
    sequence.quantization = 1;
    EXPECT_EQ(editor->QuantizationValue.GetDisplayText(), "Off");
}

// The draws come from the process-wide generator: a copy seeded alike
// predicts them.
TEST_F(YStepSequenceEditorTests, RandomValuesAndShapesTakeOneDrawPerStep) {
    Open(&sequence);
    for (int32_t i = 0; i < 32; ++i) sequence.types[i] = 2;
    struct Case {
        int32_t quantization;
        std::set<double> levels;
    };
    // An empty set of levels stands for the unquantized case, where a value may fall anywhere in
    // the range.
    for (const Case& c : {Case{3, {-1, 0, 1}}, Case{1, {}}}) {
        sequence.quantization = c.quantization;
        GlobalRandom.Seed(0x1234567);
        // The copy must be seeded together with the global generator and drawn from once per step.
        // One extra draw on either side would shift the later steps against each other.
        YRandom copy(0x1234567);
        const int32_t before = changes.count;
        editor->OnRandomValues();
        EXPECT_EQ(changes.count, before + 1);
        for (int32_t i = 0; i < 8; ++i) {
            const double u = copy.NextReal();
            // The 2 inside nearbyint is 3 levels minus 1. A draw of 0.3 gives nearbyint(0.6) = 1,
            // then 2 * 1 / 2 - 1 = 0; a draw of 0.8 gives 2 and so 1. Unquantized, 0.75 becomes 2
            // * 0.75 - 1 = 0.5. The casts to float repeat the editor's rounding, without which the
            // exact comparison could fail.
            const double expected = c.quantization >= 2 ? double(float(2 * std::nearbyint(u * 2) / 2) - 1.0f)
                                                        : double(float(2 * u - 1));
            EXPECT_EQ(values[i], expected) << c.quantization << " step " << i;
            if (!c.levels.empty()) {
                EXPECT_TRUE(c.levels.count(values[i])) << values[i];
            }
            // Quantized values can reach 1 itself, hence the small allowance; unquantized ones
            // have to stay below it.
            EXPECT_TRUE(values[i] >= -1 && values[i] < 1 + (c.levels.empty() ? 0 : 1e-9)) << values[i];
        }
        // Steps beyond the count keep their values and every shape stays.
        EXPECT_EQ(values[8], 1);
        EXPECT_EQ(values[9], -1);
        EXPECT_EQ(sequence.types[0], 2);
    }
    const std::vector<double> kept(values, values + 32);
    // A new seed and a new copy, so that this part does not depend on how many draws the loop
    // above took.
    GlobalRandom.Seed(99);
    YRandom copy(99);
    editor->OnRandomShapes();
    // The remainder by 37 gives shapes 0 to 36, the same range that loading a preset holds them
    // to.
    for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(sequence.types[i], int32_t(copy.NextRaw() % 37)) << i;
    EXPECT_EQ(sequence.types[8], 2);
    EXPECT_EQ(std::vector<double>(values, values + 32), kept);
    // Two rounds of random values and one of shapes have to refresh the table at least once each;
    // further updates are allowed.
    EXPECT_GE(sequence.updates, 3);
}

TEST_F(YStepSequenceEditorTests, AStepEditReachesTheSourceAndTheWindowOnce) {
    Open(&sequence);
    editor->Graph.PaintShape = 3;
    // Setting a step also gives it the selected PaintShape. The source therefore hears of a value
    // and of a shape, while the window gets a single change event for both.
    editor->Graph.SetStep(*editor->GraphEditor, 4, 0.5);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(sequence.valueEvents, std::vector<int32_t>{4});
    EXPECT_EQ(sequence.shapeEvents, std::vector<int32_t>{4});
    EXPECT_EQ(sequence.types[4], 3);
    EXPECT_EQ(values[4], 0.5);
}

TEST_F(YStepSequenceEditorTests, CancelRestoresWhatTheOwnerHadAtOpening) {
    // Set before Open, so that it belongs to the state that cancelling brings back. Type 4 is left
    // at 0 for contrast.
    sequence.types[3] = 5;
    Open(&sequence);
    const std::vector<double> opened(values, values + 32);
    count = 20;
    std::fill(values, values + 32, 0.25);
    std::fill(sequence.types, sequence.types + 32, 7);
    // Cleared here so that the final count covers the cancel alone.
    changes.count = 0;
    editor->OnCancel();
    EXPECT_EQ(count, 8);
    EXPECT_EQ(std::vector<double>(values, values + 32), opened);
    EXPECT_EQ(sequence.types[3], 5);
    EXPECT_EQ(sequence.types[4], 0);
    EXPECT_EQ(changes.count, 1);
}

TEST_F(YStepSequenceEditorTests, PresetsWriteTheCountTheItemsAndOnlyTheShapesInUse) {
    Open(&sequence);
    sequence.types[2] = 4;
    sequence.types[9] = 6;
    YXMLItem item(YString("preset"));
    editor->SavePreset(item);
    EXPECT_EQ(item.GetAttributeText(YHashedString("Count"), YString()), "8");
    // A quantization of 1 is left out of the preset, and loading treats the missing attribute as
    // 1.
    EXPECT_EQ(item.FindAttribute(YHashedString("Quantization")), nullptr);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_NE(item.FindAttribute(YHashedString::Of(YString("Item").Append(YString::FromInteger(i)))),
                  nullptr)
            << i;
    EXPECT_EQ(item.GetAttributeText(YHashedString("Types2"), YString()), "4");
    // Step 0 has shape 0, which is not written either. Step 9 has shape 6 but lies outside the 8
    // steps in use.
    EXPECT_EQ(item.FindAttribute(YHashedString("Types0")), nullptr);
    EXPECT_EQ(item.FindAttribute(YHashedString("Types9")), nullptr) << "beyond the count";
    sequence.quantization = 4;
    editor->SavePreset(item);
    EXPECT_EQ(item.GetAttributeText(YHashedString("Quantization"), YString()), "4");

    // Back: without "Quantization" it is 1; all values come back.
    YXMLItem saved(YString("preset"));
    sequence.quantization = 1;
    editor->SavePreset(saved);
    std::fill(values, values + 32, 0.0);
    // A value other than 1, so that the 1 found after loading must come from the load and not from
    // what was there before.
    sequence.quantization = 7;
    editor->LoadPreset(saved);
    EXPECT_EQ(sequence.quantization, 1);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[31], -1);
    EXPECT_EQ(sequence.types[2], 4);
}

TEST_F(YStepSequenceEditorTests, LoadingHoldsStoredCountsTypesAndQuantizationsToTheirRanges) {
    Open(&sequence);
    struct Case {
        const char* countText;
        const char* quantizationText;
        const char* typeText;
        int32_t count, quantization, type;
    };
    // The rows go past both ends and once inside: counts are held to 2 to 32, quantizations to 1
    // to 100 and shapes to 0 to 36. So "40", "1000", "99" load as 32, 100, 36.
    for (const Case& c : {Case{"40", "1000", "99", 32, 100, 36}, Case{"0", "-3", "-5", 2, 1, 0},
                          Case{"5", "0", "12", 5, 1, 12}}) {
        YXMLItem item(YString("preset"));
        item.SetAttribute(YHashedString("Count"), Text(YString::FromUtf8(c.countText)));
        item.SetAttribute(YHashedString("Quantization"), Text(YString::FromUtf8(c.quantizationText)));
        item.SetAttribute(YHashedString("Types1"), Text(YString::FromUtf8(c.typeText)));
        // Items as sub-items with "value", a decimal comma, a missing one, one that is no number.
        item.AddSubItem(YString("Item0")).SetAttribute(YHashedString("value"), Text(YString("0,5")));
        item.SetAttribute(YHashedString("Item1"), Text(YString("-0.25")));
        item.SetAttribute(YHashedString("Item2"), Text(YString("nan")));
        // A nonzero start value proves that the load writes the 0. Step 12 also lies beyond the
        // counts 2 and 5, so items are loaded whatever the count is.
        values[12] = 0.75;
        editor->LoadPreset(item);
        EXPECT_EQ(count, c.count) << c.countText;
        EXPECT_EQ(sequence.quantization, c.quantization) << c.quantizationText;
        EXPECT_EQ(sequence.types[1], c.type) << c.typeText;
        EXPECT_EQ(values[0], 0.5);
        EXPECT_EQ(values[1], -0.25);
        EXPECT_EQ(values[2], 0);
        EXPECT_EQ(values[12], 0) << "a missing item loads 0";
    }
    // A sub-item without "value" ends the load with the reader's error.
    YXMLItem broken(YString("preset"));
    broken.AddSubItem(YString("Item3"));
    EXPECT_THROW(editor->LoadPreset(broken), YException);
}

// Shape icons from the shape tables: the area under the shape takes the
// contrast of colour 1, the pixels above it stay the transparent fill.
TEST(YStepShapeIconTests, TheAreaUnderTheShapeIsFilled) {
    YStepSequenceTestSource sequence;
    for (int32_t shape : {0, 1, 2}) {
        const YBitmap icon = MakeStepShapeIcon(sequence.StepShape(shape), 0xFFA0A0A0u);
        ASSERT_EQ(icon.GetWidth(), 32);
        for (int32_t i = 0; i < 32; ++i) {
            // Column i samples the table at entry 32 * i, and the sample sets the first filled
            // row. A height of 1 gives row 0, so nothing lies above it; 0.5 gives 31 - trunc(15.5)
            // = 16; 0 gives 31, which leaves just the bottom row filled.
            const int32_t top = 31 - int32_t(std::trunc(31 * sequence.StepShape(shape)[32 * i]));
            for (int32_t y = 0; y < top; ++y)
                ASSERT_EQ(icon.At(i, y), 0x00A0A0A0u) << shape << " " << i << "," << y;
            EXPECT_NE(icon.At(i, 31), 0x00A0A0A0u) << shape << " " << i;
        }
    }
}

} // namespace YStepSequenceEditorTestsDetail

namespace YStepSequenceEditorScreenDetail {

// The window on a real X server with its shape buttons, knobs and graph,
// embedded in the test host so that it can be captured.
TEST(YStepSequenceEditorOnScreen, TheWindowShowsItsPartsAndThePreview) {
    YX11TestHost host(640, 480);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YWindowsModule module;
    module.InitializeGUI();
    YStepSequenceTestSource sequence;
    int32_t count = 8;
    double values[32];
    // Repeats -0.5, 0, 0.5, 1, so neighbouring steps differ in height in the captured picture.
    for (int32_t i = 0; i < 32; ++i) values[i] = (i % 4) * 0.5 - 0.5;
    sequence.types[1] = 1;
    auto* editor = new YStepSequenceEditor(module.GetContextControl(), YString("steps"),
                                           YString("Step sequencer"), &count, values, &sequence);
    editor->Clear(YControlFlag::AutoSaveState);
    ASSERT_TRUE(editor->SetHostParent(host.Window()));
    editor->SetSize(640, 480);
    // The GUI's stand-in style has no alphas for graph colours.
    editor->Graph.ownColour = 0xFFE07020u;
    editor->GraphEditor->unitsColour = 0xFF909090u;
    editor->GraphEditor->gridColour = 0x60808080u;
    editor->ShowWindow();
    editor->Relayout();
    // The events have to be handled before the capture, since the picture and the preview points
    // checked below come from painting.
    host.Pump(800);
    const YBitmap shot = host.Capture();
    host.SaveScreenshot(shot, "StepSequenceEditor");
    EXPECT_FALSE(editor->GraphEditor->IsPlotEmpty());
    // The shape buttons sit left of the graph, the knobs above it.
    YControl* types = nullptr;
    for (int32_t i = 0; i < editor->GetChildCount(); ++i)
        if (editor->GetChild(i)->GetId() == "Types") types = editor->GetChild(i);
    // Fatal on failure, because the next line dereferences the pointer.
    ASSERT_NE(types, nullptr);
    EXPECT_LE(types->position.x + types->size.x, editor->GraphEditor->position.x);
    EXPECT_LT(editor->CountKnob->position.y, editor->GraphEditor->position.y);
    EXPECT_GT(editor->Graph.PreviewPoints.Count(), 100);
    // Deleted before the locals leave scope: the editor still points to count, values and
    // sequence, and the GUI module has to outlast it.
    delete editor;
}

} // namespace YStepSequenceEditorScreenDetail
