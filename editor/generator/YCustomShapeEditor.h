#pragma once
#include "gui/graph/YEnvelopeEditor.h"
#include "gui/scales/YScaleMarks.h"

class YSignalGenerator;

// The signal generator's custom shape drawn in an envelope editor window:
// the generator's "Envelope" curve edited in place, its X axis shown as four
// bars of four beats (1.00 to 5.00), with presets of type
// "YOscillatorCustomShape".
// Threads: the GUI thread; the audio side may render the generator meanwhile.
class YCustomShapeEditor : public YEnvelopeEditor {
public:
    static constexpr const char* kPresetType = "YOscillatorCustomShape";

    YCustomShapeEditor(YControl* owner, YSignalGenerator& generator);
    ~YCustomShapeEditor() override;

    YSignalGenerator& GetGenerator() const noexcept { return generator; }

    YBarBeatMarks BeatMarks;

private:
    void OnShapeEdited(YControlRecord*);

    YSignalGenerator& generator;
};
