#include "plugin/modulators/YLFO.h"

// The processing of the modulator: set-up, the value of each sub-block in
// every mode, the note rules and the Enabled switch's handler.

void YLFO::Setup() {}

void YLFO::ProcessBlock(float* const*, int32_t, int32_t) noexcept {}

void YLFO::ProcessUpdate() noexcept {}

void YLFO::OnEnabledChanged() {}

double YLFO::LookupShape(double) const noexcept {
    return 0;
}

void YLFO::ApplyNoteRules(const YMIDINoteEvent&) noexcept {}
