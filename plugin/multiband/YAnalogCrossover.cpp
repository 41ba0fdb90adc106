/*
 * Splits a signal into frequency bands with cascades of biquads. Design fills one high-pass,
 * low-pass and all-pass chain per edge; the process operations collect the chains a band needs,
 * with the channel's memories for them, in a SectionList and run it in one kernel call. From slope
 * 2 on, band b passes the all-passes of edges 0 to b - 2, the high-pass of edge b - 1 and the
 * low-passes of edges b and up. The single and pair forms carry the all-passed input from band to
 * band in the state's scratch, while the parallel and lane forms repeat that prefix in each band.
 * All forms address the memories by the same record numbers, so a channel can change between them
 * from block to block.
 */
#include "plugin/multiband/YAnalogCrossover.h"
#include "dsp/YBiquadDesign.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>

#include "kernels/VecFloatArray.h"
#include "kernels/VecIIR.h"

namespace {

// Sections of one band: two passes of one high-pass and of up to five low-pass chains.
constexpr int32_t kMaxBandSections = 2 * YBiquadChain::kMaxSections * 6;

// A cascade in running order, made of borrowed pointers: the chains and states must outlive the
// list. Only the first count entries are set, and otherStates only by AddPair, so a list meant for
// RunPair must be built with AddPair alone.
struct SectionList {
    YBiquad* sections[kMaxBandSections];
    YBiquadState* states[kMaxBandSections];
    // The second channel's states when the list runs a pair.
    YBiquadState* otherStates[kMaxBandSections];
    int32_t count = 0;

    // Each pass of a chain needs a record of its own. A chain that runs twice is added twice with
    // two records, or the second pass would overwrite the first one's history.
    void Add(YBiquadChain& chain, YCrossoverSectionStates& record) noexcept {
        for (int32_t i = 0; i < chain.count && count < kMaxBandSections; ++i) {
            sections[count] = &chain.sections[i];
            states[count] = &record.sections[i];
            ++count;
        }
    }

    void AddPair(YBiquadChain& chain, YCrossoverSectionStates& record,
                 YCrossoverSectionStates& otherRecord) noexcept {
        for (int32_t i = 0; i < chain.count && count < kMaxBandSections; ++i) {
            sections[count] = &chain.sections[i];
            states[count] = &record.sections[i];
            otherStates[count] = &otherRecord.sections[i];
            ++count;
        }
    }

    // Both channels in one pass, with the results of Run on each.
    void RunPair(const float* leftIn, const float* rightIn, float* leftOut, float* rightOut,
                 int32_t n) const noexcept {
        // An empty list is the identity, as for the single band of an unsplit signal. memmove is
        // used because input and output may overlap.
        if (count == 0) {
            if (leftOut != leftIn) std::memmove(leftOut, leftIn, sizeof(float) * std::size_t(n));
            if (rightOut != rightIn) std::memmove(rightOut, rightIn, sizeof(float) * std::size_t(n));
            return;
        }
        VecIIRCascadeMultiStereo(sections, states, otherStates, count, leftIn, rightIn, leftOut, rightOut, n);
    }

    void Run(const float* input, float* output, int32_t n) const noexcept {
        if (count == 0) {
            if (output != input) std::memmove(output, input, sizeof(float) * std::size_t(n));
            return;
        }
        VecIIRCascadeMulti(sections, states, count, input, output, n, false);
    }
};

// Band band's sections of a pair, in the order the pair forms run them: the
// all-passes of the bands below it, its high-pass, then its low-passes.
void BandPairList(YAnalogCrossover& x, YCrossoverState& left, YCrossoverState& right, int32_t band,
                  SectionList& list) noexcept {
    const int32_t n = x.bandCount;
    for (int32_t e = 0; e + 2 <= band; ++e) {
        // The all-pass of edge e is kept with band e + 2, the first band that needs it. With n = 4
        // and e = 1 this is (4 * 3 + 1) * 4 + 1 = 53, the record ProcessBandPair uses for band 3.
        const int32_t record = (4 * (e + 2) + 1) * n + e;
        list.AddPair(x.allPass[e], left.Record(record), right.Record(record));
    }
    // Each band owns 4n records in rows of n: row 0 holds the two high-pass passes, row 1
    // all-passes, rows 2 and 3 the first and second low-pass pass by edge. Both passes are always
    // added here, so this list fits only slopes from 3 on.
    const int32_t base = band * 4 * n;
    if (band >= 1) {
        list.AddPair(x.highPass[band - 1], left.Record(base), right.Record(base));
        list.AddPair(x.highPass[band - 1], left.Record(base + 1), right.Record(base + 1));
    }
    for (int32_t j = band; j <= n - 2; ++j) {
        list.AddPair(x.lowPass[j], left.Record(base + 2 * n + j), right.Record(base + 2 * n + j));
        list.AddPair(x.lowPass[j], left.Record(base + 3 * n + j), right.Record(base + 3 * n + j));
    }
}

bool IsFinite(const float* samples, int32_t n) noexcept {
    // FLT_MAX is the largest finite float, so an infinity falls outside the limit; the test relies
    // on the kernel failing a NaN as well.
    return VecAllAbsWithin(samples, n, FLT_MAX);
}

} // namespace

void YAnalogCrossover::Design(int32_t newBandCount, const double* edges, double sampleRate,
                              int32_t newSlope) {
    bandCount = std::max(newBandCount, int32_t(0));
    slope = std::clamp(newSlope, int32_t(0), kSlopeCount - 1);
    // Zero or one band has no edge, which leaves the three lists empty.
    const int32_t edgeCount = std::max(bandCount - 1, int32_t(0));
    highPass.SetCount(edgeCount);
    lowPass.SetCount(edgeCount);
    allPass.SetCount(edgeCount);
    int32_t hpType = YBiquad::kHighPass, lpType = YBiquad::kLowPass, apType = YBiquad::kAllPass;
    // Slope 3 takes one section and slope 7 five. That is a Butterworth filter of order 2 to 10,
    // which running it twice turns into order 4 to 20.
    int32_t sections = slope >= 3 ? slope - 2 : 1;
    if (slope == 0) {
        hpType = YBiquad::kHighPassBilinear;
        lpType = YBiquad::kLowPassBilinear;
    } else if (slope == 1) {
        hpType = YBiquad::kHighPassZero;
        lpType = YBiquad::kLowPassZero;
    } else if (slope == 2) {
        // With Q 0.5 the low-pass minus the high-pass is (1 - s^2) / (1 + s)^2 = (1 - s) / (1 +
        // s). The sum has only a first-order phase, hence the separate all-pass type for this
        // slope.
        apType = YBiquad::kAllPass1;
    }
    for (int32_t j = 0; j < edgeCount; ++j) {
        YBiquadChain& hp = highPass[j];
        YBiquadChain& lp = lowPass[j];
        YBiquadChain& ap = allPass[j];
        // For slope 4, with two sections, i = 1 gives Q = 1 / (2 cos(3 pi / 8)) = 1.307 and i = 2
        // gives 1 / (2 cos(pi / 8)) = 0.541.
        for (int32_t i = 1; i <= sections; ++i) {
            // Butterworth Q of order 2m, the largest first; slopes below 3 use 0.5.
            const double q = slope >= 3 ? 1.0 / (2.0 * std::cos((2.0 * (sections - i) + 1.0) *
                                                                std::numbers::pi / (4.0 * sections)))
                                        : 0.5;
            YBiquadDesign::Design(hp.sections[i - 1], hpType, 0.0, edges[j], sampleRate, q);
            YBiquadDesign::Design(lp.sections[i - 1], lpType, 0.0, edges[j], sampleRate, q);
            if (slope >= 2) YBiquadDesign::Design(ap.sections[i - 1], apType, 0.0, edges[j], sampleRate, q);
        }
        hp.count = sections;
        lp.count = sections;
        // A count of 0 makes SectionList add nothing, so all-pass sections that this design did
        // not fill are never run.
        ap.count = slope >= 2 ? sections : 0;
    }
}

void YAnalogCrossover::FilterBand(YCrossoverState& state, int32_t band, const float* input, float* output,
                                  int32_t count) noexcept {
    const int32_t n = bandCount;
    // With zero or one band, band 0 is still accepted; its list stays empty and the input is
    // copied.
    if (count <= 0 || band < 0 || band >= std::max(n, int32_t(1))) return;
    // The layout fits the band count unless the set-up path forgot it; then
    // the records are inside the object and zeroing them allocates nothing.
    if (state.BandCount() != n && 4 * n * n > YCrossoverState::kInsideRecords) {
        if (output != input) std::memmove(output, input, sizeof(float) * std::size_t(count));
        return;
    }
    state.SetBandCount(n);
    // Slopes from 3 on get their order by running each chain twice; slope 2 is complete after one
    // pass.
    const bool twice = slope >= 3;
    SectionList list;
    const int32_t base = band * 4 * n;
    if (band >= 1) {
        list.Add(highPass[band - 1], state.Record(base));
        if (twice) list.Add(highPass[band - 1], state.Record(base + 1));
    }
    for (int32_t j = band; j <= n - 2; ++j) {
        list.Add(lowPass[j], state.Record(base + 2 * n + j));
        if (twice) list.Add(lowPass[j], state.Record(base + 3 * n + j));
    }
    list.Run(input, output, count);
    // At slope 2 the low-pass and high-pass of one edge are in opposite phase. Without the sign
    // change bands 0 and 1 would cancel at their edge instead of adding up.
    if (slope == 2 && (band & 1)) VecNegate(output, count);
}

void YAnalogCrossover::ProcessBand(YCrossoverState& state, int32_t band, const float* source,
                                   float* destination, int32_t count) noexcept {
    const int32_t n = bandCount;
    if (count <= 0) return;
    if (n < 2 || band < 0 || band >= n ||
        (state.BandCount() != n && 4 * n * n > YCrossoverState::kInsideRecords)) {
        if (destination != source) std::memmove(destination, source, sizeof(float) * std::size_t(count));
        return;
    }
    state.SetBandCount(n);
    float* scratch = state.Scratch();
    // Tells whether this band needs the scratch. Slopes 0 and 1 keep the remainder above the last
    // edge there from band 1 on; the others keep the all-passed input there from band 2 on.
    const bool carries = slope <= 1 ? band >= 1 : band >= 2;
    if (carries && state.ScratchCapacity() < count) {
        // Only a block longer than the set-up promised lands here: the band
        // sum cannot be kept without the carried signal, so the block is silent.
        std::memset(destination, 0, sizeof(float) * std::size_t(count));
        return;
    }
    if (slope <= 1) {
        SectionList list;
        if (band == 0) {
            list.Add(lowPass[0], state.Record(2 * n));
            list.Run(source, destination, count);
        } else {
            SectionList high;
            high.Add(highPass[band - 1], state.Record(4 * (band - 1) * n));
            // Band 1 starts the remainder from the source and every later band high-passes it
            // further in place. A band skipped or run twice within a block would leave the wrong
            // signal for all bands above it.
            high.Run(band == 1 ? source : scratch, scratch, count);
            if (band < n - 1) {
                list.Add(lowPass[band], state.Record((4 * band + 2) * n));
                list.Run(scratch, destination, count);
            } else {
                // The top band has no upper edge, so what remains after the last high-pass is the
                // band itself.
                std::memcpy(destination, scratch, sizeof(float) * std::size_t(count));
            }
        }
    } else {
        const float* input = source;
        if (band >= 2) {
            SectionList prefix;
            prefix.Add(allPass[band - 2], state.Record((4 * band + 1) * n + band - 2));
            // Band 2 writes the source through all-pass 0 into the scratch, and band 3 adds
            // all-pass 1 to that in place. Each band thus gets the phase of the edges below its
            // own for the price of one more chain. Since bands 0 to 2 all read the source, no
            // destination may overwrite it.
            prefix.Run(band == 2 ? source : scratch, scratch, count);
            input = scratch;
        }
        FilterBand(state, band, input, destination, count);
    }
    // A value that is not finite would stay in the feedback of the recursive filters and spoil
    // later blocks, so the memories are cleared along with the output.
    if (!IsFinite(destination, count)) {
        std::memset(destination, 0, sizeof(float) * std::size_t(count));
        state.Silence();
    }
}

void YAnalogCrossover::ProcessAllpass(YCrossoverState& state, int32_t row, const float* source,
                                      float* destination, int32_t count) noexcept {
    const int32_t n = bandCount;
    if (count <= 0) return;
    // Slopes 0 and 1 split without phase compensation, so a bypassed channel has no phase to
    // follow and is copied.
    if (slope <= 1 || n < 2 || (state.BandCount() != n && 4 * n * n > YCrossoverState::kInsideRecords)) {
        if (destination != source) std::memmove(destination, source, sizeof(float) * std::size_t(count));
        return;
    }
    state.SetBandCount(n);
    row = std::clamp(row, int32_t(0), int32_t(1));
    SectionList list;
    // These are the all-pass rows of bands 0 and 1, which need no prefix. With n = 4, row 0 uses
    // records 4 to 6 and row 1 records 20 to 22, while the prefixes of the bands start at record
    // 36.
    for (int32_t e = 0; e <= n - 2; ++e) list.Add(allPass[e], state.Record((4 * row + 1) * n + e));
    list.Run(source, destination, count);
    if (!IsFinite(destination, count)) {
        std::memset(destination, 0, sizeof(float) * std::size_t(count));
        state.Silence();
    }
}

void YAnalogCrossover::ProcessBandPair(YCrossoverState& left, YCrossoverState& right, int32_t band,
                                       const float* leftSource, const float* rightSource,
                                       float* leftDestination, float* rightDestination,
                                       int32_t count) noexcept {
    const int32_t n = bandCount;
    if (count <= 0) return;
    const auto laidOut = [n](const YCrossoverState& state) {
        return state.BandCount() == n || 4 * n * n <= YCrossoverState::kInsideRecords;
    };
    // The pair path covers the Linkwitz-Riley slopes of a well-formed layout;
    // everything else takes the one-channel path, which handles it.
    if (&left == &right || slope <= 1 || n < 2 || band < 0 || band >= n || !laidOut(left) ||
        !laidOut(right) ||
        (band >= 2 && (left.ScratchCapacity() < count || right.ScratchCapacity() < count))) {
        // One channel after the other, with ProcessBand's own checks deciding between filtering, a
        // plain copy and silence.
        ProcessBand(left, band, leftSource, leftDestination, count);
        ProcessBand(right, band, rightSource, rightDestination, count);
        return;
    }
    left.SetBandCount(n);
    right.SetBandCount(n);
    const float* leftInput = leftSource;
    const float* rightInput = rightSource;
    if (band >= 2) {
        SectionList prefix;
        const int32_t record = (4 * band + 1) * n + band - 2;
        prefix.AddPair(allPass[band - 2], left.Record(record), right.Record(record));
        float* leftScratch = left.Scratch();
        float* rightScratch = right.Scratch();
        // As in ProcessBand, band 2 starts from the sources and later bands continue in the
        // scratch, so the pair too must run its bands in ascending order.
        prefix.RunPair(band == 2 ? leftSource : leftScratch, band == 2 ? rightSource : rightScratch,
                       leftScratch, rightScratch, count);
        leftInput = leftScratch;
        rightInput = rightScratch;
    }
    const bool twice = slope >= 3;
    SectionList list;
    const int32_t base = band * 4 * n;
    if (band >= 1) {
        list.AddPair(highPass[band - 1], left.Record(base), right.Record(base));
        if (twice) list.AddPair(highPass[band - 1], left.Record(base + 1), right.Record(base + 1));
    }
    for (int32_t j = band; j <= n - 2; ++j) {
        list.AddPair(lowPass[j], left.Record(base + 2 * n + j), right.Record(base + 2 * n + j));
        if (twice) list.AddPair(lowPass[j], left.Record(base + 3 * n + j), right.Record(base + 3 * n + j));
    }
    list.RunPair(leftInput, rightInput, leftDestination, rightDestination, count);
    if (slope == 2 && (band & 1)) {
        VecNegate(leftDestination, count);
        VecNegate(rightDestination, count);
    }
    // Each channel is judged alone, so a breakdown on the left leaves the right one's sound and
    // memories as they are.
    if (!IsFinite(leftDestination, count)) {
        std::memset(leftDestination, 0, sizeof(float) * std::size_t(count));
        left.Silence();
    }
    if (!IsFinite(rightDestination, count)) {
        std::memset(rightDestination, 0, sizeof(float) * std::size_t(count));
        right.Silence();
    }
}

bool YAnalogCrossover::ProcessBandsPair(YCrossoverState& left, YCrossoverState& right,
                                        const float* leftSource, const float* rightSource,
                                        float* const* bands, int32_t count) noexcept {
    const int32_t n = bandCount;
    const auto laidOut = [n](const YCrossoverState& state) {
        return state.BandCount() == n || 4 * n * n <= YCrossoverState::kInsideRecords;
    };
    // ProcessBandPair's own conditions for its pair path, and the side-by-side limits.
    if (&left == &right || slope < 3 || n < 2 || n > kParallelChains || count <= 0 || !laidOut(left) ||
        !laidOut(right) || (n > 2 && (left.ScratchCapacity() < count || right.ScratchCapacity() < count)) ||
        !IsFinite(leftSource, count) || !IsFinite(rightSource, count))
        return false;
    left.SetBandCount(n);
    right.SetBandCount(n);
    // Band b: the all-passes of the bands below it, then its own high-pass
    // and low-passes.
    SectionList lists[kParallelChains];
    // The chains point into the lists above, which therefore have to live until the kernel has
    // returned.
    YBiquadStereoChain chains[kParallelChains];
    for (int32_t band = 0; band < n; ++band) {
        SectionList& list = lists[band];
        // Nothing is carried through the scratch here, so each band runs its full prefix from the
        // source. With four bands, bands 2 and 3 both list all-pass 0 with the same record, since
        // it sees the same input in both.
        for (int32_t e = 0; e + 2 <= band; ++e) {
            const int32_t record = (4 * (e + 2) + 1) * n + e;
            list.AddPair(allPass[e], left.Record(record), right.Record(record));
        }
        const int32_t base = band * 4 * n;
        if (band >= 1) {
            list.AddPair(highPass[band - 1], left.Record(base), right.Record(base));
            list.AddPair(highPass[band - 1], left.Record(base + 1), right.Record(base + 1));
        }
        for (int32_t j = band; j <= n - 2; ++j) {
            list.AddPair(lowPass[j], left.Record(base + 2 * n + j), right.Record(base + 2 * n + j));
            list.AddPair(lowPass[j], left.Record(base + 3 * n + j), right.Record(base + 3 * n + j));
        }
        chains[band] = YBiquadStereoChain{list.sections, list.states,     list.otherStates,
                                          list.count,    bands[2 * band], bands[2 * band + 1]};
    }
    // The kernel refuses memories or coefficients that are not finite.
    return VecIIRCascadeParallelStereo(chains, n, leftSource, rightSource, count);
}

bool YAnalogCrossover::LoadLanes(YCrossoverState& left, YCrossoverState& right,
                                 YCrossoverLanes& lanes) noexcept {
    const int32_t n = bandCount;
    const auto laidOut = [n](const YCrossoverState& state) {
        return state.BandCount() == n || 4 * n * n <= YCrossoverState::kInsideRecords;
    };
    // Each band takes two lanes, the left channel in lane 2b and the right in 2b + 1, so twice the
    // band count has to fit.
    if (&left == &right || slope < 3 || n < 2 || 2 * n > YCrossoverLanes::kLanes || !laidOut(left) ||
        !laidOut(right))
        return false;
    left.SetBandCount(n);
    right.SetBandCount(n);
    SectionList lists[YCrossoverLanes::kLanes / 2];
    int32_t stages = 0;
    for (int32_t band = 0; band < n; ++band) {
        BandPairList(*this, left, right, band, lists[band]);
        // The longest band sets the depth. At slope 3 with four bands the lists hold 6, 6, 5 and 4
        // sections, so six stages are used.
        stages = std::max(stages, lists[band].count);
    }
    // Has to stay ahead of the first write to lanes, which a refusal must leave untouched.
    if (stages < 1 || stages > YCrossoverLanes::kStages) return false;
    lanes.stageCount = stages;
    lanes.laneCount = 2 * n;
    for (int32_t lane = 0; lane < YCrossoverLanes::kLanes; ++lane) {
        const SectionList* list = lane < 2 * n ? &lists[lane / 2] : nullptr;
        // Shorter bands are filled up with pass-through stages in front: in the example above
        // bands 2 and 3 get one and two. Lanes beyond the last band consist of pass-throughs only,
        // with zero histories.
        const int32_t pad = list ? stages - list->count : stages;
        YBiquadState* const* states = list ? (lane % 2 ? list->otherStates : list->states) : nullptr;
        // A pass-through's histories are the input's: its first own section's.
        const YBiquadState first = states && list->count > 0 ? *states[0] : YBiquadState{};
        // Only stage 0 has an input history of its own. For every later stage it equals the output
        // history of the stage before, so the x values of the inner sections are not loaded.
        lanes.x1[lane] = first.x1;
        lanes.x2[lane] = first.x2;
        for (int32_t k = 0; k < stages; ++k) {
            const int32_t own = k - pad;
            if (own < 0) {
                lanes.b0[k][lane] = 1.0;
                lanes.b1[k][lane] = lanes.b2[k][lane] = lanes.A1[k][lane] = lanes.A2[k][lane] = 0.0;
                // A pass-through puts out what it gets, so its output history is the band's input
                // history. The first real section then finds its own x1 and x2 there.
                lanes.y1[k][lane] = first.x1;
                lanes.y2[k][lane] = first.x2;
                continue;
            }
            const YBiquad& c = *list->sections[own];
            lanes.b0[k][lane] = c.b0;
            lanes.b1[k][lane] = c.b1;
            lanes.b2[k][lane] = c.b2;
            lanes.A1[k][lane] = c.A1;
            lanes.A2[k][lane] = c.A2;
            lanes.y1[k][lane] = states[own]->y1;
            lanes.y2[k][lane] = states[own]->y2;
        }
    }
    return true;
}

void YAnalogCrossover::StoreLanes(YCrossoverState& left, YCrossoverState& right,
                                  const YCrossoverLanes& lanes) noexcept {
    const int32_t n = bandCount;
    // On any mismatch the states keep their memories. The check covers the band count only; the
    // lists below are rebuilt from the present chains, so Design must not run between LoadLanes
    // and this call.
    if (&left == &right || n < 2 || 2 * n != lanes.laneCount || left.BandCount() != n ||
        right.BandCount() != n)
        return;
    for (int32_t band = 0; band < n; ++band) {
        SectionList list;
        BandPairList(*this, left, right, band, list);
        // The same padding as in LoadLanes, so that section own is found again at stage own + pad.
        const int32_t pad = lanes.stageCount - list.count;
        for (int32_t c = 0; c < 2; ++c) {
            const int32_t lane = 2 * band + c;
            for (int32_t own = 0; own < list.count; ++own) {
                const int32_t k = own + pad;
                YBiquadState& state = c ? *list.otherStates[own] : *list.states[own];
                state.y1 = lanes.y1[k][lane];
                state.y2 = lanes.y2[k][lane];
                // Rebuilds the input history LoadLanes left out. With a pad of 2, a band's first
                // section sits at stage 2 and takes its x values from the pass-through at stage 1.
                // An all-pass record shared by two bands is written from both, with the same
                // history.
                state.x1 = k == 0 ? lanes.x1[lane] : lanes.y1[k - 1][lane];
                state.x2 = k == 0 ? lanes.x2[lane] : lanes.y2[k - 1][lane];
            }
        }
    }
}
