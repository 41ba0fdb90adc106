#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "editor/YMultiParameterControlSet.h"
#include "editor/YPluginStatusControl.h"
#include "graphics/YGeometry.h"
#include "graphics/YImageEntry.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YControl.h"
#include "gui/skin/YSkinSetValue.h"
#include "gui/skin/YValueBinding.h"
#include "plugin/core/YParameterMenu.h"

class YAudioPlugin;
class YAutomatable;
class YMenu;
class YPluginEditorPanel;
class YMultiParameter;
class YOrderControl;
class YValueBase;
class YWindowsModule;
class YSpectrumAnalyzer;
class YXMLItem;
struct YParameterEventRecord;
struct YPluginEventRecord;

// What the editor needs of its plug-in: its images and its remembered
// editor size.
// Threads: the GUI thread.
class YPluginEditorSource {
public:
    virtual ~YPluginEditorSource() = default;
    // Makes the module's GUI ready for the editor (window system, root
    // control, style) before contents are built; false leaves the editor
    // closed. The base starts it with no settings of its own; a YException
    // from the GUI's start passes on.
    virtual bool SetupEditorResources(YWindowsModule& module);
    // Registers the plug-in's images; runs before every panel is built.
    virtual void PrepareEditorImages() = 0;
    // The editor size the user left, in unscaled pixels; a side of 0 or
    // less means none.
    virtual YPoint GetRememberedEditorSize() const = 0;
    virtual void SetRememberedEditorSize(YPoint size) = 0;
    // Whether the user may resize the editor (the description's "resizable").
    virtual bool IsEditorResizable() const { return true; }
    // The GUI description (root element "plugin"), or null without one.
    virtual YXMLItem* GetGUIDescription() { return nullptr; }
    // The controls' parameters, numbered 1..count as the description's
    // numeric targets count them; null outside.
    virtual int32_t GetEditorParameterCount() const { return 0; }
    virtual YAutomatable* GetEditorParameter(int32_t) { return nullptr; }

    // What the settings menu shows and sets of the plug-in. Oversampling
    // as powers of two (0 = off).
    virtual int32_t GetOversamplingPower() const { return 0; }
    virtual int32_t GetMaxOversamplingPower() const { return 0; }
    virtual void SetOversamplingPower(int32_t) {}
    virtual bool SupportsSleepOnSilence() const { return false; }
    // Whether the status line says "Disabled": the plug-in's own setting
    // is on, it sleeps now, and its options or its missing owner allow it.
    virtual bool IsSleepStatusDisabled() const { return false; }
    virtual YString GetVersionText() const { return YString(); }
    // The menu's commands that the plug-in carries out (YSettingsCommand).
    // May throw a YException, which the menu shows.
    virtual void RunEditorCommand(int32_t, YPluginEditorPanel&) {}

    // The multiparameter behind a numeric target, null outside 1..count or
    // for a plug-in without multiparameters.
    virtual YMultiParameter* GetEditorMultiParameter(int32_t) { return nullptr; }
    // The plug-in core that undo, redo, restart and bypass act on, or null.
    virtual YAudioPlugin* GetEditorPlugin() { return nullptr; }
    // The value a named switch of the description shows ("a", "b",
    // "oversampling"), null for other names.
    virtual YValueBase* GetEditorSwitchValue(const YString&) { return nullptr; }
    // Checks the "presetid" of a preset button; throws "Unknown preset ID."
    // for one the plug-in does not have.
    virtual void CheckEditorPresetID(const YString&) {}
    // Runs a command button of the description that belongs to the plug-in
    // ("a", "b", "copyab", "random", "presetprev", "presetnext", "www",
    // "help", "email"); modifiers are the input event's bits, presetID the
    // button's "presetid". With Ctrl or Alt, "copyab" is the panel's own
    // (settings files) when the source has a plug-in core.
    virtual void RunEditorCommand(const YString&, uint8_t /*modifiers*/, const YString& /*presetID*/) {}
    // The oversampling switch chose a new value.
    virtual void OnEditorOversamplingChanged() {}
    // The GUI variant the user chose last ("GUI" of the product's
    // GlobalConfiguration.xml), 0 without one; and storing a new choice.
    virtual int32_t LoadEditorVariant() { return 0; }
    virtual void SaveEditorVariant(int32_t) {}
    // The analyzer of a description's "analyzer" element for slot 0..15,
    // replacing (and deleting) the one there. A source that feeds analyzers
    // moves it out; one that does not leaves it to the panel, which keeps
    // it for as long as the panel lives.
    virtual void TakeDescriptionAnalyzer(int32_t, std::unique_ptr<YSpectrumAnalyzer>&) {}
    // The editor's description goes (the editor closes or switches its GUI):
    // the analyzers it gave are deleted.
    virtual void ReleaseDescriptionAnalyzers() {}
    // The panel opening (its meters' displays go into container) and
    // closing (they let go of it before it is deleted).
    virtual void AttachEditorMeters(YControl* /*container*/) {}
    virtual void DetachEditorMeters() noexcept {}
    // The GUI tick while the editor is open: the meters take their
    // sources' current values and repaint.
    virtual void UpdateEditorMeters() {}
};

// One entry of the settings menu: its id, text and standard icon (-1:
// none); a separator has id kSeparator.
// The settings menu's commands that the plug-in carries out, by item id.
namespace YSettingsCommand {
constexpr int32_t kWebsite = 200, kDocumentation = 201, kContactSupport = 202, kPresetsFolder = 203,
                  kVersionCheck = 204, kSaveScreenshot = 210, kCopySettings = 220, kPasteSettings = 221;
} // namespace YSettingsCommand

struct YSettingsMenuEntry {
    static constexpr int32_t kSeparator = -1;
    int32_t id = kSeparator;
    YString text;
    int32_t icon = -1;
};

// The editor contents of a plug-in: paints its background image, keeps the
// editor at the image's aspect ratio, places its controls scaled with the
// editor's width (positions are background-image pixels; window pixels are
// image pixels times the zoom) and remembers the size in the plug-in.
// As the plug-in's status control it runs the plug-in's updates on the GUI
// tick while the editor is open in a host.
// Threads: the GUI thread.
class YPluginEditorPanel : public YPluginStatusControl {
public:
    YPluginEditorPanel(YControl* parent, const YString& id, YPluginEditorSource& source);
    // Waits for a handler that another thread runs, then forgets the
    // multiparameters' links to the controls that go with it.
    ~YPluginEditorPanel() override;

    // Fills the background list with the named image of the global registry
    // and its numbered size variants; throws "Main image is not available."
    // when there is none.
    void LoadBackground(const YString& name);
    // Builds the editor from the GUI description (root, else the source's):
    // the variant, its background, and one control per "control" element
    // at its "pos" (image pixels), bound to its target. A control that
    // cannot be built throws "Error loading control ..." and ends the load;
    // the controls before it stay. A second call during a load does nothing.
    // The first load starts with the variant the user chose last.
    void LoadGUIDescription(YXMLItem* root = nullptr);
    // The next GUI variant ("gui" button): the controls are rebuilt from it
    // and the choice is stored only when it loads; a variant that fails is
    // reported and the previous one is built again.
    void ReloadGUI();
    int32_t GetVariantIndex() const noexcept { return variantIndex; }
    // The first size: the remembered size held to the work area and the
    // image's aspect, times the style scale; without one the image size
    // times the zoom, which is half the window system's scale (the images
    // are drawn at twice the design size). The smallest size is half the
    // zoomed image.
    void ApplyFirstSize();

    // A requested size fitted to the image's aspect: a portrait image keeps
    // the height, any other the width; without an image the request.
    YPoint FitSizeToAspect(YPoint requested) const noexcept;
    // The largest variant's size, (0, 0) without one.
    YPoint GetImageSize() const noexcept;
    double GetZoom() const noexcept { return zoomX; }
    double GetControlZoom() const noexcept { return controlZoom; }

    // A control placed at rect (image pixels, inclusive); zoom, when given,
    // receives the control zoom at every arrangement.
    void AddControlRecord(YControl* control, double* zoom, YRect rect);
    int32_t GetControlRecordCount() const noexcept { return int32_t(records.size()); }
    YControl* GetRecordedControl(int32_t index) const noexcept { return records[size_t(index)].control; }

    void Arrange() override;
    // The image, its bottom band stretched over the height it does not
    // cover ("BottomStretch"), else the bottom colour there.
    void Paint(YDrawer& drawer) override;
    // "ResizingBorderSize" (image pixels) at the control zoom; the base's
    // grab size without one.
    int32_t GetResizeGrabSize() override;

    // The GUI item's layout settings.
    int32_t bottomStretch = 0;
    int32_t designHeight = 0;
    uint32_t bottomColor = 0;
    bool allowEnlarging = true, allowCentering = false;
    int32_t resizeBorder = -1;

    // Builds the settings menu, runs it at the pointer and carries out the
    // chosen command; a YException on the way is shown in the error box.
    void ShowSettingsMenu();
    // The entries in menu order; multis receives the parameter behind each
    // multiparameter entry (ids 1000 + k). Throws for a "menu" element
    // without "target".
    std::vector<YSettingsMenuEntry> BuildSettingsEntries(std::vector<YAutomatable*>& multis);
    void RunSettingsCommand(int32_t id, const std::vector<YAutomatable*>& multis);
    // Raised when the settings menu is asked for; its handler shows it.
    YEvent<YControlRecord> menuRequested;

private:
    void OnMenuRequested(YControlRecord*) { ShowSettingsMenu(); }
    void OnBackgroundRightClick(YClickRecord* record);
    // The plug-in's settings changed (a renamed module, say): repaint.
    void OnPluginSettingsChanged(YPluginEventRecord*);
    void OnGUITick(YTimerRecord*) { source.UpdateEditorMeters(); }

    struct ControlRecord {
        YControl* control;
        double* zoom;
        YRect rect;
    };

    // A named target's switch or command button, bound to its action.
    struct NamedAction {
        YControl* control;
        std::string name;
        YString presetID;
    };
    // A value control's press and release, told to the host as the
    // beginning and end of an edit.
    class Gesture : public YEventReceiver {
    public:
        Gesture(YControl& control, YAutomatable& parameter);

    private:
        void OnInput(YInputEventRecord* record);
        YControl& control;
        YAutomatable& parameter;
        bool touching = false;
        // The press of this button opened a menu; its release goes nowhere.
        int32_t menuButton = 0;
    };
    struct TriggerButton {
        YControl* control;
        YMultiParameter* multi;
    };

    // Builds and binds one "control" element at pos (image pixels); the
    // control and its zoom pair, or no control for a kind that is not built.
    YControl* CreateDescribedControl(YXMLItem& element, const YString& type, const YString& target,
                                     YPoint pos, double*& zoom);
    // A lock switch over the first listed multiparameter's preset lock,
    // which every listed one follows.
    YControl* CreateLock(YXMLItem& element, const std::string& target, double*& zoom);
    YControl* CreateNamedAction(YXMLItem& element, const YString& target, double*& zoom);
    const NamedAction* FindAction(const YControl* control) const;
    void RunCommand(const std::string& name, uint8_t modifiers, const YString& presetID);
    void InvalidateAll();
    void DetachMultiParameters();
    // The control set of a multiparameter, made on first use.
    YMultiParameterControlSet& ControlSetOf(YMultiParameter& multi);
    // Removes the controls, their records and bindings.
    void ClearControls();
    // Links the neighbours of every "Title enable button" multiparameter
    // with its group name (or none) to it as their group leader.
    void GroupMultiParameters();
    void OnCommandClicked(YClickRecord* record);
    void OnActionSwitched(YControlRecord* record);
    void OnTriggerPressed(YControlRecord* record);
    void OnMenuChosen(YControlRecord* record);
    void OnBypassSwitched(YControlRecord* record);
    void OnBypassPosted(YParameterEventRecord* record);
    void OnGUISwitch(YControlRecord* record);
    void OnTitleButtonChanged(YParameterEventRecord* record);
    void OnOrderItemSwitched(YControlRecord* record);
    void UpdateMultiParameterControls();
    // The order control's item switches: the multiparameters that
    // "enableparams" lists, one per item; throws when the list does not fit.
    void BindOrderSwitches(YOrderControl& order, YXMLItem& element);
    // The graph editor of an "analyzer" element.
    YControl* CreateAnalyzerControl(YXMLItem& element);
    YControl* CreateTunerControl(YXMLItem& element);

    YPluginEditorSource& source;
    // Destroyed before the controls (the base's children) they repaint.
    std::vector<std::unique_ptr<YValueBinding>> bindings;
    std::vector<std::unique_ptr<YSetValueTarget>> setTargets;
    std::vector<NamedAction> actions;
    std::vector<TriggerButton> triggers;
    // Destroyed before the controls they listen to.
    std::vector<std::unique_ptr<Gesture>> gestures;
    std::vector<YControl*> bypassSwitches;
    // Posted by the "gui" button; dropped with the panel.
    YEvent<YControlRecord> guiSwitch;
    bool bypassConnected = false;
    std::vector<YMultiParameter*> attachedMultiParameters;
    // The controls of each attached multiparameter, handed to it while the panel lives.
    std::vector<std::unique_ptr<YMultiParameterControlSet>> controlSets;
    // The control of the element before, which "followprevctrl" links to.
    YControl* previousControl = nullptr;
    // Analyzers no source took; destroyed before their editors (the base's
    // children), which they detach.
    struct AnalyzerDeleter {
        void operator()(YSpectrumAnalyzer* analyzer) const noexcept;
    };
    std::vector<std::unique_ptr<YSpectrumAnalyzer, AnalyzerDeleter>> keptAnalyzers;
    bool loading = false;
    bool variantRead = false;
    // The selected GUI variant, brought into 0..GUICount-1 by each load.
    int32_t variantIndex = 0;
    YImageVariantList images;
    std::vector<ControlRecord> records;
    double zoomX = 0, zoomY = 0;
    double controlZoom = 1.0;
    YRect imageRect;
};
