/*
 * Copies the equaliser's built states under its locks and works out the curve from that copy, so
 * the drawing needs no lock. TakeSnapshot fills the source and the band gains; EqBandResponseDb
 * then multiplies the magnitudes of the enabled bands and cut cascades at one frequency and turns
 * the product into dB. SetupAxes is independent of the snapshot and derives the scale factors that
 * the pixel mappings use.
 */
#include "modules/dynamics/EqShapeGraph.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "dsp/YDSPHelpers.h"
#include "modules/dynamics/DynamicsProcessorBase.h"
#include "modules/dynamics/EqFilterResponse.h"
#include "runtime/YLock.h"

namespace {

double CascadeMagnitude(const std::array<YBiquad, 10>& cascade, int32_t count, const YComplex& z1,
                        const YComplex& z2) {
    double re = 1.0, im = 0.0;
    for (int32_t s = 0; s < std::clamp(count, 0, 10); ++s) {
        const YComplex h = EqSectionResponse(cascade[size_t(s)], z1, z2);
        // The new real part waits in r because the imaginary part on the next line still needs the
        // old one.
        const double r = re * h.re - im * h.im;
        im = re * h.im + im * h.re;
        re = r;
    }
    return std::hypot(re, im);
}

} // namespace

double EqBandResponseDb(const EqResponseSource& source, double x) {
    const int32_t bandCount = std::clamp(source.bandCount, 0, int32_t(source.bands.size()));
    // A single item that has no built state draws as a flat 0 dB line, even above half the sample
    // rate.
    if (source.singleItem && bandCount == 0) return 0.0;
    // Written as a negation so that a not-a-number x ends here as well.
    if (!(x < source.top)) return -200.0;
    double p = 1.0;
    if (bandCount > 0 || source.passFiltersPresent) {
        YComplex z1, z2;
        EqFilterEvaluationPoint(std::pow(10.0, x), source.sampleRate, z1, z2);
        // The second modulo keeps a negative channel inside the two-entry array: -1 gives side 1,
        // and channel 3 gives side 1 too.
        const int32_t side = ((source.channel % 2) + 2) % 2;
        for (int32_t b = 0; b < bandCount; ++b) {
            const EqResponseSource::Band& band = source.bands[size_t(b)];
            const int32_t filters = std::clamp(band.filterCount, 0, int32_t(band.filters.size()));
            if (!band.channelEnabled[side] || filters == 0) continue;
            // A band without a filter of its own for this channel shows its first.
            const size_t f = band.perChannel && source.channel >= 0 && source.channel < filters
                                 ? size_t(source.channel)
                                 : 0;
            p *= EqFilterMagnitude(band.filters[f], z1, z2);
        }
        if (source.highPassOn) p *= CascadeMagnitude(source.highPass, source.highPassCount, z1, z2);
        if (source.lowPassOn) p *= CascadeMagnitude(source.lowPass, source.lowPassCount, z1, z2);
    }
    // The factor is 20 / ln 10, so this equals 20 log10(p). The floor of 1e-10 avoids the
    // logarithm of zero and gives the same -200 dB as above.
    return std::log(std::max(p, 1e-10)) * 8.685889638065037;
}

void CopyBandGainArrays(EqBandGainArrays& destination, const EqBandGainArrays& source) {
    destination.resize(source.size());
    for (size_t i = 0; i < source.size(); ++i) destination[i].assign(source[i].begin(), source[i].end());
}

void EqShapeGraph::TakeSnapshot(DynamicsProcessorBase& processor, YLock* lock, const EqBandItem* singleItem,
                                int32_t channel) {
    YScopedLock hold = YScopedLock::IfAny(lock);
    // The block start takes a finished set over only under this lock.
    std::lock_guard<std::mutex> handOver(processor.buildLock);
    // The flag is read with the hand-over lock held, so the chosen set cannot be swapped away
    // while it is being copied.
    const EqBandStateSet& set = processor.pendingReady.load(std::memory_order_acquire)
                                    ? processor.pendingStates
                                    : processor.bandStates;
    source.channel = channel;
    source.sampleRate = processor.sampleRate;
    // Without a sample rate the top is 0, which makes each x from 0 upwards read as -200 dB.
    source.top = processor.sampleRate > 0.0 ? std::log10(processor.sampleRate / 2.0) : 0.0;
    source.singleItem = singleItem;
    // Copy assignment keeps each vector's storage where it is large enough;
    // nothing is cleared or freed, so only a grown equaliser allocates.
    int32_t used = 0;
    for (int32_t i = 0; i < set.count && size_t(i) < set.states.size(); ++i) {
        const EqBandState& state = *set.states[size_t(i)];
        if (singleItem && state.owner != singleItem) continue;
        if (size_t(used) == source.bands.size()) source.bands.emplace_back();
        EqResponseSource::Band& band = source.bands[size_t(used++)];
        band.perChannel = state.perChannel;
        // This list never shrinks; filterCount below tells how many of its entries belong to the
        // band now.
        if (band.filters.size() < state.filters.size()) band.filters.resize(state.filters.size());
        for (size_t f = 0; f < state.filters.size(); ++f) band.filters[f] = state.filters[f];
        band.filterCount = int32_t(state.filters.size());
        band.channelEnabled[0] = state.channelEnabled[0];
        band.channelEnabled[1] = state.channelEnabled[1];
    }
    source.bandCount = used;
    source.highPassOn = !singleItem && set.highPassOn;
    source.lowPassOn = !singleItem && set.lowPassOn;
    source.highPass = set.highPass;
    source.highPassCount = set.highPassCount;
    source.lowPass = set.lowPass;
    source.lowPassCount = set.lowPassCount;
    source.passFiltersPresent = source.highPassOn || source.lowPassOn;
    CopyBandGainArrays(bandGains, set.bandGains);
}

void EqShapeGraph::SetupAxes(const EqPlotArea& area, const EqShapeRange& range) {
    if (range.useRange) {
        const double r = range.range ? *range.range : 24.0;
        low = -r;
        high = r;
    } else {
        low = double(range.low);
        high = double(range.high);
    }
    const double fmin = kMinFrequencyLog, fmax = kMaxFrequencyLog;
    // Position and zoom are the fractions of the full range at which the left and right edges
    // stand. With position 0.25 and zoom 0.75 over 3 decades, start is 1.301 + 0.75 = 2.051 and
    // span is 2.25 - 0.75 = 1.5 decades. Zoom must therefore be larger than position, and the area
    // must have a width, or the divisions below break down.
    const double start = area.horizontalScroll ? fmin + area.horizontalPosition * (fmax - fmin) : fmin;
    const double zoom = area.horizontalScroll ? area.horizontalZoom : 1.0;
    const double span = zoom * (fmax - fmin) + (fmin - start);
    const double width = area.right - area.left;
    pixelsPerDecade = width / span;
    decadesPerPixel = span / width;
    const double vstart = area.verticalScroll ? low + area.verticalPosition * (high - low) : low;
    const double vzoom = area.verticalScroll ? area.verticalZoom : 1.0;
    const double vspan = vzoom * (high - low) + (low - vstart);
    // Rows grow downwards, so this factor is negative when top is above bottom. An unscrolled
    // range of -24 to 24 puts -24 dB on bottom and 24 dB on top.
    pixelsPerDb = (area.top - area.bottom) / vspan;
    dbPerPixel = vspan / (area.top - area.bottom);
    negStartX = -start;
    negStartDb = -vstart;
    left = area.left;
    bottom = area.bottom;
    inverseFrequencySpan = 1.0 / (fmax - fmin);
    inverseDbSpan = 1.0 / (high - low);
}
