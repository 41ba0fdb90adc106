#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/YString.h"
#include "parameters/YAutomatable.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YParameterModulation.h"
#include "plugin/core/YParamLock.h"
#include "plugin/core/YParameterLookup.h"
#include "plugin/core/YParameterNameResolver.h"

class YAudioPlugin;
class YAudioPluginBase;
class YModulatableParameter;

// The host parameter table of a plug-in: one entry per parameter that hosts,
// links and the editor address by row, with the automatable entries first,
// the parameter sets that add their parameters to it, the number of
// host-visible rows, the lookups by name and by object (filled by the first
// lookup after a rebuild), the word cache of the name resolver, the digest
// of the names hosts see, and the table flags. The plug-in fills it through
// RebuildParameterList and empties it through ClearParameters.
// Threads: filled and emptied on the UI thread under the plug-in's parameter
// lock; looked up on the UI thread or the thread of a state load; host
// values read rows, the host count and the object map behind the parameter
// lock on the host's parameter thread; the entries' handlers run on the
// thread that fires their parameter's events; the flags are atomic.
class YHostParameterTable final : public YHostParameterLookup,
                                  public YParameterRegistry,
                                  public YParameterNameSource {
public:
    // The bits of the table flags.
    struct TableFlags {
        // The host table may be built.
        static constexpr uint8_t kMayBuild = 0x01;
        // The ramps are flushed at the next block preparation.
        static constexpr uint8_t kRampFlushPending = 0x04;
        static constexpr uint8_t kRebuildSuppressed = 0x08;
        // Rows are set aside (SetRowsAside): their handlers stay silent.
        static constexpr uint8_t kRowsAside = 0x10;
        // Set by default; only other subsystems read it.
        static constexpr uint8_t kOtherDefaults = 0x02;
    };

    // One entry of the table: it listens to its parameter's events and turns
    // them into automation, gestures, undo and edits.
    class Parameter : public YEventReceiver {
    public:
        Parameter(YAutomatable* parameter, YAudioPluginBase* owner, YString idName, bool borrowed);

        YAutomatable* parameter;
        YAudioPluginBase* owner;
        // Sections joined by " - ".
        YString idName;
        // Normalized value last sent to the host or recorded for undo; the
        // audio thread writes it for controller values.
        std::atomic<double> lastValue{0};
        int32_t index = -1;
        // Copied from a child plug-in's table.
        bool borrowed = false;
        // Counted as host-visible when the entry was connected.
        bool automatable = false;
        // Connected with the table's undo points.
        bool undoPoints = false;

        // The parameter as a modulatable kind, or null; cast once per row,
        // as set-ups read it for every row.
        YModulatableParameter* GetModulatable() const;

        // The handler ConnectEntries connects to the parameter's host event;
        // it runs on the thread that fires it. Undo points reach a row of a
        // table connected with them, edits to apply only a row of its own.
        void OnHost(YParameterHostRecord* record);

    private:
        friend class YHostParameterTable;

        // Silent while its table's rows are set aside.
        bool IsSetAside() const noexcept;

        mutable YModulatableParameter* modulatable = nullptr;
        mutable bool modulatableKnown = false;
    };

    // A parameter set adds its parameters to the table when asked.
    class ParameterSet {
    public:
        virtual void AddParameters(YHostParameterTable& table) = 0;

    protected:
        ~ParameterSet() = default;
    };

    explicit YHostParameterTable(YAudioPluginBase& plugin);
    YHostParameterTable(const YHostParameterTable&) = delete;
    YHostParameterTable& operator=(const YHostParameterTable&) = delete;
    ~YHostParameterTable() override;

    // --- Filling (UI thread, parameter lock held) ---
    // Appends an entry under prefix; a parameter without an owner gets the plug-in.
    Parameter* AddParameter(YAutomatable* parameter, const YString& prefix);
    // YParameterRegistry: a parameter set adds a parameter under a group name.
    void AddParameter(YAutomatable& parameter, const YString& groupName) override;
    Parameter* RegisterParameter(YAutomatable* parameter, const YString& prefix, int32_t version,
                                 int32_t automatable, bool keepNewer);
    Parameter* AddChildParameter(const Parameter& childEntry, const YString& prefix);
    // The listed parameters of a list, prefixed by their sections.
    void AddOwnParameters(const std::vector<YAutomatable*>& parameters, const YString& outerPrefix);
    void AddParameterSet(ParameterSet* set, bool second);
    // Every parameter set adds its parameters: the second list first.
    void AddSetParameters();
    // After the plug-in's own rows: its built-in bypass and oversampling
    // parameters, as its options make them visible, none automatable.
    void RegisterBuiltInParameters(YAudioPlugin& plugin);
    // Moves the automatable entries to the front in one pass of exchanges.
    void MoveAutomatableFirst();
    // Numbers the entries and marks their parameters (in the table, their
    // host index), so that lookups find the rows before they are connected.
    void NumberEntries();
    // Numbers the entries, marks their parameters, connects the entries to
    // their parameters' host events (hearing undo points only with
    // undoPoints) and sets the host parameter count.
    void ConnectEntries(bool undoPoints);
    // Drops entries that were registered and numbered but never connected,
    // with their lookups; the rows set aside stay aside.
    void DiscardUnconnectedEntries();
    // Every entry's last value becomes its parameter's normalized value.
    void SyncLastValues();
    // Every entry's parameter brings its current value and ramp start to its value.
    void SyncCurrentValues();
    // Fills the map from parameters to rows, which host values for a
    // module's parameters read on the audio thread.
    void FillParameterMap();
    // No row is host-visible until the next rebuild.
    void ResetHostParameterCount() noexcept { hostParameterCount.store(0); }
    // Empties the table, its maps and the word cache; the entries leave their events.
    // Rows set aside stay aside.
    void Clear();
    // The lookup by name and the entries' name keys go (after a load, whose
    // links they served); the next lookup by name makes them again.
    void ReleaseNameLookups() noexcept;

    // --- Keeping the rows across a reinitialisation (UI thread, parameter lock held) ---
    // Moves the rows and their lookups out of the table, still connected to
    // their parameters but silent, so that a rebuild which registers the very
    // same rows takes them back instead of connecting new ones. The table is
    // empty afterwards, as after Clear.
    void SetRowsAside();
    // The rows set aside may only lend their last values (a reinitialisation
    // that made or dropped parameters may have reused their addresses),
    // unless no automatable object was made or destroyed since they were set
    // aside: then every parameter they name is still the object it was.
    void RefuseRowsAside() noexcept { rowsAsideKeepable = false; }
    bool HasRowsAside() const noexcept { return !rowsAside.empty(); }
    // After the rows were registered again and ordered: when they equal the
    // rows set aside one by one (parameter, id name, borrowed, host-visible)
    // and were connected the same way, the rows set aside come back with
    // their lookups, numbers and last values, the new ones go, and the answer
    // is true. Otherwise the rows set aside leave their events and go; their
    // last values wait for CarryLastValues.
    bool TakeBackRowsAside(bool undoPoints);
    // After FillParameterMap: every row whose parameter had a row set aside
    // gets that row's last value (the first such row's), so that the host
    // still hears of every value a load changed.
    void CarryLastValues();
    // The rows set aside leave their events and go, lending nothing.
    void DropRowsAside();

    // --- Lookups ---
    bool IsEmpty() const noexcept { return entries.empty(); }
    int32_t GetTableSize() const noexcept { return int32_t(entries.size()); }
    Parameter* GetEntry(int32_t index) const noexcept;
    const std::vector<std::unique_ptr<Parameter>>& GetEntries() const noexcept { return entries; }
    // The number of host-visible (automatable) entries, which come first.
    int32_t GetHostParameterCount() const noexcept {
        return hostParameterCount.load(std::memory_order_relaxed);
    }
    // YHostParameterLookup.
    int32_t GetParameterCount() const override { return GetTableSize(); }
    YAutomatable* GetParameter(int32_t index) const override;
    // Empty name: 0; unknown: warning, then the "Band 1 " variant or -1.
    int32_t FindParameter(const YString& name) override;
    // The row of the name, or -1; exact bytes, no message.
    int32_t LookupParameterName(const YString& name) const override;
    int32_t GetParameterIndex(const YAutomatable* parameter) const;
    // The name a host shows for row index; with forId the id name or the
    // parameter's own host name.
    YString GetParameterName(int32_t index, bool forId) const;
    YString GetParameterRowName(int32_t index) const override;
    // The parent's path, " - ", then the plug-in's module-path name.
    YString GetModulePath() const;
    // The row that stands today for a stored name (YParameterNameResolver),
    // or -1 when nothing fits: the name is logged as not found and the
    // caller drops whatever referred to it. UI thread or a state load.
    int32_t FindReplacementParameter(const YString& name, YString* chosenName = nullptr);
    // YParameterNameSource: the plug-in's translation and replacement log.
    bool TranslateParameterName(YString& name) override;
    YParameterWordCache& GetWordCache() override { return wordCache; }
    YString& GetReplacementLog() override;

    // --- The digest of the names hosts see ---
    YString ComputeParameterNamesDigest() const;
    // Tells the host when the digest changed (or always with force).
    void UpdateParameterNamesDigest(bool force);
    // Keeps the current digest without telling the host (Initialize).
    void StoreParameterNamesDigest();

    // --- Table flags; any thread ---
    uint8_t GetFlags() const noexcept { return flags.load(); }
    void SetFlags(uint8_t value) noexcept { flags.store(value); }
    // Raise or lower the bits of mask; both return the flags from before.
    uint8_t RaiseFlags(uint8_t mask) noexcept { return flags.fetch_or(mask); }
    uint8_t LowerFlags(uint8_t mask) noexcept { return flags.fetch_and(uint8_t(~mask)); }

    // The locked rows; the locked store brackets every load with its
    // BeginStateLoad and EndStateLoad.
    YParamLock& GetParamLock() noexcept { return paramLock; }

private:
    static void DisconnectRows(const std::vector<std::unique_ptr<Parameter>>& rows);
    // The lookup by name, made by the first lookup after a rebuild or a release.
    void FillNameMap() const;

    YAudioPluginBase& plugin;
    std::vector<std::unique_ptr<Parameter>> entries;
    // SetRowsAside: the rows with their lookups, and how they were connected.
    std::vector<std::unique_ptr<Parameter>> rowsAside;
    YParameterNameTable nameMapAside;
    std::vector<std::string> nameKeysAside;
    YParameterKeyTable parameterMapAside;
    int32_t hostParameterCountAside = 0;
    bool rowsAsideKeepable = false;
    // YAutomatable::GetLifetimeCount when the rows were set aside.
    uint64_t lifetimesAside = 0;
    bool connectedUndoPoints = false;
    // The last values that TakeBackRowsAside keeps for CarryLastValues.
    std::vector<std::pair<const YAutomatable*, double>> carriedValues;
    std::vector<ParameterSet*> parameterSets;
    std::vector<ParameterSet*> secondParameterSets;
    std::atomic<int32_t> hostParameterCount{0};
    YString namesDigest;
    // Derived lookups of the table, filled by the first lookup after a rebuild.
    mutable YParameterNameTable nameMap;
    // The rows' id names as 8-bit text with accents folded, in row order:
    // the keys of the name map, made with it.
    mutable std::vector<std::string> nameKeys;
    mutable YParameterKeyTable parameterMap;
    YParameterWordCache wordCache;
    std::atomic<uint8_t> flags{TableFlags::kMayBuild | TableFlags::kOtherDefaults};
    YParamLock paramLock{*this};
};
