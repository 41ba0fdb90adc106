#pragma once
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "graphics/YBitmap.h"
#include "gui/core/YControl.h"
#include "gui/graph/YStepGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "parameters/YOffIntValue.h"
#include "parameters/YValue.h"

class YGraphEditor;
class YKnob;
class YXMLItem;
struct YXMLStore;

// The window that edits a step sequence of its owner in place: 2 to 32
// steps with values of -1..1 and, with a step sequence source (a signal
// generator), each step's shape, the "Base on 0%" switch, the quantization
// and random values and shapes. Every edit is heard at once; Cancel puts
// back what the owner had when the window opened. Its "YStepSequence"
// preset settings are written and read here; where the preset library is
// installed (YDialogPresetService) the window has a Random button, a presets
// bar and a clipboard bar of that type, whose collection calls SavePreset
// after its own name request.
// Threads: the GUI thread.
class YStepSequenceEditor : public YControl {
public:
    static constexpr int32_t kMaxSteps = YStepSequenceSource::kMaxSteps;
    static constexpr int32_t kMaxQuantization = 100;
    static constexpr const char* kPresetType = "YStepSequence";

    // The window, not shown. count and values (kMaxSteps) and the source
    // belong to the caller and must outlive the window; source may be null.
    YStepSequenceEditor(YControl* owner, const YString& id, const YString& caption, int32_t* count,
                        double* values, YStepSequenceSource* source);
    ~YStepSequenceEditor() override;

    // Writes "Count", "Quantization" (when not 1), Item0..Item31 and, with a
    // source, the Types of the steps in use that are not 0.
    bool SavePreset(YXMLItem& item) override;
    // Reads them back, each held to its range, then applies them.
    bool LoadPreset(YXMLItem& item) override;

    // The axis marks and the graph's quantization for the current settings.
    void UpdateScales();
    // Hands the edited data to its users: the source's table and step
    // events, the window's change event, a repaint.
    void Apply();

    void OnCountChanged();
    void OnQuantizationChanged();
    void OnCancel();
    void OnRandomValues();
    void OnRandomShapes();

    // Item<first>..Item<first + 31>: written as reals; read from a sub-item's
    // "value" or the attribute (a decimal comma is taken), missing ones 0.
    static void StoreDoubleArray32(YXMLStore& store, double* values, const YString& prefix, int32_t first);

    int32_t GetQuantization() const noexcept { return QuantizationValue.GetValue(); }

    YGraphEditor* GraphEditor = nullptr;
    YKnob* CountKnob = nullptr;
    YIntValue CountValue;
    YScaleMarksHolder MarksX;
    YScaleMarks MarksPercent, MarksLevels;
    std::unique_ptr<YBitmap> ShapeIcons[YStepSequenceSource::kShapeCount];
    int32_t ownQuantization = 1;
    YOffIntValue QuantizationValue;
    YKnob* QuantizationKnob = nullptr;
    YStepSequenceGraph Graph;
    int32_t SavedCount = 0;
    double SavedValues[kMaxSteps] = {};
    int32_t SavedTypes[kMaxSteps] = {};

private:
    class BaseSwitch;
    void OnKnobChanged(YControlRecord* record);
    void OnStepEdited(YStepRecord* record);
    void BuildShapeButtons();

    int32_t* count;
    double* values;
    YStepSequenceSource* source;
    BaseSwitch* baseSwitch = nullptr;
};

// The 32 x 32 icon of a step shape (kShapeSize points of 0..1) in colour:
// the area under the shape in colour's contrast, the outline in colour.
YBitmap MakeStepShapeIcon(const float* shape, uint32_t colour);
