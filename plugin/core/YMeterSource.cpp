/*
 * Measures audio samples with a detector and ties it to the displays that show the result. A
 * variant's CreateDisplays builds the objects, Install takes them over, and Register passes them
 * to the meters and sets active. From then on ProcessBlock and ProcessConstant hand samples to the
 * detector while DetectorToFeed allows it. ForgetDisplays ends this: it clears active, waits until
 * feeding is 0 and only then drops the pointers, so a feed may use the detector only inside a
 * FeedScope.
 */
#include "plugin/core/YMeterSource.h"

#include "plugin/core/YMeters.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

namespace YMeterSourceDetail {

// Raises target to value unless it is larger already; never waits.
void RaiseTo(std::atomic<float>& target, float value) noexcept {
    // A failed exchange reloads old, so the comparison is repeated against the newest value, for
    // instance the 0 that TakeMaximum has just put there.
    float old = target.load(std::memory_order_relaxed);
    while (value > old && !target.compare_exchange_weak(old, value, std::memory_order_relaxed)) {
    }
}

// b = exp(-10 / T), 0 when T is too close to 0 to smooth anything.
double SmoothingCoefficient(double timeConstant) {
    // The quotient below would divide by 0 or run to extremes. A time constant of 1000 gives
    // exp(-0.01), about 0.990 per sample.
    if (std::fabs(0.1 * timeConstant) < 1e-10) return 0;
    return std::exp(-10 / timeConstant);
}

// int(2 * T) kept inside 0..max int32.
int64_t WindowLength(double timeConstant) {
    double length = 2 * timeConstant;
    // The negated test also catches NaN. The clamp below comes before the cast, since converting a
    // double that is out of range to an integer is undefined.
    if (!(length > 0)) return 0;
    return int64_t(std::min(length, double(std::numeric_limits<int32_t>::max())));
}

// The order of the arguments to std::max matters: with peak first, a NaN sample loses the
// comparison and peak is kept.
float LargestMagnitude(const float* samples, int32_t count) noexcept {
    float peak = 0;
    for (int32_t i = 0; i < count; i++) peak = std::max(peak, std::fabs(samples[i]));
    return peak;
}

} // namespace YMeterSourceDetail

// ---- YLinearDetector ----

void YLinearDetector::Setup(int32_t channelCount, double timeConstant) {
    // The loops below run over GetChannelCount(), not over the argument, so the base is set up
    // first. The channel records are replaced, which makes pointers from an earlier Find stale.
    YDSPUnit::Setup(channelCount, timeConstant);
    channels = std::make_unique<Channel[]>(size_t(GetChannelCount()));
    double decay = YMeterSourceDetail::SmoothingCoefficient(timeConstant);
    int64_t holdLength = YMeterSourceDetail::WindowLength(timeConstant);
    for (int32_t c = 0; c < GetChannelCount(); c++) {
        channels[c].decay = decay;
        channels[c].holdLength = holdLength;
    }
}

void YLinearDetector::Reset() noexcept {
    for (int32_t c = 0; c < GetChannelCount(); c++) {
        Channel& record = channels[c];
        record.decayingSquaredPeak.store(0, std::memory_order_relaxed);
        record.heldPeak.store(0, std::memory_order_relaxed);
        record.maximum.store(0, std::memory_order_relaxed);
        record.holdCounter = 0;
    }
}

// The common range check of the per-channel methods: they return 0 or do nothing when it yields
// null.
const YLinearDetector::Channel* YLinearDetector::Find(int32_t channel) const noexcept {
    if (channel < 0 || channel >= GetChannelCount()) return nullptr;
    return &channels[channel];
}

// Takes a block as one step. Three readings come from its largest magnitude: the maximum since the
// last TakeMaximum, a decaying squared peak, and a peak held for holdLength samples.
void YLinearDetector::FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept {
    if (count < 1 || !samples || !Find(channel)) return;
    Channel& record = channels[channel];
    float x = YMeterSourceDetail::LargestMagnitude(samples, count);
    YMeterSourceDetail::RaiseTo(record.maximum, x);
    // Raising decay to the power count makes the fall independent of the block size. With decay
    // 0.999 and 512 samples the factor is about 0.599, so a stored 0.81 falls to about 0.485; a
    // block peak of 0.5 has the square 0.25 and does not replace it.
    double decayed =
        std::pow(record.decay, count) * record.decayingSquaredPeak.load(std::memory_order_relaxed);
    record.decayingSquaredPeak.store(float(std::max(double(x) * x, decayed)), std::memory_order_relaxed);
    record.holdCounter += count;
    // A larger peak restarts the hold, an equal one does not. With holdLength 2000 and blocks of
    // 512, the fourth block after a restart brings the counter to 2048, and the held peak drops to
    // that block's own.
    if (x > record.heldPeak.load(std::memory_order_relaxed) || record.holdCounter >= record.holdLength) {
        record.heldPeak.store(x, std::memory_order_relaxed);
        record.holdCounter = 0;
    }
}

double YLinearDetector::GetLevel(int32_t channel) const noexcept {
    const Channel* record = Find(channel);
    return record ? std::sqrt(double(record->decayingSquaredPeak.load(std::memory_order_relaxed))) : 0;
}

double YLinearDetector::GetHeldPeak(int32_t channel) const noexcept {
    const Channel* record = Find(channel);
    return record ? record->heldPeak.load(std::memory_order_relaxed) : 0;
}

double YLinearDetector::TakeMaximum(int32_t channel) noexcept {
    if (!Find(channel)) return 0;
    // Reading and clearing are one atomic step, so a peak raised in between is not lost.
    return channels[channel].maximum.exchange(0, std::memory_order_relaxed);
}

// The loudest channel stands for the whole detector.
double YLinearDetector::GetCurrent() const noexcept {
    double level = 0;
    for (int32_t c = 0; c < GetChannelCount(); c++) level = std::max(level, GetLevel(c));
    return level;
}

double YDecibelDetector::ToGraphPosition(double level) const noexcept {
    // Each factor of ten in level moves the position by 0.25: level 1 maps to 1, 0.1 to 0.75 and
    // 0.0001 to 0. The floor of 1e-20 keeps the logarithm finite and gives -4; the result is not
    // clamped to 0..1.
    return 1 + std::log(std::max(level, 1e-20)) * 0.10857362047581297;
}

// ---- YLevelHistory ----

YLevelHistory::YLevelHistory(int32_t historySize, float initialValue) : initialValue(initialValue) {
    // At least one entry, because Write takes the position modulo the capacity.
    int32_t size = std::max(historySize, int32_t(1));
    for (Ring* ring : {&levels, &peaks}) {
        ring->entries = std::make_unique<std::atomic<float>[]>(size_t(size));
        ring->capacity = size;
        ring->size.store(size, std::memory_order_relaxed);
    }
    // This call also sets the size of the peak ring to 0, which is why that size is stored once
    // more below.
    SetTimeConstant(0, kDefaultTimeConstant);
    // A new detector starts with both histories.
    peaks.size.store(size, std::memory_order_relaxed);
    Reset();
    Fill();
}

void YLevelHistory::Setup(int32_t channelCount, double timeConstant) {
    SetTimeConstant(channelCount, timeConstant);
}

// Changes the smoothing and the window length. The peak ring is emptied here and rebuilt by the
// next Push, while the level ring keeps its entries.
void YLevelHistory::SetTimeConstant(int32_t channelCount, double timeConstant) {
    YDSPUnit::Setup(channelCount, timeConstant);
    coefficient = YMeterSourceDetail::SmoothingCoefficient(timeConstant);
    // The two weights add up to 1, so a constant input x settles at a mean square of x * x.
    inputCoefficient = 1 - coefficient;
    window = int32_t(YMeterSourceDetail::WindowLength(timeConstant));
    // With an unchanged channel count the smoothed levels carry on from where they were. New ones
    // start at the square of initialValue, because GetCurrent takes the root.
    if (meanSquareCount != GetChannelCount()) {
        meanSquares = std::make_unique<std::atomic<float>[]>(size_t(GetChannelCount()));
        meanSquareCount = GetChannelCount();
        float start = initialValue * initialValue;
        for (int32_t c = 0; c < meanSquareCount; c++) meanSquares[c].store(start, std::memory_order_relaxed);
    }
    // The held peaks belong to the old time scale.
    peaks.size.store(0, std::memory_order_relaxed);
    windowFill = 0;
    // A minimum above the maximum marks a window that has seen no sample; CloseWindow tests for
    // it.
    windowMinimum = std::numeric_limits<float>::infinity();
    windowMaximum = -std::numeric_limits<float>::infinity();
}

// Returns the smoothed levels and accumulators to their start. The entries of both rings and the
// partly filled window are left alone; Fill overwrites the rings.
void YLevelHistory::Reset() noexcept {
    storedLevel.store(initialValue, std::memory_order_relaxed);
    peakAccumulator.store(0, std::memory_order_relaxed);
    lowAccumulator.store(0, std::memory_order_relaxed);
    float start = initialValue * initialValue;
    for (int32_t c = 0; c < meanSquareCount; c++) meanSquares[c].store(start, std::memory_order_relaxed);
}

void YLevelHistory::FillRing(Ring& ring, float value) noexcept {
    for (int32_t i = 0; i < ring.capacity; i++) ring.entries[i].store(value, std::memory_order_relaxed);
}

void YLevelHistory::Fill() noexcept {
    FillRing(levels, initialValue);
    FillRing(peaks, initialValue);
}

// Turns the collected extremes into one entry in each ring. Range has to run before Push, which
// reads the peak that Range stores. A window with nothing but NaN samples counts as silence.
void YLevelHistory::CloseWindow() noexcept {
    if (windowMinimum <= windowMaximum)
        Range(windowMinimum, windowMaximum);
    else
        Range(0, 0);
    Push();
    windowMinimum = std::numeric_limits<float>::infinity();
    windowMaximum = -std::numeric_limits<float>::infinity();
}

// Smooths the channel's mean square sample by sample and widens the extremes, which all channels
// share. Channel 0 acts as the clock: only its blocks advance the window, so it is to be fed first
// in each round of channels.
void YLevelHistory::FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept {
    if (count < 1 || !samples || channel < 0 || channel >= meanSquareCount) return;
    // A full window is closed when channel 0 comes round again, so that the other channels'
    // samples of the last block are still part of it.
    if (channel == 0 && window > 0 && windowFill >= window) {
        CloseWindow();
        // The surplus counts towards the next window. With a window of 1000 and blocks of 512 the
        // fill reaches 1024, and 24 is carried over. A block longer than several windows still
        // makes a single entry.
        windowFill %= window;
    }
    double meanSquare = meanSquares[channel].load(std::memory_order_relaxed);
    // NaN samples fail both comparisons and stay out of the range.
    float low = windowMinimum, high = windowMaximum;
    for (int32_t i = 0; i < count; i++) {
        double x = samples[i];
        meanSquare = inputCoefficient * x * x + coefficient * meanSquare;
        if (samples[i] < low) low = samples[i];
        if (samples[i] > high) high = samples[i];
    }
    // A NaN or an overflow would otherwise stay in the smoothed level for good.
    if (!std::isfinite(meanSquare)) meanSquare = 0;
    meanSquares[channel].store(float(meanSquare), std::memory_order_relaxed);
    windowMinimum = low;
    windowMaximum = high;
    if (channel != 0) return;
    if (window > 0)
        windowFill += count;
    else
        CloseWindow(); // without a window every block is one
}

// Finds the extremes over a set of channel arrays and passes them to Range. Null arrays are
// skipped, and without any sample the range is 0 to 0.
void YLevelHistory::BlockRange(const float* const* channelBlocks, int32_t channelCount,
                               int32_t sampleCount) noexcept {
    float low = 0, high = 0;
    bool first = true;
    for (int32_t c = 0; c < channelCount && channelBlocks; c++) {
        const float* block = channelBlocks[c];
        if (!block) continue;
        for (int32_t i = 0; i < sampleCount; i++) {
            // The first sample seeds both extremes; starting from 0 would pull 0 into a range that
            // lies wholly on one side of it.
            if (first) {
                low = high = block[i];
                first = false;
            }
            low = std::min(low, block[i]);
            high = std::max(high, block[i]);
        }
    }
    Range(low, high);
}

void YLevelHistory::Range(float minimum, float maximum) noexcept {
    float low;
    if (maximum >= 0 && minimum < 0)
        low = 0;
    else if (maximum < 0)
        low = -maximum;
    else
        low = minimum;
    float peak = maximum >= 0 && maximum > -minimum ? maximum : -minimum;
    lowAccumulator.store(low * low, std::memory_order_relaxed);
    peakAccumulator.store(peak * peak, std::memory_order_relaxed);
}

double YLevelHistory::GetPeak() const noexcept {
    return std::sqrt(double(peakAccumulator.load(std::memory_order_relaxed)));
}

// The largest channel is picked among the mean squares, so one root at the end is enough.
double YLevelHistory::GetCurrent() const noexcept {
    double meanSquare = 0;
    for (int32_t c = 0; c < meanSquareCount; c++)
        meanSquare = std::max(meanSquare, double(meanSquares[c].load(std::memory_order_relaxed)));
    return std::sqrt(meanSquare);
}

void YLevelHistory::Write(Ring& ring, float value) noexcept {
    int32_t size = ring.size.load(std::memory_order_relaxed);
    // The modulo by the capacity keeps a position set while the ring was
    // being written inside the memory.
    int32_t position = ring.position.load(std::memory_order_relaxed) % ring.capacity;
    ring.entries[position].store(value, std::memory_order_relaxed);
    // The position names the slot to be written next, which in a full ring holds the oldest entry.
    ring.position.store(position + 1 < size ? position + 1 : 0, std::memory_order_relaxed);
}

void YLevelHistory::Push() noexcept {
    float level = float(ToGraphPosition(GetCurrent()));
    storedLevel.store(level, std::memory_order_relaxed);
    Write(levels, level);
    // Size 0 is the mark left by SetTimeConstant or SetHistoryPosition. The ring is refilled with
    // the initial value and gets the size of the level ring back before the new peak goes in.
    if (peaks.size.load(std::memory_order_relaxed) == 0) {
        FillRing(peaks, initialValue);
        int32_t size = levels.size.load(std::memory_order_relaxed);
        // SetHistoryPosition may have stored a position beyond the end of the ring.
        if (peaks.position.load(std::memory_order_relaxed) >= size)
            peaks.position.store(0, std::memory_order_relaxed);
        peaks.size.store(size, std::memory_order_relaxed);
    }
    Write(peaks, float(ToGraphPosition(GetPeak())));
}

int32_t YLevelHistory::GetHistorySize(int32_t which) const noexcept {
    if (which != 0 && which != 1) return 0;
    return (which == 0 ? levels : peaks).size.load(std::memory_order_relaxed);
}

int32_t YLevelHistory::GetHistoryPosition(int32_t which) const noexcept {
    if (which != 0 && which != 1) return 0;
    return (which == 0 ? levels : peaks).position.load(std::memory_order_relaxed);
}

// Copies in storage order, not in time order; the position tells the caller where the next entry
// goes. The array out needs room for the ring's size, and either pointer may be null.
void YLevelHistory::CopyHistory(int32_t which, float* out, int32_t* position) const noexcept {
    if (which != 0 && which != 1) {
        if (position) *position = 0;
        return;
    }
    const Ring& ring = which == 0 ? levels : peaks;
    int32_t size = std::min(ring.size.load(std::memory_order_relaxed), ring.capacity);
    for (int32_t i = 0; i < size && out; i++) out[i] = ring.entries[i].load(std::memory_order_relaxed);
    if (position) *position = ring.position.load(std::memory_order_relaxed);
}

// Moves the next write slot of the peak ring to k and rotates the entries with it, so that their
// order in time is kept. A k at or beyond the size empties the ring until the next Push.
void YLevelHistory::SetHistoryPosition(int32_t k) noexcept {
    if (k < 0) return;
    int32_t size = peaks.size.load(std::memory_order_relaxed);
    if (k < size) {
        int32_t old = peaks.position.load(std::memory_order_relaxed) % size;
        // With size 5, old position 1 and k = 3 the shift is 3, and a left rotation by 3 takes the
        // entry at 1 to slot 3. An empty ring does not get here, so the modulo is not by 0.
        int32_t shift = (size + old - k) % size;
        // Left rotation by shift as three reversals, in place.
        auto reverse = [this](int32_t from, int32_t to) {
            for (to--; from < to; from++, to--) {
                float a = peaks.entries[from].load(std::memory_order_relaxed);
                peaks.entries[from].store(peaks.entries[to].load(std::memory_order_relaxed),
                                          std::memory_order_relaxed);
                peaks.entries[to].store(a, std::memory_order_relaxed);
            }
        };
        reverse(0, shift);
        reverse(shift, size);
        reverse(0, size);
    } else {
        peaks.size.store(0, std::memory_order_relaxed);
    }
    peaks.position.store(k, std::memory_order_relaxed);
}

// ---- YMeterSource ----

class YMeterSource::FeedScope {
public:
    explicit FeedScope(std::atomic<int32_t>& counter) noexcept : counter(counter) { counter.fetch_add(1); }
    // The release lets the thread that waits for 0 see everything the feed did before it deletes
    // the detector.
    ~FeedScope() { counter.fetch_sub(1, std::memory_order_release); }

private:
    std::atomic<int32_t>& counter;
};

// Waits for running feeds and disconnects the event handlers, which would otherwise point at a
// destroyed source.
YMeterSource::~YMeterSource() {
    ForgetDisplays();
}

void YMeterSource::CreateDisplays(YMeterDisplayMaker&, const YString&, const YString&) {}

// Takes ownership of the three objects and drops the previous ones first. Either display may be
// null. Nothing is fed yet, since active stays false until Register.
void YMeterSource::Install(std::unique_ptr<YDSPUnit> newDetector,
                           std::unique_ptr<YMeterGraphBase> newLevelDisplay,
                           std::unique_ptr<YMeterDisplay> newMeterValue) {
    ForgetDisplays();
    detector.store(newDetector.release(), std::memory_order_relaxed);
    levelDisplay.store(newLevelDisplay.release(), std::memory_order_relaxed);
    meterValue.store(newMeterValue.release(), std::memory_order_relaxed);
    ownsObjects = true;
    if (YMeterGraphBase* meter = levelDisplay.load(std::memory_order_relaxed))
        meter->released.ConnectMethod(this, &YMeterSource::OnLevelMeterReleased);
    if (YMeterDisplay* display = meterValue.load(std::memory_order_relaxed))
        display->released.ConnectMethod(this, &YMeterSource::OnDisplayReleased);
}

// Reaches the value display only; Show and SetName treat the level meter separately.
template <typename Apply> void YMeterSource::ForEachDisplay(Apply&& apply) {
    if (YMeterDisplay* display = meterValue.load(std::memory_order_relaxed)) apply(*display);
}

void YMeterSource::Register(YMeters& meters) {
    YDSPUnit* unit = detector.load(std::memory_order_relaxed);
    // A second call stops here, because the first one has already given the objects away.
    if (!ownsObjects || !unit) return;
    meters.AddTimeGraph(unit);
    if (YMeterGraphBase* meter = levelDisplay.load(std::memory_order_relaxed))
        meters.AddLevelMeter(std::unique_ptr<YMeterGraphBase>(meter));
    if (YMeterDisplay* display = meterValue.load(std::memory_order_relaxed)) meters.AddDisplay(display);
    // From here on ForgetDisplays only drops the pointers and deletes nothing.
    ownsObjects = false;
    // Set last, so that a feed which sees active also sees the pointers stored before it.
    active.store(true, std::memory_order_release);
}

void YMeterSource::ForgetDisplays() {
    // The audio thread counts itself in before it reads active, and this
    // thread clears active before it reads the count (both sequentially
    // consistent), so a call that saw active is waited for here.
    active.store(false);
    while (feeding.load() != 0) std::this_thread::yield();
    // The exchange leaves null behind, which makes a repeated call harmless.
    YDSPUnit* unit = detector.exchange(nullptr, std::memory_order_relaxed);
    YMeterGraphBase* meter = levelDisplay.exchange(nullptr, std::memory_order_relaxed);
    YMeterDisplay* value = meterValue.exchange(nullptr, std::memory_order_relaxed);
    if (meter) meter->released.Disconnect(this);
    if (value) value->released.Disconnect(this);
    // True only between Install and Register. The displays were made on the detector, so they are
    // deleted before it.
    if (ownsObjects) {
        delete meter;
        delete value;
        delete unit;
        ownsObjects = false;
    }
}

// One released display ends the whole source: the detector and the level meter are let go as well.
// Records about other displays are ignored.
void YMeterSource::OnDisplayReleased(YMeterDisplayEventRecord* record) {
    if (record->display == meterValue.load(std::memory_order_relaxed)) ForgetDisplays();
}

void YMeterSource::OnLevelMeterReleased(YMeterGraphEventRecord* record) {
    if (record->graph == levelDisplay.load(std::memory_order_relaxed)) ForgetDisplays();
}

void YMeterSource::Show(bool flag) {
    if (YMeterGraphBase* meter = levelDisplay.load(std::memory_order_relaxed)) meter->SetVisibility(flag);
    ForEachDisplay([flag](YMeterDisplay& display) { display.SetVisibility(flag); });
}

// Both ends of the range setting get the same value.
void YMeterSource::SetDisplayRange(int32_t range) {
    ForEachDisplay(
        [range](YMeterDisplay& display) { display.rangeSetting[0] = display.rangeSetting[1] = range; });
}

void YMeterSource::SetDisplayMode(int32_t mode) {
    ForEachDisplay([mode](YMeterDisplay& display) { display.mode = mode; });
}

void YMeterSource::SetName(const YString& name) {
    if (YMeterGraphBase* meter = levelDisplay.load(std::memory_order_relaxed)) meter->name = name;
    ForEachDisplay([&name](YMeterDisplay& display) { display.name = name; });
}

// Unlike the name, the caption does not go to the level meter.
void YMeterSource::SetCaption(const YString& caption) {
    ForEachDisplay([&caption](YMeterDisplay& display) { display.caption = caption; });
}

void YMeterSource::SetDisplayStyle(int32_t style) {
    ForEachDisplay([style](YMeterDisplay& display) { display.style = style; });
}

// Null means that this block is to be skipped. The pointer is good only while the caller's
// FeedScope lives, so it must not be kept.
YDSPUnit* YMeterSource::DetectorToFeed() const noexcept {
    if (!active.load()) return nullptr;
    YDSPUnit* unit = detector.load(std::memory_order_acquire);
    if (!unit) return nullptr;
    if (YMeters::ShouldFeed(levelDisplay.load(std::memory_order_acquire),
                            meterValue.load(std::memory_order_acquire)))
        return unit;
    return nullptr;
}

void YMeterSource::ProcessBlock(int32_t channel, const float* samples, int32_t count) noexcept {
    // The scope must open before active is read. In the other order ForgetDisplays could find the
    // count at 0 and delete the detector between the check and its use.
    FeedScope scope(feeding);
    if (YDSPUnit* unit = DetectorToFeed()) unit->FeedChannel(channel, samples, count);
}

// Feeds count samples of the same value x, as if they had come in an array, from a small stack
// buffer and without allocating.
void YMeterSource::ProcessConstant(int32_t channel, float x, int32_t count) noexcept {
    FeedScope scope(feeding);
    YDSPUnit* unit = DetectorToFeed();
    if (!unit || count < 1) return;
    float chunk[kConstantChunk];
    // Filled once and used for every chunk. A count of two and a half chunks makes three calls,
    // the last with the half; a short count fills only what it needs.
    std::fill(chunk, chunk + std::min(count, kConstantChunk), x);
    for (int32_t done = 0; done < count; done += kConstantChunk)
        unit->FeedChannel(channel, chunk, std::min(count - done, kConstantChunk));
}

// ---- Variants ----

void YMeterSource::InstallLevelDisplays(YMeterDisplayMaker& maker, std::unique_ptr<YDSPUnit> unit,
                                        const YString& name, const YString& caption) {
    std::unique_ptr<YMeterGraphBase> display = maker.MakeLevelMeter(name, *unit);
    // Hidden until the owner shows the source, as the value display.
    if (display) display->SetVisibility(false);
    std::unique_ptr<YMeterDisplay> value = maker.MakeValueDisplay(caption, *unit);
    // The detector is moved only now, after both displays have been made from a reference to it.
    Install(std::move(unit), std::move(display), std::move(value));
}

void YLevelMeterSource::CreateDisplays(YMeterDisplayMaker& maker, const YString& name,
                                       const YString& caption) {
    InstallLevelDisplays(maker, std::make_unique<YDecibelDetector>(), name, caption);
}

void YLinearMeterSource::CreateDisplays(YMeterDisplayMaker& maker, const YString& name,
                                        const YString& caption) {
    InstallLevelDisplays(maker, std::make_unique<YLinearDetector>(), name, caption);
}

void YHistoryMeterSource::CreateDisplays(YMeterDisplayMaker& maker, const YString& name,
                                         const YString& caption) {
    // This variant has no level meter, so Install gets null for it and only the history display is
    // shown, named and styled.
    auto unit = std::make_unique<YLevelHistory>(historySize);
    std::unique_ptr<YMeterDisplay> display = maker.MakeHistoryDisplay(name, caption, *unit);
    Install(std::move(unit), nullptr, std::move(display));
}
