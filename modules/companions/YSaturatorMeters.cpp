/*
 * Builds, replaces and empties the metering windows that the audio thread reaches through one
 * atomic pointer. Prepare records the shape and may build at once, while Make builds later from
 * the recorded shape; both hold the same mutex and publish the windows only when they are
 * complete. Restart and Limit then work on the published windows without locking.
 */
#include "modules/companions/YSaturatorMeters.h"

#include <algorithm>

std::unique_ptr<YSaturatorMeters::Windows> YSaturatorMeters::Build() const {
    // No channels gives a null result, which leaves the meters unmade once it is published.
    if (channelCount <= 0) return nullptr;
    auto w = std::make_unique<Windows>();
    w->count = channelCount;
    w->blockLimit = rows;
    w->inputs = std::make_unique<YRMSWindow[]>(size_t(channelCount));
    w->outputs = std::make_unique<YRMSWindow[]>(size_t(channelCount));
    // The window length is in samples: at a rate of 48000 it is 4800.
    const double length = 0.1 * rate;
    for (int32_t c = 0; c < channelCount; ++c)
        for (YRMSWindow* window : {&w->inputs[size_t(c)], &w->outputs[size_t(c)]}) {
            window->SetLength(length);
            window->Reset();
        }
    w->reduction.assign(size_t(channelCount) * size_t(rows), 0.0f);
    w->pointers.assign(size_t(channelCount), nullptr);
    // The rows lie one after another in a single buffer: with 512 samples a row, channel 2 starts
    // at 1024. Resizing the buffer later would leave these pointers dangling.
    for (int32_t c = 0; c < channelCount; ++c)
        w->pointers[size_t(c)] = w->reduction.data() + size_t(c) * size_t(rows);
    return w;
}

void YSaturatorMeters::Prepare(int32_t channels, int32_t blockLimit, double sampleRate, bool make) {
    std::scoped_lock hold(making);
    channelCount = std::max(channels, int32_t(0));
    rows = blockLimit;
    rate = sampleRate;
    // No block runs meanwhile: the windows may be replaced.
    live.store(nullptr, std::memory_order_release);
    // Nobody wants the windows yet, so the recorded shape just waits for Make.
    if (!make && !owned) return;
    if (owned && owned->count == channelCount && owned->blockLimit == rows) {
        // The same shape keeps the memory; a new rate resizes the windows.
        for (int32_t c = 0; c < channelCount; ++c)
            for (YRMSWindow* window : {&owned->inputs[size_t(c)], &owned->outputs[size_t(c)]}) {
                window->SetLength(0.1 * rate);
                window->Reset();
            }
    } else {
        owned = Build();
    }
    live.store(owned.get(), std::memory_order_release);
}

void YSaturatorMeters::Make() {
    std::scoped_lock hold(making);
    // Existing windows may be in use by a running block, so they must not be replaced here.
    if (owned) return;
    owned = Build();
    live.store(owned.get(), std::memory_order_release);
}

// Needs published windows, as Live dereferences the pointer unchecked. The reduction rows keep
// their last values.
void YSaturatorMeters::Restart() noexcept {
    Windows& w = Live();
    for (int32_t c = 0; c < w.count; ++c) {
        w.inputs[size_t(c)].Reset();
        w.outputs[size_t(c)].Reset();
    }
}

void YSaturatorMeters::Limit(int32_t channels, int32_t n, float limit) noexcept {
    Windows& w = Live();
    for (int32_t c = 0; c < channels; ++c) {
        float* r = w.pointers[size_t(c)];
        for (int32_t i = 0; i < n; ++i) r[i] = std::min(r[i], limit);
    }
}
