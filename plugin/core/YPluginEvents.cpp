#include "plugin/core/YPluginEvents.h"

#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YAudioPluginBase.h"

YPluginEvents::YPluginEvents(YAudioPluginBase& owner) : plugin(owner) {
    reinitialised.ConnectMethod(this, &YPluginEvents::OnReinitialised);
    parametersChanged.ConnectMethod(this, &YPluginEvents::OnParametersChanged);
    guiSetup.ConnectMethod(this, &YPluginEvents::OnGUISetup);
    guiReady.ConnectMethod(this, &YPluginEvents::OnGUIReady);
    restart.ConnectMethod(this, &YPluginEvents::OnRestart);
    controllerReport.ConnectMethod(this, &YPluginEvents::OnControllerReport);
}

// The table operations inside take the parameter lock; it is taken first
// here so that every path keeps the one order: parameter, processing, ramp.
void YPluginEvents::OnReinitialised(YPluginEventRecord*) {
    YScopedLock parameters(plugin.Locks().GetParameterLock());
    YScopedLock processing(plugin.Locks().GetProcessingLock(), true, 1);
    YScopedLock ramp(plugin.Locks().GetRampLock(), true, 1);
    // Parameters of this plug-in or a child may have been made anew: rows
    // set aside by a running load must not come back.
    plugin.GetHostTable().RefuseRowsAside();
    plugin.ClearParameters();
    plugin.ResetArpeggiator();
}

void YPluginEvents::OnParametersChanged(YPluginEventRecord*) {
    if (plugin.GetHostTable().GetFlags() & YHostParameterTable::TableFlags::kRebuildSuppressed) return;
    YScopedLock parameters(plugin.Locks().GetParameterLock());
    YScopedLock processing(plugin.Locks().GetProcessingLock(), true, 1);
    YScopedLock ramp(plugin.Locks().GetRampLock(), true, 1);
    plugin.RebuildParameters();
}

// A host may load a state on another thread, which rebuilds (and deletes)
// modules and host rows under the top plug-in's parameter lock. The GUI
// never waits for a load: while one runs the set-up waits for a later tick.
void YPluginEvents::OnGUISetup(YPluginEventRecord*) {
    YAudioPluginBase* top = &plugin;
    if (auto* child = dynamic_cast<YAudioPlugin*>(&plugin)) top = &child->GetTopLevel();
    YTriedLock parameters(top->Locks().GetParameterLock(), 1);
    if (!parameters.Holds()) {
        YPluginEventRecord again;
        again.plugin = &plugin;
        guiSetup.PostUnlessPending(again);
        return;
    }
    plugin.SetupGUI();
}

void YPluginEvents::OnGUIReady(YPluginEventRecord*) {
    plugin.OnGUIReady();
}

void YPluginEvents::OnRestart(YPluginEventRecord*) {
    plugin.Restart();
}

void YPluginEvents::OnControllerReport(YPluginEventRecord* record) {
    plugin.OnControllerReport(record->argument & 0xff, record->argument >> 8);
}
