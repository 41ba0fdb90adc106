#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/YEnvelopePoint.h"
#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YSyncBatch.h"
#include "runtime/YEvent.h"

// The parameters of a modulator's waveform shape. The shape's generator
// renders from an active copy of its settings while editors and parameters
// write a pending copy; a shape parameter tells the generator to re-render
// when it is set, and commits the pending settings when its current value is
// synchronised with its value.
// Threads: parameters change on the GUI or host threads; the generator
// renders from the active copy; the change event's handlers run on the GUI
// tick.

// The double-buffered part of a shape and of a signal generator: its settings
// record, its two 1024-byte tables and its trailing block, each as the active
// copy (read when rendering) and the pending copy (written by editors and
// parameters). The records' layouts belong to the generator.
template <typename Settings, typename Trailing> struct YShapeState {
    static_assert(std::is_trivially_copyable_v<Settings> && std::is_trivially_copyable_v<Trailing>,
                  "the commit is a plain copy");
    static constexpr int kTableCount = 2;
    static constexpr int kTableBytes = 1024;

    // Pending over active: settings, both tables, trailing block. No lock, no
    // notification; callers choose the moment.
    void CommitPending() noexcept {
        std::memcpy(&activeSettings, &pendingSettings, sizeof(Settings));
        std::memcpy(activeTables, pendingTables, sizeof activeTables);
        std::memcpy(&activeTrailing, &pendingTrailing, sizeof(Trailing));
    }

    Settings activeSettings{};
    Settings pendingSettings{};
    uint8_t activeTables[kTableCount][kTableBytes] = {};
    uint8_t pendingTables[kTableCount][kTableBytes] = {};
    Trailing activeTrailing{};
    Trailing pendingTrailing{};
};

class YShapeGeneratorHook;

// The argument of the generator's change event.
struct YShapeChangeRecord {
    YPendingEventQueue* postedTo = nullptr;
    YShapeGeneratorHook* generator = nullptr;
};

// What shape parameters need of their signal generator, which lives higher in
// the library order (YSignalGenerator implements it): the marks and the event that shape parameters touch,
// and the commit of its YShapeState.
class YShapeGeneratorHook {
public:
    virtual ~YShapeGeneratorHook() = default;

    // YShapeState::CommitPending of the generator's settings.
    virtual void CommitPending() = 0;
    // The same, once at the end of the thread's YSyncBatch pass.
    void CommitPendingInPass() { YSyncBatch::Commit(this, &CommitPendingOf); }

    // Read by the renderer: render again before the next block.
    std::atomic<uint8_t> renderNeeded{0};
    // Read by the renderer: recompute the two tables before rendering.
    std::atomic<uint8_t> tablesRecompute{0};
    // Re-renders the generator's displays on the GUI tick.
    YEvent<YShapeChangeRecord> changeEvent;

private:
    static void CommitPendingOf(void* hook) { static_cast<YShapeGeneratorHook*>(hook)->CommitPending(); }
};

// The text of a waveform position 0..15 of its list of 16 waveform names.
// The generator installs it once when the library loads; until then the
// texts are empty.
using YShapePositionFormatter = YString (*)(double position);
void SetShapePositionFormatter(YShapePositionFormatter formatter) noexcept;
YString FormatShapePosition(double position);

// Marks the generator for rendering and posts its change event when it has a
// handler and nothing pending, so that changes before the next GUI tick fold
// into one posting. Nothing for a null generator.
void NotifyShapeGenerator(YShapeGeneratorHook* generator);

// A ranged parameter of a waveform shape.
class YShapeParameter : public YRangedParameter {
public:
    explicit YShapeParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                             double max = 1, const YSmallString& format = "{+0.2} dB");

    YShapeGeneratorHook* GetGenerator() const noexcept { return generator; }
    // Not owned.
    void SetGenerator(YShapeGeneratorHook* newGenerator) noexcept { generator = newGenerator; }

    // The ranged behaviour, then the generator is marked and notified.
    void SetNormalized(double x) override;
    // The ranged behaviour, then the generator commits its pending settings.
    void SyncCurrentValue() override;

private:
    YShapeGeneratorHook* generator = nullptr;
};

// A ranged parameter whose value snaps to a multiple of a step, shown as a
// waveform position.
class YSteppedParameter : public YRangedParameter {
public:
    explicit YSteppedParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                               double max = 1, double step = 1, const YSmallString& format = "{+0.2} dB");

    double GetStep() const noexcept { return step; }
    // A step that is not positive and finite turns snapping off.
    void SetStep(double newStep) noexcept;

    // Rounds the value half up to a multiple of the step, then holds it to
    // [min, max]; marked set. The value member's own Clamp is unchanged.
    void Clamp() override;
    // The waveform position 15 x.
    YString NormalizedToText(double x) const override;

private:
    double step = 1;
    double reciprocal = 1;
};

// A stepped parameter of a waveform shape.
class YSteppedShapeParameter : public YSteppedParameter {
public:
    using YSteppedParameter::YSteppedParameter;

    YShapeGeneratorHook* GetGenerator() const noexcept { return generator; }
    void SetGenerator(YShapeGeneratorHook* newGenerator) noexcept { generator = newGenerator; }

    void SetNormalized(double x) override;
    void SyncCurrentValue() override;

private:
    YShapeGeneratorHook* generator = nullptr;
};

// The point cache of a custom shape: a copy of the first 32 points of its
// curve, which the shape reads while rendering.
// Threads: refreshed on the UI thread while the curve is held.
class YCustomShapeCache {
public:
    static constexpr int32_t kCapacity = 32;

    YCustomShapeCache();

    // Copies the first min(count, 32) points whole; an empty curve changes nothing.
    void Refresh(const YEnvelopePoint* const* points, int32_t count) noexcept;
    const YEnvelopePoint& GetPoint(int32_t index) const noexcept { return points[size_t(index)]; }

private:
    std::array<YEnvelopePoint, kCapacity> points;
};
