#pragma once
#include <atomic>

#include "hosts/vst3/YVST3Interfaces.h"
#include "hosts/vst3/YVST3ParameterContainer.h"

// The edit-controller half every VST3 object of ours builds on: reference
// counting, the host context, the component handler and the parameter list,
// with the neutral answers of IEditController and IEditController2. A class
// that adds further interfaces (the component) overrides queryInterface,
// addRef and release, forwarding to this class's versions for the ones here.
// The object deletes itself when the last reference is released.
// Threads: the host's UI thread; addRef and release from any thread.
class YVST3EditController : public vst3::IEditController, public vst3::IEditController2 {
public:
    YVST3EditController() = default;
    YVST3EditController(const YVST3EditController&) = delete;
    YVST3EditController& operator=(const YVST3EditController&) = delete;

    // FUnknown: IEditController, IEditController2, IPluginBase, FUnknown.
    vst3::tresult queryInterface(const vst3::TUID iid, void** obj) override;
    uint32_t addRef() override;
    uint32_t release() override;

    // IPluginBase: keeps the host context; kResultFalse when already
    // initialised. terminate drops the parameters, the handler and the context.
    vst3::tresult initialize(vst3::FUnknown* context) override;
    vst3::tresult terminate() override;

    // IEditController
    vst3::tresult setComponentState(vst3::IBStream* state) override;
    vst3::tresult setState(vst3::IBStream* state) override;
    vst3::tresult getState(vst3::IBStream* state) override;
    int32_t getParameterCount() override;
    vst3::tresult getParameterInfo(int32_t paramIndex, vst3::ParameterInfo& info) override;
    vst3::tresult getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                        vst3::String128 string) override;
    vst3::tresult getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                        vst3::ParamValue& valueNormalized) override;
    vst3::ParamValue normalizedParamToPlain(vst3::ParamID id, vst3::ParamValue valueNormalized) override;
    vst3::ParamValue plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) override;
    vst3::ParamValue getParamNormalized(vst3::ParamID id) override;
    vst3::tresult setParamNormalized(vst3::ParamID id, vst3::ParamValue value) override;
    vst3::tresult setComponentHandler(vst3::IComponentHandler* handler) override;
    vst3::IPlugView* createView(vst3::FIDString name) override;

    // IEditController2
    vst3::tresult setKnobMode(vst3::KnobMode mode) override;
    vst3::tresult openHelp(vst3::TBool onlyCheck) override;
    vst3::tresult openAboutBox(vst3::TBool onlyCheck) override;

    vst3::FUnknown* GetHostContext() const noexcept { return hostContext; }
    vst3::IComponentHandler* GetComponentHandler() const noexcept { return componentHandler; }
    vst3::KnobMode GetKnobMode() const noexcept { return knobMode; }
    YVST3ParameterContainer& Parameters() noexcept { return parameters; }

protected:
    virtual ~YVST3EditController();

private:
    std::atomic<uint32_t> referenceCount{1};
    vst3::FUnknown* hostContext = nullptr;
    vst3::IComponentHandler* componentHandler = nullptr;
    vst3::KnobMode knobMode = 0;
    YVST3ParameterContainer parameters;
};
