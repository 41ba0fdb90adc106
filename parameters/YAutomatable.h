#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterFlags.h"
#include "runtime/YEvent.h"

class YAudioPluginBase;
class YAutomatable;
class YParameterModulationBase;
class YMultiParameterHook;
class YValueBase;
struct YTouchGesture;
struct YXMLStore;

// The argument of the changed events of an automatable object: the object
// that changed.
struct YParameterEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YAutomatable* parameter = nullptr;
    void* reserved = nullptr;
};
static_assert(sizeof(YParameterEventRecord) == 24);

// The argument of the host event: what happened to the object for its host
// table rows. An automation edit, an edit to apply through the ramps, an undo
// point, or a touch with the gesture of the control that edits it (begin,
// end or a menu request, with the modifier keys).
struct YParameterHostRecord {
    enum Kind : int32_t { kAutomate = 0, kApplyEdit, kUndoPoint, kTouch };
    YPendingEventQueue* postedTo = nullptr;
    YAutomatable* parameter = nullptr;
    const YTouchGesture* gesture = nullptr;
    int32_t kind = kAutomate;
};
static_assert(sizeof(YParameterHostRecord) == 32);

// The inner layer of a plug-in (YAudioPluginBase derives from it): its list
// of own parameters, its settings-changed mark and its latency-changed event.
// Parameter sets and tests also use it on its own.
// Threads: parameters are added on the UI thread during set-up; the mark is
// raised from any thread that changes a parameter.
class YParameterOwner : public YEventReceiver {
public:
    // The bits of the modified flags.
    struct ModifiedFlags {
        // The plug-in has its own reader/writer locks.
        static constexpr uint8_t kOwnLocks = 0x01;
        // As a child, the plug-in takes its parent's second context.
        static constexpr uint8_t kTakesParentContext = 0x02;
        // Raised by every change of a parameter with MarksOwnerModified.
        static constexpr uint8_t kSettingsChanged = 0x04;
    };

    // The argument of the latency-changed event: a non-zero flag asks for the
    // latency to be reported a quarter of a second later.
    struct LatencyRecord {
        YPendingEventQueue* postedTo = nullptr;
        int32_t flag = 0;
    };

    YParameterOwner() = default;

    // The plug-in object this layer belongs to; null when used on its own.
    virtual YAudioPluginBase* GetPlugin() noexcept { return nullptr; }

    // Appends to the own parameters (declaration order); not owned.
    void AddOwnParameter(YAutomatable* parameter);
    const std::vector<YAutomatable*>& GetOwnParameters() const noexcept { return ownParameters; }
    // Frees the list; the parameters stay alive.
    void ClearOwnParameters() noexcept { std::vector<YAutomatable*>().swap(ownParameters); }

    uint8_t GetModifiedFlags() const noexcept { return modifiedFlags.load(std::memory_order_relaxed); }
    void SetModifiedFlags(uint8_t flags) noexcept { modifiedFlags.store(flags, std::memory_order_relaxed); }
    void MarkSettingsChanged() noexcept {
        modifiedFlags.fetch_or(ModifiedFlags::kSettingsChanged, std::memory_order_relaxed);
    }
    // Clears the bits of mask at once; true when any of them was set. Every
    // sub-block asks, so the locked clear runs only for a set bit.
    bool TakeModifiedFlags(uint8_t mask) noexcept {
        if (!(modifiedFlags.load(std::memory_order_relaxed) & mask)) return false;
        return (modifiedFlags.fetch_and(uint8_t(~mask), std::memory_order_relaxed) & mask) != 0;
    }
    void RaiseModifiedFlags(uint8_t mask) noexcept {
        modifiedFlags.fetch_or(mask, std::memory_order_relaxed);
    }

    // The handler that the dynamics engine and the companion modules connect
    // to the changed event of parameters that alter the processing latency.
    void FireLatencyChanged(YParameterEventRecord* record);

    YEvent<LatencyRecord> latencyChanged;

private:
    std::vector<YAutomatable*> ownParameters;
    std::atomic<uint8_t> modifiedFlags{ModifiedFlags::kTakesParentContext};
};

// The root of everything a host, a modulator or a control can automate: the
// operations through which the rest of the system sets and reads a normalized
// position, converts it to and from text and stores it, the names, the option
// flags (YParameterFlags) and the three events through which changes reach the host, the undo
// history and the editor.
// Threads: values are set on the host's audio thread (ramps, host values) and
// on the UI thread (editor, state), serialised by the owner plug-in's locks.
// The changed and host handlers run on the calling thread; changePosted
// runs on the GUI tick.
class YAutomatable : public YEventReceiver {
public:
    YAutomatable() noexcept { lifetimeCount.fetch_add(1, std::memory_order_relaxed); }
    // The events go first (each drops its handlers and pending arguments),
    // then the receiver base leaves every event it listens to.
    ~YAutomatable() override { lifetimeCount.fetch_add(1, std::memory_order_relaxed); }

    // Grows with every construction and destruction of an automatable object
    // in the process. While a thread sees it stand still, no object it holds a
    // pointer to went and none took such an address: the pointer still names
    // the object it named. Any thread.
    static uint64_t GetLifetimeCount() noexcept { return lifetimeCount.load(std::memory_order_relaxed); }

    // 1 real, 2 integer, 3 choice, 4 switch, 7 section, 8 tab.
    virtual int32_t GetKind() const { return YParameterFlags::kKindReal; }
    // The embedded value member of the kinds with a number; null otherwise.
    virtual YValueBase* GetValueMember() { return nullptr; }
    virtual YString GetHelpText() const { return YString(helpText); }
    // Sets the current value (what processing reads) from a normalized
    // position; fires changed.
    virtual void SetNormalized(double x);
    // Sets the value (what hosts, undo and stores see); returns whether it
    // changed and, through NotifyHost, posts changePosted.
    virtual bool SetNormalizedChecked(double x);
    // Position of the current value.
    virtual double GetNormalized() const { return GetValueNormalized(); }
    // Position of the value.
    virtual double GetValueNormalized() const { return 0; }
    // Ends a ramp: current value (and ramp start) = value.
    virtual void SyncCurrentValue() {}
    virtual void SyncRampStart() {}
    virtual double GetDefaultNormalized() const { return 0.5; }
    // 0 for a continuous value.
    virtual int32_t GetStepCount() const { return 0; }
    virtual void Clamp() {}
    virtual void SectionRefresh() {}
    virtual void Randomize() {}
    // A multiplicative gain from outside (a gain link, a normalising action)
    // applied in the parameter's own domain; false for kinds without one.
    // Factors that are not positive and finite change nothing.
    bool ApplyGainFactor(double factor);
    virtual YParameterModulationBase* GetModulation() const { return nullptr; }
    // The multiparameter behind a multiparameter's value parameter; null otherwise.
    virtual YMultiParameterHook* GetMultiParameter() const { return nullptr; }
    virtual YString GetNameText(bool) const { return YString(); }
    // Whether GetHostName gives the name the host table shows.
    virtual bool HasHostName() const { return false; }
    virtual YString GetHostName(bool) const { return YString(); }
    virtual YString GetText() const { return NormalizedToText(GetValueNormalized()); }
    virtual YString NormalizedToText(double) const { return YString(); }
    virtual double TextToNormalized(const YString& text) const { return text.ToReal(); }
    virtual YString GetExtraText() const { return YString(); }
    // Writes or reads the parameter in the store's item; force writes even a
    // default value and strips the key.
    virtual void StoreSettings(YXMLStore&, bool) {}
    // A link, a controller or a modulation now moves the parameter, also on
    // the audio thread: a kind whose writes there need room made first makes
    // it here. UI thread (a load or an edit that assigns it).
    virtual void PrepareForAudioThreadWrites() {}

    // Marks the owner's settings as changed (with MarksOwnerModified) and
    // runs changed at once.
    void NotifyChanged();
    // Posts changePosted unless an argument is still pending, so that changes
    // before the next GUI tick fold into one; returns true.
    bool NotifyHost(double x);
    // Posts changePosted when it has a handler and nothing pending; never
    // waits on the audio thread.
    void PostChange();
    // The host event's calls, on the calling thread: an edit the host records,
    // an edit that goes through the ramps, an undo point, a control's gesture
    // (a handler may mark a menu request handled). False when nothing listens.
    bool Automate();
    bool ApplyEdit();
    bool MarkUndoPoint();
    bool Touch(const YTouchGesture* gesture);

    uint32_t GetOptions() const noexcept { return options; }
    void SetOptions(uint32_t newOptions) noexcept { options = newOptions; }
    bool HasOption(uint32_t mask) const noexcept { return (options & mask) != 0; }
    void SetOption(uint32_t mask, bool on) noexcept { options = on ? (options | mask) : (options & ~mask); }

    int32_t GetVersion() const noexcept { return version; }
    void SetVersion(int32_t newVersion) noexcept { version = newVersion; }
    int32_t GetHostIndex() const noexcept { return hostIndex; }
    void SetHostIndex(int32_t index) noexcept { hostIndex = index; }
    YParameterOwner* GetOwner() const noexcept { return owner; }
    void SetOwner(YParameterOwner* newOwner) noexcept { owner = newOwner; }
    // The next of a circular list of parameters that are reset together.
    YAutomatable* GetNextLinked() const noexcept { return nextLinked; }
    void SetNextLinked(YAutomatable* next) noexcept { nextLinked = next; }
    // The key of the parameter in stored states.
    const YSmallString& GetShortName() const noexcept { return shortName; }

    YEvent<YParameterEventRecord> changePosted;
    YEvent<YParameterEventRecord> changed;
    // One event for what the host table's rows hear, so that a row listens
    // to its parameter through one connection.
    YEvent<YParameterHostRecord> host;

protected:
    // The gain-factor operation of the gain kinds; the factor is positive and finite.
    virtual bool ApplyPositiveGainFactor(double) { return false; }
    int32_t version = 0;
    uint32_t options = YParameterFlags::kInitialOptions;
    YParameterOwner* owner = nullptr;
    YAutomatable* nextLinked = nullptr;
    int32_t hostIndex = 0;
    YSmallString shortName;
    YSmallString helpText;

private:
    bool CallHost(int32_t kind, const YTouchGesture* gesture);

    static inline std::atomic<uint64_t> lifetimeCount{0};
};
