#pragma once
#include <cstdint>
#include <vector>

class YEnvelope;

// Reads the user curve of a custom attack or release shape on the audio
// path: prepared from a YEnvelope at set-up into a table of its points, then
// y at a level difference x, interpolated linearly between points and held
// at the end values outside them (0 without points). The segment is found
// from the previous one, so the steady per-sample calls walk at most a step.
// Derived evaluators may read the segments' own shapes instead.
// Threads: Prepare on the set-up path (it takes the envelope's lock shared
// when the envelope has one); ValueAt on the audio thread, where it never
// allocates or waits.
class YFollowerShapeCurve {
public:
    virtual ~YFollowerShapeCurve() = default;

    // Rebuilds when the envelope changed since the last Prepare, or when forced.
    virtual void Prepare(const YEnvelope& envelope, bool force = false);
    virtual double ValueAt(double x) noexcept;

    int32_t GetPointCount() const noexcept { return int32_t(xs.size()); }

private:
    std::vector<double> xs;
    std::vector<double> ys;
    uint32_t preparedCounter = 0;
    bool prepared = false;
    // Last segment used: the interval from point `segment` to the next.
    int32_t segment = 0;
};
