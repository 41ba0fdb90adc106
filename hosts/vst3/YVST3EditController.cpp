/*
 * Keeps the state a VST3 host hands to an edit controller and answers its parameter questions from
 * one parameter container. The host context arrives in initialize and the component handler in
 * setComponentHandler; each is held with a reference until it is replaced, terminate runs or the
 * object is destroyed. Values cross the interface normalized, and the container converts them to
 * and from plain values for display and text entry. State, views, help and the about box get
 * neutral refusals here, for a derived class to override.
 */
#include "hosts/vst3/YVST3EditController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "hosts/vst3/YVST3Strings.h"

// After terminate both pointers are null, so this releases something only when the host skipped
// that call or set a handler afterwards.
YVST3EditController::~YVST3EditController() {
    if (componentHandler) componentHandler->release();
    if (hostContext) hostContext->release();
}

// The two controller interfaces are separate base subobjects, so each needs its own cast. FUnknown
// and IPluginBase go through IEditController, which gives one stable identity.
vst3::tresult YVST3EditController::queryInterface(const vst3::TUID iid, void** obj) {
    if (!obj) return vst3::kInvalidArgument;
    void* found = nullptr;
    if (vst3::SameUid(iid, vst3::IEditController::iid) || vst3::SameUid(iid, vst3::IPluginBase::iid) ||
        vst3::SameUid(iid, vst3::FUnknown::iid))
        found = static_cast<vst3::IEditController*>(this);
    else if (vst3::SameUid(iid, vst3::IEditController2::iid))
        found = static_cast<vst3::IEditController2*>(this);
    *obj = found;
    if (!found) return vst3::kNoInterface;
    addRef();
    return vst3::kResultOk;
}

uint32_t YVST3EditController::addRef() {
    // Relaxed order is enough, since whoever adds a reference already holds one.
    return referenceCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32_t YVST3EditController::release() {
    // acq_rel makes the writes of threads that released earlier visible before the delete.
    const uint32_t left = referenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

// A non-null hostContext is the mark of being initialised, so after a null context another call is
// still accepted.
vst3::tresult YVST3EditController::initialize(vst3::FUnknown* context) {
    if (hostContext) return vst3::kResultFalse;
    hostContext = context;
    if (hostContext) hostContext->addRef();
    return vst3::kResultOk;
}

// Each step leaves nothing behind, so a second call has nothing to release.
vst3::tresult YVST3EditController::terminate() {
    parameters.Clear();
    setComponentHandler(nullptr);
    if (hostContext) {
        hostContext->release();
        hostContext = nullptr;
    }
    return vst3::kResultOk;
}

vst3::tresult YVST3EditController::setComponentState(vst3::IBStream*) {
    return vst3::kNotImplemented;
}

vst3::tresult YVST3EditController::setState(vst3::IBStream*) {
    return vst3::kNotImplemented;
}

vst3::tresult YVST3EditController::getState(vst3::IBStream*) {
    return vst3::kNotImplemented;
}

int32_t YVST3EditController::getParameterCount() {
    return parameters.Count();
}

vst3::tresult YVST3EditController::getParameterInfo(int32_t paramIndex, vst3::ParameterInfo& info) {
    return parameters.GetInfo(paramIndex, info);
}

vst3::tresult YVST3EditController::getParamStringByValue(vst3::ParamID id, vst3::ParamValue valueNormalized,
                                                         vst3::String128 string) {
    const vst3::ParameterInfo* info = parameters.Find(id);
    if (!info || !string) return vst3::kResultFalse;
    // Stepped parameters print as whole numbers, with any fraction cut off; others get four
    // decimals, so 0.5 gives "0.5000". A value that is not finite prints as "0.0000".
    const double plain = parameters.ToPlain(id, valueNormalized);
    char text[64];
    if (info->stepCount > 0)
        std::snprintf(text, sizeof text, "%d", int(plain));
    else
        std::snprintf(text, sizeof text, "%.4f", std::isfinite(plain) ? plain : 0.0);
    WidenVST3Text(string, 128, text);
    return vst3::kResultOk;
}

// Reads a plain value and normalizes it; on refusal valueNormalized stays as it was. "12.5 dB"
// reads as 12.5 because strtod stops at the space, while "abc" is refused since nothing was read,
// and "inf" because it is not finite.
vst3::tresult YVST3EditController::getParamValueByString(vst3::ParamID id, vst3::TChar* string,
                                                         vst3::ParamValue& valueNormalized) {
    if (!parameters.Find(id) || !string) return vst3::kResultFalse;
    std::string narrow;
    for (const char16_t unit : ReadVST3Text(string, 128)) {
        // strtod takes bytes, so only ASCII can be narrowed without changing the text.
        if (unit > 0x7F) return vst3::kResultFalse;
        narrow.push_back(char(unit));
    }
    char* end = nullptr;
    const double plain = std::strtod(narrow.c_str(), &end);
    if (end == narrow.c_str() || !std::isfinite(plain)) return vst3::kResultFalse;
    // A number beyond the parameter's range ends at the nearest limit instead of being refused.
    valueNormalized = std::clamp(parameters.ToNormalized(id, plain), 0.0, 1.0);
    return vst3::kResultOk;
}

vst3::ParamValue YVST3EditController::normalizedParamToPlain(vst3::ParamID id,
                                                             vst3::ParamValue valueNormalized) {
    return parameters.ToPlain(id, valueNormalized);
}

vst3::ParamValue YVST3EditController::plainParamToNormalized(vst3::ParamID id, vst3::ParamValue plainValue) {
    return parameters.ToNormalized(id, plainValue);
}

vst3::ParamValue YVST3EditController::getParamNormalized(vst3::ParamID id) {
    return parameters.GetNormalized(id);
}

vst3::tresult YVST3EditController::setParamNormalized(vst3::ParamID id, vst3::ParamValue value) {
    return parameters.SetNormalized(id, value);
}

vst3::tresult YVST3EditController::setComponentHandler(vst3::IComponentHandler* handler) {
    // Without this exit, setting the same handler again could drop its last reference before
    // addRef takes a new one.
    if (handler == componentHandler) return vst3::kResultTrue;
    if (componentHandler) componentHandler->release();
    componentHandler = handler;
    if (componentHandler) componentHandler->addRef();
    return vst3::kResultTrue;
}

vst3::IPlugView* YVST3EditController::createView(vst3::FIDString) {
    return nullptr;
}

vst3::tresult YVST3EditController::setKnobMode(vst3::KnobMode mode) {
    knobMode = mode;
    return vst3::kResultOk;
}

vst3::tresult YVST3EditController::openHelp(vst3::TBool) {
    return vst3::kResultFalse;
}

vst3::tresult YVST3EditController::openAboutBox(vst3::TBool) {
    return vst3::kResultFalse;
}
