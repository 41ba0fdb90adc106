/*
 * Exercises the envelope editing GUI: preset saving and loading, the editor control that can be
 * embedded in a dialog, the switch item that enables controls, and the stand-alone editor window.
 * Most tests build a real control over an envelope owned by the test, change the envelope or press
 * a button, and then count change events or look at the points. The window tests also need an X
 * server, since they open windows, read back painted pixels and send key presses. The recording
 * services put themselves in place of the global ones, so they are created before the controls
 * under test and outlive them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YZoomer.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YControl.h"
#include "gui/core/YDialogServices.h"
#include "gui/graph/YEnableSwitchItem.h"
#include "gui/graph/YEnvelopeEditor.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/graph/YEnvelopePresets.h"
#include "gui/graph/YGraphEditor.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11TestInput.h"
#include "testing/YDialogTestSupport.h"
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
    // Installing in the constructor means the object has to exist before a control is built, or
    // that control's AttachPresets call is not recorded. The destructor installs null, so a
    // control that detaches on deletion must be gone by then.
    RecordingPresets() { Install(this); }
    ~RecordingPresets() override { Install(nullptr); }
    void AttachPresets(YControl& owner, YEnvelopeGraph& graph, int32_t barMode, bool clipboardBar) override {
        // Stores the addresses of the owner and the graph without owning them. After the control
        // is deleted they may be compared or counted but not followed.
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
    // Marks without text are skipped, so front() and back() of the result are the outermost
    // labels, not the outermost grid lines. The list is empty if no mark has text, which callers
    // must rule out before using front().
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
    // Update follows the point changes throughout these tests, before the envelope is used or
    // handed on.
    source.GetEnvelope()->Update();
    YXMLItem preset;
    EXPECT_TRUE(source.SavePreset(preset));
    for (const char* key : {"minx", "maxx", "miny", "maxy"}) {
        const YXMLAttribute* attribute = preset.FindAttribute(YHashedString(key));
        ASSERT_NE(attribute, nullptr) << key;
        // The second letter tells the keys apart: "maxx" and "maxy" have an 'a' there and expect
        // 1, "minx" and "miny" have an 'i' and expect 0. That is the range of an envelope whose
        // range was not set.
        EXPECT_EQ(attribute->GetValue().GetDouble(), key[1] == 'a' ? 1 : 0) << key;
    }
    struct Heard : YEventReceiver {
        void On(YEnvelopePointChangeRecord* r) {
            ++count;
            // Reads the envelope while the event is being delivered, not afterwards. A count of 1
            // here therefore shows that the loaded point was already in place when listeners heard
            // of it.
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
    // The record carries -1 instead of a point's index, as the load concerns the whole curve.
    EXPECT_EQ(heard.index, -1);
    EXPECT_DOUBLE_EQ(target.GetEnvelope()->GetPoint(0).y, 0.75);
}

TEST(YEnvelopeEditorTests, TheEditorGraphEditsACallersEnvelopeOrItsOwn) {
    YTestGUIFixture gui;
    RecordingPresets presets;
    YEnvelope caller;
    // This range is what the mark labels are checked against: -1 reads "-100%" and 1 reads "100%".
    // SetLine then leaves two points, the count expected again after the control is deleted.
    caller.SetXRange(-1, 1);
    caller.SetLine(0, 1);
    // Created with new and deleted by hand, so that the detach call and the survival of the
    // caller's envelope can be checked while the test is still running. The 220 comes back as both
    // sides of the minimal size, the 3 as the bar mode given to the preset service.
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
    // Both switch items below work on this one flag through its address, so it has to outlive
    // them, and a change by either is seen by the other.
    bool on = true;
    // Mode 0 acts on the target itself: SetState writes the flag and the target's Enabled state
    // follows at once, without the changed event being run.
    YEnableSwitchItem itself(&on, &target, 0, YString::Static("Enable"));
    EXPECT_EQ(itself.id.ToUtf8(), "Enable");
    itself.SetState(false);
    EXPECT_FALSE(on);
    EXPECT_FALSE(target.Has(YControlFlag::Enabled));
    itself.SetState(true);
    EXPECT_TRUE(target.Has(YControlFlag::Enabled));

    // Children mode: the target stays enabled, its children follow the flag;
    // the item's changed event (a click on its button) lays the target out.
    YEnableSwitchItem children(&on, &target, 1, YString::Static("Enable"));
    children.SetState(false);
    // Sets the target's bit by hand to the opposite of the flag. If the child is found disabled
    // below, that must come from the changed event and not from an earlier state.
    target.Set(YControlFlag::EnabledSubControls, true);
    YSwitchItemRecord click{nullptr, &target, &children};
    children.changed.ExecuteImmediately(click);
    EXPECT_TRUE(target.Has(YControlFlag::Enabled));
    // Asks for the effective state, because the child's own Enabled flag is not touched here: it
    // is switched off through its parent.
    EXPECT_FALSE(child->IsEffectivelyEnabled());
    children.SetState(true);
    children.changed.ExecuteImmediately(click);
    EXPECT_TRUE(child->IsEffectivelyEnabled());
    // The switch is never tied to its owner's state and leads its bar.
    EXPECT_FALSE(children.enabledWithOwner);
    // Compared with a plain YSwitchItem's key, not with a number. The smaller key is what puts the
    // enable switch ahead of ordinary items.
    EXPECT_LT(children.orderKey, YSwitchItem(YString(), YString(), nullptr, false).orderKey);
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
    // AddPoint returns the new point by reference, which lets the flag be set in place. The locked
    // middle point later shows that Cancel brings back flags as well as coordinates.
    caller.AddPoint(0.4, 0.5).flags |= YEnvelopePointFlags::kLocked;
    caller.AddPoint(1, 0.25);
    caller.Update();

    // The Cancel pass comes first and has to leave the curve as it found it, since the Ok pass
    // opens its editor on the same envelope. The Ok pass makes no edit, so its count has to stay
    // 0.
    for (bool cancel : {true, false}) {
        auto* editor = new YEnvelopeEditor(gui.module.GetContextControl(), YString::Static("EnvelopeEditor"),
                                           YString::Static("Curve"), caller);
        Changes changes;
        editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
        ASSERT_NE(editor->okButton, nullptr);
        // Its state keeps no sub-controls.
        EXPECT_FALSE(editor->Has(YControlFlag::SaveSubControlState));
        EXPECT_EQ(MarkValues(editor->MarksY).front(), "-100%");
        ASSERT_FALSE(presets.attached.empty());
        // Looks at back() because the recorder is shared by both passes and keeps the entry of the
        // first one.
        EXPECT_TRUE(presets.attached.back().clipboard);
        if (cancel) {
            {
                // The block releases the lock before the change is announced and before OnCancel,
                // which restores the curve under that same lock.
                auto hold = YScopedLock::IfAny(&lock, true, 1);
                // Index 2 is still the end point at x 1 here. Once the point at 0.7 is added and
                // sorted in, the end point moves to index 3, so this line must come before
                // AddPoint.
                caller.GetPoint(2).y = 0.9;
                caller.AddPoint(0.7, 0);
                caller.Sort();
                caller.Update();
            }
            editor->Graph.NotifyAllChanged();
            EXPECT_EQ(changes.count, 1);
            editor->OnCancel();
            // One event for the edit and one for the restore give 2. A restore that announced
            // itself point by point would give more.
            EXPECT_EQ(changes.count, 2);
            // Asserted before the points are read: with the added point gone, index 2 is the end
            // point again and its y is back from 0.9 to 0.25.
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

// An edit reported at once reaches the window's owner at once; one posted
// to the queue reaches it when the queue runs.
TEST(YEnvelopeEditorTests, AnEditReachesTheOwnerAsTheEnvelopeReportedIt) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YTestGUIFixture gui;
    YEnvelope caller;
    caller.AddPoint(0, 0);
    caller.AddPoint(1, 1);
    caller.Update();
    auto* editor = new YEnvelopeEditor(gui.module.GetContextControl(), YString::Static("EnvelopeEditor"),
                                       YString::Static("Curve"), caller);
    Changes changes;
    editor->controlEvents[YControl::kChangeEvent].ConnectMethod(&changes, &Changes::OnChange);
    YEnvelopePointChangeRecord record;
    // The same record goes through the same event twice, first executed and then posted, so the
    // way of delivery is the one thing that differs between the two checks.
    caller.OnPointChanged.ExecuteImmediately(record);
    EXPECT_EQ(changes.count, 1) << "at once";
    caller.OnPointChanged.Post(record);
    EXPECT_EQ(changes.count, 1) << "posted: not yet";
    // Allows up to three runs of the queue, in case the edit needs more than one to get through to
    // the owner. The loop stops at the first new event, and the limit keeps a lost event from
    // hanging the test.
    for (int32_t i = 0; i < 3 && changes.count == 1; ++i) YPendingEventQueue::Global().ExecuteAll();
    EXPECT_EQ(changes.count, 2) << "posted: when the queue runs";
    delete editor;
}

namespace YEnvelopeEditorTestsDetail {

// The graph editor's own paint (its zoomers left out) in its window's style.
YBitmap PaintEditorAlone(YGraphEditor& editor) {
    YBitmap own(editor.size.x, editor.size.y);
    const uint32_t clear = 0;
    // The bitmap starts as all zeros because PaintedIn takes every pixel that is not 0 for
    // painted.
    own.Fill(&clear);
    YDrawerToYBitmap target(&own);
    PaintContextDrawer drawer(&target, &editor, {}, editor.size.x, editor.size.y);
    editor.Paint(drawer);
    return own;
}

// Counts the pixels that are not 0, with both corners of r included. The rectangle is clipped to
// the bitmap first, so one that reaches outside is allowed, and one that is empty or wholly
// outside gives 0.
int32_t PaintedIn(const YBitmap& bitmap, YRect r) {
    int32_t count = 0;
    for (int32_t y = std::max(r.y1, 0); y <= std::min(r.y2, bitmap.GetHeight() - 1); ++y)
        for (int32_t x = std::max(r.x1, 0); x <= std::min(r.x2, bitmap.GetWidth() - 1); ++x)
            count += bitmap.At(x, y) != 0;
    return count;
}

// The corners are inclusive: a control at x 10 that is 5 wide runs from 10 to 14. PaintedIn loops
// up to and including x2 and y2, so without the -1 it would count one row and one column too many.
YRect RectOf(const YControl& control) {
    return {control.position.x, control.position.y, control.position.x + control.size.x - 1,
            control.position.y + control.size.y - 1};
}

} // namespace YEnvelopeEditorTestsDetail

// The window's axis labels sit between the plot and the zoomers, never
// under them; zoomed in far the horizontal axis keeps labels (the default
// ones where too few marks remain). A screenshot of each.
TEST(YEnvelopeEditorTests, TheWindowsAxisLabelsStayClearOfItsZoomers) {
    using namespace YDialogTest;
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {300, 200});
    ASSERT_TRUE(window.Show());
    YEnvelope caller;
    caller.AddPoint(0, 0.2);
    caller.AddPoint(0.5, 0.9);
    caller.AddPoint(1, 0.4);
    caller.Update();
    // Keeps the label pixels counted in the first pass as the measure for the second, so the span
    // of 1 has to come first in the list.
    int32_t whole = 0;
    // The whole range, then 0.0047 of it: at most one 1 % mark in view.
    for (const double span : {1.0, 0.0047}) {
        YEnvelopeEditor editor(window.root, YString::Static("EnvelopeEditor"), YString::Static("Curve"),
                               caller);
        YGraphEditor& graph = *editor.GraphEditor;
        graph.zoomX.position = span < 1 ? 0.3 : 0;
        graph.zoomX.span = span;
        // Carries the zoomer values set above over to the view. In the second pass the view then
        // runs from 0.3 to 0.3047, which the check on ViewEndX and ViewStartX confirms before
        // anything is measured.
        graph.ViewFromZoomers();
        editor.ShowWindow();
        host.Pump(500);
        ASSERT_TRUE(graph.zoomerX->IsVisibleInTree());
        ASSERT_TRUE(graph.zoomerY->IsVisibleInTree());
        ASSERT_NEAR(graph.ViewEndX() - graph.ViewStartX(), span, 1e-12);
        const YRect zoomerX = RectOf(*graph.zoomerX), zoomerY = RectOf(*graph.zoomerY);
        // An empty zoomer rectangle would hold no painted pixels either and would let the checks
        // below pass without proving anything.
        ASSERT_GT(zoomerX.Height(), 0);
        const YRect plot = graph.GetPlotRect();
        ASSERT_LT(plot.y2, zoomerX.y1);
        host.SaveScreenshot(CaptureWindow(host, editor),
                            span < 1 ? "EnvelopeEditorWindowZoomedIn" : "EnvelopeEditorWindow");
        const YBitmap own = PaintEditorAlone(graph);
        // The strip between the plot's lower edge and the horizontal zoomer, ending short of the
        // vertical zoomer. It starts 30 pixels left of the plot so that a label hanging over the
        // left edge is counted in full.
        const YRect xLabels{plot.x1 - 30, plot.y2 + 1, zoomerY.x1 - 1, zoomerX.y1 - 1};
        EXPECT_EQ(PaintedIn(own, zoomerX), 0) << span << ": labels under the horizontal zoomer";
        EXPECT_EQ(PaintedIn(own, zoomerY), 0) << span << ": labels under the vertical zoomer";
        const int32_t labels = PaintedIn(own, xLabels);
        if (span == 1) whole = labels;
        // In the first pass this compares the count with half of itself and holds for any painted
        // pixel, so the fixed minimum of 100 below is what tests that pass. In the second, a first
        // count of 400, say, would ask for more than 200.
        EXPECT_GT(labels, whole / 2) << span << ": the axis lost its labels";
        EXPECT_GT(labels, 100) << span;
        editor.HideWindow();
    }
}

namespace YEnvelopeEditorTestsDetail {

// The help pages the window asks for, kept instead of shown.
class RecordedHelp : public YDialogServices {
public:
    // Install returns the service it replaces, and the destructor puts that one back. Nested
    // recorders must therefore be destroyed in the reverse order of their creation.
    RecordedHelp() { previous = Install(this); }
    ~RecordedHelp() override { Install(previous); }
    void ShowInformationBox(YControl&, const YString& page, const YString&) override {
        pages.push_back(page);
    }
    std::vector<YString> pages;

private:
    YDialogServices* previous;
};

} // namespace YEnvelopeEditorTestsDetail

// F1 with the pointer over the curve shows the graph editor's help.
constexpr unsigned long kF1 = 0xffbe;
// Sends real pointer and key input through the X server instead of calling a handler, so the whole
// route from the key press to the help page is covered.
TEST(YEnvelopeEditorTests, F1OverTheCurveShowsTheGraphEditorsHelp) {
    using namespace YDialogTest;
    YX11TestHost host(300, 200);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    CallerWindow window(host, {300, 200});
    ASSERT_TRUE(window.Show());
    RecordedHelp help;
    YEnvelope caller;
    caller.AddPoint(0, 0.2);
    caller.AddPoint(1, 0.4);
    caller.Update();
    YEnvelopeEditor editor(window.root, YString::Static("EnvelopeEditor"), YString::Static("Curve"), caller);
    editor.ShowWindow();
    host.Pump(500);
    const YGraphEditor& graph = *editor.GraphEditor;
    // Works out the middle of the graph in root window coordinates: window position plus the
    // graph's offset in the window plus half its size. With 100, 10 and a width of 200 that is x
    // 210.
    X11TestInput::MoveTo(host.Display(), host.Display().Root(),
                         editor.position.x + graph.totalPosition.x + graph.size.x / 2,
                         editor.position.y + graph.totalPosition.y + graph.size.y / 2);
    // Lets the pointer movement be handled before the key is sent, because the page shown depends
    // on the control under the pointer.
    host.Pump(200);
    host.Key(kF1);
    // Waits until a page arrives and gives up after the time limit. The size check that follows
    // must stay an ASSERT, as pages[0] does not exist if nothing came.
    host.Pump(2000, [&] { return !help.pages.empty(); });
    ASSERT_EQ(help.pages.size(), 1u);
    // FindNoCase gives -1 when the text is absent. One phrase is looked for instead of the full
    // page, so the rest of the help text can change freely.
    EXPECT_NE(help.pages[0].FindNoCase(YString::Static("lets you edit the envelope graph"), 0), -1)
        << help.pages[0].ToUtf8();
    editor.HideWindow();
}
