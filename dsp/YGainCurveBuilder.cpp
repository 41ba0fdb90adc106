/*
 * Turns a list of compressor and expander settings into one static input-to-output level curve.
 * Each usable processor becomes a node at its threshold in dB, between a floor node and a top
 * node. After sorting by input level, Walk works out the output levels from left to right and
 * inserts corners where a range ends or the floor is reached. ApplyFloor then flattens whatever
 * was pushed below the floor, and the nodes are added to the envelope as linear levels.
 */
#include "dsp/YGainCurveBuilder.h"

#include <algorithm>
#include <cmath>
#include <memory_resource>
#include <vector>

#include "dsp/YGraphPointList.h"
#include "parameters/envelope/YEnvelope.h"

namespace YGainCurveBuilderDetail {

constexpr double kFloorDb = -140;
constexpr double kUnlimitedSpan = 96;
constexpr double kSmallestRatio = 0.01;
// Highest level a point may get, far above any use, so that no value is infinite.
constexpr double kCeilingDb = 600;

struct Node {
    double x;     // input dB
    double below; // slope factor below x; -1 for none
    double above; // divisor of the slope above x
    double knee;
    double span; // range in dB; 96 unlimited
    double y;    // output dB
};

double Held(double value, double low, double high, double otherwise) noexcept {
    return std::isfinite(value) ? std::clamp(value, low, high) : otherwise;
}

// Walk divides by the ratio, so it is kept at least 0.01 away from zero with its sign preserved. A
// ratio that is not finite becomes 1, which changes nothing.
double HeldRatio(double ratio, bool twentyIsUnbounded) noexcept {
    if (twentyIsUnbounded && std::fabs(ratio - 20) < 1e-10) return kInfiniteRatio;
    if (!std::isfinite(ratio)) return 1;
    if (std::fabs(ratio) < kSmallestRatio) return ratio < 0 ? -kSmallestRatio : kSmallestRatio;
    return ratio;
}

// Linear level of a dB value; 0 at the floor.
double Linear(double db) noexcept {
    // Written as a negated test so that NaN also gives 0.
    if (!(db > -139.9999999999)) return 0;
    return std::exp(std::min(db, kCeilingDb) * 0.11512925464970228);
}

// Needs nodes sorted by x with y set in the first. For a compressor at -20 dB with ratio 4 and the
// top at 0 dB, the threshold gets y = -20 and the top -20 + 20 / 4 = -15.
void Walk(std::pmr::vector<Node>& nodes) {
    size_t i = 1;
    while (i < nodes.size()) {
        Node& p = nodes[i - 1];
        // Both references point into the vector; an insert or erase shifts the nodes under them,
        // so fields are read and changed beforehand.
        Node& c = nodes[i];
        c.y = p.y + (c.x - p.x) / p.above;
        if (c.below > 0) {
            const double lo = c.span != kUnlimitedSpan ? c.x - c.span : kFloorDb;
            if (p.x < lo - 1e-10 || std::fabs(p.above - 1) >= 1e-10) {
                const double start = std::max(lo, (p.x + c.x) / 2);
                const double ys = c.y + (start - c.x) * c.below;
                if (ys > kFloorDb) {
                    c.above = p.above;
                    const double adjust = std::min(ys - (p.y + (c.x - p.x) / (2 * p.above)), 0.0);
                    const Node inserted{start, c.below, c.below, c.knee, kUnlimitedSpan, ys};
                    nodes.insert(nodes.begin() + std::ptrdiff_t(i), inserted);
                    if (adjust != 0)
                        for (size_t k = 0; k < i; k++) nodes[k].y += adjust;
                    i += 2;
                } else {
                    // The expander line meets the floor at this x. For a threshold and output of
                    // -40 dB and factor 2, it would be -40 + (-140 + 40) / 2 = -90. Nodes between
                    // the first one and this corner are dropped, which puts the next node to work
                    // on at index 3.
                    const Node inserted{
                        c.x + (kFloorDb - c.y) / c.below, c.below, c.above, c.knee, kUnlimitedSpan, kFloorDb};
                    nodes.erase(nodes.begin() + 1, nodes.begin() + std::ptrdiff_t(i));
                    nodes.insert(nodes.begin() + 1, inserted);
                    i = 3;
                }
            } else {
                // y0 is the expander line's level at the previous node. If that node is at -50 dB
                // in and out, and this one at -40 with factor 2, y0 is -60, so all earlier nodes
                // drop by 10 dB to stay joined.
                const double y0 = c.y - (c.x - p.x) * c.below;
                if (y0 >= kFloorDb) {
                    p.above = c.below;
                    const double shift = y0 - p.y;
                    for (size_t k = 0; k < i; k++) nodes[k].y += shift;
                    i += 1;
                } else {
                    const Node inserted{
                        c.x + (kFloorDb - c.y) / c.below, c.below, c.below, c.knee, c.span, kFloorDb};
                    nodes.insert(nodes.begin() + std::ptrdiff_t(i), inserted);
                    nodes.erase(nodes.begin() + 1, nodes.begin() + std::ptrdiff_t(i));
                    i = 3;
                }
            }
            continue;
        }
        if (c.above > 0 && i + 1 < nodes.size()) {
            // A limited range ends the compression at xe, where the slope from before the
            // threshold resumes. The 0 for y is a placeholder that the next pass of the loop fills
            // in.
            const double xe = c.x + c.span;
            if (xe < nodes[i + 1].x - 1e-10) {
                const Node inserted{xe, -1, p.above, c.knee, kUnlimitedSpan, 0};
                nodes.insert(nodes.begin() + std::ptrdiff_t(i) + 1, inserted);
            }
        }
        i += 1;
    }
}

// Everything below the floor lies on it: the last node under it moves along
// its line up to the floor.
void ApplyFloor(std::pmr::vector<Node>& nodes) noexcept {
    size_t first = 0;
    while (first < nodes.size() && !(nodes[first].y >= kFloorDb - 1e-10)) first++;
    if (first == 0 || first == nodes.size()) return;
    Node& before = nodes[first - 1];
    const Node& at = nodes[first];
    // With -150 dB output at x = -95 and -60 at x = -50, the line crosses -140 at x = -90, so the
    // node moves there.
    if (at.y != before.y) before.x = before.x + (kFloorDb - before.y) * (at.x - before.x) / (at.y - before.y);
    for (size_t k = 0; k < first; k++) nodes[k].y = kFloorDb;
}

} // namespace YGainCurveBuilderDetail

double BuildGainCurveFromDb(const YGainCurveProcessor* processors, int32_t count, YEnvelope& envelope,
                            double topDb, bool extend) {
    using namespace YGainCurveBuilderDetail;
    constexpr uint32_t kFixedX = YEnvelopePointFlags::kFixedX;
    // ApplyFloor may move the floor node to the right, so this point keeps the curve starting at
    // zero.
    envelope.AddPoint(0, 0).flags &= ~uint32_t(0x03);

    if (!std::isfinite(topDb)) topDb = 0;
    double smallest = 1.7e308;
    // The nodes live on the stack for any usual processor count, so that an
    // owner may rebuild its curve on the audio thread without allocating.
    alignas(std::max_align_t) std::byte arena[8192];
    std::pmr::monotonic_buffer_resource resource(arena, sizeof(arena));
    std::pmr::vector<Node> nodes(&resource);
    // A node takes 48 bytes. With 41 processors this reserve (127 nodes) and the sort's scratch
    // (43) need 8160 bytes and still fit the arena; beyond that the resource turns to the heap.
    nodes.reserve(size_t(std::max(count, int32_t(0))) * 3 + 4);
    nodes.push_back({kFloorDb, -1, 1, 0, kUnlimitedSpan, kFloorDb});
    for (int32_t k = 0; k < count; k++) {
        const YGainCurveProcessor& processor = processors[k];
        if (std::isnan(processor.threshold) || std::isinf(processor.threshold)) continue;
        // Zero and negative thresholds are lifted just above the floor, which keeps the logarithm
        // below finite.
        const double threshold = std::max(processor.threshold, Linear(kFloorDb + 1e-9));
        smallest = std::min(smallest, threshold);
        const double ratio = HeldRatio(processor.ratio, processor.twentyIsUnbounded);
        const double span = std::isfinite(processor.range) ? std::max(processor.range, 0.0) : kUnlimitedSpan;
        Node node{
            std::max(20 * std::log10(threshold), kFloorDb), -1, 1, Held(processor.knee, 0, 1, 0), span, 0};
        if (processor.compressor)
            node.above = ratio;
        else
            node.below = ratio;
        nodes.push_back(node);
    }
    nodes.push_back({topDb, -1, 1, 0, kUnlimitedSpan, 0});
    // Stable: nodes within 1e-10 keep their order.
    std::pmr::vector<Node> scratch(nodes.size(), &resource);
    SortPointsByX(nodes.data(), int32_t(nodes.size()), scratch.data());

    Walk(nodes);
    ApplyFloor(nodes);

    for (const Node& node : nodes) {
        YEnvelopePoint& point =
            envelope.AddPoint(Linear(node.x), Linear(std::isnan(node.y) ? kFloorDb : node.y));
        point.smoothX1 = point.smoothX2 = node.knee;
    }
    if (extend && nodes.size() >= 2) {
        const Node& a = nodes[nodes.size() - 2];
        const Node& b = nodes.back();
        if (std::fabs(a.x - b.x) >= 1e-10) {
            // Continues the line through the last two nodes to 64 dB, the level of the x added
            // below. From -20 dB at x = -20 and -15 at x = 0 it reaches 1 dB.
            const double y64 = (64 - b.x) * (b.y - a.y) / (b.x - a.x) + b.y;
            envelope.AddPoint(1584.893192461113, Linear(std::isnan(y64) ? kFloorDb : y64));
        }
    }
    envelope.Sort();
    envelope.RemoveDuplicates();
    const int32_t points = envelope.GetPointCount();
    // The ends are known only after sorting and removing duplicates, so they are fixed here.
    envelope.GetPoint(0).flags |= kFixedX;
    envelope.GetPoint(points - 1).flags |= kFixedX;
    envelope.RefreshCache();
    envelope.BumpChangeCounter();
    return smallest;
}
