#pragma once
#include <cstdint>

struct YXMLStore;

// What the state store asks of the multiparameters, modulators, controllers,
// arpeggiator and locked-parameter entries. Each does nothing here (or
// reports that nothing is there); the plug-in derives from this interface so
// that those subsystems fill it in once they exist.
// Threads: the UI thread, inside the state store.
class YPluginStateHooks {
public:
    // The before-load hook.
    virtual void BeforeStateLoad() {}
    // Every multiparameter and modulator loses its links; MIDI controllers
    // (unless kept across presets) and note controllers are reset.
    virtual void ResetBeforeLoad(bool /*preset*/) {}
    virtual int32_t GetMultiParameterObjectCount() const { return 0; }
    virtual bool MultiParameterHasSettings(int32_t) { return false; }
    virtual void StoreMultiParameterSettings(int32_t, YXMLStore&) {}
    virtual void StoreMultiParameterValues(int32_t, YXMLStore&) {}
    virtual void ResetMultiParameter(int32_t) {}
    // After the values pass: each multiparameter's list of the
    // multiparameters that control it is rebuilt from the links.
    virtual void RegisterMultiParameterControls() {}
    // The compact state: the current values, and a read of count values.
    virtual void GetMultiParameterValues(double*) {}
    virtual void ApplyCompactMultiParameterValues(const double*, int32_t /*count*/, bool /*preset*/) {}
    virtual int32_t GetModulatorObjectCount() const { return 0; }
    // Every modulator whose settings differ from a new one's is stored, with
    // or without links in use.
    virtual bool ModulatorHasSettings(int32_t) { return false; }
    virtual void StoreModulatorSettings(int32_t, YXMLStore&) {}
    virtual void StoreModulatorValues(int32_t, YXMLStore&) {}
    virtual void ResetModulator(int32_t) {}
    // Called between the settings pass and the values pass of a load.
    virtual void AfterModulatorSettings() {}
    // After the outermost load, once every table of the tree is built
    // again: what served only the load's link lookups (each table's lookup
    // by name) goes; members pass it on.
    virtual void AfterLoadSettled() {}
    virtual void StoreControllers(YXMLStore&) {}
    virtual bool HasArpeggiator() const { return false; }
    virtual void StoreArpeggiator(YXMLStore&) {}
    // The locked-parameter list's entries under "Parameter"; after a preset
    // the entries only look their parameters up again.
    virtual void StoreParamLockEntries(YXMLStore&) {}
    virtual void ResolveParamLockTargets() {}

protected:
    ~YPluginStateHooks() = default;
};
