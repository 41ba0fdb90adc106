#pragma once
#include <array>
#include <cstdint>

#include "core/YString.h"
#include "plugin/core/YHostParameterTable.h"
#include "plugin/modulators/YModulatorSlot.h"

class YAudioPlugin;
class YEnvelope;
class YFilterBandParameters;

// The curves of the engine's follower slots that links and modulators may
// move, listed with the engine's parameters when it rebuilds its host
// table, slot by slot: the preprocessor's equaliser (its bands' parameters
// under the panel's name), then the output and the input transformation
// (their points as parameters, "<panel> - Transformation" and
// "<panel> - Input transformation").
// Threads: bound in the engine's parameter set-up and listed on the UI
// thread; the point parameters as YModulatorSlot.
class FollowerCurveTargets final : public YHostParameterTable::ParameterSet {
public:
    static constexpr int32_t kSlotCount = 4;

    FollowerCurveTargets() = default;
    FollowerCurveTargets(const FollowerCurveTargets&) = delete;
    FollowerCurveTargets& operator=(const FollowerCurveTargets&) = delete;

    // Slot k's curves under the panel's name: the preprocessor's bands when
    // preprocessors is on, the two transformations when transformations is
    // on. The first binding that offers anything joins the engine's table.
    void Bind(YAudioPlugin& engine, int32_t k, const YString& panelName, YFilterBandParameters& preprocessor,
              bool preprocessors, YEnvelope& transformOut, YEnvelope& transformIn, bool transformations);
    void AddParameters(YHostParameterTable& table) override;

    // The targets bound (three per slot with both kinds on).
    int32_t GetTargetCount() const noexcept;
    YModulatorSlot& TransformOut(int32_t k) noexcept { return slots[size_t(k)].transformOut; }
    YModulatorSlot& TransformIn(int32_t k) noexcept { return slots[size_t(k)].transformIn; }

private:
    struct Slot {
        YFilterBandParameters* preprocessor = nullptr;
        YModulatorSlot transformOut;
        YModulatorSlot transformIn;
        bool transformations = false;
    };
    std::array<Slot, kSlotCount> slots;
    bool listed = false;
};
