#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameter.h"
#include "parameters/envelope/YEnvelope.h"

class YHostParameterTable;
class YModulatorSlot;
class YSignalGenerator;

// One attribute of one control point of a curve as a parameter: index k is
// point k / 4, attribute k % 4 (0 X, 1 Y, 2 curvature, 3 smoothness). Every
// operation goes to the owning slot.
class YModulatorSlotParameter : public YParameter {
public:
    YModulatorSlotParameter(YModulatorSlot& owner, int32_t index) noexcept : slot(&owner), index(index) {}

    int32_t GetIndex() const noexcept { return index; }

    int32_t GetKind() const override { return YParameterFlags::kKindReal; }
    void SetNormalized(double x) override;
    bool SetNormalizedChecked(double x) override;
    void PrepareForAudioThreadWrites() override;
    double GetNormalized() const override;
    double GetValueNormalized() const override;
    void SyncCurrentValue() override;
    YString GetNameText(bool shortForm) const override;
    YString GetText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;

private:
    YModulatorSlot* slot;
    int32_t index;
};

// The control points of a curve as plug-in parameters, four per point for
// up to a fixed number of points, so that links and (for the first points)
// the host can move them. The ramp path writes the curve's point cache,
// which the curve's evaluator reads once the points are exposed; the edit
// path writes the live points.
// Threads: set-up, naming and the edit path on the UI thread; the ramp path
// (SetNormalized) on the audio thread too, where the curve's lock is only
// tried and a busy lock drops the write (the next ramp writes again).
class YModulatorSlot : public YEventReceiver {
public:
    // The point cache holds 32 points.
    static constexpr int32_t kMaxPoints = YEnvelope::kCachedPoints;
    enum Attribute : int32_t { kX = 0, kY, kCurvature, kSmoothness };

    // maxPoints is held to 1..32; the first automatablePoints points may be host-automatable.
    YModulatorSlot(int32_t maxPoints = kMaxPoints, int32_t automatablePoints = 5) noexcept;
    ~YModulatorSlot() override;

    // Binds the slot to curve (not owned) under name and makes or drops the
    // parameters. The owner sets the version and automatable flag first.
    void Setup(YEnvelope& curve, const YString& newName, bool acm);
    // Makes the parameters while the curve is assignable (or acm is on),
    // deletes them otherwise; false when there were none and are none.
    bool UpdateParameters(bool acm);
    // Exposes the points (the evaluator reads the cache from now on) and
    // lists every point parameter under the slot's name.
    void RegisterParameters(YHostParameterTable& table);

    // --- Value operations, by parameter index ---
    // The ramp path: the cached point; any thread.
    virtual void SetNormalized(int32_t k, double v) noexcept;
    // A point parameter became a link target (YAutomatable's hook). UI thread.
    virtual void PrepareForAudioThreadWrites() {}
    // The edit path: the live point, then the cache unless deferred; true
    // when the point exists. UI thread.
    bool SetNormalizedChecked(int32_t k, double v);
    // Of the cached point.
    double GetNormalized(int32_t k) const noexcept;
    // Of the live point; 0 when it does not exist.
    double GetCurrentNormalized(int32_t k) const;
    void RefreshCache() noexcept;
    YString GetNameText(int32_t k) const;
    YString GetText(int32_t k) const;
    YString NormalizedToText(int32_t k, double v) const;
    double TextToNormalized(int32_t k, const YString& text) const;

    int32_t GetParameterCount() const noexcept { return int32_t(parameters.size()); }
    YModulatorSlotParameter& GetParameter(int32_t k) noexcept { return *parameters[size_t(k)]; }
    const YString& GetName() const noexcept { return name; }
    void SetName(const YString& newName) { name = newName; }
    YEnvelope* GetCurve() const noexcept { return curve; }

    int32_t version = 0;
    bool automatable = false;

protected:
    // Ends the value operations of a point that is no parameter of the slot.
    bool HasParameter(int32_t k) const noexcept { return k >= 0 && k < int32_t(parameters.size()); }

private:
    void OnCurveChanged(YEnvelopePointChangeRecord* record);
    // The cache from the live points and the counter advanced, under the curve's lock.
    void RefreshCacheLocked();

    YEnvelope* curve = nullptr;
    std::vector<std::unique_ptr<YModulatorSlotParameter>> parameters;
    YString name;
    int32_t maxPoints;
    int32_t automatablePoints;
    bool connected = false;
    bool acmOn = false;
};

// A slot over a curve of a signal generator: a ramp write also marks the
// generator for a render.
class YGeneratorModulatorSlot : public YModulatorSlot {
public:
    using YModulatorSlot::YModulatorSlot;
    YSignalGenerator* generator = nullptr;
    void SetNormalized(int32_t k, double v) noexcept override;
    // The generator becomes live.
    void PrepareForAudioThreadWrites() override;
};
