#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "parameters/YLinkParameter.h"
#include "parameters/YParameterKinds.h"
#include "plugin/midi/YLabelListValue.h"
#include "plugin/midi/YMultiParameterBanks.h"
#include "plugin/midi/YMultiParameterControls.h"
#include "plugin/midi/YMultiParameterDependents.h"
#include "plugin/midi/YMultiParameterEditorControls.h"
#include "plugin/midi/YMultiParameterMotion.h"
#include "plugin/midi/YMultiParameterPresetValue.h"
#include "plugin/midi/YMultiParameterTexts.h"
#include "plugin/midi/YParameterLinkOwner.h"
#include "plugin/midi/YValueTextExpressions.h"
#include "runtime/YEvent.h"
#include "runtime/YLock.h"

class YAudioPlugin;
class YHostParameterTable;
class YMultiParameterList;

// The plug-in's settings that decide which parameters of its multiparameters
// hosts see and with which version tags.
struct YMultiParameterHostOptions {
    // Multiparameters below this index are public (their Value parameter
    // keeps its row whatever else changes).
    int32_t publicCount = 0;
    // Multiparameters from lateFrom on came with version lateVersion (0: none).
    int32_t lateVersion = 0;
    int32_t lateFrom = 0;
    // The tags of the details start at 30 instead of 3.
    bool raisedTags = false;
    // Switch time, Speed, Step count and the link ranges get rows too.
    bool details = true;
    // The plug-in is a module of another plug-in.
    bool hasParent = false;
};

// A plug-in-level control: one host-automatable value ("Param 1" ...) that
// drives its parameter links. Five kinds: Normal, Switch (moves between its
// ends over Switch time), Trigger, Banks (each link has a value per bank)
// and Meter (applies nothing).
// Threads: built, reset, loaded and bound on the UI thread; ApplyToLinks also
// on the audio thread (automation and per-block movement), where it only
// tries its locks and, when one is busy, leaves the application for the
// next block (IsApplyPending) instead of dropping it.
class YMultiParameter : public YParameterLinkOwner, public YMultiParameterHook, public YEventReceiver {
public:
    enum Mode : int32_t { kNormal = 0, kSwitch = 1, kTrigger = 2, kBanks = 3, kMeter = 4 };
    using ValueMode = YMultiParameterTexts::ValueMode;
    using ValueEntryPanel = YMultiParameterTexts::ValueEntryPanel;
    // How the editor presents the multiparameter; stored, not used here.
    struct Presentation {
        static constexpr uint32_t kNoColor = 0x808080;
        static constexpr int32_t kSpacer = 22;
        int32_t editorMode = 0;
        int32_t panelType = 0;
        bool sameRow = false, separateCollapse = false, collapsed = false, resizable = true;
        bool resizableY = false, showName = true, advanced = false, machineLearning = true;
        bool storable = true, storableInPresets = true, controlsMPs = false, generateDoc = true;
        uint32_t color = kNoColor, groupColor = kNoColor;
        int32_t selectedTab = 0;
    };

    explicit YMultiParameter(YAudioPlugin* owner, YMultiParameterList* list = nullptr, int32_t index = 0);
    ~YMultiParameter() override;

    // --- Life cycle. UI thread ---
    // Back to a new multiparameter: no links, every parameter and setting at
    // its default.
    void DefineParameters();
    // The owner's set-up: the applied value follows the Value parameter,
    // switching stops, the step sizes and step count follow the settings.
    void PrepareForProcessing();
    // Gives the links the owner and derives the Value parameter's stepped
    // options from the targets of the enabled links.
    void BindLinks() override;
    // A spacer, a meter, a name, dependents or an enabled link.
    bool IsUsed() const;
    // Creates or destroys the link range parameters (UpdateRangeParameters)
    // and lets new ones apply the links when they change; true when they
    // were created or destroyed. The plug-in's parameter reinitialisation.
    bool Initialize();
    // Adds the Value parameter (under its own name, "Param " + Index + 1)
    // and, under the group "MultiParameters - Param n", the switches, the
    // details and the link ranges to table, with their version tags.
    // Called while the plug-in builds its table, in list order.
    void AddHostParameters(YHostParameterTable& table, const YMultiParameterHostOptions& hostOptions);

    // --- Application. Any thread ---
    // Applies the value (glide position, switch phase or Value) to the links
    // and then re-applies the dependents. False when nothing was applied:
    // Meter kind, disabled, applied already further up this chain or on
    // another thread, or a busy lock on the audio thread (then the
    // application is pending). forced applies Value at once instead of a
    // glide; notify tells the host and the editor the value afterwards
    // (UI thread only).
    // rampHeld: the caller holds the owner's ramp lock exclusively (the
    // per-sub-block pass), so it is not taken again.
    bool ApplyToLinks(bool notify, bool forced, bool rampHeld = false);
    // A busy lock on the audio thread deferred an application.
    bool IsApplyPending() const noexcept { return applyPending.load(std::memory_order_relaxed); }

    // --- Per-block movement. Audio thread; never allocates or waits ---
    // Starts a Switch or Trigger transition when the value crossed 0.5;
    // true while a transition runs or a Normal or Banks glide has a way to go.
    // Inline in YMultiParameter.cpp, where the list's block start asks every item.
    inline bool NeedsAdvance();
    // Moves the transition phase or the glide by samples at sampleRate and
    // applies the links; when they were not applied the host is told of the
    // value instead. A busy item lock leaves the phase for the next block.
    // rampHeld: as for ApplyToLinks.
    void Advance(int32_t samples, double sampleRate, bool rampHeld = false);
    // Meter kind: the Value parameter follows the first enabled link's
    // target, mapped back through the link's range (and its expression).
    void UpdateMeter();
    // Glide and transition state follow the value; steps recomputed. Links
    // are not applied. UI thread or a load.
    void Refresh();

    // --- The value parameter's texts and names (see YMultiParameterTexts) ---
    YString GetValueText(double x) const override { return texts.GetValueText(x); }
    double SetValueFromText(const YString& text) override { return texts.TextToNormalized(text); }
    // The entry panel its value text's unit asks for: a note length for
    // "ms", a piano keyboard over 20 .. 20000 Hz for "kHz" and for "Hz"
    // above 19.
    void CreateHelperPanel(YControl* parent) override;
    int32_t GetValueStepCount() const override { return texts.GetValueStepCount(); }
    bool HasName() const override { return !name.IsEmpty(); }
    YString GetGroupedName(bool full) const override { return texts.GetGroupedName(full); }
    YString GetHelpText() const override { return texts.GetHelpText(); }
    // Without a switch time a Switch jumps to x.
    void OnValueChecked(double x) override;

    // --- Members and settings ---
    int32_t GetIndex() const noexcept { return index; }
    // The list it belongs to, or null.
    YMultiParameterList* GetList() const noexcept { return list; }
    // The parameter hosts automate and the links follow.
    YMultiValueParameter& GetValueParameter() noexcept { return controls.GetValueParameter(); }
    YMultiParameterControls& Controls() noexcept { return controls; }
    YMultiParameterBanks& Banks() noexcept { return banks; }
    YMultiParameterTexts& Texts() noexcept { return texts; }
    YMultiParameterMotion& Motion() noexcept { return motion; }
    YMultiParameterDependents& Dependents() noexcept { return dependents; }
    // Preset values, the preset lock and random values.
    YMultiParameterPresetValue& PresetValue() noexcept { return presetValue; }
    void SavePresetValue(YXMLItem& item, bool presetManager) const { presetValue.Save(item, presetManager); }
    void LoadPresetValue(YXMLItem& item, double* values, bool presetManager) {
        presetValue.Load(item, values, presetManager);
    }
    void SetPresetLock(const int8_t* flag) noexcept { presetValue.SetLock(flag); }
    void Randomize(bool small) { presetValue.Randomize(small); }
    int32_t GetMode() const noexcept { return mode; }
    void SetMode(int32_t kind) noexcept { mode = kind; }
    Presentation& GetPresentation() noexcept { return presentation; }
    // A Trigger that applies a random value to each link on a rising edge.
    bool IsRandomizer() const noexcept { return randomizer; }
    void SetRandomizer(bool on) noexcept { randomizer = on; }
    bool ActsLikeRandomizer() const noexcept { return actLikeRandomizer; }
    void SetActLikeRandomizer(bool on) noexcept { actLikeRandomizer = on; }

    // --- The editor's controls. UI thread ---
    YMultiParameterEditorControls& EditorControls() noexcept { return editorControls; }
    // The attached controls follow the state: enabled (Enabled on, not
    // GUIAdvanced, the enabling multiparameter at least 0.5), visible
    // (Visible on, not GUIAdvanced, not hidden by bypass) and the selector's
    // item; a change of visibility lays the editor panel out again.
    void UpdateControls();
    // Forgets the controls (they belong to the editor).
    void DetachControls();
    // The selector chose an item: the value follows (i over the span),
    // the links apply it and listeners and the host are told.
    void OnSelectorChanged();
    // The button was clicked: a Trigger fires, any other kind toggles. A
    // randomizer without a switch time pulses at once under the plug-in's
    // processing and ramp locks, as one undo step; otherwise a Switch or
    // Trigger starts its transition. Every multiparameter's controls follow.
    void OnButtonClicked();

    // --- Stored form. UI thread ---
    // The settings as attributes of the multiparameter's element; reading
    // holds every count and value to its range (BankCount 1 .. 128).
    // compactDefault is the plug-in's compact-rows option.
    void StoreSettings(YXMLStore& store, bool compactDefault = false);
    // The links as "Parameter" sub-elements (with bank values for Banks and
    // Meter); reading binds them and refreshes the run-time state. A link
    // expression that does not parse stays trivial and its YException is
    // rethrown after every link is read.
    void StoreParameters(YXMLStore& store);

private:
    friend class YMultiParameterTexts;

    void StoreLinkExtras(YParameterLink& link, YXMLStore& store) override;
    void OnValueChanged(YParameterEventRecord*);
    // Enabled, Speed or Switch time changed: the list's activity flag is
    // recomputed.
    void UpdateAnyActive(YParameterEventRecord*);
    // A change of a link range parameter applies the links.
    void ConnectRangeParameters();
    // Fills the link's expression references. Under the link's expression lock.
    void FillReferences(YParameterLink& link);
    bool ApplyLocked(double x);
    void ApplyDependents();

    YMultiParameterList* list;
    int32_t index;
    YMultiParameterControls controls;
    YMultiParameterBanks banks;
    YMultiParameterTexts texts;
    YMultiParameterMotion motion;
    YMultiParameterDependents dependents;
    YMultiParameterEditorControls editorControls;
    bool randomizer = false;
    bool actLikeRandomizer = false;
    int32_t mode = kNormal;
    Presentation presentation;
    YMultiParameterPresetValue presetValue{*this};
    // Read and written through Texts().
    YString name;
    std::atomic<int32_t> applyGuard{0};
    std::atomic<bool> applyPending{false};
};

// The plug-in's multiparameters in order; a multiparameter's Index is its
// position here. Expression references (mpN), dependents and the XY pad's
// partner are found through it.
// Threads: built and resized on the UI thread; read from any thread.
class YMultiParameterList {
public:
    YMultiParameterList() = default;
    YMultiParameterList(const YMultiParameterList&) = delete;
    YMultiParameterList& operator=(const YMultiParameterList&) = delete;

    // Replaces the list by count new multiparameters of owner.
    void Create(YAudioPlugin* owner, int32_t count);
    int32_t GetCount() const noexcept { return int32_t(items.size()); }
    // Null outside 0 .. count - 1.
    YMultiParameter* Get(int32_t index) const noexcept {
        return index >= 0 && index < GetCount() ? items[size_t(index)].get() : nullptr;
    }
    // A Banks multiparameter of at least three banks that asks for it is an
    // XY pad with the next multiparameter as its second axis: that second
    // axis of pad, or null.
    YMultiParameter* GetXYPadSecondAxis(YMultiParameter& pad) const noexcept;
    // The XY pad whose second axis multiParameter is, or null.
    YMultiParameter* GetXYPadOf(const YMultiParameter& multiParameter) const noexcept;
    // Before each host block: whether any multiparameter needs the per-block
    // work (advance, meter). Audio thread.
    struct Passes {
        bool advance = false;
        bool meter = false;
    };
    Passes BeginBlock();
    // Per sub-block in list order: meters, then the movement. Audio thread.
    void ProcessSubBlock(const Passes& passes, int32_t samples, double sampleRate);
    // Whether AnyActive held at the last set-up; UpdateActivity refreshes it.
    bool IsActive() const noexcept { return active.load(std::memory_order_relaxed); }
    void UpdateActivity() { active.store(AnyActive(), std::memory_order_relaxed); }
    // Empties every dependents list, then, under each link's lock, makes
    // every multiparameter a dependent of those its link expressions read
    // (mpN) and of one its link targets. UI thread, after a load.
    void RegisterDependencies();
    // Whether the last RegisterDependencies left any multiparameter with a
    // dependent. Any thread.
    bool HasDependents() const noexcept { return anyDependents.load(std::memory_order_relaxed); }
    // The "MultiParameters" element with one "MultiParameter" + index
    // element per multiparameter in use: settings of all, then links of all.
    // Reading resets the multiparameters without an element, registers the
    // expression dependencies and the activity; the first fault of a link
    // expression is rethrown at the end, after everything else loaded.
    void Store(YXMLStore& store, bool compactDefault = false);
    // True when a multiparameter with links needs per-block work: Normal or
    // Banks gliding (Speed), Switch with a switch time, Trigger or Meter.
    bool AnyActive() const;

private:
    static bool IsXYPad(YMultiParameter& multiParameter) noexcept;

    std::vector<std::unique_ptr<YMultiParameter>> items;
    std::atomic<bool> active{false};
    std::atomic<bool> anyDependents{false};
};
