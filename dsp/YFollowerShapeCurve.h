#pragma once

// The user-drawn curve of a custom attack or release shape as the audio path
// reads it: y at a level difference x. The owner edits and stores the curve;
// the follower prepares it at set-up and reads it once per sample.
// Threads: Prepare on the set-up path; ValueAt on the audio thread, where it
// never allocates or waits (it may update a cached segment index).
class YFollowerShapeCurve {
public:
    virtual ~YFollowerShapeCurve() = default;
    // Set-up path: makes ValueAt ready for the curve as it is now.
    virtual void Prepare() {}
    virtual double ValueAt(double x) noexcept = 0;
};
