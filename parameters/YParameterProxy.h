#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/YString.h"
#include "parameters/YAutomatable.h"

class YLock;

// Admits one operation at a time, from one thread: Enter fails at once for
// the thread that is already inside (an operation that reaches itself again
// through its target), and queues other threads behind the holder, or fails
// at once for them when wait is false.
// Threads: any.
class YOperationGuard {
public:
    YOperationGuard() = default;
    YOperationGuard(const YOperationGuard&) = delete;
    YOperationGuard& operator=(const YOperationGuard&) = delete;

    bool Enter(bool wait);
    void Leave() noexcept;
    bool IsBusy() const noexcept { return owner.load(std::memory_order_acquire) != 0; }

private:
    // The thread inside, 0 when free; read without the mutex to detect re-entry.
    std::atomic<uint64_t> owner{0};
    std::mutex queue;
};

// An automatable object without a value of its own: every value and text
// operation is forwarded to a target parameter, under the proxy's lock when it
// has one. Multiparameters, MIDI controllers and parameter lists show the
// parameters of their links through proxies.
// Threads: any. Forwarded operations of one group (value operations, text
// operations) are serialised: a second thread waits until the first is done
// (or, when IsNonBlocking, gives the neutral result at once), so both see the
// right value; a thread that reaches the proxy again through its own target
// gets the neutral result instead of recursing.
class YParameterProxy : public YAutomatable {
public:
    YParameterProxy() = default;
    YParameterProxy(const YParameterProxy&) = delete;
    YParameterProxy& operator=(const YParameterProxy&) = delete;

    // The parameter to forward to; none for the plain proxy.
    virtual YAutomatable* GetTarget() const { return nullptr; }
    virtual YLock* GetLock() const { return lock; }
    // When true the lock, and the wait for another thread's operation, are
    // only tried.
    virtual bool IsNonBlocking() const { return false; }

    // Not owned; may be null.
    void SetLock(YLock* newLock) noexcept { lock = newLock; }
    const YString& GetDisplayText() const noexcept { return displayText; }
    void SetDisplayText(const YString& text) { displayText = text; }

    int32_t GetKind() const override { return YParameterFlags::kKindReal; }
    // Forwards, then fires the proxy's own changed events (also without a target).
    void SetNormalized(double x) override;
    // Forwards; a change reported by the target is posted for the proxy too.
    bool SetNormalizedChecked(double x) override;
    double GetNormalized() const override;
    double GetValueNormalized() const override;
    void SyncCurrentValue() override;
    void SyncRampStart() override;
    double GetDefaultNormalized() const override;
    int32_t GetStepCount() const override { return 0; }
    void Clamp() override;
    void SectionRefresh() override;
    void Randomize() override {}
    YString GetNameText(bool) const override { return displayText; }
    YString GetText() const override;
    YString NormalizedToText(double x) const override;
    double TextToNormalized(const YString& text) const override;
    YString GetExtraText() const override;
    // Proxies are never stored.
    void StoreSettings(YXMLStore&, bool) override {}

protected:
    bool ApplyPositiveGainFactor(double factor) override;

private:
    // Runs operation(target or null) under the group's guard and the lock;
    // returns false, without running it, when the guard or the lock was not
    // taken.
    template <typename Operation> bool Forward(YOperationGuard& guard, Operation&& operation) const;

    mutable YOperationGuard valueGuard;
    mutable YOperationGuard textGuard;
    YString displayText;
    YLock* lock = nullptr;
};

class YParameterLinkBase;

// What proxies need of their link owner (multiparameter, modulator link set,
// parameter list), which lives higher in the library order
// (YParameterLinkOwner implements it): its list of links.
// Threads: the list changes under the owner's critical section, which the
// owner also gives its proxies as their lock.
class YLinkOwnerHook {
public:
    virtual ~YLinkOwnerHook() = default;
    virtual int32_t GetLinkCount() const = 0;
    // The link at index 0 .. count - 1; may be null for an empty slot.
    virtual YParameterLinkBase* GetLink(int32_t index) const = 0;
};

// A proxy for one of the three range parameters of one link of a link owner,
// so that hosts can automate them.
class YLinkTargetProxy : public YParameterProxy {
public:
    static constexpr int32_t kValue = 0;
    static constexpr int32_t kMaxValue = 1;
    static constexpr int32_t kRange = 2;

    YLinkTargetProxy(YLinkOwnerHook* owner, int32_t linkIndex, int32_t kind) noexcept
        : linkOwner(owner), linkIndex(linkIndex), kind(kind) {}

    // Null without an owner, for an index at or beyond the owner's link count,
    // for an empty slot or for an unknown kind.
    YAutomatable* GetTarget() const override;
    // On the audio thread (a link applied there may target a range
    // parameter) the owner's lock is only tried.
    bool IsNonBlocking() const override;

    YLinkOwnerHook* GetLinkOwner() const noexcept { return linkOwner; }
    int32_t GetLinkIndex() const noexcept { return linkIndex; }
    int32_t GetTargetKind() const noexcept { return kind; }

    // The display texts of a link slot's proxies, "Parameter {0} " followed by
    // "Value", "MaxValue" or "Range"; slot is 1-based.
    static YString MakeDisplayText(int32_t slot, int32_t kind);

private:
    YLinkOwnerHook* linkOwner;
    int32_t linkIndex;
    int32_t kind;
};

// The link-target proxies of a link owner: one group of three (kinds 0, 1,
// 2) for each of the first eight link slots. Hosts see the first four groups
// as automatable; the last four came with version 120000 and stay hidden.
// Threads: the UI thread, during the owner's initialisation.
class YLinkTargetProxySet {
public:
    static constexpr int32_t kSlots = 8;
    static constexpr int32_t kKinds = 3;
    static constexpr int32_t kHiddenSlotsFrom = 4;
    static constexpr int32_t kHiddenVersion = 120000;

    // Creates the proxies when wanted (the owner's expose flag or the
    // process-wide "ACM" switch) and none exist, destroys them when not
    // wanted; returns whether it changed them. The lock is the owner's
    // critical section.
    bool Update(bool wanted, YLinkOwnerHook* owner, YLock* lock);
    bool IsEmpty() const noexcept { return proxies.empty(); }
    // Slot 0 .. 7; null when the proxies do not exist or out of range.
    YLinkTargetProxy* Get(int32_t slot, int32_t kind) const noexcept;

private:
    std::vector<std::unique_ptr<YLinkTargetProxy>> proxies;
};
