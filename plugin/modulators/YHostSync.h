#pragma once
#include "core/YString.h"
#include "plugin/parameters/YAutomatable.h"
#include "plugin/parameters/YParameterKinds.h"
#include "runtime/YEvent.h"

// The base of a modulator's host synchronisation settings (YHostSync): the
// switch that ties the modulator to the host's tempo (a switchable section
// header), the synchronised rate that the derived class computes, and the
// key suffix that the set-ups append to every name and store key. Nothing in
// the system changes the suffix after construction, so every modulator uses
// the plain names: the section "Synchronization" with the short name "sync".
// Threads: set up on the UI thread. syncRate and the section's on state are
// read by the owning modulator's processing on the audio thread without a
// lock; the owner serialises them as for any parameter value.
class YHostSyncBase : public YEventReceiver {
public:
    // syncRate before the first UpdateSyncRate.
    static constexpr double kRateNotComputed = -1.0;

    YHostSyncBase();
    // Members go in reverse order: syncEvent, keySuffix, syncSection (its
    // preset manager with it), then the receiver base.
    ~YHostSyncBase() override;

    // Recomputes syncRate, in cycles per whole note, from the derived class's
    // note settings. The owner calls it after the set-up and before every
    // phase computation.
    virtual void UpdateSyncRate() = 0;
    // The phase offset, in cycles, that the phase computation adds to the
    // phase derived from the host position.
    virtual double GetPhaseOffset() = 0;

    // Sets syncSection up as a switchable section, off by default, named
    // "Synchronization" (a blank and the suffix after it when there is one)
    // with the short name "sync" followed by the suffix.
    void SetupSection(YParameterOwner* owner);
    // A store key of the synchronisation parameters: key (a static text)
    // followed by the suffix.
    YString SuffixedKey(const char* key) const;

    // The synchronisation switch: while it is off the phase computation
    // leaves phase and rate untouched.
    bool IsSyncOn() const noexcept { return syncSection.IsOn(); }
    double GetSyncRate() const noexcept { return syncRate; }
    YSectionParameter& GetSyncSection() noexcept { return syncSection; }
    const YString& GetKeySuffix() const noexcept { return keySuffix; }
    YEvent<YParameterEventRecord>& GetSyncEvent() noexcept { return syncEvent; }

protected:
    // Written only by UpdateSyncRate.
    double syncRate = kRateNotComputed;
    // Stored as "Enabled".
    YSectionParameter syncSection;
    YString keySuffix;
    // An event of the settings object; nothing in the system connects to it
    // or posts it.
    YEvent<YParameterEventRecord> syncEvent;
};
