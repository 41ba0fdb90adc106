/*
 * Collects channel blocks, cuts them into history periods and keeps a ring of graph points for the
 * meters. FeedChannel copies each channel, and the last one starts Process, which calls
 * ProcessBlock once per full period and then PushHistory. Without a usable ring or period buffers,
 * blocks go straight to ProcessBlock and no points are written. Setup must size the buffers before
 * feeding. fillPosition carries an unfinished period from one call to the next.
 */
#include "dsp/YDSPUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/YValueText.h"

void YDSPUnit::SetChannelTime(YMeterChannel& record, double samples) noexcept {
    // Written as a negated >= so that NaN also lands here. 2560 samples take the other branch:
    // release is exp(-10 / 2560) = 0.9961 and the hold is 5120 samples.
    if (!(std::fabs(0.1 * samples) >= 1e-10)) {
        record.release = 0;
        record.attack = 1;
    } else {
        record.release = std::exp(-10 / samples);
        record.attack = 1 - record.release;
    }
    const double hold = 2 * samples;
    record.holdLength = hold > 0 ? int32_t(std::min(hold, double(std::numeric_limits<int32_t>::max()))) : 0;
}

void YDSPUnit::FreeHistoryInUse(YMeterChannel& record) noexcept {
    // Position 0 counts as not in use, so such a ring keeps its length and contents.
    if (record.position <= 0) return;
    record.history.Free();
    record.position = 0;
}

void YDSPUnit::FillHistory(YMeterChannel& record, float value) noexcept {
    std::fill(record.history.Data(), record.history.Data() + record.history.Count(), value);
    record.position = 0;
}

void YDSPUnit::MoveHistoryPosition(YMeterChannel& record, int32_t i) noexcept {
    if (i < 0) return;
    const int32_t length = record.history.Count();
    if (length > 0 && i < length) {
        // new[(k - position + i) mod length] = old[k]
        const int32_t shift = ((record.position - i) % length + length) % length;
        // The shift is wrapped because % can give a negative remainder. With length 8, position 1
        // and i = 3, -2 becomes 6, and rotating left by 6 takes slot 1 to slot 3.
        std::rotate(record.history.Data(), record.history.Data() + shift, record.history.Data() + length);
    } else if (i >= length) {
        record.history.Free();
    }
    record.position = i;
}

void YDSPUnit::SetMaximumBlock(int32_t samples) {
    maximumBlock = std::max(samples, int32_t(0));
    for (int32_t c = 0; c < channelCount; ++c) inputs[c].Resize(maximumBlock);
}

void YDSPUnit::Setup(int32_t newChannelCount, double newTime) {
    channelCount = std::clamp(newChannelCount, int32_t(0), kMaxChannels);
    time = newTime;
    SetChannelTime(overall, newTime);
    FreeHistoryInUse(overall);
    fillPosition = 0;
    inputs = std::make_unique<YSampleBuffer[]>(size_t(channelCount));
    inputTable = std::make_unique<const float*[]>(size_t(channelCount));
    periods = std::make_unique<YSampleBuffer[]>(size_t(channelCount));
    periodTable = std::make_unique<float*[]>(size_t(channelCount));
    // Without a host the period is 0, which makes Process skip the history.
    samplesPerPoint = host ? std::max(host->samplesPerHistoryPoint, int32_t(1)) : 0;
    for (int32_t c = 0; c < channelCount; ++c) {
        inputs[c].Resize(maximumBlock);
        inputTable[c] = nullptr;
        periods[c].Resize(samplesPerPoint);
        periodTable[c] = periods[c].Data();
    }
}

void YDSPUnit::Reset() noexcept {
    overall.maximum = defaultValue;
    overall.value = 0;
    overall.held = 0;
    overall.holdCounter = 0;
}

void YDSPUnit::ClearHistory() noexcept {
    FillHistory(overall, defaultValue);
}

void YDSPUnit::SetHistoryPosition(int32_t index) noexcept {
    // Drops the partly collected period, so the next point starts with fresh samples.
    fillPosition = 0;
    MoveHistoryPosition(overall, index);
}

void YDSPUnit::FeedChannel(int32_t channel, const float* samples, int32_t count) noexcept {
    if (channel < 0 || channel >= channelCount || count < 1 || !inputs || maximumBlock == 0) return;
    // Follows a changed host setting, but the period buffers keep their size from Setup. If the
    // new period is longer than they are, Process writes no points until Setup runs again.
    if (channel == 0 && host) samplesPerPoint = std::max(host->samplesPerHistoryPoint, int32_t(1));
    YSampleBuffer& buffer = inputs[channel];
    // Only what was sized at set-up is kept: the last samples of a longer block.
    const int32_t kept = std::min(count, buffer.Count());
    if (samples) {
        // For 5000 samples and a buffer of 4096, the copy starts at sample 904.
        std::memcpy(buffer.Data(), samples + (count - kept), sizeof(float) * size_t(kept));
        inputTable[channel] = buffer.Data();
    } else {
        inputTable[channel] = nullptr;
    }
    // The last channel's length is used for all of them, so channels must be fed in ascending
    // order with equal counts.
    if (channel == channelCount - 1) Process(samples ? inputTable.get() : nullptr, kept, channelCount);
}

void YDSPUnit::Process(const float* const* blocks, int32_t count, int32_t channels) noexcept {
    channels = std::clamp(channels, int32_t(0), kMaxChannels);
    const int32_t period = samplesPerPoint;
    const bool collect = overall.history.Count() >= 1 && period >= 1 && channels <= channelCount && periods &&
                         (channels == 0 || periods[0].Count() >= period);
    if (!collect) {
        ProcessBlock(blocks, count, channels);
        return;
    }
    const float* whole[kMaxChannels];
    int32_t done = 0;
    while (done < count) {
        // The lower bound of 1 keeps the loop moving when the period has shrunk. With 50 samples
        // collected and a new period of 32 the minimum is -18, so one more sample is taken and the
        // period closes.
        const int32_t k = std::max(int32_t(1), std::min(count - done, period - fillPosition));
        const bool wholePeriod = k == period;
        if (!wholePeriod) {
            for (int32_t c = 0; c < channels; ++c) {
                float* target = periods[c].Data() + fillPosition;
                const float* source = blocks ? blocks[c] : nullptr;
                if (source)
                    std::memcpy(target, source + done, sizeof(float) * size_t(k));
                else
                    std::fill(target, target + k, defaultValue);
            }
        }
        fillPosition += k;
        if (fillPosition >= period) {
            // A full period inside the caller's block is measured in place, without a copy. With a
            // period of 64 and nothing collected, 150 samples give two such periods, and the last
            // 22 are copied to wait for the next call.
            if (wholePeriod) {
                for (int32_t c = 0; c < channels; ++c)
                    whole[c] = blocks && blocks[c] ? blocks[c] + done : nullptr;
                ProcessBlock(blocks ? whole : nullptr, period, channels);
            } else {
                ProcessBlock(periodTable.get(), period, channels);
            }
            PushHistory();
            fillPosition = 0;
        }
        done += k;
    }
}

YString YDSPUnit::FormatValue(double value, bool decibels) const {
    if (decibels) return FormatDecibels(value);
    // The negated test also sends NaN to "-inf" and keeps zero and negative values away from the
    // logarithm.
    if (!(value >= 1e-10)) return YString("-inf");
    const double db = 20 * std::log10(value);
    return YString::FromReal(db, std::fabs(db) >= 10 ? 1 : 2);
}

void YDSPUnit::SetHistoryLength(int32_t length) {
    length = std::max(length, int32_t(0));
    YSampleBuffer& ring = overall.history;
    const int32_t old = ring.Count();
    if (length == old) return;
    if (host && host->staticGraph) {
        ring.Resize(length);
        // Points keep their index here, so new slots go at the end and nothing is rotated.
        std::fill(ring.Data() + std::min(old, length), ring.Data() + length, defaultValue);
        if (overall.position >= length) overall.position = 0;
        return;
    }
    // Scrolling: oldest first, so growing adds the oldest entries and
    // shrinking drops them.
    if (old > 0 && overall.position > 0 && overall.position < old)
        std::rotate(ring.Data(), ring.Data() + overall.position, ring.Data() + old);
    // Growing from 4 to 6 moves the old points to slots 2 to 5 and fills slots 0 and 1. With the
    // position at 0, the next writes replace the fill first.
    if (length > old) {
        ring.Resize(length);
        std::memmove(ring.Data() + (length - old), ring.Data(), sizeof(float) * size_t(old));
        std::fill(ring.Data(), ring.Data() + (length - old), defaultValue);
    } else {
        // The newest points must move to the front before Resize cuts off the tail.
        std::memmove(ring.Data(), ring.Data() + (old - length), sizeof(float) * size_t(length));
        ring.Resize(length);
    }
    overall.position = 0;
}

double YDSPUnit::GetCurrent() const noexcept {
    return std::sqrt(overall.value);
}

int32_t YDSPUnit::CopyHistory(float* out, int32_t capacity, int32_t* position) const noexcept {
    const int32_t n = std::min(capacity, overall.history.Count());
    if (n > 0 && out) std::memcpy(out, overall.history.Data(), sizeof(float) * size_t(n));
    // A static graph draws by index, so the caller gets 0 as its start. In a scrolling ring the
    // position marks the oldest point: with length 4 and position 1 the order is 1, 2, 3, 0.
    if (host && host->staticGraph) {
        host->staticPosition = overall.position;
        if (position) *position = 0;
    } else if (position) {
        *position = overall.position;
    }
    return n;
}

double YDSPUnit::PushValue(double x) noexcept {
    // Stored squared because GetCurrent takes the root.
    overall.value = x * x;
    overall.maximum = std::max(overall.maximum, x);
    return overall.value;
}

void YDSPUnit::PushHistory() noexcept {
    const int32_t length = overall.history.Count();
    if (length < 1) return;
    // SetHistoryPosition can leave the position beyond a ring that is sized later, so it is
    // checked before the write.
    if (overall.position < 0 || overall.position >= length) overall.position = 0;
    overall.history[overall.position] = float(ToGraphPosition(GetCurrent()));
    overall.position = (overall.position + 1) % length;
}
