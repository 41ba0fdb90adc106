#pragma once
#include <atomic>
#include <cstdint>
#include <utility>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "parameters/YSyncBatch.h"
#include "parameters/YUnitValue.h"
#include "parameters/YValueScale.h"
#include "runtime/YEvent.h"

class YXMLItem;

// The parameters of a modulator's ADSR envelope. The envelope processor
// renders from an active copy of its settings while its parameters write a
// pending copy: setting a parameter marks the envelope changed, and
// synchronising a parameter's current value with its value commits the
// pending settings.
// Threads: parameters change on the GUI or host threads; the envelope reads
// its active settings on the audio thread.

// What envelope parameters need of their envelope processor, which lives
// higher in the library order (YADSR implements it): the settings-changed mark, the double-buffered settings
// record, and the two preset operations with the two operations they call.
class YADSRHook {
public:
    // The envelope's settings record.
    // One number per parameter of the envelope's parameter set, in its order.
    struct Settings {
        double numbers[21] = {};
        // Whole-number reads and writes: the audio thread reads the active
        // record while a UI or host thread commits into it.
        double Load(int32_t i) const noexcept {
            return std::atomic_ref<double>(const_cast<double&>(numbers[i])).load(std::memory_order_relaxed);
        }
        void Put(int32_t i, double value) noexcept {
            std::atomic_ref<double>(numbers[i]).store(value, std::memory_order_relaxed);
        }
    };

    YADSRHook() = default;
    YADSRHook(const YADSRHook&) = delete;
    YADSRHook& operator=(const YADSRHook&) = delete;
    virtual ~YADSRHook() = default;

    bool IsSettingsChanged() const noexcept { return settingsChanged.load(std::memory_order_relaxed) != 0; }
    void MarkSettingsChanged() noexcept { settingsChanged.store(1, std::memory_order_relaxed); }
    // Cleared by the envelope when it has taken the new settings.
    void ClearSettingsChanged() noexcept { settingsChanged.store(0, std::memory_order_relaxed); }
    // The pending settings record over the active one, number by number
    // (no lock: the audio thread reads each number whole).
    void CommitPendingSettings() noexcept {
        for (int32_t i = 0; i < 21; ++i) active.Put(i, pending.Load(i));
    }
    // The same, once at the end of the thread's YSyncBatch pass.
    void CommitPendingSettingsInPass() { YSyncBatch::Commit(this, &CommitSettingsOf); }

    // The preset client's save; on success the envelope's settings are
    // written into the same item. Returns the save's result.
    bool SavePreset(YXMLItem& item);
    // Reads the envelope's settings from the item; never fails.
    bool LoadPreset(YXMLItem& item);

    // Read while processing.
    Settings active;
    // Written by editors and parameters.
    Settings pending;

protected:
    // The preset client's own save (a name and information, as the presets
    // library's YPresetClient writes them), which the owner of a preset
    // collection over the envelope supplies; by default there is none to make.
    virtual bool SaveClientPreset(YXMLItem&) { return true; }
    // The envelope's settings store, in the store's direction (YADSR's own).
    virtual void StoreSettings(YXMLStore&) {}

private:
    static void CommitSettingsOf(void* hook) { static_cast<YADSRHook*>(hook)->CommitPendingSettings(); }

    std::atomic<uint8_t> settingsChanged{0};
};

// The ranged parameter over log10 of a frequency, shown and typed in Hz.
class YLogFrequencyParameter : public YRangedParameterOf<YLogFrequencyValue> {
public:
    explicit YLogFrequencyParameter(const YValueCell<double>& source = YValueCell<double>(), double min = 0,
                                    double max = 1);
};

// An envelope parameter over the ranged kind Base: setting it marks the
// envelope changed; synchronising its current value commits the envelope's
// pending settings (once per pass of YSyncBatch). Everything else is Base's.
template <typename Base> class YEnvelopeParameterOf : public Base {
public:
    template <typename... Args>
    explicit YEnvelopeParameterOf(Args&&... args) : Base(std::forward<Args>(args)...) {}

    YADSRHook* GetEnvelope() const noexcept { return envelope; }
    // Not owned.
    void SetEnvelope(YADSRHook* newEnvelope) noexcept { envelope = newEnvelope; }

    // The base behaviour; then the envelope is marked changed, whether the
    // value moved or not.
    void SetNormalized(double x) override {
        Base::SetNormalized(x);
        if (envelope) envelope->MarkSettingsChanged();
    }
    void SyncCurrentValue() override {
        Base::SyncCurrentValue();
        if (envelope) envelope->CommitPendingSettingsInPass();
    }

private:
    YADSRHook* envelope = nullptr;
};

using YEnvelopeParameter = YEnvelopeParameterOf<YRangedParameter>;
using YEnvelopeGainParameter = YEnvelopeParameterOf<YGainParameter>;
using YEnvelopeFrequencyParameter = YEnvelopeParameterOf<YLogFrequencyParameter>;

extern template class YEnvelopeParameterOf<YRangedParameter>;
extern template class YEnvelopeParameterOf<YGainParameter>;
extern template class YEnvelopeParameterOf<YLogFrequencyParameter>;

// The seven spare envelope parameters ("Reserved 6" ... "Reserved 20"): they
// keep the envelope's stored settings compatible and drive nothing.
struct YEnvelopeSpareSet {
    static constexpr int32_t kCount = 7;

    YEnvelopeSpareSet();

    YEnvelopeParameter parameters[kCount];
};

// The parameters of an envelope modulator, constructed with their ranges and
// values; the modulator names them, sets their final ranges, points them at
// its envelope and registers them. Members in construction order.
// Threads: the UI thread.
class YEnvelopeParameterSet : public YEventReceiver {
public:
    // Flags: the full envelope with hold and tremolo.
    static constexpr uint8_t kFullEnvelope = 0x01;
    // Flags: the spare parameters are registered too.
    static constexpr uint8_t kSpareParameters = 0x02;

    // log10 of 20 Hz, 20000 Hz and 440 Hz: the tremolo rate's range and default.
    static constexpr double kTremoloRateMin = 1.3010299956639813;
    static constexpr double kTremoloRateMax = 4.301029995663981;
    static constexpr double kTremoloRateDefault = 2.6434526764861874;

    // owner: the modulator; not owned.
    explicit YEnvelopeParameterSet(YEventReceiver* owner = nullptr);

    // Adds the parameters to the plug-in's parameter table; the modulator
    // supplies it.
    virtual void AddParameters(YParameterOwner*) {}

    uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(uint8_t newFlags) noexcept { flags = newFlags; }
    YEventReceiver* GetOwner() const noexcept { return owner; }
    const YString& GetName() const noexcept { return name; }
    void SetName(const YString& newName) { name = newName; }
    // Points every parameter, the spare ones too, at the envelope.
    void SetEnvelope(YADSRHook* envelope) noexcept;

    YEnvelopeParameter delay;
    YEnvelopeParameter attack;
    YEnvelopeParameter hold;
    YEnvelopeParameter decay;
    YEnvelopeParameter release;
    YEnvelopeParameter tremoloFadeIn;
    YEnvelopeGainParameter sustain;
    YEnvelopeGainParameter holdLevel;
    YEnvelopeParameter smoothing;
    YEnvelopeParameter tremolo;
    YEnvelopeParameter attackShape;
    YEnvelopeParameter decayShape;
    YEnvelopeParameter releaseShape;
    YEnvelopeFrequencyParameter tremoloRate;
    YEnvelopeSpareSet spares;

private:
    uint8_t flags = 0;
    YEventReceiver* owner;
    YString name;
};
