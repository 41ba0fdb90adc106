#pragma once
#include <cstdint>
#include <memory>

#include "parameters/YAutomatable.h"
#include "parameters/YValue.h"

class YBoolParameter;
class YChoiceParameter;
class YFloatPercentParameter;
class YParameterRegistry;
class YRangedParameter;
class YSectionParameter;

// A parameter's modulation object as the parameter sees it: what it owns,
// deletes with itself and stores in its "MOD" sub-item. Implemented by
// YParameterModulation.
class YParameterModulationBase {
public:
    virtual ~YParameterModulationBase() = default;
    // Writes or reads the whole modulation block in the store's item.
    virtual void Store(YXMLStore& store) = 0;
};

// The value control bound to a parameter, as the parameter sees it: what a
// parameter does to that control. The GUI's controls sit above this
// library, so the editor's value controls implement this interface.
class YBoundControl {
public:
    virtual ~YBoundControl() = default;
    virtual void SetEnabled(bool enabled) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The checked state of a section's switch.
    virtual void SetChecked(bool checked) = 0;
};

// The controller a bound parameter belongs to (a modulator's settings, for
// example): the plug-in that becomes the parameter's owner, the version tag
// the parameter copies, and the event that every change of the parameter is
// forwarded to (none when null).
struct YBindingController {
    YParameterOwner* plugin = nullptr;
    int32_t version = 0;
    YEvent<YParameterEventRecord>* changed = nullptr;
};

// The base of every parameter kind: display names, a second group of option
// flags, display options, attachment records, the bound control, the store
// protocol and the standard set-ups. Parameters live inside the plug-in
// objects, normally as members, and register with their owner when set up.
// Threads: as YAutomatable; set-ups, names and controls on the UI thread.
class YParameter : public YAutomatable {
public:
    // Option flags B (GetOptions2).
    // The bound control is visible.
    static constexpr uint16_t kVisible = 0x2;
    // A top-level section when host names are built; a section or tab that
    // begins a new group when groups of parameters are stored together.
    static constexpr uint16_t kGroupStart = 0x8;
    // Stripped store keys lose their trailing digits and blanks.
    static constexpr uint16_t kStripKeyDigits = 0x10;
    // The other bits set by default, which only the components that own the
    // parameters read.
    static constexpr uint16_t kOtherDefaults2 = 0x04 | 0x40;
    static constexpr uint16_t kInitialOptions2 = kVisible | kGroupStart | kStripKeyDigits | kOtherDefaults2;

    static constexpr int kAttachmentCount = 8;
    // A record that components fill; an owned object goes with the parameter.
    struct Attachment {
        int32_t index = -1;
        int32_t mode = 0;
        YValueAttachment* object = nullptr;
    };
    static constexpr int32_t kAttachmentOwned = 2;

    // How the value controls that show the parameter draw it; sections use kind 2.
    struct DisplayOptions {
        uint8_t kind = 0;
        uint8_t second = 0;
        uint8_t third = 1;
        int32_t number = 100;
        // Alpha in the top byte.
        uint32_t color = 0x80808000;
    };

    YParameter() = default;
    // Empties the attachment records (deleting owned objects).
    ~YParameter() override;
    YParameter(const YParameter&) = delete;
    YParameter& operator=(const YParameter&) = delete;

    // The name before its prefix when asked for the short name and
    // ShortDisplayUnprefixed is set, else the display name.
    YString GetNameText(bool shortForm) const override;
    virtual void DetachControl() { BindControl(nullptr); }
    // Enables the bound control per Enabled and shows it per Visible.
    virtual void UpdateControl();
    virtual void UpdateDisplays() { UpdateControl(); }
    // The largest value any processing may see; the ranged kinds keep their own.
    virtual double GetMaximum() const { return 1.7e308; }

    // Sets the names and registers the parameter with its owner. The short
    // name "~" keeps the parameter out of every store (and leaves the short
    // name as it was); an empty name changes neither name; an empty short
    // name takes the name.
    void SetNames(YParameterOwner* newOwner, const YString& newName, const YString& newShortName,
                  const YString& newHelpText);
    // Adds the parameter to the registry under the group name and then, when
    // it has a modulation, the modulation's own parameters.
    void RegisterWithModulation(YParameterRegistry& registry, const YString& groupName);
    // Re-applies the parameter after a caller set its value without
    // SetNormalized (undo, reset, multiparameters, randomizers, presets): a
    // ramped parameter in the host table gets applyEdit (unless force), any
    // other copies its value into its current value; edit then fires
    // automate and post posts changePosted.
    void SetState(bool edit, bool force, bool post);
    // "#" (short form) or "parameter" followed by the short name; with strip
    // and StripKeyDigits the trailing digits and blanks go, except the
    // characters that the keep options name.
    YString GetStoreKey(bool shortForm, bool strip) const;
    // Remembers the name as the unprefixed name (once) and makes the name
    // prefix + " - " + name.
    void AddNamePrefix(const YString& prefix);
    // The modulation object's block in the sub-item "MOD" + key, which is
    // removed again when it ends up empty.
    void StoreModulationSettings(YXMLStore& store, const YString& key);

    const YSmallString& GetName() const noexcept { return name; }
    const YSmallString& GetUnprefixedName() const noexcept;
    // What a control shows when it asks for the short form of the name; the
    // name when no caption was given. Host names never use it.
    YString GetCaption() const;
    void SetCaption(const YString& text);
    uint16_t GetOptions2() const noexcept { return options2; }
    void SetOptions2(uint16_t newOptions) noexcept { options2 = newOptions; }
    void SetOption2(uint16_t mask, bool on) noexcept {
        options2 = uint16_t(on ? (options2 | mask) : (options2 & ~mask));
    }
    DisplayOptions& Display() { return MakeExtras().display; }
    const DisplayOptions& GetDisplay() const noexcept;
    const Attachment& GetAttachment(int slot) const noexcept;
    // An owned object that the slot held before is deleted first.
    void SetAttachment(int slot, int32_t index, YValueAttachment* object, int32_t mode);
    YBoundControl* GetControl() const noexcept { return extras ? extras->control : nullptr; }
    // Binds a value control (not owned); null unbinds.
    void BindControl(YBoundControl* newControl);

    // The standard set-ups: each names and registers the parameter
    // (SetNames) and sets the options of its kind.
    // Real-valued: ramped; current value and ramp start at the default. A
    // range whose bounds are not finite, or that the value's scale cannot
    // map (a logarithmic axis needs positive bounds), is refused with
    // YException before anything changes.
    static void SetupReal(YRangedParameter& parameter, YParameterOwner* owner, const YString& name,
                          const YString& shortName, const YString& helpText);
    static void SetupReal(YFloatPercentParameter& parameter, YParameterOwner* owner, const YString& name,
                          const YString& shortName, const YString& helpText);
    // Immediate; stored by item name; the default index selected.
    static void SetupChoice(YChoiceParameter& parameter, YParameterOwner* owner, const YString& name,
                            const YString& shortName, const YString& helpText, int32_t defaultIndex);
    // Immediate; on and the default set to defaultOn; the option byte and
    // the integer for the controls that show the switch.
    static void SetupSwitch(YBoolParameter& parameter, YParameterOwner* owner, const YString& name,
                            const YString& shortName, const YString& helpText, bool defaultOn,
                            int32_t integer, int32_t flag);
    // A section with a switch of its own; expanded.
    static void SetupSwitchedSection(YSectionParameter& section, YParameterOwner* owner, const YString& name,
                                     const YString& shortName, const YString& helpText, int32_t flag,
                                     bool defaultOn);
    // A real parameter over two variables of its controller: the value (what
    // hosts, undo and stores see) in valueCell, the current value (what
    // processing reads) in glideCell. The range is [minimum, maximum] in
    // either order and the default is valueCell's number; then SetupReal
    // without an owner, the key as short name, the controller's version and
    // plug-in. A refreshEvent, when given, refreshes the parameter
    // (ParameterRefreshCallback); every change goes on to the controller's
    // event. Bounds that are not finite are refused with YException before
    // anything changes.
    static void SetupBound(YRangedParameter& parameter, const YBindingController& controller,
                           const YString& name, const YString& key, double minimum, double maximum,
                           double& valueCell, double& glideCell, YEvent<YParameterEventRecord>* refreshEvent);
    // SetupBound that keeps the parameter's range and default.
    static void SetupBoundKeepRange(YRangedParameter& parameter, const YBindingController& controller,
                                    const YString& name, const YString& key, double& valueCell,
                                    double& glideCell, YEvent<YParameterEventRecord>* refreshEvent);
    // Only the names (SetupReal without an owner, the key as short name) and
    // the controller's version.
    static void SetupNamed(YRangedParameter& parameter, const YBindingController& controller,
                           const YString& name, const YString& key);
    // A handler: re-applies the parameter after its variable changed behind
    // it (SetState with edit and post, without force).
    void ParameterRefreshCallback(YParameterEventRecord*);
    // A section header without a switch: off, and left out of the host table.
    static void SetupSection(YSectionParameter& section, YParameterOwner* owner, const YString& name,
                             const YString& shortName, const YString& helpText, int32_t flag);

protected:
    // The first steps of every store: false when the parameter is not
    // stored, or when the store is a partial state (a preset, an undo
    // snapshot, a randomization) and the parameter stays out of presets.
    bool JoinsStore(const YXMLStore& store) const;
    // The key of this store: the short form when writing; when reading, the
    // form that the store marker names.
    YString GetStoreKeyFor(const YXMLStore& store, bool force) const;

    uint16_t options2 = kInitialOptions2;
    YSmallString name;

private:
    // What few parameters use: a record made when the first of its fields
    // is set, so that the thousands of parameters of a plug-in that never
    // show a control, a caption or an attachment do not carry them.
    struct Extras {
        YSmallString unprefixedName;
        YSmallString caption;
        Attachment attachments[kAttachmentCount];
        DisplayOptions display;
        YBoundControl* control = nullptr;
    };
    Extras& MakeExtras();

    std::unique_ptr<Extras> extras;
};
