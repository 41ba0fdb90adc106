/*
 * Publishes one codec pointer to all threads through an atomic.
 */
#include "plugin/generator/YCustomSampleCodec.h"

#include <atomic>

namespace YCustomSampleCodecDetail {
// Not owned, so the codec must outlive its use.
std::atomic<const YCustomSampleCodec*> installed{nullptr};
} // namespace YCustomSampleCodecDetail

void SetCustomSampleCodec(const YCustomSampleCodec* codec) noexcept {
    // Pairs with the acquire load, so a reader also sees the codec's members filled.
    YCustomSampleCodecDetail::installed.store(codec, std::memory_order_release);
}

const YCustomSampleCodec* GetCustomSampleCodec() noexcept {
    return YCustomSampleCodecDetail::installed.load(std::memory_order_acquire);
}
