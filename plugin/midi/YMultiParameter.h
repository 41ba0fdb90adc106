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
    // BankValues holds one entry more than the most banks, for x = 1 without CyclicMode.
    static constexpr int32_t kMaxBankCount = YParameterLinkStandIn::kBankCount - 1;

    explicit YMultiParameter(YAudioPlugin* owner, YMultiParameterList* list = nullptr, int32_t index = 0);
    ~YMultiParameter() override;

    // --- Life cycle. UI thread ---
    // Back to a new multiparameter: no links, every parameter and setting at
    // its default.
    void DefineParameters();
    // Names the Value parameter "Param " and Index + 1.
    void NameValueParameter();
    // The owner's set-up: the applied value follows the Value parameter,
    // switching stops, the step sizes and step count follow the settings.
    void PrepareForProcessing();
    // Gives the links the owner and derives the Value parameter's stepped
    // options from the targets of the enabled links.
    void BindLinks();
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
    // application is pending). forced applies Value at once instead of a glide.
    bool ApplyToLinks(bool notify, bool forced) { return ApplyToLinks(notify, forced, false); }
    // The same with rampHeld: the caller holds the owner's ramp lock
    // exclusively (the per-sub-block pass), so it is not taken again.
    bool ApplyToLinks(bool notify, bool forced, bool rampHeld);
    // A busy lock on the audio thread deferred an application.
    bool IsApplyPending() const noexcept { return applyPending.load(std::memory_order_relaxed); }
    // The value one link contributes between two banks (Banks kind).
    double GetBankValue(YParameterLink& link, int32_t lower, double fraction, int32_t nearest) const noexcept;

    // --- Per-block movement. Audio thread; never allocates or waits ---
    // Starts a Switch or Trigger transition when the value crossed 0.5;
    // true while a transition runs or a Normal or Banks glide has a way to go.
    bool NeedsAdvance();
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
    // A random value (small: a step of at most 0.1 from the present one)
    // applied to the links; nothing unless randomizable. UI thread.
    void Randomize(bool small);
    bool randomizable = true;

    // --- Dependents: multiparameters applied again after this one ---
    // Adds index unless present; true when it was added.
    bool AddDependent(int32_t index);
    void ClearDependents();
    std::vector<int32_t> GetDependents();
    // Under each link's lock: the multiparameters that this one's link
    // expressions read (mpN), and a multiparameter that a link targets,
    // get this one as a dependent. UI thread, after a load.
    void RegisterExpressionDependencies();

    // --- Banks ---
    void ResetBankNames();
    void ResizeBankNames();

    // --- Values ---
    // The Value parameter's current value, quantised to the step count it
    // reports when that is 3 or more.
    double GetValueNormalizedStepped() const;

    // --- Value texts by "ValueMode". UI thread and the host's text thread ---
    enum ValueMode : int32_t {
        kPercents = 0,
        kSignedPercents = 1,
        kByFirstParameter = 2,
        kByBankName = 3,
        kByBankNamesWithPercents = 4,
        kByBankNameInterpolated = 5,
        kByBankNameInterpolatedLog = 6,
        kByBankNumber = 7,
        kByBankNumberAndName = 8,
        kExpression = 9
    };
    // The text of the normalized value x; a text request that comes back to
    // this multiparameter through a link gets the plain percentage.
    YString GetValueText(double x) const override;
    // The normalized value of a typed text (not clamped except by a reverse
    // expression or the bank modes); 0 when it comes back here through a link.
    double TextToNormalized(const YString& text) const;
    double SetValueFromText(const YString& text) override { return TextToNormalized(text); }
    // x through the first link's shape and range, clamped (Banks: x); never
    // its expression.
    double MapByFirstLink(double x) const;
    // The link's value at bank position x (0..1 over the bank span).
    double GetBankValueAt(YParameterLink& link, double x) const;
    void CreateHelperPanel(YControl*) override {}
    // Switch and Trigger: 2; Banks shown as a list: the banks (one more
    // with CyclicMode); otherwise "Step count" from 3 on, else 0.
    int32_t GetValueStepCount() const override;
    bool HasName() const override { return !name.IsEmpty(); }
    // full: "Group -> Name" (or "Name"); short: "Name (Group)", empty for a
    // name hidden from lists ('*' first).
    YString GetGroupedName(bool full) const override;
    // "Info": a '#' names a registry text; without markup line feeds become
    // "<p>"; the order modes keep only the part from the first '<'.
    YString GetHelpText() const override;
    // Without a switch time a Switch jumps to x.
    void OnValueChecked(double x) override;

    // --- What the editor's controls show. UI thread ---
    // The extra panel of the value-entry dialog that fits the unit of the
    // value text: a time ("ms") gets note-length entry, a frequency ("kHz",
    // or "Hz" from 20 on) a keyboard.
    enum class ValueEntryPanel { kNone, kTime, kPiano };
    ValueEntryPanel GetValueEntryPanel() const;
    // False for Switch and Trigger and for Banks shown as a list.
    bool IsContinuous() const;
    // Fills an empty label list with the items of a discrete control (the
    // texts of the steps, or of the banks) and makes value the control's
    // value over it; a list that is not empty is left as it is.
    YLabelListValue* BuildItemList(std::vector<YLabelRef>& labels,
                                   std::unique_ptr<YLabelListValue>& value) const;

    // --- Fields ---
    int32_t GetIndex() const noexcept { return index; }
    void SetIndex(int32_t position) { index = position; }
    YMultiParameterList* GetList() const noexcept { return list; }
    void SetList(YMultiParameterList* owningList) noexcept { list = owningList; }
    YMultiValueParameter& GetValueParameter() noexcept { return value; }
    YBoolParameter& GetEnabledParameter() noexcept { return enabled; }
    YBoolParameter& GetVisibleParameter() noexcept { return visible; }
    YRangedParameter& GetSpeedParameter() noexcept { return speed; }
    YRangedParameter& GetSwitchTimeParameter() noexcept { return switchTime; }
    YIntOffParameter& GetStepCountParameter() noexcept { return stepCount; }
    double GetAppliedValue() const noexcept { return appliedValue; }
    void SetAppliedValue(double v) noexcept { appliedValue = v; }
    int32_t GetBankCount() const noexcept { return bankCount; }
    // Held to 1 .. kMaxBankCount; the name lists follow.
    void SetBankCount(int32_t count);
    std::vector<YString>& GetBankNames() noexcept { return bankNames; }

    YString name, group, info;
    int32_t mode = kNormal;
    bool randomizer = false;
    bool actLikeRandomizer = false;
    bool xyPad4Banks = false;
    double xyRatioPower = 3.0;
    double bankValuePower = 1.0;
    bool switching = false;
    double switchPhase = 0;
    double switchDirection = 0;
    double lastTriggerValue = 0;
    bool cyclicMode = false;
    // Editor settings that the application reads.
    bool guiFuncDisabled = false;
    bool guiFineControl = false;
    bool guiAllowSteppedContinuous = false;
    // How the value is shown and typed.
    int32_t valueMode = 0;
    bool minIsOff = false, maxIsOff = false, originIsOff = false;
    YString vmExpression, vmExpressionToValue;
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
    } presentation;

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
    void StoreLinkExtras(YParameterLink& link, YXMLStore& store) override;
    void OnValueChanged(YParameterEventRecord*);
    // A change of a link range parameter applies the links.
    void ConnectRangeParameters();
    // Fills the link's expression references. Under the link's expression lock.
    void FillReferences(YParameterLink& link);
    bool ApplyLocked(double x);
    // Sets value and current value of the Value parameter to v, clamped.
    void AssignValue(double v);
    void RecomputeSteps();
    void ApplyDependents();

    YMultiParameterList* list;
    int32_t index;
    double appliedValue = 0.5;
    YBoolParameter enabled;
    YBoolParameter visible;
    YMultiValueParameter value;
    YRangedParameter speed;
    YRangedParameter switchTime;
    YIntOffParameter stepCount;
    // The name of bank i (taken modulo the bank count).
    YString GetBankName(int32_t bank) const;
    int32_t GetBankSpan() const noexcept { return cyclicMode ? bankCount : bankCount - 1; }
    YString GetBankText(double x, bool quantised) const;
    double BankTextToNormalized(const YString& text, bool& found) const;
    YValueTextExpressions& GetValueTextExpressions() const;

    std::atomic<int32_t> applyGuard{0};
    // Set while a value text is made or read, to end loops through links.
    mutable std::atomic<int32_t> formattingText{0};
    mutable std::atomic<int32_t> parsingText{0};
    // Made by the first text of the "Expression" mode, under its guard.
    mutable std::unique_ptr<YValueTextExpressions> valueTextExpressions;
    mutable std::mutex valueTextExpressionsGuard;
    std::atomic<bool> applyPending{false};
    int32_t bankCount = 4;
    std::vector<YString> bankNames;
    std::vector<YString> bankNameChecks;
    std::vector<int32_t> dependents;
    // dependents.size(), readable without the lock: most multiparameters
    // have none and skip the lock on the audio thread.
    std::atomic<int32_t> dependentCount{0};
    YSRWLock dependentsLock;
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
    YMultiParameter* Get(int32_t index) const noexcept;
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
    // Empties every dependents list, then registers every multiparameter's
    // link expressions. UI thread, after a load.
    void RegisterDependencies();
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
    std::vector<std::unique_ptr<YMultiParameter>> items;
    std::atomic<bool> active{false};
};
