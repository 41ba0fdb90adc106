#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"
#include "parameters/YParameterKinds.h"
#include "plugin/modulators/YModulatorPlugin.h"

// A plug-in that owns an ordered list of member plug-ins, each wrapped in an
// FX entry with its names, an on/off switch and six meter parameters, and
// that passes its life-cycle operations (set-up, updates, automation,
// latency reports, names, sleep on silence) on to every member in list
// order. The modular engine derives from it; it is never made on its own.
// Threads: built, set up, changed and destroyed on the UI thread under the
// plug-in's locks; IsIdle, GetSilenceTail and the meter publishing run on the
// audio thread inside the block and take no lock.
class YAudioPluginWithFX : public YModulatorPlugin {
public:
    // Makes a member from the owner's module description (the catalogue's
    // factories); the entry owns what it returns.
    using Factory = YAudioPlugin* (*)(const YModuleDescription* description);

    // The bits of the FX option byte.
    struct FxOptions {
        // Member parameters join the owner's table without their automatable flag.
        static constexpr uint8_t kHideMemberParameters = 0x01;
        // A member's latency-changed event reaches the owner.
        static constexpr uint8_t kForwardMemberLatency = 0x02;
        // The entries' input and output meters are updated and listed.
        static constexpr uint8_t kMetersOn = 0x04;
    };

    // One member and what the owner keeps about it.
    // Threads: as the owner; the meters are written on the audio thread.
    class FX : public YEventReceiver {
    public:
        // Builds the switch and the meters, then Create.
        FX(YAudioPluginWithFX& owner, const YString& kindId, const YString& name, const YString& kindName,
           Factory factory, bool append);
        ~FX() override;

        // The owner's processing set-up copied into the member, whose
        // set-up then runs. Owner's locks held.
        virtual void Setup();
        // Lists the meters in the owner's table under prefix.
        virtual void AddParameters(YAudioPluginWithFX& owner, const YString& prefix);
        // False for a member that carries the embedded flag.
        virtual bool IsActive();
        // The member reported a new name.
        virtual void OnNameChanged(YPluginEventRecord* record);

        // (Re)makes the member with the factory (a member held before is
        // deleted first) and attaches it to owner; with append the entry
        // joins the end of the owner's list.
        void Create(YAudioPluginWithFX& owner, const YString& kindId, const YString& name,
                    const YString& kindName, Factory factory, bool append);
        // "Renamed" and the member's whole state in the sub-item
        // "PluginSettings", which is dropped when it stays empty; returns
        // whether it was kept. Errors pass to the caller.
        bool Store(YXMLStore& store);

        YAudioPluginWithFX* owner = nullptr;
        std::unique_ptr<YAudioPlugin> plugin;
        YString kindId;
        YString name;
        YString kindName;
        bool nameChanged = false;
        YBoolParameter enabled;
        YRangedParameter meterIn;
        YRangedParameter meterInDb;
        YRangedParameter meterOut;
        YRangedParameter meterOutDb;
        YRangedParameter meterGainReduction;
        YRangedParameter meterLevelDetector;

        // What the input (0) and output (1) level meters last wrote and
        // posted: a block writes the meters and posts only a value that the
        // display shows differently. The dB meter also keeps its value as a
        // level, so that a falling block needs no logarithm. Audio thread.
        struct LevelMeterMemory {
            double postedLinear = 1.0;
            double postedDecibels = -80.0;
            double writtenDecibels = -80.0;
            double level = 1e-4;
            // The last peak turned into dB, and its dB value.
            double peak = -1.0;
            double peakDecibels = 0;
        };
        LevelMeterMemory meterMemory[2];
        // The member's fall over the last block length: the exponential
        // factor q^n and the level factor of the dB meter's fall.
        struct MeterFalls {
            int32_t sampleCount = -1;
            double exponentialRate = 0;
            double linearRate = 0;
            double exponential = 0;
            double level = 0;
        };
        MeterFalls meterFalls;

    private:
        // Deletes the member after taking it out of the owner's MIDI receivers.
        void ReleaseMember();
    };

    explicit YAudioPluginWithFX(const YModuleDescription* description = nullptr);
    ~YAudioPluginWithFX() override;

    // --- Operations passed on to the members ---
    void Shutdown() override;
    void SendAllAutomationToHost() override;
    void FlushLatencyReport() override;
    // The plug-in's set-up, then each member's with its list position.
    void Setup_Locked() override;
    void ProcessUpdate() override;
    void ResetArpeggiator() override;
    void RefreshNames() override;
    // The chain's own, then every member's.
    void AfterLoadSettled() override;
    bool ReinitializeParameters() override;
    // The chain's own, then every member's.
    bool ShutdownLinkOwners() override;
    int32_t IsModulationTarget(YAutomatable* parameter) override;
    void CollectModulationTargets(std::vector<const YAutomatable*>& targets) override;
    void CollectPlugins(std::vector<YAudioPlugin*>& list) override;
    void StopLatencyCountdown() override;
    void UpdateSleepPermission() override;
    void UpdateMaxBlockSize() override;
    // The largest silence tail of the active members (0 without any).
    int32_t GetSilenceTail() override;
    bool IsIdle() override;
    // Every active, switched-on member steps as a planned block runs it.
    void StepMembersAsleep(int32_t samples) override;
    void BroadcastToMembers(int32_t value) override;
    int32_t SumOverMembers(int32_t a, int32_t b) override;
    // Every member's table with its replacement log, then this plug-in's.
    int32_t UpdateParameterTable(bool showLog = false) override;
    void NotifyMembers() override;
    // The member's gain-reduction and detector meters. Audio thread.
    void PublishGainReduction(YAudioPlugin* child, const float* const* gains, int32_t sampleCount,
                              int32_t channelCount) override;
    void PublishLevelDetector(YAudioPlugin* child, const float* const* levels, int32_t sampleCount,
                              int32_t channelCount) override;
    // A member's display samples (read as gains, 1 = no reduction) and
    // display levels, handed over by its feed: the smallest sample over the
    // channels goes to its gain-reduction meter and the largest magnitude
    // to its detector meter, by the rules of the two above; the chain's own
    // go to its display buffers and parent as the core's do. Audio thread;
    // never allocates, waits or throws.
    void ForwardDisplaySamples(YAudioPlugin* source, const float* const* buffers, int32_t channelCount,
                               int32_t count) noexcept override;
    void ForwardDisplayLevels(YAudioPlugin* source, const float* const* levels, int32_t channelCount,
                              int32_t count) noexcept override;
    // Runs at the end of Setup_Locked.
    virtual void AfterSetup() {}

    // Whether the entries' meters have a reader for the block of
    // sampleCount samples to come: the meter signals are read here or at an
    // ancestor (an open editor), a link expression reads a meter
    // multiparameter, or a host sees the whole table. Without one no entry
    // meter is written; when one comes, each meter first falls through the
    // samples nobody followed. Audio thread, once per block before the
    // entries run.
    void FollowEntryMeterReaders(int32_t sampleCount) noexcept;
    // The entry's input and output meters from its channels before and
    // after the member ran; nothing with the meters off, without a reader
    // or without channels. Audio thread.
    void PublishInputMeters(FX& entry, const float* const* channels, int32_t sampleCount,
                            int32_t channelCount);
    void PublishOutputMeters(FX& entry, const float* const* channels, int32_t sampleCount,
                             int32_t channelCount);

    // base, a blank and the smallest number from 1 that no entry's name
    // equals (case ignored).
    YString MakeUniqueName(const YString& base) const;

    uint8_t GetFxOptions() const noexcept { return fxOptions; }
    void SetFxOption(uint8_t mask, bool on) noexcept {
        fxOptions = uint8_t(on ? (fxOptions | mask) : (fxOptions & ~mask));
    }
    int32_t GetEntryCount() const noexcept { return int32_t(fx.size()); }
    FX& GetEntry(int32_t index) noexcept { return *fx[size_t(index)]; }
    // The entry whose member is child: the one at the child's list position
    // when that holds it, else found in the list; null when none does.
    FX* FindEntry(YAudioPlugin* child) noexcept;

protected:
    // Takes an entry made without append into the list at index (clamped).
    void InsertEntry(std::unique_ptr<FX> entry, int32_t index);
    // Deletes the entries; the table is emptied first, as it lists their
    // parameters.
    void DeleteEntries();

    std::vector<std::unique_ptr<FX>> fx;
    uint8_t fxOptions = 0;
    // FollowEntryMeterReaders' answer for the block, and the samples since
    // the entries' meters were last read. Audio thread.
    bool entryMetersRead = false;
    int64_t unreadMeterSamples = 0;

private:
    friend class FX;
    // The entry of child when the entries' meters are read this block,
    // started from its floors when it was not followed; null otherwise.
    // Audio thread.
    FX* FollowedEntry(YAudioPlugin* child) noexcept;
};
