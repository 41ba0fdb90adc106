#pragma once
#include <cstdint>

struct YXMLStore;

// The settings record of one level follower: attack and release times, the
// detector options, the release-time mode with its automatic parameters, the
// attack and release shapes and a level limit. The owner sets SampleRate,
// hands the record to YLevelFollower::SetupCoefficients and stores it inside
// its own settings; the keys end up in presets and host state chunks.
// Threads: the owner's set-up and UI paths.
struct YFollowerSettings {
    enum ReleaseTimeModes : int32_t {
        kManual = 0,
        kAutomatic = 1,
        kAutomaticFast = 2,
        kLinear1 = 3,
        kLinear2 = 4,
        kOpto = 5,
        kReleaseTimeModeCount = 6,
    };
    enum Shapes : int32_t {
        kSlowest = 0,
        kSlow = 1,
        kMedium = 2,
        kFast = 3,
        kFastest = 4,
        kExtreme = 5,
        kCustom = 6,
        kCustomLogarithmic = 7,
        kShapeCount = 8,
    };

    // Read times are held to 0..these seconds: a longer attack or release is
    // no dynamics any more, and the windows take memory per sample.
    static constexpr double kLongestTime = 60;
    static constexpr double kLongestWindow = 1;

    double SampleRate = 0; // Hz; not stored
    double Attack = 0.001; // seconds
    // Lower bound of the follower output; not stored (the follower stage sets it).
    double LevelFloor = 0;
    double Release = 0.01;
    double ReleaseMin = 0;
    double AutoReleaseSpeed = 0.1;
    double Threshold = 0.3;
    double RMSLength = 0; // 0: peak detection
    double PeakHold = 0;  // 0: no hold
    bool TrueRMS = true;
    bool TrueHold = true;
    bool LimitLevel = false;
    int32_t ReleaseTimeMode = kManual;
    int32_t AttackMode = kFast;
    int32_t ReleaseMode = kFast;

    // Every stored field to its default, TrueHold set; SampleRate untouched.
    void SetDefaults() noexcept;
    // Writes the record into the store's item, or reads it back: keys at
    // their defaults are not written; a missing key reads its default (a
    // missing "TrueHold" reads false). Read times that are not finite read as
    // their default, negative ones as 0, long ones as the longest; an unknown
    // mode text reads as the mode's default.
    void Store(YXMLStore& store);

    // The mode and shape keywords, by value.
    static const char* ReleaseTimeModeKeyword(int32_t mode) noexcept;
    static const char* ShapeKeyword(int32_t shape) noexcept;
};
