#include "plugin/midi/YArp.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/midi/YPluginMIDI.h"

namespace YArpDetail {

const char* const kRateItems[YArp::kRateCount] = {"1/4x",    "1/4x T", "1/8x",    "1/8x T", "1/16x",
                                                  "1/16x T", "1/32x",  "1/32x T", "1/64x",  "1/64x T"};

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

// The octave of each row of the octave grid, first row first.
constexpr int32_t kOctaves[YArpMatrix::kOctaveRows] = {2, 1, 0, -1, -2};
constexpr double kFactors[YArpMatrix::kFactorRows] = {1.0, 0.75, 0.5, 0.25};

} // namespace YArpDetail

// --- YArpTempoValue, YArpParameter ---

double YArpTempoValue::ShapeToNormalized(double y) const {
    return y > 0 ? std::sqrt(std::sqrt(y)) : 0;
}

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
    channel.Off().SetOffText(YArpDetail::Text("Off"));
    tempo.Member().SetOffText(YArpDetail::Text("Off"));
    SetupParameters();
    name = YArpDetail::Text("ARP");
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
    lastEnabled = false;
    for (int32_t b = 0; b < kBankCount; ++b) bankUsed[b].store(b == 0, std::memory_order_relaxed);
    Reset();
}

void YArp::Reset() {
    position = -10;
    nextStepTime = -10;
    std::fill(std::begin(heldCounts), std::end(heldCounts), 0);
    std::fill(std::begin(keyVelocities), std::end(keyVelocities), 1.0);
    stepIndex = 0;
    std::fill(std::begin(counters), std::end(counters), 0);
    notesChanged = false;
    ResetNoteState();
    queueCount = 0;
    random.Seed(kRandomSeed);
}

void YArp::OnEnabledChanged(YParameterEventRecord*) {
    const bool on = enabled.IsOn();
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
    return double(1 << (i / 2)) * (i % 2 ? 1.5 : 1.0);
}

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

uint32_t YArp::NextRandom() noexcept {
    return random.NextRaw();
}

void YArp::ProcessNote(const YMIDINoteEvent& event) {
    GuardBorder("YArp::ProcessNote", [&] {
        if (event.key < 0 ||
            (event.kind != YMIDINoteEvent::kNoteOn && event.kind != YMIDINoteEvent::kNoteOff))
            return;
        const int32_t k = event.key;
        int32_t& h = heldCounts[k];
        const bool on = event.kind == YMIDINoteEvent::kNoteOn;
        if (!hold.IsOn()) {
            if (on) {
                keyVelocities[k] = event.value;
                ++h;
                notesChanged = true;
            } else if (!event.held) {
                // A note-off that a pedal holds back comes again when the pedal lets go.
                h = h >= 2 ? h - 1 : 0;
            }
            return;
        }
        if (!on) return;
        if (h == 0) {
            h = 1;
            keyVelocities[k] = event.value;
            notesChanged = true;
        } else {
            h = 0;
        }
    });
}

void YArp::Deliver(YMIDINoteEvent& event) {
    owner.ForwardNote(event);
    owner.ProcessNotePerformCore(event, true);
    owner.SendMIDIOut(event.sampleOffset, event.channel, uint8_t(event.key), event.value,
                      event.kind == YMIDINoteEvent::kNoteOn);
}

void YArp::DeliverQueued(int32_t samples) {
    // Stable insertion sort by offset, then channel.
    for (int32_t i = 1; i < queueCount; ++i) {
        const YMIDINoteEvent moving = queue[i];
        int32_t j = i;
        while (j > 0 && (queue[j - 1].sampleOffset > moving.sampleOffset ||
                         (queue[j - 1].sampleOffset == moving.sampleOffset &&
                          queue[j - 1].channel > moving.channel))) {
            queue[j] = queue[j - 1];
            --j;
        }
        queue[j] = moving;
    }
    int32_t due = 0;
    while (due < queueCount && queue[due].sampleOffset < samples) {
        // Taken off the queue first: a throwing receiver never repeats it.
        YMIDINoteEvent event = queue[due++];
        Deliver(event);
    }
    std::copy(queue + due, queue + queueCount, queue);
    queueCount -= due;
    for (int32_t i = 0; i < queueCount; ++i) queue[i].sampleOffset -= samples;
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

void YArp::ProcessLocked(int32_t samples, const Clock& clock) {
    const Settings settings = ReadSettings();
    const double tempoValue = tempo.Member().GetValue();
    const bool synced = std::fabs(tempoValue - 10) < 1e-10;
    double beatsPerMinute = synced ? clock.hostTempo : tempoValue;
    if (!(beatsPerMinute > 0) || !std::isfinite(beatsPerMinute)) beatsPerMinute = 120;
    const double rateHz = clock.sampleRate > 0 && std::isfinite(clock.sampleRate) ? clock.sampleRate : 48000;
    const double v = rateHz * 60 / beatsPerMinute;
    const double hostPosition = std::isfinite(clock.hostPosition) ? clock.hostPosition : 0;
    const double h0 = hostPosition - 4 / std::max(v, 1.0);

    bankUsed[settings.bank - 1].store(true, std::memory_order_relaxed);
    const YArpMatrix& matrix = grids[settings.bank - 1];

    DeliverQueued(samples);

    const double d = StepsPerBeat(settings.rate);
    const double e = 1 / d;
    const double sigma = shuffle.Member().GetValue();
    double s = 0;
    if (std::fabs(sigma) >= 1e-10)
        s = sigma > 1 ? sigma * 0.16666666666666669 + 0.16666666666666663 : sigma / 3;
    const double lambda =
        noteLength.Member().GetValue() * (noteLength8.load(std::memory_order_relaxed) ? 8 : 1);

    const bool following = clock.hostPlaying && synced;
    const double b = following ? h0 : position;
    if (clock.hostPlaying) {
        if (!autoReset.load(std::memory_order_relaxed)) {
            position = b;
            nextStepTime = std::trunc(std::ceil(b * d)) / d;
            // Positions before 0 wrap into the steps as well.
            const double step = std::fmod(std::trunc(b * d) + 1, double(settings.steps));
            stepIndex = int32_t(step < 0 ? step + settings.steps : step);
        } else if (std::fabs(position - b) >= 1) {
            position = b;
            nextStepTime = std::trunc(std::ceil(b * d)) / d;
        }
    }
    position += samples / v;

    const double cb = std::ceil(b * d);
    double g = std::trunc(cb);
    if (g - b * d > 0.9) g -= 1;
    const double g2 = 2 * std::trunc(g / 2);

    bool played = false;
    bool collected = false;
    for (int32_t pass = 0; pass < kMaxStepsPerCall; ++pass) {
        bool atFirstStep = stepIndex == 0;
        if (autoReset.load(std::memory_order_relaxed) && notesChanged) {
            if (s == 0 || stepIndex % 2 == 0) {
                stepIndex = 0;
                std::fill(std::begin(counters), std::end(counters), 0);
                notesChanged = false;
                nextStepTime = (s != 0 ? g2 : g) * e;
                atFirstStep = true;
            } else {
                atFirstStep = false;
            }
        }
        if (atFirstStep && firstStepHook) firstStepHook(firstStepContext);
        const double n = nextStepTime;
        const double offset = std::max(std::trunc((n - b) * v), 0.0);
        if (!(offset < samples)) break;
        const int32_t o = int32_t(offset);
        const double q =
            stepIndex % 2 ? (std::nearbyint(n * d - s) + 1) * e : (std::nearbyint(n * d) + 1 + s) * e;
        if (!collected) {
            collected = true;
            heldKeyCount = 0;
            for (int32_t k = 0; k < kKeys; ++k)
                if (heldCounts[k] > 0) heldKeys[heldKeyCount++] = int8_t(k);
        }
        if (heldKeyCount > 0) PlayStep(matrix, o, samples, n, q, v, lambda);
        nextStepTime = q;
        stepIndex = (stepIndex + 1) % settings.steps;
        played = true;
    }
    if (played) stepEvent.PostUnlessPending(StepRecord{});
}

void YArp::PlayStep(const YArpMatrix& matrix, int32_t offset, int32_t samples, double time, double nextTime,
                    double samplesPerBeat, double lengthScale) {
    const Settings settings = ReadSettings();
    const int32_t column = stepIndex;
    int32_t octaveList[YArpMatrix::kOctaveRows];
    int32_t octaveCount = 0;
    for (int32_t r = 0; r < YArpMatrix::kOctaveRows; ++r)
        if (matrix.Get(YArpMatrix::kOctaveRow + r, column))
            octaveList[octaveCount++] = YArpDetail::kOctaves[r];
    if (octaveCount == 0) octaveList[octaveCount++] = 0;
    const auto factor = [&](int32_t first) {
        for (int32_t r = 0; r < YArpMatrix::kFactorRows; ++r)
            if (matrix.Get(first + r, column)) return YArpDetail::kFactors[r];
        return 0.0;
    };
    const double velocityFactor = factor(YArpMatrix::kVelocityRow);
    const double lengthFactor = factor(YArpMatrix::kLengthRow);
    int32_t level = 0;
    for (int32_t r = 0; r < YArpMatrix::kFactorRows; ++r)
        if (matrix.Get(YArpMatrix::kProbabilityRow + r, column)) {
            level = YArpMatrix::kFactorRows - r;
            break;
        }

    const int32_t n = heldKeyCount;
    const int32_t u = n * settings.octaves;
    const int32_t lup = std::min(u, settings.sequenceLength);
    const int32_t lud = std::min(2 * u - 2, settings.sequenceLength);
    const int32_t lud2 = std::min(2 * u, settings.sequenceLength);
    const int32_t r2 = u < 2 ? u - 1 : 1;

    const double length = (nextTime - time) * lengthScale * lengthFactor;
    const double lengthSamples = std::min(std::trunc(length * samplesPerBeat), 1e9);
    const int32_t offDelay = lengthSamples < 4 ? 1 : int32_t(lengthSamples) - 2;
    const uint8_t midiChannel = uint8_t(std::max(settings.channel, 1) - 1);

    for (int32_t row = 0; row < YArpMatrix::kNoteRows; ++row) {
        if (!matrix.Get(row, column)) continue;
        int32_t first = 0, last = 0, t = 0;
        const auto up = [&](int32_t k) {
            first = last = k % n;
            t = 12 * (k / n);
        };
        const auto down = [&](int32_t k) {
            first = last = n - 1 - k % n;
            t = 12 * (settings.octaves - 1 - k / n);
        };
        const auto byTwo = [&](int32_t& counter) {
            int32_t k = counter;
            if (k >= lup) k = k % 2 ? 0 : r2;
            counter = k + 2;
            return k;
        };
        const auto cycle = [&](int32_t& counter, int32_t limit) {
            int32_t k = counter;
            if (k >= limit) k = 0;
            counter = k + 1;
            return k;
        };
        if (row <= 12) {
            t = 12 - row;
        } else if (row <= 16) {
            first = last = (row - 12) % n;
        } else if (row == 17) {
            const int32_t r = int32_t(NextRandom() % uint32_t(u));
            first = last = r % n;
            t = 12 * (r / n);
        } else if (row == 18) {
            up(cycle(counters[0], lup));
        } else if (row == 19) {
            up(byTwo(counters[1]));
        } else if (row == 20) {
            down(cycle(counters[2], lup));
        } else if (row == 21) {
            down(byTwo(counters[3]));
        } else if (row == 22) {
            const int32_t k = cycle(counters[4], lud);
            up(k < u ? k : 2 * u - 2 - k);
        } else if (row == 23) {
            const int32_t k = cycle(counters[5], lud2);
            up(k < u ? k : 2 * u - 1 - k);
        } else {
            last = n - 1;
        }
        for (int32_t i = first; i <= last; ++i) {
            const int32_t key = heldKeys[i];
            const double base = ignoreVelocity.load(std::memory_order_relaxed) ? 1.0 : keyVelocities[key];
            if (int32_t(NextRandom() % 5) > level) continue;
            const double velocity = base * velocityFactor;
            // A note-on of velocity 0 would read as a note-off downstream.
            if (!(velocity > 0)) continue;
            for (int32_t j = 0; j < octaveCount; ++j) {
                const int32_t note = key + t + 12 * octaveList[j];
                if (note < 0 || note > 127) continue;
                YMIDINoteEvent on;
                on.sampleOffset = offset;
                on.beatPosition = time;
                on.channel = midiChannel;
                on.key = int8_t(note);
                on.kind = YMIDINoteEvent::kNoteOn;
                on.value = velocity;
                YMIDINoteEvent off = on;
                Deliver(on);
                off.kind = YMIDINoteEvent::kNoteOff;
                off.beatPosition = time + length;
                const int64_t due = int64_t(offset) + offDelay;
                if (due < samples || queueCount == kQueueCapacity) {
                    // A full queue ends the note at once rather than lose its note-off.
                    off.sampleOffset = int32_t(std::min<int64_t>(due, samples - 1));
                    Deliver(off);
                } else {
                    off.sampleOffset = int32_t(due - samples);
                    queue[queueCount++] = off;
                }
            }
        }
    }
}
