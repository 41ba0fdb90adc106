#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YUnitValue.h"
#include "plugin/midi/YArpGenerators.h"
#include "plugin/midi/YArpHeldKeys.h"
#include "plugin/midi/YArpMatrix.h"
#include "plugin/midi/YArpNoteOffQueue.h"
#include "plugin/midi/YMIDIProcessor.h"
#include "runtime/YEvent.h"

class YHostParameterTable;
class YPluginMIDI;

// The tempo value of the arpeggiator: 10 .. 3200 bpm on a quartic scale
// (v = min + (max - min) n^4), "Off" at its lowest (follow the host).
class YArpTempoValue : public YTempoOffValue {
public:
    using YTempoOffValue::YTempoOffValue;

    double ShapeToNormalized(double y) const override;
    double ShapeFromNormalized(double x) const override;
    void ShapeFromNormalizedArray(double* positions, int count) const override;
    void ShapeFromNormalizedArrayFloat(float* positions, int count) const override;
};

class YArpParameter : public YRangedParameterOf<YArpTempoValue> {
public:
    explicit YArpParameter(const YValueCell<double>& source, double min, double max);
};

// The step arpeggiator a plug-in may own. While enabled it takes the notes
// played into the plug-in, keeps the set of held keys and, once per
// sub-block, plays them as a rhythmic stream of notes drawn from the step
// grids of the current bank, following the host's tempo and position or its
// own tempo. Generated notes go where played notes go: the plug-in's MIDI
// receivers, its note state and note controls, and its MIDI output.
// Threads: built, registered, stored and reset on the UI thread under the
// plug-in's locks; Process on the audio thread inside the ramp lock's shared
// hold, ProcessNote on the thread that dispatches the plug-in's MIDI (the
// audio thread for queued notes). Grids and parameters are edited on the UI
// thread while blocks run (cells and flags are atomic). Nothing on the audio
// thread allocates: every bank's grids and the note-off queue exist from
// construction.
class YArp : public YEventReceiver, public YMIDIProcessorBase {
public:
    static constexpr int32_t kBankCount = 64;
    static constexpr int32_t kRateCount = 10;
    static constexpr int32_t kMaxStepsPerCall = 1000;

    // What Process follows: the processing rate and the host's transport at
    // the start of the sub-block.
    struct Clock {
        double sampleRate = 48000;
        double hostTempo = 120;
        double hostPosition = 0;
        bool hostPlaying = false;
    };

    // The argument of the step event.
    struct StepRecord {
        YPendingEventQueue* postedTo = nullptr;
    };

    // owner: the plug-in's MIDI processor, which generated notes go through.
    explicit YArp(YPluginMIDI& owner);
    ~YArp() override;

    // The clock, held keys, counters, note state and random sequence back
    // to their start; pending note-offs are dropped unsent. Parameters,
    // flags and grids stay. UI thread, blocks stopped.
    void Reset();
    // Adds the eleven parameters to the table under "Arpeggiator", their
    // version tags raised to at least minimumVersion. UI thread.
    void RegisterParameters(YHostParameterTable& table, int32_t minimumVersion);
    // Writes or reads the settings and grids (the item "Arp" of the
    // plug-in's state). UI thread, blocks stopped or passing dry.
    void Store(YXMLStore& store);

    // Plays the held keys for a sub-block of samples. Audio thread.
    void Process(int32_t samples, const Clock& clock) noexcept;
    // Keeps the held-key table; a note-off that the arpeggiator's sustain or
    // sostenuto pedal holds back waits for the pedal. The thread that
    // dispatches MIDI.
    void ProcessNote(const YMIDINoteEvent& event) override;

    // The grids of bank (clamped to 1 .. 64); getting them marks the bank
    // as used, so that it is stored. UI thread.
    YArpMatrix& GetMatrix(int32_t bank) noexcept;
    // Whether the grids of bank were used or loaded since the last load.
    bool IsBankUsed(int32_t bank) const noexcept;
    // The grids the next block plays.
    int32_t GetCurrentBank() const noexcept;

    // The steps per beat of each Rate item.
    static double StepsPerBeat(int32_t rate) noexcept;
    int32_t GetHeldCount(int32_t key) const noexcept { return heldKeys.GetCount(key); }
    int32_t GetStepIndex() const noexcept { return stepIndex; }
    int32_t GetPendingNoteOffCount() const noexcept { return noteOffs.GetCount(); }

    // Called on the audio thread while the next step to play is step 0: the
    // plug-in restarts the modulators that follow the arpeggiator.
    void SetFirstStepHook(void (*hook)(void*), void* context) noexcept {
        firstStepHook = hook;
        firstStepContext = context;
    }

    YBoolParameter enabled;
    YIntValueParameter steps;
    YChoiceParameter rate;
    YIntValueParameter octaves;
    YRangedParameter noteLength;
    YRangedParameter shuffle;
    YIntValueParameter sequenceLength;
    YIntOffParameter channel;
    YIntValueParameter bank;
    YArpParameter tempo;
    YBoolParameter hold;

    std::atomic<bool> monophonic{false};
    std::atomic<bool> ignoreVelocity{true};
    std::atomic<bool> noteLength8{false};
    std::atomic<bool> autoReset{true};

    // Posted after a block in which a step was played; handlers run on the
    // GUI tick.
    YEvent<StepRecord> stepEvent;

private:
    // Every value bounded the way the processing relies on.
    struct Settings {
        int32_t steps, octaves, sequenceLength, bank, channel, rate;
    };
    // What one call plays by: the clock is read first, the step grid's
    // rate, shuffle and note length after the queued note-offs went out.
    struct Timing {
        void ReadClock(const YArp& arp, const Clock& clock) noexcept;
        void ReadSteps(const YArp& arp, int32_t rate) noexcept;
        // Following the host's tempo rather than the arpeggiator's own.
        bool synced;
        double samplesPerBeat;
        // Where the host's position puts the start of the call, and where
        // the call starts, in beats.
        double hostStart, start;
        double stepsPerBeat, beatsPerStep;
        // The shuffle's shift of odd steps, in steps.
        double swing;
        double lengthScale;
    };
    // The notes of one step and where their note-offs fall.
    struct StepNotes {
        int32_t offset, samples;
        double time, length;
        int32_t offDelay;
        uint8_t channel;
    };

    void SetupParameters();
    void OnEnabledChanged(YParameterEventRecord*);
    Settings ReadSettings() const noexcept;
    void ProcessLocked(int32_t samples, const Clock& clock);
    // The playing host moved the position (start, in beats) away: the clock
    // and, without auto reset, the step follow it.
    void FollowHost(double start, double stepsPerBeat, int32_t stepCount);
    // Plays the steps of grids that fall in the block; true when one did.
    bool PlayDueSteps(const YArpMatrix& grids, int32_t stepCount, const Timing& timing, int32_t samples);
    // Plays the step at offset of the block with grid column stepIndex.
    void PlayStep(const YArpMatrix& grids, int32_t offset, int32_t samples, double time, double nextTime,
                  double samplesPerBeat, double lengthScale);
    // Plays the held keys of span in every octave of the column, each after
    // its probability draw, and ends or queues their note-offs.
    void PlayKeys(const YArpGenerators::Span& span, const YArpMatrix::Column& column, const StepNotes& notes);
    // The delivery of one generated note; queued: a note-off from the queue.
    void Deliver(YMIDINoteEvent& event);

    YPluginMIDI& owner;
    bool lastEnabled = false;
    double position = -10;
    double nextStepTime = -10;
    int32_t stepIndex = 0;
    YArpGenerators generators;
    YArpNoteOffQueue noteOffs;
    std::unique_ptr<YArpMatrix[]> grids;
    std::atomic<bool> bankUsed[kBankCount] = {};
    YArpHeldKeys heldKeys;
    void (*firstStepHook)(void*) = nullptr;
    void* firstStepContext = nullptr;
};
