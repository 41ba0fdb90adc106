/*
 * Keeps a plug-in's musical time going from block to block. Update merges what the host gives with
 * values carried on by the last block's length; Follow copies a parent's complete transport or
 * falls back to Update. Both rely on FollowFlags, which compares the new position and flags with
 * those of the update before, so the position has to be in place when it runs. Apart from the
 * process-wide tempo, an atomic, the state belongs to one instance and has no synchronisation
 * here.
 */
#include "plugin/core/YPluginTransport.h"

#include <algorithm>
#include <cmath>

namespace YPluginTransportDetail {

std::atomic<double> gCurrentTempo{120.0};

} // namespace YPluginTransportDetail

double YPluginTransport::CurrentTempo() noexcept {
    // Relaxed order is enough: the tempo is a lone value and no other data is published through
    // it.
    return YPluginTransportDetail::gCurrentTempo.load(std::memory_order_relaxed);
}

void YPluginTransport::SetCurrentTempo(double tempo) noexcept {
    YPluginTransportDetail::gCurrentTempo.store(tempo, std::memory_order_relaxed);
}

void YPluginTransport::Restart(double processingRate) noexcept {
    info = YTransportInfo();
    info.tempo = 120;
    info.position = 0;
    info.barStart = 0;
    info.samplePosition = 0;
    transportRate = processingRate;
    lastBlockLength = 0;
    // Position 0 lies only 1 away, within the 2.0 that FollowFlags tolerates, so a first update
    // there is no jump by distance, while one at 1.5 is.
    previousPosition = -1;
    startedPlaying = false;
}

void YPluginTransport::Follow(const YTransportInfo& parent, double sampleRate) noexcept {
    const bool complete = parent.tempo >= 0 && parent.samplePosition >= 0 && parent.position >= 0 &&
                          parent.barStart >= 0 && parent.numerator > 0 && parent.denominator > 0 &&
                          std::isfinite(parent.tempo) && std::isfinite(parent.position);
    if (!complete) {
        Update(parent, sampleRate);
        return;
    }
    // FollowFlags needs the flags of the update before to detect a start or a change, so they
    // outlive the copy of the parent's.
    const uint8_t flags = info.flags;
    info = parent;
    info.flags = flags;
    FollowFlags(parent.flags);
}

void YPluginTransport::FollowFlags(uint8_t hostFlags) noexcept {
    YTransportInfo& own = info;
    uint8_t flags = own.flags;
    // Has to precede the merge of the playing bit below, which overwrites the old state.
    startedPlaying = (hostFlags & YTransportInfo::kPlaying) && !(flags & YTransportInfo::kPlaying);
    const bool changed =
        (hostFlags & YTransportInfo::kStateChanged) || ((hostFlags ^ flags) & YTransportInfo::kPlaying);
    flags = uint8_t((flags & ~YTransportInfo::kStateChanged) | (changed ? YTransportInfo::kStateChanged : 0));
    flags = uint8_t((flags & ~YTransportInfo::kPlaying) | (hostFlags & YTransportInfo::kPlaying));
    const bool jumped =
        (hostFlags & YTransportInfo::kJumped) || std::fabs(previousPosition - own.position) > 2.0;
    flags = uint8_t((flags & ~YTransportInfo::kJumped) | (jumped ? YTransportInfo::kJumped : 0));
    own.flags = flags;
    previousPosition = own.position;
}

void YPluginTransport::Update(const YTransportInfo& host, double sampleRate) noexcept {
    YTransportInfo& own = info;
    // A host's non-finite tempo or position is treated as not given: the
    // free-running transport and the bar start must stay finite.
    if (host.tempo >= 0 && std::isfinite(host.tempo))
        own.tempo = host.tempo;
    else if (own.tempo < 0)
        own.tempo = 120;
    if (host.samplePosition >= 0)
        own.samplePosition = host.samplePosition;
    else
        own.samplePosition = std::max<int64_t>(own.samplePosition, 0) + lastBlockLength;
    // A given position before the song's start stands as given: free-running
    // from the last block instead would count every block since the set-up,
    // stopped ones too, and a render would depend on how long the host stood.
    const bool given = host.HasPosition();
    // Free-running, 480 samples at 48000 Hz and 120 bpm add 120 * 480 / (48000 * 60) = 0.02
    // quarter notes.
    if (given)
        own.position = host.position;
    else if (sampleRate > 0)
        own.position = own.tempo * lastBlockLength / (sampleRate * 60) + std::max(own.position, 0.0);
    else
        own.position = std::max(own.position, 0.0);
    if (!std::isfinite(own.position)) own.position = 0;
    if (host.numerator > 0) own.numerator = host.numerator;
    if (host.denominator > 0) own.denominator = host.denominator;
    if (host.barStart >= 0) {
        own.barStart = host.barStart;
    } else {
        // BarStart divides by the numerator, so it must be at least 1 from here on.
        if (own.numerator < 1) own.numerator = 4;
        // In doubles: a position past 2^63 quarter notes would overflow an integer.
        const double whole = std::trunc(own.position);
        // barWhole starts as NaN, which equals no number, so the first pass here fills the cache.
        if (!(whole == barWhole) || own.numerator != barNumerator) {
            barCached = BarStart(whole, own.numerator);
            barWhole = whole;
            barNumerator = own.numerator;
        }
        own.barStart = barCached;
    }
    own.cycleStart = host.cycleStart;
    own.cycleEnd = host.cycleEnd;
    FollowFlags(host.flags);
    own.flags = uint8_t(given ? own.flags | YTransportInfo::kPositionGiven
                              : own.flags & ~YTransportInfo::kPositionGiven);
}

double YPluginTransport::BarStart(double whole, int32_t numerator) noexcept {
    // Both ways round the exact whole - remainder once, so they agree; past
    // 2^62 the integer would overflow.
    if (std::fabs(whole) < 0x1p62) {
        // With numerator 4, 13 gives 13 - 1 = 12; the remainder keeps the sign of whole, so -5
        // gives -4.
        const int64_t w = int64_t(whole);
        return double(w - w % numerator);
    }
    return whole - std::fmod(whole, double(numerator));
}

void YPluginTransport::TakeOver(const YTransportInfo& owner) noexcept {
    // Unlike in Update, a tempo of 0 counts as unknown here.
    info.tempo = std::isfinite(owner.tempo) && owner.tempo > 0 ? owner.tempo : 120.0;
    info.position = owner.position;
    info.barStart = owner.barStart;
    info.samplePosition = owner.samplePosition;
    info.numerator = owner.numerator;
    info.denominator = owner.denominator;
}
