/*
 * Turns the set of held keys into a timed stream of generated notes and defines the parameters
 * that shape it. Incoming notes only update the held-key table; sound is made by a per-block call,
 * which sends queued note-offs, works out where the block starts in beats, then plays each step
 * whose time falls inside it. A step reads one grid column, lets every set row pick a span of held
 * keys, and sends the notes through the owning plug-in. The beat position, next step time and step
 * index carry over between blocks, as do note-offs that fall beyond the block's end.
 */
#include "plugin/midi/YArp.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/midi/YPluginMIDI.h"

namespace YArpDetail {

// Straight and triplet items alternate, and StepsPerBeat computes the speed from the index alone,
// so the order here must match its formula.
const char* const kRateItems[YArp::kRateCount] = {"1/4x",    "1/4x T", "1/8x",    "1/8x T", "1/16x",
                                                  "1/16x T", "1/32x",  "1/32x T", "1/64x",  "1/64x T"};

// The pointer is static because its address is handed out and has to outlive the call.
const char* const* const* RateItems() {
    static const char* const* first = kRateItems;
    return &first;
}

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

void DefineInteger(YIntValueParameter& parameter, const char* name, const char* shortName, const char* help,
                   int32_t min, int32_t max, int32_t initial) {
    parameter.Member().SetRange(min, max);
    SetupInteger(parameter, nullptr, Text(name), Text(shortName), Text(help), initial);
}

void DefineReal(YRangedParameter& parameter, const char* name, const char* shortName, const char* help,
                double min, double max, double initial) {
    parameter.Member().SetRange(min, max);
    parameter.Member().SetDefault(initial);
    parameter.Member().SetValue(initial);
    YParameter::SetupReal(parameter, nullptr, Text(name), Text(shortName), Text(help));
    parameter.SetCurrentValue(initial);
}

} // namespace YArpDetail

// --- YArpTempoValue, YArpParameter ---

double YArpTempoValue::ShapeToNormalized(double y) const {
    // Fourth root, the inverse of ShapeFromNormalized; zero, negative and NaN input give 0.
    return y > 0 ? std::sqrt(std::sqrt(y)) : 0;
}

// The fourth power gives slow tempos most of the travel: over 10 to 3200, position 0.5 becomes
// 0.0625, or about 209 bpm.
double YArpTempoValue::ShapeFromNormalized(double x) const {
    const double square = x * x;
    return square * square;
}

void YArpTempoValue::ShapeFromNormalizedArray(double* positions, int count) const {
    for (int i = 0; i < count; ++i) positions[i] = ShapeFromNormalized(positions[i]);
}

void YArpTempoValue::ShapeFromNormalizedArrayFloat(float* positions, int count) const {
    for (int i = 0; i < count; ++i) positions[i] = float(ShapeFromNormalized(positions[i]));
}

YArpParameter::YArpParameter(const YValueCell<double>& source, double min, double max)
    : YRangedParameterOf(std::make_unique<YArpTempoValue>(source, min, max)) {}

// --- YArp ---

YArp::YArp(YPluginMIDI& owner)
    : enabled(YValueCell<bool>(false)), steps(YValueCell<int32_t>(8), 1, 32),
      rate(YValueCell<int32_t>(2), YArpDetail::RateItems(), kRateCount),
      octaves(YValueCell<int32_t>(1), 1, 5), noteLength(YValueCell<double>(1.0), 0, 1, "{0.00}"),
      shuffle(YValueCell<double>(0.0), 0, 2, "{0.00}"), sequenceLength(YValueCell<int32_t>(32), 1, 32),
      channel(YValueCell<int32_t>(0), 0, 16), bank(YValueCell<int32_t>(1), 1, kBankCount),
      tempo(YValueCell<double>(10), 10, 3200), hold(YValueCell<bool>(false)), owner(owner),
      grids(std::make_unique<YArpMatrix[]>(kBankCount)) {
    // The lowest value of each of these two means off: channel 0, and tempo 10, which ReadClock
    // takes as following the host.
    channel.Off().SetOffText(YArpDetail::Text("Off"));
    tempo.Member().SetOffText(YArpDetail::Text("Off"));
    SetupParameters();
    name = YArpDetail::Text("ARP");
    // Connected after SetupParameters, so that giving the switch its initial value cannot reach
    // OnEnabledChanged and reset the owner during construction.
    enabled.changed.ConnectMethod(this, &YArp::OnEnabledChanged);
}

YArp::~YArp() = default;

void YArp::SetupParameters() {
    YParameter::SetupSwitch(enabled, nullptr, YArpDetail::Text("Enabled"), YString(), YString(), false, 0, 0);
    YArpDetail::DefineInteger(
        steps, "Steps", "Steps",
        "<name>Step count</name> controls the number of steps in the arpeggiator sequencer.", 1, 32, 8);
    YParameter::SetupChoice(rate, nullptr, YArpDetail::Text("Rate"), YString(),
                            YArpDetail::Text("<name>Rate</name> defines the sequencer speed."), 2);
    YArpDetail::DefineInteger(octaves, "Octaves", "Octaves",
                              "<name>Octaves</name> controls how many octaves the arpeggiator can produce.",
                              1, 5, 1);
    YArpDetail::DefineReal(noteLength, "Note length", "NoteLength",
                           "<name>Note length</name> controls the length of each note.", 0, 1, 1.0);
    YArpDetail::DefineReal(
        shuffle, "Shuffle", "Shuffle",
        "<name>Shuffle</name> modifies the timing so that the arpeggiator stops producing straight "
        "notes, but rather shuffle (for a value of 100%) or even dotted (for a value of 200%).",
        0, 2, 0.0);
    YArpDetail::DefineInteger(
        sequenceLength, "Sequence length", "SequenceLength",
        "<name>Sequencer length</name> controls the maximum sequence length for <value>up, "
        "down...</value> and other generators.",
        1, 32, 32);
    YArpDetail::DefineInteger(
        channel, "Channel", "Channel",
        "<name>Channel</name> controls the MIDI channel the arpeggiator produces notes on.", 0, 16, 0);
    channel.SetVersion(140000);
    YArpDetail::DefineInteger(
        bank, "Bank", "Bank",
        "<name>Bank</name> lets you create multiple arpeggiator matrices and switch between using "
        "automation, modulation etc.",
        1, kBankCount, 1);
    bank.SetVersion(140300);
    bank.SetOption(YParameterFlags::kAutomatable, false);
    YArpDetail::DefineReal(
        tempo, "Tempo", "Tempo",
        "<name>Tempo</name> controls the tempo, which is normally synced to host, but you can unsync the "
        "arp and let it flow on its own using this control.",
        10, 3200, 10);
    YParameter::SetupSwitch(
        hold, nullptr, YArpDetail::Text("Hold"), YString(),
        YArpDetail::Text("<name>Hold</name> switch makes the arp listen only to note-on messages - "
                         "pressing a key once enables it and pressing it second time disables it."),
        false, 0, 0);
    for (YAutomatable* p : {static_cast<YAutomatable*>(&tempo), static_cast<YAutomatable*>(&hold)}) {
        p->SetOption(YParameterFlags::kAutomatable, false);
        p->SetOption(YParameterFlags::kOptionBit7, false);
    }
    // Matches the switch's initial state, so the first real switch-on counts as a change.
    lastEnabled = false;
    // Bank 1 counts as used from the start; the others are marked once GetMatrix or a processed
    // block touches them.
    for (int32_t b = 0; b < kBankCount; ++b) bankUsed[b].store(b == 0, std::memory_order_relaxed);
    Reset();
}

void YArp::Reset() {
    // Position and next step time start equal, so a free-running first step falls at offset 0. A
    // host playing from around beat 0 is more than a beat away, which makes FollowHost move both.
    position = -10;
    nextStepTime = -10;
    heldKeys.Clear();
    stepIndex = 0;
    ResetNoteState();
    noteOffs.Clear();
    generators.Reset();
}

void YArp::OnEnabledChanged(YParameterEventRecord*) {
    const bool on = enabled.IsOn();
    // A change event that leaves the state as it was must not reset the plug-in. The new state is
    // stored before ResetAll, so a nested event returns here.
    if (on == lastEnabled) return;
    lastEnabled = on;
    owner.ResetAll();
}

void YArp::RegisterParameters(YHostParameterTable& table, int32_t minimumVersion) {
    const YString group = YArpDetail::Text("Arpeggiator");
    for (YAutomatable* p :
         std::initializer_list<YAutomatable*>{&enabled, &steps, &rate, &octaves, &noteLength, &shuffle,
                                              &sequenceLength, &channel, &bank, &tempo, &hold})
        table.RegisterParameter(p, group, minimumVersion, -1, true);
}

YArpMatrix& YArp::GetMatrix(int32_t bankNumber) noexcept {
    // Out-of-range banks land on the nearest end: 0 gives bank 1 and 100 gives bank 64. IsBankUsed
    // does not clamp and answers false for them.
    const int32_t b = std::clamp(bankNumber, 1, kBankCount) - 1;
    bankUsed[b].store(true, std::memory_order_relaxed);
    return grids[b];
}

bool YArp::IsBankUsed(int32_t bankNumber) const noexcept {
    return bankNumber >= 1 && bankNumber <= kBankCount &&
           bankUsed[bankNumber - 1].load(std::memory_order_relaxed);
}

int32_t YArp::GetCurrentBank() const noexcept {
    return std::clamp(bank.GetValue(), 1, kBankCount);
}

double YArp::StepsPerBeat(int32_t rateIndex) noexcept {
    const int32_t i = std::clamp(rateIndex, 0, kRateCount - 1);
    // Each pair of items doubles the speed and the odd one is its triplet: index 2 gives 2 steps
    // per beat, index 3 gives 3, index 9 gives 16 * 1.5 = 24.
    return double(1 << (i / 2)) * (i % 2 ? 1.5 : 1.0);
}

// Clamps again whatever the parameters hold, because the results index the bank and column arrays
// and divide the step counter, which must not be 0.
YArp::Settings YArp::ReadSettings() const noexcept {
    Settings s;
    s.steps = std::clamp(steps.GetValue(), 1, YArpMatrix::kColumns);
    s.octaves = std::clamp(octaves.GetValue(), 1, 5);
    s.sequenceLength = std::max(sequenceLength.GetValue(), 1);
    s.bank = GetCurrentBank();
    s.channel = std::clamp(channel.GetValue(), 0, 16);
    s.rate = std::clamp(rate.GetIndex(), 0, kRateCount - 1);
    return s;
}

// Nothing sounds from here: the key table changes and the next Process call plays from it. Events
// with a negative key or of another kind are ignored.
void YArp::ProcessNote(const YMIDINoteEvent& event) {
    GuardBorder("YArp::ProcessNote", [&] {
        if (event.key < 0 ||
            (event.kind != YMIDINoteEvent::kNoteOn && event.kind != YMIDINoteEvent::kNoteOff))
            return;
        heldKeys.Apply(event, hold.IsOn());
    });
}

// Expects the ramp lock that Process took. The note takes the same three routes for note-ons and
// note-offs, and the last argument of the MIDI output tells them apart.
void YArp::Deliver(YMIDINoteEvent& event) {
    owner.ForwardNote(event);
    owner.ProcessNotePerformCore(event, true);
    owner.SendMIDIOut(event.sampleOffset, event.channel, uint8_t(event.key), event.value,
                      event.kind == YMIDINoteEvent::kNoteOn);
}

void YArp::Process(int32_t samples, const Clock& clock) noexcept {
    if (!enabled.IsOn() || samples <= 0) return;
    // Every delivery takes the plug-in's ramp lock exclusively; it is taken
    // once here. The audio thread only tries it (through its own shared
    // hold); a busy lock leaves the whole block for the next one, whose
    // late steps then play at its start.
    LockScope scope(owner);
    if (!scope) return;
    GuardBorder("YArp::Process", [&] { ProcessLocked(samples, clock); });
}

void YArp::Timing::ReadClock(const YArp& arp, const Clock& clock) noexcept {
    const double tempoValue = arp.tempo.Member().GetValue();
    synced = std::fabs(tempoValue - 10) < 1e-10;
    double beatsPerMinute = synced ? clock.hostTempo : tempoValue;
    // Written as a negated comparison so that NaN falls back to 120 as well, keeping the division
    // below valid.
    if (!(beatsPerMinute > 0) || !std::isfinite(beatsPerMinute)) beatsPerMinute = 120;
    const double rateHz = clock.sampleRate > 0 && std::isfinite(clock.sampleRate) ? clock.sampleRate : 48000;
    // At 48000 Hz and 120 bpm this is 24000 samples per beat.
    samplesPerBeat = rateHz * 60 / beatsPerMinute;
    const double hostPosition = std::isfinite(clock.hostPosition) ? clock.hostPosition : 0;
    // The start is placed 4 samples early, so a host position that rounding put just past a step
    // still finds that step ahead. The lower bound of 1 keeps the shift within 4 beats at extreme
    // tempos.
    hostStart = hostPosition - 4 / std::max(samplesPerBeat, 1.0);
}

void YArp::Timing::ReadSteps(const YArp& arp, int32_t rate) noexcept {
    stepsPerBeat = StepsPerBeat(rate);
    beatsPerStep = 1 / stepsPerBeat;
    const double sigma = arp.shuffle.Member().GetValue();
    swing = 0;
    // Both branches meet at 1/3 for a shuffle of 1. There a step pair lasts 4/3 and 2/3 of a step,
    // a 2:1 ratio; a shuffle of 2 gives 1/2, so 3:1. Near zero the swing stays exactly 0, which
    // PlayDueSteps tests for.
    if (std::fabs(sigma) >= 1e-10)
        swing = sigma > 1 ? sigma * 0.16666666666666669 + 0.16666666666666663 : sigma / 3;
    lengthScale =
        arp.noteLength.Member().GetValue() * (arp.noteLength8.load(std::memory_order_relaxed) ? 8 : 1);
}

void YArp::ProcessLocked(int32_t samples, const Clock& clock) {
    const Settings settings = ReadSettings();
    Timing timing;
    timing.ReadClock(*this, clock);
    // The grid is taken directly rather than through GetMatrix, so the used mark is set here.
    bankUsed[settings.bank - 1].store(true, std::memory_order_relaxed);
    const YArpMatrix& matrix = grids[settings.bank - 1];

    // Due note-offs go out before any new step, so a key that is played again is released first.
    noteOffs.DeliverDue(samples, [this](YMIDINoteEvent& off) { Deliver(off); });

    timing.ReadSteps(*this, settings.rate);
    // With its own tempo, or with the host stopped, the arpeggiator runs on from its own position.
    timing.start = clock.hostPlaying && timing.synced ? timing.hostStart : position;
    if (clock.hostPlaying) FollowHost(timing.start, timing.stepsPerBeat, settings.steps);
    // Advanced after FollowHost, which may have replaced the position with this block's start; it
    // now holds the expected start of the next block.
    position += samples / timing.samplesPerBeat;
    if (PlayDueSteps(matrix, settings.steps, timing, samples)) stepEvent.PostUnlessPending(StepRecord{});
}

bool YArp::PlayDueSteps(const YArpMatrix& matrix, int32_t stepCount, const Timing& timing, int32_t samples) {
    const double b = timing.start, d = timing.stepsPerBeat, e = timing.beatsPerStep, s = timing.swing;
    const double v = timing.samplesPerBeat;
    // The grid step at or after b (with a shuffle, the even step at or
    // before that) on which new notes restart the pattern.
    double g = std::trunc(std::ceil(b * d));
    // A step passed by less than a tenth of a step still counts as current: at 3.05 steps ceil
    // gives 4, the distance is 0.95, and step 3 is taken, to be played late at offset 0.
    if (g - b * d > 0.9) g -= 1;
    // Shuffled patterns restart on an even step, as odd ones are shifted: 5 becomes 4.
    const double g2 = 2 * std::trunc(g / 2);

    bool played = false;
    bool listed = false;
    // The cap bounds the work of one call when many steps are overdue.
    for (int32_t pass = 0; pass < kMaxStepsPerCall; ++pass) {
        bool atFirstStep = stepIndex == 0;
        if (autoReset.load(std::memory_order_relaxed) && heldKeys.HaveChanged()) {
            // With a shuffle, a key change noticed before an odd step keeps its mark, and the
            // restart happens on a later pass or block, before an even step.
            atFirstStep = s == 0 || stepIndex % 2 == 0;
            if (atFirstStep) {
                stepIndex = 0;
                generators.ResetCounters();
                heldKeys.ClearChanged();
                nextStepTime = (s != 0 ? g2 : g) * e;
            }
        }
        // Runs before the due test, so the hook is called again in each block that waits for step
        // 0.
        if (atFirstStep && firstStepHook) firstStepHook(firstStepContext);
        const double n = nextStepTime;
        // Steps already overdue are played at the start of the block.
        const double offset = std::max(std::trunc((n - b) * v), 0.0);
        if (!(offset < samples)) break;
        // Leaving an even step adds the swing and leaving an odd one removes it. With 2 steps per
        // beat and a swing of 1/3, time 0 leads to 0.667 beats and that to 1.0. Rounding to the
        // grid each time keeps errors from adding up.
        const double q =
            stepIndex % 2 ? (std::nearbyint(n * d - s) + 1) * e : (std::nearbyint(n * d) + 1 + s) * e;
        // Keys are listed once per call, at the first due step, so all its steps share one list
        // and blocks without a step skip the work.
        if (!listed) {
            listed = true;
            heldKeys.List();
        }
        // With no keys held the step is silent, yet time and step index still advance and it
        // counts as played.
        if (heldKeys.ListedCount() > 0)
            PlayStep(matrix, int32_t(offset), samples, n, q, v, timing.lengthScale);
        nextStepTime = q;
        stepIndex = (stepIndex + 1) % stepCount;
        played = true;
    }
    return played;
}

void YArp::FollowHost(double start, double stepsPerBeat, int32_t stepCount) {
    if (!autoReset.load(std::memory_order_relaxed)) {
        position = start;
        nextStepTime = std::trunc(std::ceil(start * stepsPerBeat)) / stepsPerBeat;
        // Positions before 0 wrap into the steps as well.
        const double step = std::fmod(std::trunc(start * stepsPerBeat) + 1, double(stepCount));
        stepIndex = int32_t(step < 0 ? step + stepCount : step);
    } else if (std::fabs(position - start) >= 1) {
        position = start;
        nextStepTime = std::trunc(std::ceil(start * stepsPerBeat)) / stepsPerBeat;
    }
}

void YArp::PlayStep(const YArpMatrix& matrix, int32_t offset, int32_t samples, double time, double nextTime,
                    double samplesPerBeat, double lengthScale) {
    // Read afresh for octaves, sequence length and channel; the grid and step count stay those the
    // caller chose for the block.
    const Settings settings = ReadSettings();
    const int32_t columnIndex = stepIndex;
    const YArpMatrix::Column column = matrix.ReadColumn(columnIndex);
    const YArpGenerators::Lengths lengths(heldKeys.ListedCount(), settings.octaves, settings.sequenceLength);
    StepNotes notes;
    notes.offset = offset;
    notes.samples = samples;
    notes.time = time;
    notes.length = (nextTime - time) * lengthScale * column.length;
    // Capped so that the conversion to 32 bits below cannot overflow.
    const double lengthSamples = std::min(std::trunc(notes.length * samplesPerBeat), 1e9);
    // Ends a note two samples before its full length, so a repeated key is released before the
    // next step: 12000 samples give 11998. Very short notes last one sample, so the note-off never
    // shares the note-on's offset.
    notes.offDelay = lengthSamples < 4 ? 1 : int32_t(lengthSamples) - 2;
    // Events count channels from 0, so both Off and channel 1 give 0, and 16 gives 15.
    notes.channel = uint8_t(std::max(settings.channel, 1) - 1);
    for (int32_t row = 0; row < YArpMatrix::kNoteRows; ++row)
        if (matrix.Get(row, columnIndex)) PlayKeys(generators.Pick(row, lengths), column, notes);
}

void YArp::PlayKeys(const YArpGenerators::Span& span, const YArpMatrix::Column& column,
                    const StepNotes& notes) {
    // Both ends are inclusive indices into the key list, not key numbers.
    for (int32_t i = span.first; i <= span.last; ++i) {
        const int32_t key = heldKeys.Listed(i);
        const double base = ignoreVelocity.load(std::memory_order_relaxed) ? 1.0 : heldKeys.GetVelocity(key);
        // One draw decides for all octaves of the key. The remainder is at most 4, so level 4
        // always plays, while level 1 passes only remainders up to 1.
        if (int32_t(generators.NextRandom() % 5) > column.level) continue;
        const double velocity = base * column.velocity;
        // A note-on of velocity 0 would read as a note-off downstream.
        if (!(velocity > 0)) continue;
        for (int32_t j = 0; j < column.octaveCount; ++j) {
            // Key 60 with a transpose of 12 and an octave of -1 gives 60 again; notes outside the
            // MIDI range are skipped, not folded back.
            const int32_t note = key + span.transpose + 12 * column.octaves[j];
            if (note < 0 || note > 127) continue;
            YMIDINoteEvent on;
            on.sampleOffset = notes.offset;
            on.beatPosition = notes.time;
            on.channel = notes.channel;
            on.key = int8_t(note);
            on.kind = YMIDINoteEvent::kNoteOn;
            on.value = velocity;
            // Copied before delivery, since Deliver takes the event by non-const reference and the
            // note-off must start from the untouched values.
            YMIDINoteEvent off = on;
            Deliver(on);
            off.kind = YMIDINoteEvent::kNoteOff;
            off.beatPosition = notes.time + notes.length;
            const int64_t due = int64_t(notes.offset) + notes.offDelay;
            // In a block of 512, a note at offset 500 with a delay of 11998 is due at 12498 and
            // gets queued; one due at 510 is sent right away with that offset.
            if (due < notes.samples || noteOffs.IsFull()) {
                // A full queue ends the note at once rather than lose its note-off.
                off.sampleOffset = int32_t(std::min<int64_t>(due, notes.samples - 1));
                Deliver(off);
            } else {
                // Counted from the start of the next block: 12498 - 512 = 11986.
                off.sampleOffset = int32_t(due - notes.samples);
                noteOffs.Push(off);
            }
        }
    }
}
