#pragma once
#include "dsp/YDelayLine.h"
#include "dsp/YLevelDetector.h"
#include "modules/dynamics/EqSectionStateList.h"
#include "plugin/modulators/YTransientDetector.h"

// Detection state of one band state on one channel: the level detector's
// state, the detector delay, the detector filter's section states and the
// transient windows.
// Threads: created, sized and configured off the audio thread (or at
// Prepare); the audio thread runs it.
class EqDetectorState {
public:
    YLevelDetector detector;
    YDelayLine delay;
    EqSectionStateList filterStates;
    YTransientDetector transients;
};
