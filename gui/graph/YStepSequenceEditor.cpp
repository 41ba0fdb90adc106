/*
 * Builds the editing window around a count and an array that belong to its caller, and keeps
 * graph, knobs, buttons and presets working on that same data. The constructor holds the count in
 * range, takes the snapshot that Cancel needs and then wires the controls. A bar drawn in the
 * graph goes through OnStepEdited and reports that one step; count changes, random fills, Cancel
 * and loaded presets go through Apply, which reports the steps in use. UpdateScales brings marks,
 * vertical range and snapping in line with count, quantization and base flag. Without a source the
 * shape, quantization and random controls are not built, and only the change event is raised.
 */
#include "gui/graph/YStepSequenceEditor.h"

#include "gui/core/YControlLayout.h"

#include "gui/core/YStandardIcons.h"

#include "gui/core/YDialogPresets.h"

#include <algorithm>
#include <cmath>

#include "core/YRandom.h"
#include "graphics/YDrawer.h"
#include "graphics/YLabelContent.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YArrayStore.h"

namespace YStepSequenceEditorDetail {

constexpr int32_t kIconSide = 32;
constexpr int32_t kShapeColumns = 4;

// The parent for the new window: the context control of the owner's module, or the owner itself
// where it has no module. A null owner gives null.
YControl* ContextOf(YControl* owner) {
    YWindowsModule* module = owner ? owner->GetModule() : nullptr;
    return module ? module->GetContextControl() : owner;
}

YLabelRef Caption(const char* text) {
    return YLabelRef(YString::Static(text), 0);
}

// A random button's caption: the text after the standard "randomize" icon.
YLabelRef RandomCaption(const char* text) {
    YLabelRef label = Caption(text);
    YLabelContent::WritableOf(label).SetIcon(FindStandardIcon(YString::Static("randomize")));
    return label;
}

YButton::Action Run(std::function<void()> action) {
    return std::make_shared<std::function<void()>>(std::move(action));
}

} // namespace YStepSequenceEditorDetail

// "Base on 0%": the step shapes of the source rise from 0 instead of -1.
class YStepSequenceEditor::BaseSwitch : public YSwitchItem {
public:
    // last starts from the flag's present state, so the call that comes with the first arranging
    // finds no difference and raises no change.
    BaseSwitch(YStepSequenceEditor& editor, bool* state)
        : YSwitchItem(YString("StepBaseLowest"), YString("Base on 0%"), state, false), editor(editor),
          last(*state) {}
    // Also called when the window is arranged: only a change counts.
    void OnChange() override {
        // Going through OnCountChanged moves the vertical range between 0..1 and -1..1 and hands
        // the new base to the source and the listeners.
        if (GetState() == last) return;
        last = GetState();
        editor.OnCountChanged();
    }

private:
    YStepSequenceEditor& editor;
    bool last;
};

// Samples the shape at each 32nd point, so shape must hold at least 993 floats (index 31 * 32 =
// 992 is the last one read). The area is filled column by column first and the outline drawn over
// it.
YBitmap MakeStepShapeIcon(const float* shape, uint32_t colour) {
    YBitmap icon(YStepSequenceEditorDetail::kIconSide, YStepSequenceEditorDetail::kIconSide);
    // The background keeps the colour's red, green and blue but has alpha 0.
    const uint32_t clear = colour & 0x00FFFFFFu;
    icon.Fill(&clear);
    const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
    // The fill colour follows the brightest channel: black gives white, a dark colour is scaled
    // until that channel reaches 255, and from 128 up the fill is black. For 0x204060 the maximum
    // is 96, which gives 85, 170, 255. The test for 0 also keeps the division below from dividing
    // by zero.
    const uint32_t m = std::max({r, g, b});
    uint32_t contrast;
    if (m == 0)
        contrast = 0x00FFFFFFu;
    else if (m < 128)
        contrast = (r * 255 / m) << 16 | (g * 255 / m) << 8 | (b * 255 / m);
    else
        contrast = 0;
    // The fill takes over the alpha of colour, while the outline further down is forced opaque.
    contrast |= colour & 0xFF000000u;
    YDrawerToYBitmap drawer(&icon);
    // Two points more than there are columns: the outline starts in the bottom left corner and
    // ends in the bottom right one.
    YPoint outline[YStepSequenceEditorDetail::kIconSide + 2];
    outline[0] = {0, YStepSequenceEditorDetail::kIconSide - 1};
    for (int32_t i = 0; i < YStepSequenceEditorDetail::kIconSide; ++i) {
        // Scales 0..1 to 0..31 pixels of height. A point of 0.5 gives 15.5, cut to 15, so the bar
        // starts at row 31 - 15 = 16; a point of 1 reaches row 0.
        const float s =
            (YStepSequenceEditorDetail::kIconSide - 1) * shape[YStepSequenceEditorDetail::kIconSide * i];
        // The limit keeps a point below 0 from starting its bar under the icon's last row.
        const int32_t row = std::min(YStepSequenceEditorDetail::kIconSide - 1 - int32_t(std::trunc(s)),
                                     YStepSequenceEditorDetail::kIconSide - 1);
        drawer.FillRectangle({i, row, i, YStepSequenceEditorDetail::kIconSide - 1}, contrast,
                             YMixingMode::Overlay);
        outline[i + 1] = {i, YStepSequenceEditorDetail::kIconSide - 1 - int32_t(std::trunc(s))};
    }
    outline[YStepSequenceEditorDetail::kIconSide + 1] = {YStepSequenceEditorDetail::kIconSide - 1,
                                                         YStepSequenceEditorDetail::kIconSide - 1};
    drawer.PolyLine(outline, YStepSequenceEditorDetail::kIconSide + 2,
                    YLinePen{colour | 0xFF000000u, 1, YMixingMode::Overlay}, YPoint{});
    return icon;
}

// Quantization is edited in the source's own integer, or in ownQuantization when there is no
// source, so the value object has something to refer to either way. The clamping comes before the
// default and the snapshot are taken, so both hold a count that is in range.
YStepSequenceEditor::YStepSequenceEditor(YControl* owner, const YString& id, const YString& caption,
                                         int32_t* stepCount, double* stepValues,
                                         YStepSequenceSource* stepSource)
    : YControl(YStepSequenceEditorDetail::ContextOf(owner), id),
      CountValue(YValueCell<int32_t>::Refer(*stepCount), 2, kMaxSteps),
      QuantizationValue(stepSource ? YValueCell<int32_t>::Refer(stepSource->StepQuantization())
                                   : YValueCell<int32_t>::Refer(ownQuantization),
                        1, YString("Off"), 1, kMaxQuantization),
      count(stepCount), values(stepValues), source(stepSource) {
    // An owner flagged as a context record gives no owner window; otherwise it is the root of the
    // owner's control tree.
    YControl* ownerWindow = owner && !owner->Has(YControlFlag::ContextRecord) ? owner->GetRoot() : nullptr;
    OpenWindow(ownerWindow, caption, true, {0, 0}, {1, 1}, false);
    // A count from elsewhere is held to 2..32 at once.
    *count = std::clamp(*count, 2, kMaxSteps);
    QuantizationValue.Clamp();
    CountValue.SetDefault(*count);
    CountValue.SetIncrements(1, 10);

    MarksX.SetIntegerRange(0, 10, 1);
    MarksPercent.SetIntegerRange(0, 100, 20);

    Graph.Values = values;
    Graph.Count = count;
    Graph.Generator = source;

    Clear(YControlFlag::SaveSubControlState);
    captionType = 2;
    helpFlags |= kShowHelp;

    // The snapshot takes all 32 entries and not just the steps in use, because raising the count
    // brings further steps within reach of editing. It has to be taken before a control can change
    // the data.
    SavedCount = *count;
    std::copy(values, values + kMaxSteps, SavedValues);
    if (source) std::copy(source->StepTypes(), source->StepTypes() + kMaxSteps, SavedTypes);

    Graph.StepChanged.ConnectMethod(this, &YStepSequenceEditor::OnStepEdited);
    if (source) {
        baseSwitch = new BaseSwitch(*this, &source->StepBaseLowest());
        AttachItem(baseSwitch);
    }

    GraphEditor = new YGraphEditor(this, YString("graph"));
    GraphEditor->AddGraph(&Graph, true);
    GraphEditor->minimalClientSize = {300, 200};
    GraphEditor->zoomX.visible = false;
    GraphEditor->zoomY.visible = false;
    GraphEditor->subdivisionsY = 0;
    SetClientLayoutControl(GraphEditor);

    // Only Cancel needs a handler: edits are written straight into the caller's data, so there is
    // nothing left to store on OK.
    AddOkCancelButtons(0, nullptr, nullptr, [this] { OnCancel(); });

    if (source) BuildShapeButtons();

    // With a source the row also holds the quantization knob, hence the larger grid.
    auto* grid = new YGridLayout(this, source ? 4 : 2);
    CountKnob = YKnob::Create(this, YString("Number of steps"), YString("Count"), &CountValue, false);
    CountKnob->controlEvents[kChangeEvent].ConnectMethod(this, &YStepSequenceEditor::OnKnobChanged);
    grid->Add(*CountKnob);
    if (source) {
        QuantizationKnob =
            YKnob::Create(this, YString("Quantization"), YString("Quantization"), &QuantizationValue, false);
        QuantizationKnob->controlEvents[kChangeEvent].ConnectMethod(this,
                                                                    &YStepSequenceEditor::OnKnobChanged);
        grid->Add(*QuantizationKnob);
        // Eight pixels under the knobs, then the two random buttons side by side.
        new YOccupyBorderLayout(this, 0, 8, 0, 0);
        auto* buttons = new YSideLayout(this, 2);
        YButton* randomValues = YButton::ConstructWithHandler(
            this, YString("RandomValues"), YStepSequenceEditorDetail::RandomCaption("Random values"),
            YStepSequenceEditorDetail::Run([this] { OnRandomValues(); }));
        randomValues->SetHelp(
            YString("<name><img icon=randomize> Random values</name> button generates random "
                    "sequence of values, but keeps the shape of each step."));
        YButton* randomShapes = YButton::ConstructWithHandler(
            this, YString("RandomShapes"), YStepSequenceEditorDetail::RandomCaption("Random shapes"),
            YStepSequenceEditorDetail::Run([this] { OnRandomShapes(); }));
        randomShapes->SetHelp(
            YString("<name><img icon=randomize> Random shapes</name> button generates random "
                    "sequence of shapes, but keeps the values of each step."));
        buttons->Add(*randomValues);
        buttons->Add(*randomShapes);
    }
    // Its own presets, where the preset library is installed: the caption's
    // Random button (settings mixed from the presets), the presets bar and
    // the clipboard bar.
    if (YDialogPresetService* presets = YDialogPresetService::Installed()) {
        YDialogPresetOptions options;
        options.withRandom = false;
        options.clipboardBar = true;
        options.randomSettings = true;
        presets->AttachPresets(*this, YString::Static(kPresetType), std::move(options));
    }
    // Comes last because it attaches the marks to the graph editor, which must exist by then, and
    // replaces the provisional ranges set above with those for the real count, quantization and
    // base.
    UpdateScales();
}

YStepSequenceEditor::~YStepSequenceEditor() {
    // Presets are detached first, while the window's members are still whole.
    if (YDialogPresetService* presets = YDialogPresetService::Installed()) presets->DetachPresets(*this);
    // The graph editor goes with the children; it must not paint marks or
    // the graph that are going first.
    if (GraphEditor) {
        GraphEditor->marksX = GraphEditor->marksY = nullptr;
        GraphEditor->ForgetGraph(&Graph);
        Graph.owner = nullptr;
    }
}

void YStepSequenceEditor::BuildShapeButtons() {
    auto* panel = new YPanel(this, YString("Types"), false);
    (new YSideLayout(this, 0))->Add(*panel);
    auto* top = new YSideLayout(panel, 2);
    YGridLayout* grid = nullptr;
    const uint32_t colour = GetStyleInstance().GetColor(1, *this, 0);
    for (int32_t j = 0; j < YStepSequenceSource::kShapeCount; ++j) {
        // The label gets a plain pointer; the bitmap itself is owned by ShapeIcons.
        ShapeIcons[j] = std::make_unique<YBitmap>(MakeStepShapeIcon(source->StepShape(j), colour));
        auto label = std::make_unique<YLabelContent>();
        label->SetBitmap(ShapeIcons[j].get());
        auto* button = new YButton(panel, YString("Type").Append(YString::FromInteger(j)),
                                   YLabelRef(std::move(label)), static_cast<bool*>(nullptr));
        // All shape buttons are linked to Graph.PaintShape: j is the value for on and -1 the value
        // for off. As PaintShape starts at -1, drawing changes only the values until a shape is
        // chosen.
        button->SetGroupLink(&Graph.PaintShape);
        button->SetSwitchedValue(j);
        button->SetUnswitchedValue(-1);
        button->SetAction(YStepSequenceEditorDetail::Run([this] { InvalidateControl(); }));
        // Shape 0, the constant one, stands alone above the grid. The other 36 fill four columns,
        // nine rows in all.
        if (j == 0) {
            top->Add(*button);
            grid = new YGridLayout(panel, YStepSequenceEditorDetail::kShapeColumns);
        } else {
            grid->Add(*button);
        }
    }
}

void YStepSequenceEditor::OnKnobChanged(YControlRecord* record) {
    // The second test of QuantizationKnob matters without a source: the pointer is then null and
    // would otherwise match a record whose control is null. Everything else, a null record
    // included, counts as a change of the step count.
    if (record && record->control == QuantizationKnob && QuantizationKnob)
        OnQuantizationChanged();
    else
        OnCountChanged();
}

// Reports just the edited step and leaves out the table update and the other steps that Apply
// would handle, since this runs for each step drawn with the mouse.
void YStepSequenceEditor::OnStepEdited(YStepRecord* record) {
    if (source && record) source->OnStepValueChanged(record->step);
    ExecuteOnChange(*this);
}

void YStepSequenceEditor::UpdateScales() {
    // The count is the caller's variable and may have been changed since, so it is limited again
    // here without being written back.
    const int32_t n = std::clamp(*count, 2, kMaxSteps);
    // One mark for each step boundary: 16 steps get marks from 1 to 17, the last one closing step
    // 16.
    MarksX.SetIntegerRange(1, n + 1, 1);
    Graph.DefaultValue = 0;
    const bool fromZero = source && source->StepBaseLowest();
    if (GraphEditor) {
        GraphEditor->minY2 = fromZero ? 0 : -1;
        GraphEditor->maxY2 = 1;
    }
    const int32_t q = std::clamp(GetQuantization(), 1, kMaxQuantization);
    Graph.Quantization = q;
    YScaleMarks* vertical = &MarksPercent;
    // With one level or none there are no steps to label, so percent marks are used; this also
    // keeps q - 1 below from being 0.
    if (q <= 1) {
        MarksPercent.SetIntegerRange(fromZero ? 0 : -100, 100, 20);
    } else {
        MarksLevels.FreeMarks();
        // Marks are placed as fractions of the height, not as step values. For q = 5 they lie at
        // 0, 0.25, 0.5, 0.75 and 1, labelled 0 to 4. The old marks are freed first, or those of
        // the previous quantization would stay among them.
        for (int32_t i = 0; i < q; ++i) MarksLevels.AddMark(double(i) / (q - 1), YString::FromInteger(i));
        vertical = &MarksLevels;
    }
    if (GraphEditor) {
        GraphEditor->marksX = &MarksX;
        GraphEditor->marksY = vertical;
        GraphEditor->InvalidateControl();
    }
}

void YStepSequenceEditor::Apply() {
    if (source) {
        // The table comes first, so pending edits are committed before the step events go out; the
        // window's own change event follows when the source is up to date.
        source->UpdateTable();
        const int32_t n = std::clamp(*count, 0, kMaxSteps);
        for (int32_t i = 0; i < n; ++i) {
            source->OnStepValueChanged(i);
            source->OnStepShapeChanged(i);
        }
    }
    ExecuteOnChange(*this);
    if (GraphEditor) GraphEditor->InvalidateControl();
}

// The scales are set before Apply, so listeners to the change event find the graph already
// matching the new count.
void YStepSequenceEditor::OnCountChanged() {
    UpdateScales();
    Apply();
}

// No Apply here: the step values stay as they are, and the new quantization affects only values
// set from now on.
void YStepSequenceEditor::OnQuantizationChanged() {
    UpdateScales();
    if (GraphEditor) GraphEditor->InvalidateControl();
}

void YStepSequenceEditor::OnCancel() {
    // Values and count are written directly to the caller's variables, then Apply tells the source
    // and the listeners, who have heard the edits in the meantime. The count used in Apply is thus
    // the restored one.
    std::copy(SavedValues, SavedValues + kMaxSteps, values);
    *count = SavedCount;
    if (source) std::copy(SavedTypes, SavedTypes + kMaxSteps, source->StepTypes());
    Apply();
}

void YStepSequenceEditor::OnRandomValues() {
    const int32_t q = GetQuantization();
    const int32_t n = std::clamp(*count, 0, kMaxSteps);
    for (int32_t i = 0; i < n; ++i) {
        const double u = GlobalRandom.NextReal();
        if (q >= 2) {
            // Picks one of q evenly spaced levels from -1 to 1. With q = 5 and u = 0.6, 2.4 rounds
            // to k = 2 and the value is 2 * 2 / 4 - 1 = 0.
            const double k = std::nearbyint(u * (q - 1));
            values[i] = double(float(2 * k / (q - 1)) - 1.0f);
        } else {
            // Without quantization u is stretched directly, so 0.25 becomes -0.5. Both branches
            // pass through float, the single precision that SetStep also gives a drawn step.
            values[i] = double(float(2 * u - 1));
        }
    }
    Apply();
}

void YStepSequenceEditor::OnRandomShapes() {
    if (!source) return;
    const int32_t n = std::clamp(*count, 0, kMaxSteps);
    for (int32_t i = 0; i < n; ++i)
        source->StepTypes()[i] = int32_t(GlobalRandom.NextBelow(YStepSequenceSource::kShapeCount));
    Apply();
}

// One routine for both directions, so that saving and loading agree on the names. With no item it
// returns early and leaves the array untouched.
void YStepSequenceEditor::StoreDoubleArray32(YXMLStore& store, double* array, const YString& prefix,
                                             int32_t first) {
    if (!store.item) return;
    YXMLItem& item = *store.item;
    for (int32_t i = 0; i < kMaxSteps; ++i) {
        YString key = prefix;
        // The sum is formed in 64 bits, so a large first cannot overflow.
        key.Append(YString::FromInteger(int64_t(first) + i));
        const YHashedString name = YHashedString::Of(key);
        if (store.IsWriting()) {
            YVariant v;
            v.SetDouble(array[i]);
            item.SetAttribute(name, v);
        } else if (const YXMLItem* sub = item.FindSubItem(key)) {
            array[i] =
                const_cast<YXMLItem*>(sub)->GetRequiredAttribute(YHashedString("value")).GetString().ToReal();
        } else if (const YXMLAttribute* attribute = item.FindAttribute(name)) {
            array[i] = attribute->GetValue().GetString().ToReal();
        } else {
            array[i] = 0;
        }
    }
}

// All 32 values are written whatever the count, but types only for the steps in use.
bool YStepSequenceEditor::SavePreset(YXMLItem& item) {
    YXMLStore store{YXMLStore::kWriting, &item};
    YVariant v;
    v.SetInt(*count);
    item.SetAttribute(YHashedString("Count"), v);
    // Left out when 1, which is what LoadPreset assumes if the attribute is missing.
    if (GetQuantization() != 1) {
        v.SetInt(GetQuantization());
        item.SetAttribute(YHashedString("Quantization"), v);
    }
    StoreDoubleArray32(store, values, YString("Item"), 0);
    if (source)
        StoreIntArray(store, source->StepTypes(), std::clamp(*count, 0, kMaxSteps), YString("Types"), 0, 0);
    return true;
}

bool YStepSequenceEditor::LoadPreset(YXMLItem& item) {
    YXMLStore store{0, &item};
    // A stored count, quantization or type outside what the sequence can
    // hold is held to it: a count of 40 would read past the 32 steps.
    if (const YXMLAttribute* stored = item.FindAttribute(YHashedString("Count")))
        *count = std::clamp(YIntegerValue<int32_t>::ReadDecimalPrefix(stored->GetValue().GetString()), 2,
                            kMaxSteps);
    int32_t q = 1;
    if (const YXMLAttribute* stored = item.FindAttribute(YHashedString("Quantization")))
        q = std::clamp(YIntegerValue<int32_t>::ReadDecimalPrefix(stored->GetValue().GetString()), 1,
                       kMaxQuantization);
    QuantizationValue.SetValue(q);
    // The values are read into a local array and numbers that are not finite become 0 there, so
    // the caller's array does not hold them even for a moment.
    double loaded[kMaxSteps];
    std::copy(values, values + kMaxSteps, loaded);
    StoreDoubleArray32(store, loaded, YString("Item"), 0);
    for (double& v : loaded)
        if (!std::isfinite(v)) v = 0;
    std::copy(loaded, loaded + kMaxSteps, values);
    if (source) {
        int32_t* types = source->StepTypes();
        StoreIntArray(store, types, *count, YString("Types"), 0, 0);
        // Types index the shapes, so they are held to 0..36: a stored 40 becomes 36 and -2 becomes
        // 0.
        for (int32_t i = 0; i < *count; ++i)
            types[i] = std::clamp(types[i], 0, YStepSequenceSource::kShapeCount - 1);
    }
    Apply();
    UpdateScales();
    // The count was written behind the knob's back, so the knob has to be told to show it.
    if (CountKnob) CountKnob->Refresh();
    return true;
}
