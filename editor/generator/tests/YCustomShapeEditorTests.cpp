#include "editor/generator/YCustomShapeEditor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/generator/YSignalGeneratorEditor.h"
#include "editor/presets/YEnvelopePresetBars.h"
#include "gui/graph/YGraphEditor.h"
#include "parameters/envelope/YEnvelope.h"
#include "plugin/generator/YSignalGenerator.h"
#include "presets/YPresetManager.h"
#include "testing/YRecordingWindowSystem.h"

namespace YCustomShapeEditorTestsDetail {

struct ShapeEditorChanges : YEventReceiver {
    void OnChange(YControlRecord*) { ++count; }
    void OnShape(YShapeChangeRecord*) { ++count; }
    int32_t count = 0;
};

class YCustomShapeEditorTests : public ::testing::Test {
protected:
    void SetUp() override {
        window = new YControl(gui.Context(), YString::Static("window"));
        gui.OpenWindow(window, {100, 100}, {700, 400});
        window->Clear(YControlFlag::AutoSaveState);
        editor = new YSignalGeneratorEditor(window, YString::Static("generator"));
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &ShapeEditorChanges::OnChange);
    }
    void TearDown() override { delete window; }
    YSignalGenerator& Generator() { return editor->GetGenerator(); }
    std::vector<float> Table() {
        const float* t = Generator().GetTable();
        return std::vector<float>(t, t + YSignalGenerator::kTableSize);
    }

    YRecordingGUIFixture gui;
    YControl* window = nullptr;
    YSignalGeneratorEditor* editor = nullptr;
    ShapeEditorChanges changes;
};

} // namespace YCustomShapeEditorTestsDetail

using namespace YCustomShapeEditorTestsDetail;

// The Edit button opens a window on the generator's custom shape; a second
// click destroys it, a third builds a new one. The X axis reads bars and
// beats from 1.00 to 5.00.
TEST_F(YCustomShapeEditorTests, TheEditButtonRebuildsTheWindow) {
    ASSERT_NE(editor->CustomEditButton, nullptr);
    editor->OnEditCustomShape();
    ASSERT_NE(editor->CustomShapeWindow, nullptr);
    YCustomShapeEditor& first = *editor->CustomShapeWindow;
    EXPECT_TRUE(first.IsVisibleInTree());
    EXPECT_EQ(first.GetId().ToUtf8(), "SignalGenerator_EnvelopeEditor");
    EXPECT_EQ(first.Graph.GetEnvelope(), &Generator().customShape);
    ASSERT_NE(first.GraphEditor, nullptr);
    EXPECT_EQ(first.GraphEditor->marksX, &first.BeatMarks);
    YString text;
    first.GraphEditor->GetXText(text, 1.5);
    EXPECT_EQ(text.ToUtf8(), "1.50");
    EXPECT_EQ(first.GraphEditor->minX, 1.0);
    EXPECT_EQ(first.GraphEditor->maxX, 5.0);
    const std::vector<YScaleMark> marks = first.BeatMarks.GetMarks();
    ASSERT_EQ(marks.size(), 17u);
    EXPECT_EQ(marks[1].label.GetText().ToUtf8(), "1.2");
    EXPECT_DOUBLE_EQ(marks[1].position, 1.0 / 16);

    editor->OnEditCustomShape();
    EXPECT_EQ(editor->CustomShapeWindow, nullptr);
    editor->OnEditCustomShape();
    ASSERT_NE(editor->CustomShapeWindow, nullptr);
    EXPECT_TRUE(editor->CustomShapeWindow->IsVisibleInTree());
}

// An edit of the curve re-renders the generator and ends in one change of
// the editor; Cancel brings the opening curve and table back.
TEST_F(YCustomShapeEditorTests, CurveEditsReachTheGenerator) {
    YSignalGenerator& g = Generator();
    g.edited.customShapeDepth = 1;
    editor->OnPanelChanged();
    const std::vector<float> opening = Table();
    editor->OnEditCustomShape();
    YCustomShapeEditor& w = *editor->CustomShapeWindow;
    changes.count = 0;
    g.customShape.GetPoint(1).y = -0.5;
    g.customShape.Update();
    g.customShape.BumpChangeCounter();
    YEnvelopePointChangeRecord record;
    g.customShape.OnPointChanged.ExecuteImmediately(record);
    EXPECT_EQ(changes.count, 1);
    EXPECT_NE(Table(), opening);
    w.OnCancel();
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(Table(), opening);
}

// With the preset library's service the window's presets are custom shapes,
// apart from the other envelopes' "yenvelope".
TEST_F(YCustomShapeEditorTests, ThePresetsAreCustomShapes) {
    YEnvelopePresetBars bars;
    YEnvelopePresetService::Install(&bars);
    editor->OnEditCustomShape();
    YPresetManager* presets = bars.GetCollection(*editor->CustomShapeWindow);
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(presets->GetPresetType().ToUtf8(), "YOscillatorCustomShape");
    editor->CustomShapeWindow.reset();
    YEnvelopePresetService::Install(nullptr);
}

// The update rule of panel edits: a generator of its own, or one whose
// owner does not take assignments, is committed and rendered at once; one
// with an owner and assignable on is not committed, and posts one deferred
// update however many edits come before it runs.
TEST_F(YCustomShapeEditorTests, PanelEditsFollowTheUpdateRule) {
    struct Case {
        bool owned, assignable, committed;
    };
    // An owner that leaves the deferred update to the test's handler.
    struct : YSignalGeneratorOwner {
        YAutomatable* GetSettingParameter(Setting) noexcept override { return nullptr; }
        void CommitDeferredUpdate(YSignalGenerator&) override {}
    } owner;
    for (const Case& c : {Case{false, true, true}, Case{true, false, true}, Case{true, true, false}}) {
        SCOPED_TRACE(std::to_string(c.owned) + std::to_string(c.assignable));
        YSignalGenerator& g = Generator();
        g.owner = c.owned ? &owner : nullptr;
        g.assignable = c.assignable;
        ShapeEditorChanges deferred;
        g.deferredUpdate.ConnectMethod(&deferred, &ShapeEditorChanges::OnShape);
        changes.count = 0;
        const double before = g.active.smoothness;
        g.edited.smoothness = before + 0.25;
        editor->OnPanelChanged();
        editor->OnPanelChanged();
        EXPECT_EQ(changes.count, 2);
        EXPECT_EQ(g.active.smoothness == g.edited.smoothness, c.committed);
        EXPECT_EQ(g.deferredUpdate.PendingCount(), c.committed ? 0 : 1);
        YPendingEventQueue::Global().ExecuteAll();
        EXPECT_EQ(deferred.count, c.committed ? 0 : 1);
        g.deferredUpdate.Disconnect(&deferred);
        g.owner = nullptr;
        g.assignable = true;
        editor->OnPanelChanged();
    }
}
