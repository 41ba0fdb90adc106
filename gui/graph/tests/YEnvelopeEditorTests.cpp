#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/controls/YButton.h"
#include "gui/core/YControl.h"
#include "gui/graph/YEnableSwitchItem.h"
#include "gui/graph/YEnvelopeEditor.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/graph/YEnvelopePresets.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "testing/YTestGUIFixture.h"
#include "testing/YX11TestHost.h"

namespace YEnvelopeEditorTestsDetail {

// Counts the change events of a control.
class Changes : public YEventReceiver {
public:
    void OnChange(YControlRecord*) { ++count; }
    int32_t count = 0;
};

// Records what the preset library would attach.
class RecordingPresets : public YEnvelopePresetService {
public:
    RecordingPresets() { Install(this); }
    ~RecordingPresets() override { Install(nullptr); }
    void AttachPresets(YControl& owner, YEnvelopeGraph& graph, int32_t barMode, bool clipboardBar) override {
        attached.push_back({&owner, &graph, barMode, clipboardBar});
    }
    void DetachPresets(YControl&) noexcept override { ++detached; }
    struct Attached {
        YControl* owner;
        YEnvelopeGraph* graph;
        int32_t barMode;
        bool clipboard;
    };
    std::vector<Attached> attached;
    int32_t detached = 0;
};

// The labelled marks' texts, in order.
std::vector<std::string> MarkValues(const YScaleMarks& marks) {
    std::vector<std::string> labels;
    for (const YScaleMark& mark : marks.GetMarks()) {
        const std::string text = mark.label.GetText().ToUtf8();
        if (!text.empty()) labels.push_back(text);
    }
    return labels;
}

} // namespace YEnvelopeEditorTestsDetail

using namespace YEnvelopeEditorTestsDetail;

// A preset carries the range even where the envelope's store writes none,
// and loading it announces once, after the points changed.
TEST(YEnvelopeEditorTests, PresetsCarryTheRangeAndLoadWithOneAnnouncement) {
    YEnvelopeGraph source, target;
    YRWLock lock;
    source.GetEnvelope()->SetLock(&lock);
    source.GetEnvelope()->AddPoint(0.25, 0.75);
    source.GetEnvelope()->Update();
    YXMLItem preset;
    EXPECT_TRUE(source.SavePreset(preset));
    for (const char* key : {"minx", "maxx", "miny", "maxy"}) {
        const YXMLAttribute* attribute = preset.FindAttribute(YHashedString(key));
        ASSERT_NE(attribute, nullptr) << key;
        EXPECT_EQ(attribute->GetValue().GetDouble(), key[1] == 'a' ? 1 : 0) << key;
    }
    struct Heard : YEventReceiver {
        void On(YEnvelopePointChangeRecord* r) {
            ++count;
            points = envelope->GetPointCount();
            index = r->pointIndex;
        }
        YEnvelope* envelope = nullptr;
        int32_t count = 0, points = 0, index = 0;
    } heard;
    heard.envelope = target.GetEnvelope();
    target.GetEnvelope()->OnPointChanged.ConnectMethod(&heard, &Heard::On);
    EXPECT_TRUE(target.LoadPreset(preset));
    EXPECT_EQ(heard.count, 1);
    EXPECT_EQ(heard.points, 1);
    EXPECT_EQ(heard.index, -1);
    EXPECT_DOUBLE_EQ(target.GetEnvelope()->GetPoint(0).y, 0.75);
}

TEST(YEnvelopeEditorTests, TheEditorGraphEditsACallersEnvelopeOrItsOwn) {
    YTestGUIFixture gui;
    RecordingPresets presets;
    YEnvelope caller;
    caller.SetXRange(-1, 1);
    caller.SetLine(0, 1);
    auto* control = new YEnvelopeEditorGraph(gui.module.GetContextControl(), YString::Static("Transform"),
                                             &caller, YString::Static("Shape"), 220, 3);
    Changes changes;
    control->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
    EXPECT_EQ(control->controlType, 5);
    EXPECT_TRUE(control->Has(YControlFlag::Enabled));
    EXPECT_EQ(control->GetEnvelope(), &caller);
    EXPECT_EQ(control->GraphEditor->minimalClientSize, (YPoint{220, 220}));
    EXPECT_EQ(control->GraphEditor->marksX, &control->MarksX);
    const std::vector<std::string> marks = MarkValues(control->MarksX);
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.front(), "-100%");
    EXPECT_EQ(marks.back(), "100%");
    ASSERT_EQ(presets.attached.size(), 1u);
    EXPECT_EQ(presets.attached[0].barMode, 3);
    EXPECT_EQ(presets.attached[0].graph, &control->graph);

    // Every edit of the caller's envelope raises the control's change event, once.
    control->SetEnvelope(&caller);
    control->graph.NotifyAllChanged();
    EXPECT_EQ(changes.count, 1) << "setting the same envelope adds no second handler";

    // Null: an envelope of its own, disabled; the caller's again enables it.
    control->SetEnvelope(nullptr);
    EXPECT_FALSE(control->Has(YControlFlag::Enabled));
    EXPECT_NE(control->GetEnvelope(), &caller);
    control->SetEnvelope(&caller);
    EXPECT_TRUE(control->Has(YControlFlag::Enabled));
    delete control;
    EXPECT_EQ(presets.detached, 1);
    EXPECT_EQ(caller.GetPointCount(), 2) << "the caller's envelope outlives the control";

    // No size leaves the editor's minimal size alone.
    YEnvelopeEditorGraph plain(gui.module.GetContextControl(), YString(), nullptr, YString(), 0, 0);
    EXPECT_EQ(plain.GraphEditor->minimalClientSize, YGraphEditor(nullptr, YString()).minimalClientSize);
    EXPECT_FALSE(plain.Has(YControlFlag::Enabled));
}

TEST(YEnvelopeEditorTests, TheEnableSwitchItemSwitchesItsTargetOrItsChildren) {
    YTestGUIFixture gui;
    YControl target(gui.module.GetContextControl(), YString::Static("target"));
    auto* child = new YControl(&target, YString::Static("child"));
    bool on = true;
    YEnableSwitchItem itself(&on, &target, 0, YString::Static("Enable"));
    EXPECT_EQ(itself.id.ToUtf8(), "Enable");
    itself.SetState(false);
    EXPECT_FALSE(on);
    EXPECT_FALSE(target.Has(YControlFlag::Enabled));
    itself.SetState(true);
    EXPECT_TRUE(target.Has(YControlFlag::Enabled));

    // Children mode: the target stays enabled, its children follow the flag.
    YEnableSwitchItem children(&on, &target, 1, YString::Static("Enable"));
    children.SetState(false);
    children.OnStateChanged();
    EXPECT_TRUE(target.Has(YControlFlag::Enabled));
    EXPECT_FALSE(child->IsEffectivelyEnabled());
    children.SetState(true);
    children.OnStateChanged();
    EXPECT_TRUE(child->IsEffectivelyEnabled());
}

// Cancel restores the opening curve under the lock and raises the change
// event once; Ok after no edit raises nothing.
TEST(YEnvelopeEditorTests, TheWindowsCancelRestoresTheOpeningCurve) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    RecordingPresets presets;
    YRWLock lock;
    YEnvelope caller;
    caller.SetLock(&lock);
    caller.SetYRange(-1, 1);
    caller.AddPoint(0, -0.5);
    caller.AddPoint(0.4, 0.5).flags |= YEnvelopePointFlags::kLocked;
    caller.AddPoint(1, 0.25);
    caller.Update();

    for (bool cancel : {true, false}) {
        auto* editor = new YEnvelopeEditor(gui.module.GetContextControl(), YString::Static("EnvelopeEditor"),
                                           YString::Static("Curve"), caller);
        Changes changes;
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
        ASSERT_NE(editor->okButton, nullptr);
        // F1 shows the window's help; its state keeps no sub-controls.
        EXPECT_TRUE(editor->helpFlags & YControl::kShowHelp);
        EXPECT_FALSE(editor->Has(YControlFlag::SaveSubControlState));
        EXPECT_EQ(MarkValues(editor->MarksY).front(), "-100%");
        ASSERT_FALSE(presets.attached.empty());
        EXPECT_TRUE(presets.attached.back().clipboard);
        if (cancel) {
            {
                auto hold = YScopedLock::IfAny(&lock, true, 1);
                caller.GetPoint(2).y = 0.9;
                caller.AddPoint(0.7, 0);
                caller.Sort();
                caller.Update();
            }
            editor->Graph.NotifyAllChanged();
            EXPECT_EQ(changes.count, 1);
            editor->OnCancel();
            EXPECT_EQ(changes.count, 2);
            ASSERT_EQ(caller.GetPointCount(), 3);
            EXPECT_DOUBLE_EQ(caller.GetPoint(2).y, 0.25);
            EXPECT_TRUE(caller.GetPoint(1).flags & YEnvelopePointFlags::kLocked);
            EXPECT_DOUBLE_EQ(caller.GetMinY(), -1);
        } else {
            editor->okButton->Click();
            EXPECT_EQ(changes.count, 0);
        }
        delete editor;
    }
    EXPECT_EQ(YEnvelopeEditor::FormatTwoDecimals(0.5).ToUtf8(), "0.50");
}
