/*
 * Holds normalized parameter values and carries them between the host, the data model and the
 * algorithm's context fields. A value set by SetParameterNormalizedValue is clamped, stored and
 * posted to the controller; when the host hands it back through UpdateParameterNormalizedValue its
 * packet turns dirty, and the next DispatchPackets sends it on. Initialize has to come first,
 * because it stores the controller these steps use. Chunk reads work in pairs: GetChunkSize
 * announces a size, and GetChunk writes no more than that. The view follows a similar order,
 * effect first and container second.
 */
#include "hosts/aax/YAAXInterfaces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace aax {

// The default passes through SetNormalizedValue, so it obeys the same rules as later values: a
// switch created with 0.7 starts at 1 and has 1 as its default. A non-finite default leaves both
// at 0.
Parameter::Parameter(std::string parameterId, std::string parameterName, double defaultNormalized,
                     bool isAutomatable, bool isTwoState)
    : id(std::move(parameterId)), name(std::move(parameterName)), defaultValue(0), value(0),
      steps(isTwoState ? 2 : 0), automatable(isAutomatable), twoState(isTwoState), discrete(isTwoState) {
    SetNormalizedValue(defaultNormalized);
    defaultValue = value;
}

bool Parameter::SetNormalizedValue(double normalized) noexcept {
    // Tested before the clamp, since std::clamp would let a NaN through.
    if (!std::isfinite(normalized)) return false;
    double v = std::clamp(normalized, 0.0, 1.0);
    if (twoState) v = v >= 0.5 ? 1.0 : 0.0;
    // Compared after clamping and snapping: moving a switch from 1 to 0.8 is no change.
    const bool changed = v != value;
    value = v;
    return changed;
}

// Formats the value passed in, not the stored one: 0.12345 gives "0.123", and a non-finite value
// reads as zero.
std::string Parameter::ValueString(double normalized) const {
    if (twoState) return normalized >= 0.5 ? "on" : "bypass";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", std::isfinite(normalized) ? normalized : 0.0);
    return text;
}

double Parameter::TaperToNormalized(double real, double minimum, double maximum) noexcept {
    // Equal limits would divide by zero below. Otherwise 5 in 0 .. 20 gives 0.25; the result is
    // not clamped, so 30 gives 1.5.
    if (minimum == maximum) return 0.5;
    return (real - minimum) / (maximum - minimum);
}

void ParameterManager::Add(std::unique_ptr<Parameter> parameter) {
    // Null is dropped here, so the loops over the list can dereference its entries unchecked.
    if (parameter) parameters.push_back(std::move(parameter));
}

// Searches by text in order of adding, so the first of two equal ids wins. The pointer stays good
// while the list grows, because the list holds owning pointers and not the parameters themselves.
Parameter* ParameterManager::Find(ParamID id) const noexcept {
    if (!id) return nullptr;
    for (const auto& p : parameters)
        if (p->Id() == id) return p.get();
    return nullptr;
}

Parameter* ParameterManager::At(int32_t index) const noexcept {
    return index >= 0 && index < Count() ? parameters[size_t(index)].get() : nullptr;
}

void PacketDispatcher::RegisterPacket(ParamID id, FieldIndex field) {
    // A packet starts dirty, so the first Dispatch posts the initial value without waiting for a
    // change.
    if (id) packets.push_back({id, field, true});
}

// Goes on after a match, because one parameter may be registered for several fields.
void PacketDispatcher::SetDirty(ParamID id) noexcept {
    if (!id) return;
    for (Packet& p : packets)
        if (p.id == id) p.dirty = true;
}

void PacketDispatcher::Dispatch(const ParameterManager& parameters, IController& controller) {
    for (Packet& p : packets) {
        if (!p.dirty) continue;
        const Parameter* parameter = parameters.Find(p.id.c_str());
        // The packet stays dirty and goes out once a parameter with its id has been added.
        if (!parameter) continue;
        p.dirty = false;
        // Both forms fill four bytes, so the receiving field must know whether it holds an integer
        // or a float: a switch that is on sends integer 1, a value of 0.25 sends the float 0.25.
        uint8_t bytes[4];
        if (parameter->TwoState()) {
            const int32_t on = parameter->GetNormalizedValue() >= 0.5 ? 1 : 0;
            std::memcpy(bytes, &on, 4);
        } else {
            const float v = float(parameter->GetNormalizedValue());
            std::memcpy(bytes, &v, 4);
        }
        controller.PostPacket(p.field, bytes, 4);
    }
}

// --- EffectParameters ---

Result EffectParameters::Initialize(IController* controller, ITransport* transport) {
    // Without a controller nothing is stored and EffectInit does not run; a null transport is
    // accepted.
    if (!controller) return AAX_ERROR_NULL_OBJECT;
    this->hostController = controller;
    this->hostTransport = transport;
    return EffectInit();
}

Result EffectParameters::NotificationReceived(CTypeID, const void*, uint32_t) {
    return AAX_SUCCESS;
}

Result EffectParameters::ResetFieldData(FieldIndex, void*, uint32_t) {
    return AAX_SUCCESS;
}

Result EffectParameters::GetNumberOfParameters(int32_t* count) const {
    if (!count) return AAX_ERROR_NULL_OBJECT;
    *count = parameters.Count();
    return AAX_SUCCESS;
}

Result EffectParameters::GetParameterName(ParamID id, TextObject* name) {
    const Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!name) return AAX_ERROR_NULL_OBJECT;
    name->Set(p->Name().c_str());
    return AAX_SUCCESS;
}

Result EffectParameters::GetParameterNameOfLength(ParamID id, TextObject* name, int32_t length) {
    const Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!name) return AAX_ERROR_NULL_OBJECT;
    // A negative length counts as 0 and gives empty text, where the bare cast to size_t would have
    // kept the whole name.
    name->Set(p->Name().substr(0, size_t(std::max(length, int32_t(0)))).c_str());
    return AAX_SUCCESS;
}

Result EffectParameters::GetParameterDefaultNormalizedValue(ParamID id, double* value) {
    const Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!value) return AAX_ERROR_NULL_OBJECT;
    *value = p->GetDefaultNormalizedValue();
    return AAX_SUCCESS;
}

Result EffectParameters::GetParameterStringFromValue(ParamID id, double value, TextObject* text,
                                                     int32_t maximumLength) {
    const Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!text) return AAX_ERROR_NULL_OBJECT;
    text->Set(p->ValueString(value).substr(0, size_t(std::max(maximumLength, int32_t(0)))).c_str());
    return AAX_SUCCESS;
}

Result EffectParameters::GetParameterNormalizedValue(ParamID id, double* value) {
    const Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!value) return AAX_ERROR_NULL_OBJECT;
    *value = p->GetNormalizedValue();
    return AAX_SUCCESS;
}

Result EffectParameters::SetParameterNormalizedValue(ParamID id, double value) {
    Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (!std::isfinite(value)) return AAX_SUCCESS;
    p->SetNormalizedValue(value);
    // Posts the stored value, so a request for 1.3 goes out as 1.0. The packet is not marked here;
    // that waits for the host's answer.
    if (hostController) hostController->PostSetValueRequest(id, p->GetNormalizedValue());
    return AAX_SUCCESS;
}

Result EffectParameters::SetParameterNormalizedRelative(ParamID id, double change) {
    Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    // The sum is clamped by the setter, 0.9 plus 0.3 ending at 1.0. The call is virtual, so an
    // override of the setter takes part.
    return SetParameterNormalizedValue(id, p->GetNormalizedValue() + change);
}

Result EffectParameters::UpdateParameterNormalizedValue(ParamID id, double value, UpdateSource) {
    Parameter* p = parameters.Find(id);
    if (!p) return AAX_ERROR_INVALID_PARAMETER_ID;
    if (p->SetNormalizedValue(value)) ++changeCounter;
    // Marked even when the value did not change: after a set request the parameter already holds
    // what the host hands back, yet the context field still needs it.
    dispatcher.SetDirty(id);
    return AAX_SUCCESS;
}

Result EffectParameters::TouchParameter(ParamID id) {
    // An unknown id is refused before the host hears of it.
    if (!parameters.Find(id)) return AAX_ERROR_INVALID_PARAMETER_ID;
    return hostController ? hostController->TouchParameter(id) : AAX_ERROR_NULL_OBJECT;
}

Result EffectParameters::ReleaseParameter(ParamID id) {
    if (!parameters.Find(id)) return AAX_ERROR_INVALID_PARAMETER_ID;
    return hostController ? hostController->ReleaseParameter(id) : AAX_ERROR_NULL_OBJECT;
}

void EffectParameters::DispatchPackets() {
    // Without a controller the packets keep their dirty marks for a later call.
    if (hostController) dispatcher.Dispatch(parameters, *hostController);
}

// --- The parameter chunk: per parameter its zero-terminated id and its value
// as an 8-byte double ---

namespace {
constexpr CTypeID kParameterChunk = FourCC("elck");
}

// An entry for id "3" takes 10 bytes: the character, the zero and the 8 bytes of the double in the
// machine's own byte order. The total depends on the ids alone, so changing values between
// GetChunkSize and GetChunk does not alter it.
std::vector<uint8_t> EffectParameters::ParameterChunk() const {
    std::vector<uint8_t> bytes;
    for (int32_t i = 0; i < parameters.Count(); ++i) {
        const Parameter& p = *parameters.At(i);
        bytes.insert(bytes.end(), p.Id().begin(), p.Id().end());
        bytes.push_back(0);
        const double v = p.GetNormalizedValue();
        const auto* raw = reinterpret_cast<const uint8_t*>(&v);
        bytes.insert(bytes.end(), raw, raw + sizeof v);
    }
    return bytes;
}

Result EffectParameters::GetNumberOfChunks(int32_t* count) const {
    if (!count) return AAX_ERROR_NULL_OBJECT;
    *count = 1;
    return AAX_SUCCESS;
}

Result EffectParameters::GetChunkIDFromIndex(int32_t index, CTypeID* id) const {
    if (!id) return AAX_ERROR_NULL_OBJECT;
    *id = index == 0 ? kParameterChunk : 0;
    return index == 0 ? AAX_SUCCESS : AAX_ERROR_INVALID_CHUNK_INDEX;
}

Result EffectParameters::GetChunkSize(CTypeID id, uint32_t* size) {
    if (!size) return AAX_ERROR_NULL_OBJECT;
    if (id != kParameterChunk) return AAX_ERROR_INVALID_CHUNK_INDEX;
    *size = uint32_t(ParameterChunk().size());
    announcedChunkSize = int64_t(*size);
    return AAX_SUCCESS;
}

Result EffectParameters::GetChunk(CTypeID id, Chunk* chunk) {
    if (!chunk) return AAX_ERROR_NULL_OBJECT;
    if (id != kParameterChunk) return AAX_ERROR_INVALID_CHUNK_INDEX;
    const std::vector<uint8_t> bytes = ParameterChunk();
    const int64_t announced = announcedChunkSize;
    // One announcement serves one GetChunk; the next needs a new GetChunkSize.
    announcedChunkSize = -1;
    // The record was allocated for the announced size.
    if (announced < 0 || int64_t(bytes.size()) > announced) {
        chunk->size = 0;
        return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    }
    chunk->chunkId = id;
    chunk->size = int32_t(bytes.size());
    if (!bytes.empty()) std::memcpy(chunk->Data(), bytes.data(), bytes.size());
    return AAX_SUCCESS;
}

Result EffectParameters::SetChunk(CTypeID id, const Chunk* chunk) {
    if (!chunk) return AAX_ERROR_NULL_OBJECT;
    if (id != kParameterChunk) return AAX_ERROR_INVALID_CHUNK_INDEX;
    if (chunk->size < 0) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
    // Parsed whole first: a damaged chunk changes nothing.
    struct Entry {
        std::string id;
        double value;
    };
    std::vector<Entry> entries;
    const uint8_t* at = chunk->Data();
    const uint8_t* end = at + chunk->size;
    while (at < end) {
        const auto* zero = static_cast<const uint8_t*>(std::memchr(at, 0, size_t(end - at)));
        // The id's zero must lie inside the chunk with a whole double behind it: "3", the zero and
        // 7 more bytes are refused. A chunk of size 0 skips the loop and succeeds without changes.
        if (!zero || end - (zero + 1) < int64_t(sizeof(double))) return AAX_ERROR_INCORRECT_CHUNK_SIZE;
        Entry e{std::string(reinterpret_cast<const char*>(at), size_t(zero - at)), 0};
        // Copied bytewise, because the double follows an id of varying length and may be
        // unaligned.
        std::memcpy(&e.value, zero + 1, sizeof(double));
        entries.push_back(std::move(e));
        at = zero + 1 + sizeof(double);
    }
    // Ids unknown to this effect are skipped. The setter is virtual, so in a derived class a
    // loaded value takes the same path as one set by the host.
    for (const Entry& e : entries)
        if (parameters.Find(e.id.c_str())) SetParameterNormalizedValue(e.id.c_str(), e.value);
    return AAX_SUCCESS;
}

Result EffectGUI::Initialize(EffectParameters* effect) {
    if (!effect) return AAX_ERROR_NULL_OBJECT;
    // Stored before the contents are made, so that CreateViewContents can reach the effect.
    effectParameters = effect;
    CreateViewContents();
    return AAX_SUCCESS;
}

Result EffectGUI::SetViewContainer(IViewContainer* container) {
    // The old container is still stored while DeleteViewContainer runs, so an override can use it.
    // Handing over the same container again takes the view out and embeds it anew.
    if (viewContainer) DeleteViewContainer();
    viewContainer = container;
    if (viewContainer) CreateViewContainer();
    return AAX_SUCCESS;
}

} // namespace aax
