#pragma once
#include <cstdint>

#include "plugin/core/YPluginUpdateRequests.h"
#include "runtime/YEvent.h"

class YAudioPluginBase;

// The argument of the plug-in's own events.
struct YPluginEventRecord {
    YPendingEventQueue* postedTo = nullptr;
    YAudioPluginBase* plugin = nullptr;
    int32_t argument = 0;
};

// The argument of the plug-in's parameter-touch event: a host row and its value.
struct YPluginTouchRecord {
    YPendingEventQueue* postedTo = nullptr;
    int32_t index = -1;
    double value = 0;
};

// The ten events through which a plug-in carries work to the GUI side, and
// the handlers that construction connects to them: reinitialised empties the
// host table, parameters changed rebuilds it (unless rebuilds are
// suppressed), and GUI set-up, GUI-ready, restart and controller-report run
// the plug-in's operations of those names. A child's events are connected
// to its parent's. Besides them the parameter-touch event and the requests
// for the plug-in's ProcessUpdate.
// Threads: posted from any thread; the handlers run on the GUI tick or on
// the UI thread that executes an event at once. Update requests are raised
// on any thread and taken on the UI thread.
class YPluginEvents : public YEventReceiver {
public:
    explicit YPluginEvents(YAudioPluginBase& plugin);

    YEvent<YPluginEventRecord> reinitialised;
    YEvent<YPluginEventRecord> parametersChanged;
    YEvent<YPluginEventRecord> thirdEvent;
    YEvent<YPluginEventRecord> guiSetup;
    YEvent<YPluginEventRecord> guiReady;
    YEvent<YPluginEventRecord> restart;
    YEvent<YPluginEventRecord> eighthEvent;
    YEvent<YPluginEventRecord> controllerReport;
    YEvent<YPluginEventRecord> lastEvent;
    YEvent<YPluginEventRecord> setupEvent;
    // A module's input level changed (the saturator's level marker); a
    // display connects to it, and the module measures the level only while
    // something listens.
    YEvent<YPluginEventRecord> levelChanged;
    // The plug-in's settings changed: ProcessUpdate took a settings request
    // and ran OnSettingsChanged; an open editor repaints. Runs at once on
    // the UI thread.
    YEvent<YPluginEventRecord> settingsChanged;
    // A reader attached to the plug-in's meter signals or an ancestor's:
    // the block road lets the plug-in make the room its meter feeds need.
    // A parent's reaches every child's, so one call covers the tree. Runs
    // at once on the UI thread.
    YEvent<YPluginEventRecord> meterReaderAttached;
    // A parameter was touched (OnParameterTouched); runs at once.
    YEvent<YPluginTouchRecord> parameterTouched;
    // What the next ProcessUpdate on the UI thread has to do.
    YPluginUpdateRequests updateRequests;

private:
    void OnReinitialised(YPluginEventRecord* record);
    void OnParametersChanged(YPluginEventRecord* record);
    void OnGUISetup(YPluginEventRecord* record);
    void OnGUIReady(YPluginEventRecord* record);
    void OnRestart(YPluginEventRecord* record);
    void OnControllerReport(YPluginEventRecord* record);

    YAudioPluginBase& plugin;
};
