#pragma once
#include "core/YString.h"
#include "parameters/YAutomatable.h"
#include "parameters/YParameterKinds.h"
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

struct YTransportInfo;

// A modulator's host synchronisation: the note length (Length, Type and the
// optional Phase, Count and Modify) that gives the rate in cycles per whole
// note, and from it and the host transport the modulator's rate and phase.
// Threads: Setup, Store and the parameter edits on the UI thread;
// UpdateSyncRate and GetSyncedRateAndPhase on the audio thread inside the
// modulator's block, reading the value cells without a lock.
class YHostSync : public YHostSyncBase {
public:
    // Option byte bits, fixed before Setup.
    static constexpr uint8_t kHasPhase = 0x01;
    // Count with the parameter version 110300.
    static constexpr uint8_t kHasCount = 0x02;
    // Count with the parameter version 160900 (when kHasCount is clear).
    static constexpr uint8_t kHasLateCount = 0x04;
    static constexpr uint8_t kHasModify = 0x08;
    // Length shows the labels one step shorter ("64" at 1/128).
    static constexpr uint8_t kShortLabels = 0x10;

    static constexpr int32_t kLengthCount = 15;
    // Length index of a rate of one cycle per whole note ("1").
    static constexpr int32_t kWholeNoteIndex = 7;
    static constexpr int32_t kDefaultLengthIndex = 9;
    static constexpr int32_t kTypeCount = 4;
    static constexpr int32_t kMaxCount = 64;

    YHostSync();
    ~YHostSync() override;

    // Creates the section and the parameters that the option byte asks for,
    // in the order section, Length, Type, Phase, Modify, Count.
    void Setup(YParameterOwner* owner);
    // rate table[Length] times the Type factor, divided by Count and Modify
    // when they exist.
    void UpdateSyncRate() noexcept override;
    // Phase when it exists, else 0.
    double GetPhaseOffset() noexcept override;
    // Audio thread. While synchronisation is on and the tempo is not
    // negative: rate (cycles per sample) from the tempo, and phase from a
    // known song position; otherwise both keep what the caller passed.
    void GetSyncedRateAndPhase(const YTransportInfo& transport, double& phase, double& rate,
                               double sampleRate) const noexcept;
    // "Enabled", "Length" (index minus 7), "Type", "Phase", "Count",
    // "Modify"; loaded values are held to their ranges, then the rate is
    // recomputed.
    void Store(YXMLStore& store);
    // Switch off and every parameter at its default, then the rate: the
    // settings of a new modulator. UI thread.
    void RestoreDefaults();

    uint8_t GetOptions() const noexcept { return options; }
    void SetOptions(uint8_t byte) noexcept { options = byte; }
    bool HasCount() const noexcept { return options & (kHasCount | kHasLateCount); }

    YChoiceParameter length;
    YChoiceParameter type;
    YRangedParameter phase;
    YIntValueParameter count;
    YRangedParameter modify;

private:
    uint8_t options = kHasPhase | kHasLateCount;
};
