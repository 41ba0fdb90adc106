// The AAX adapter's life, parameters, chunks and notifications; the block
// and the transport are in YAudioPluginAAXAdapter_Process.cpp.
#include "hosts/aax/YAudioPluginAAXAdapter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "editor/YPluginEditorWindow.h"
#include "hosts/aax/YAAXGUI.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginAutomation.h"
#include "product/YProductIdentity.h"

namespace YAudioPluginAAXAdapterDetail {

// Hosts set values from the end of a block on.
constexpr int32_t kImmediateOffset = 0x7FFFFFFF;

// Text for the host: 8-bit, accents folded.
void SetText(aax::TextObject* object, const YString& text) {
    // The buffer comes with a size, so the bytes are first copied into a string, which adds the
    // terminating zero that Set needs.
    const YBuffer bytes = ToAnsiBuffer(text, false);
    object->Set(std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())).c_str());
}

// A row's id is its decimal number, row 12 being "12"; RowOf turns it back.
std::string RowId(int32_t row) {
    return std::to_string(row);
}

} // namespace YAudioPluginAAXAdapterDetail

using namespace YAudioPluginAAXAdapterDetail;

YAudioPluginAAXAdapter::YAudioPluginAAXAdapter(YAudioPlugin* newPlugin) {
    GuardBorder("YAudioPluginAAXAdapter::YAudioPluginAAXAdapter", [&] {
        // When Attach fails, constructed stays false and ReportLatency sends nothing to the host.
        if (!Attach(newPlugin, YString::ConstructAnsi("AAX"))) return;
        // Calls the base by name, because the override adds the state chunk to this very count.
        EffectParameters::GetNumberOfChunks(&sdkChunkCount);
        hostProductName = YString::ConstructAnsi("ProTools");
        // An AAX host never says how long its blocks get: the plug-in's
        // scratch memory is sized for the longest block taken without allocating.
        GetPlugin()->GetConfiguration().hostMaxBlockSize = kMaximumBlockSize;
        // A starting value only: EffectInit replaces it with the controller's rate.
        SetSampleRate(44100.0);
        ApplyChannelCounts(false);
        constructed = true;
    });
    // A border of its own, so that this step also runs when the body above returned early.
    GuardBorder("YAudioPluginAAXAdapter::YAudioPluginAAXAdapter", [&] { CheckHostQuirks(); });
}

// registeredView is cleared before AdapterGone runs, so a call that comes back during the teardown
// finds no view.
YAudioPluginAAXAdapter::~YAudioPluginAAXAdapter() {
    // A view the host keeps longer loses its contents with the plug-in.
    if (YAAXGUI* view = std::exchange(registeredView, nullptr)) view->AdapterGone();
}

aax::EffectParameters* YAAXDispatchCreateInstance(const char* productName, const char* category) {
    // A YException was already shown to the user by the create function.
    return GuardBorder("AAX Plugin main", static_cast<aax::EffectParameters*>(nullptr),
                       [&]() -> aax::EffectParameters* {
                           // The unique_ptr owns the plug-in until the adapter is built, so an
                           // exception from the constructor frees it. Only then does release give
                           // it up.
                           std::unique_ptr<YAudioPlugin> plugin = CreateProductPlugin(productName, category);
                           if (!plugin) return nullptr;
                           auto* adapter = new YAudioPluginAAXAdapter(plugin.get());
                           plugin.release();
                           return adapter;
                       });
}

// --- Set-up ---

aax::Result YAudioPluginAAXAdapter::EffectInit() {
    GuardBorder("YAudioPluginAAXAdapter::EffectInit", [&] {
        if (!HostController()) return;
        double rate = 0;
        // If the host gives no rate, the one set before stays in force.
        if (HostController()->GetSampleRate(&rate) == aax::AAX_SUCCESS) SetSampleRate(rate);
        ApplyChannelCounts(false);
        // A second initialisation keeps the parameters the host already knows.
        if (Parameters().Count() > 0) {
            PreparePlugin();
            return;
        }
        // The bypass must be added first: row i then sits at index i + 1 of the manager, which
        // FindParameter counts on.
        Parameters().Add(std::make_unique<aax::Parameter>(kMasterBypassId, "Master Bypass", 0.0, true, true));
        YAudioPlugin* p = GetPlugin();
        int32_t count = 0;
        if (p) {
            // The lock covers the count alone; ReadRow takes it again for each row below.
            YScopedLock hold(p->Locks().GetParameterLock());
            count = p->GetHostTable().GetHostParameterCount();
        }
        for (int32_t i = 0; i < count; ++i) {
            YString name;
            double defaultValue = 0.0, current = 0.0;
            int32_t steps = 0;
            // When ReadRow answers false, the row is still added, with an empty name and zeros, so
            // that the later rows keep their places.
            ReadRow(i, [&](YAutomatable& a, const YHostParameterTable& table) {
                name = table.GetParameterName(i, false);
                defaultValue = a.GetDefaultNormalized();
                current = a.GetValueNormalized();
                steps = a.GetStepCount();
            });
            // The name is cut to kNameLength characters before it is converted to bytes.
            const YBuffer bytes = ToAnsiBuffer(name.Mid(0, std::min(name.Length(), kNameLength)), false);
            auto parameter = std::make_unique<aax::Parameter>(
                RowId(i),
                std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(bytes.GetSize())),
                defaultValue, true, false);
            // The constructor started the parameter at its default. The plug-in may already stand
            // elsewhere, say at 0.8 with a default of 0.5, and the host should see 0.8.
            parameter->SetNormalizedValue(current);
            // A step count of 0 leaves the parameter continuous.
            if (steps > 0) {
                parameter->SetNumberOfSteps(steps);
                parameter->SetDiscrete(true);
            }
            Parameters().Add(std::move(parameter));
        }
        // The bypass reaches the algorithm as a packet. The rows get none here; their values go to
        // the plug-in through SetParameterFromHost.
        Dispatcher().RegisterPacket(kMasterBypassId, YAAXField::kMasterBypass);
        PreparePlugin();
    });
    return aax::AAX_SUCCESS;
}

aax::Result YAudioPluginAAXAdapter::PreparePlugin() {
    return GuardBorder("YAudioPluginAAXAdapter::PreparePlugin", aax::Result(0), [&]() -> aax::Result {
        aax::IController* controller = HostController();
        if (!controller) return 0;
        // Zero stands for no channels, so a format the host does not fill in counts as 0. A format
        // of 65538, layout index 1 with two channels, gives 2.
        aax::StemFormat input = 0, output = 0;
        controller->GetInputStemFormat(&input);
        controller->GetOutputStemFormat(&output);
        inputChannels = aax::StemChannelCount(input);
        outputChannels = aax::StemChannelCount(output);
        SetChannelCounts(inputChannels, outputChannels);
        ApplyChannelCounts(false);
        YAudioPlugin* p = GetPlugin();
        // The latency is read last, after the channel counts have been applied, and the host's
        // answer becomes the result.
        return controller->SetSignalLatency(p ? p->GetBlockRoad().GetReportedLatency() : 0);
    });
}

// Writes this adapter's address into the private data field and clears the rest of the block,
// which gives the algorithm context a way back to the adapter. The block does not own the adapter,
// so the address is good only while the adapter lives.
aax::Result YAudioPluginAAXAdapter::ResetFieldData(aax::FieldIndex field, void* data, uint32_t size) {
    // The block must hold the pointer; a smaller one is left alone.
    if (field == YAAXField::kPrivateData && data && size >= sizeof(YAudioPluginAAXAdapter*)) {
        std::memset(data, 0, size);
        YAudioPluginAAXAdapter* self = this;
        std::memcpy(data, &self, sizeof self);
    }
    return aax::AAX_SUCCESS;
}

// --- Parameters ---

int32_t YAudioPluginAAXAdapter::RowOf(aax::ParamID id) noexcept {
    if (!id || !*id) return -1;
    int64_t row = 0;
    for (const char* c = id; *c; ++c) {
        // The limit is tested before the multiplication. A row of 100000000 may still take one
        // more digit and ends at 1000000009 at most, which fits the 32-bit result.
        if (*c < '0' || *c > '9' || row > 100000000) return -1;
        row = row * 10 + (*c - '0');
    }
    return int32_t(row);
}

aax::Parameter* YAudioPluginAAXAdapter::FindParameter(aax::ParamID id) noexcept {
    // Rows follow the bypass in the manager: a row's id is found without a search.
    const int32_t row = RowOf(id);
    // The id is compared as well, because different texts can give one number: "07" is read as 7,
    // but row 7 is called "7", so the search below decides and finds nothing.
    if (aax::Parameter* p = row >= 0 ? Parameters().At(row + 1) : nullptr; p && p->Id() == id) return p;
    return Parameters().Find(id);
}

bool YAudioPluginAAXAdapter::IsMasterBypass(aax::ParamID id) noexcept {
    return id && std::strcmp(id, kMasterBypassId) == 0;
}

// Runs read on one row while holding the parameter lock. False means that read did not run, or not
// at all for a missing plug-in, row or lock; callers therefore set their fallback values
// beforehand. The references handed to read are meant for use inside it, under the lock.
template <typename Read> bool YAudioPluginAAXAdapter::ReadRow(int32_t row, Read&& read) const {
    YAudioPlugin* p = GetPlugin();
    if (!p || row < 0) return false;
    YCriticalSection& lock = p->Locks().GetParameterLock();
    if (!lock.Acquire(false)) return false;
    bool done = false;
    try {
        const YHostParameterTable& table = p->GetHostTable();
        // The row has to lie within both the host's parameter count and the table itself.
        if (row < table.GetHostParameterCount() && row < table.GetTableSize())
            if (YAutomatable* a = table.GetParameter(row)) {
                read(*a, table);
                done = true;
            }
    } catch (...) {
        // The lock was taken by hand, so it has to be given back by hand before the exception
        // travels on.
        lock.Release();
        throw;
    }
    lock.Release();
    return done;
}

aax::Result YAudioPluginAAXAdapter::GetParameterName(aax::ParamID id, aax::TextObject* name) {
    return GetParameterNameOfLength(id, name, kNameLength);
}

aax::Result YAudioPluginAAXAdapter::GetParameterNameOfLength(aax::ParamID id, aax::TextObject* name,
                                                             int32_t length) {
    if (!name) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder("YAudioPluginAAXAdapter::GetParameterNameOfLength", aax::AAX_ERROR_NULL_OBJECT, [&] {
        if (IsMasterBypass(id)) {
            // The bypass has fixed short names: a length of 13 or more gives the full one, 8 to 12
            // "Mast Byp", 6 or 7 "MstByp", anything less "MByp".
            name->Set(length > 12   ? "Master Bypass"
                      : length >= 8 ? "Mast Byp"
                      : length >= 6 ? "MstByp"
                                    : "MByp");
            return aax::AAX_SUCCESS;
        }
        YString text;
        const int32_t row = RowOf(id);
        // An id that is no row leaves the text empty, and the call still succeeds, unlike the
        // base, which answers an error.
        ReadRow(row, [&](YAutomatable&, const YHostParameterTable& table) {
            text = table.GetParameterName(row, false);
        });
        SetText(name, text.CapitalizeWords(std::clamp(length, int32_t(0), kNameLength)));
        return aax::AAX_SUCCESS;
    });
}

aax::Result YAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue(aax::ParamID id, double* value) {
    if (!value) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder(
        "YAudioPluginAAXAdapter::GetParameterDefaultNormalizedValue", aax::AAX_ERROR_NULL_OBJECT, [&] {
            *value = 0.0;
            if (IsMasterBypass(id)) return aax::AAX_SUCCESS;
            // The result was set to 0.0 first, so an unknown row answers 0.0 with success.
            ReadRow(RowOf(id),
                    [&](YAutomatable& a, const YHostParameterTable&) { *value = a.GetDefaultNormalized(); });
            return aax::AAX_SUCCESS;
        });
}

aax::Result YAudioPluginAAXAdapter::GetParameterStringFromValue(aax::ParamID id, double value,
                                                                aax::TextObject* text,
                                                                int32_t maximumLength) {
    if (!text) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder("YAudioPluginAAXAdapter::GetParameterStringFromValue", aax::AAX_ERROR_NULL_OBJECT,
                       [&] {
                           if (IsMasterBypass(id)) {
                               text->Set(value == 0.0 ? "Off" : maximumLength >= 8 ? "Bypassed" : "Byp");
                               return aax::AAX_SUCCESS;
                           }
                           YString shown;
                           // A non-finite value skips the plug-in and shows empty text.
                           if (std::isfinite(value))
                               ReadRow(RowOf(id), [&](YAutomatable& a, const YHostParameterTable&) {
                                   shown = a.NormalizedToText(std::clamp(value, 0.0, 1.0));
                               });
                           // Limited to the text's own length too: "12.5 dB" with a maximum of 4
                           // gives "12.5", and a negative maximum gives empty text.
                           const int32_t keep = std::clamp(maximumLength, int32_t(0), shown.Length());
                           SetText(text, shown.Mid(0, keep));
                           return aax::AAX_SUCCESS;
                       });
}

aax::Result YAudioPluginAAXAdapter::GetParameterNormalizedValue(aax::ParamID id, double* value) {
    // The bypass value is kept in the base's parameter. Rows are read from the plug-in itself, so
    // the host gets its present value even where the stored copy lags behind.
    if (IsMasterBypass(id)) return EffectParameters::GetParameterNormalizedValue(id, value);
    if (!value) return aax::AAX_ERROR_NULL_OBJECT;
    *value = 0.0;
    GuardBorder("YAudioPluginAAXAdapter::GetParameterNormalizedValue", [&] {
        ReadRow(RowOf(id),
                [&](YAutomatable& a, const YHostParameterTable&) { *value = a.GetValueNormalized(); });
    });
    return aax::AAX_SUCCESS;
}

aax::Result YAudioPluginAAXAdapter::SetParameterNormalizedValue(aax::ParamID id, double value) {
    return GuardBorder("YAudioPluginAAXAdapter::SetParameterNormalizedValue", aax::AAX_ERROR_NULL_OBJECT,
                       [&] {
                           // A host value that is not a number never reaches a parameter.
                           if (!std::isfinite(value)) return aax::AAX_SUCCESS;
                           YAudioPlugin* p = GetPlugin();
                           aax::Parameter* parameter = FindParameter(id);
                           // Stores the value directly and not through the base's setter, which
                           // would post a set request back to the host that has just set it.
                           if (parameter) parameter->SetNormalizedValue(value);
                           if (IsMasterBypass(id)) {
                               if (p) p->SetBypass(value >= 0.5);
                               return aax::AAX_SUCCESS;
                           }
                           const int32_t row = RowOf(id);
                           // An id that is neither the bypass nor a row ends here with success and
                           // reaches no parameter of the plug-in.
                           if (p && row >= 0)
                               p->SetParameterFromHost(kImmediateOffset, row, std::clamp(value, 0.0, 1.0));
                           return aax::AAX_SUCCESS;
                       });
}

aax::Result YAudioPluginAAXAdapter::SetParameterNormalizedRelative(aax::ParamID id, double change) {
    GuardBorder("YAudioPluginAAXAdapter::SetParameterNormalizedRelative", [&] {
        // The bypass is a switch, so a relative change does nothing to it.
        if (IsMasterBypass(id) || !std::isfinite(change)) return;
        const int32_t row = RowOf(id);
        YAudioPlugin* p = GetPlugin();
        if (!p || row < 0) return;
        double current = 0.0;
        ReadRow(row, [&](YAutomatable& a, const YHostParameterTable&) { current = a.GetValueNormalized(); });
        // Starts from the plug-in's value, not the stored copy: 0.9 plus 0.3 gives 1.0. The copy
        // is brought into line below.
        const double value = std::clamp(current + change, 0.0, 1.0);
        p->SetParameterFromHost(kImmediateOffset, row, value);
        if (aax::Parameter* parameter = FindParameter(id)) parameter->SetNormalizedValue(value);
    });
    return aax::AAX_SUCCESS;
}

aax::Result YAudioPluginAAXAdapter::UpdateParameterNormalizedValue(aax::ParamID id, double value,
                                                                   aax::UpdateSource source) {
    if (!std::isfinite(value)) return aax::AAX_SUCCESS;
    // The base comes first, so the value is stored and its packet marked dirty even when the echo
    // test below ends the call.
    const aax::Result result = EffectParameters::UpdateParameterNormalizedValue(id, value, source);
    YAudioPlugin* p = GetPlugin();
    // The echo of the plug-in's own automation.
    if (!p || p->GetAutomation().EchoCounter().load() > 0) return result;
    GuardBorder("YAudioPluginAAXAdapter::UpdateParameterNormalizedValue", [&] {
        const double v = std::clamp(value, 0.0, 1.0);
        if (IsMasterBypass(id)) {
            p->SetBypass(v >= 0.5);
            return;
        }
        // Through the ramps and their locks, so that a state load is not raced.
        const int32_t row = RowOf(id);
        if (row >= 0) p->SetParameterFromHost(kImmediateOffset, row, v);
    });
    return result;
}

// --- What the plug-in tells the host ---

void YAudioPluginAAXAdapter::BeginParameterEdit(int32_t index) {
    TouchParameter(RowId(index).c_str());
}

void YAudioPluginAAXAdapter::SetParameterAutomated(int32_t index, double value) {
    // Calls the base by name: it stores the value and asks the host to record it, while the
    // override would send it back into the plug-in as a host value.
    EffectParameters::SetParameterNormalizedValue(RowId(index).c_str(), value);
}

void YAudioPluginAAXAdapter::EndParameterEdit(int32_t index) {
    ReleaseParameter(RowId(index).c_str());
}

void YAudioPluginAAXAdapter::SendBypassAutomation() {
    YAudioPlugin* p = GetPlugin();
    if (!p) return;
    std::atomic<int32_t>& echo = p->GetAutomation().EchoCounter();
    // Raised before the request, because a host may answer inside the call.
    // UpdateParameterNormalizedValue then sees the echo and leaves the plug-in's bypass alone.
    echo.fetch_add(1);
    EffectParameters::SetParameterNormalizedValue(kMasterBypassId,
                                                  p->GetBuiltIns().bypass.IsOn() ? 1.0 : 0.0);
    int32_t now = echo.load();
    // Takes back one count but never goes below zero. When another thread changes the counter in
    // between, the failed exchange reloads now and the test runs again; a counter already at 0 is
    // left there.
    while (now > 0 && !echo.compare_exchange_weak(now, now - 1)) {
    }
}

void YAudioPluginAAXAdapter::ReportLatency(int32_t samples) {
    YAudioPluginInterface::ReportLatency(samples);
    // Latency reported while the constructor runs stays with the plug-in's side; PreparePlugin
    // tells the host later.
    if (constructed && HostController()) HostController()->SetSignalLatency(samples);
}

// --- Chunks ---

aax::Result YAudioPluginAAXAdapter::GetNumberOfChunks(int32_t* count) const {
    if (!count) return aax::AAX_ERROR_NULL_OBJECT;
    *count = sdkChunkCount + 1;
    return aax::AAX_SUCCESS;
}

aax::Result YAudioPluginAAXAdapter::GetChunkIDFromIndex(int32_t index, aax::CTypeID* id) const {
    if (!id) return aax::AAX_ERROR_NULL_OBJECT;
    // The state chunk follows the base's chunks: with one of those, index 0 is the base's and
    // index 1 is this one. Other indexes go to the base, which refuses what it does not know.
    if (index == sdkChunkCount) {
        *id = kStateChunk;
        return aax::AAX_SUCCESS;
    }
    return EffectParameters::GetChunkIDFromIndex(index, id);
}

// Saves the state into chunkStream and keeps it there, so that GetChunk hands out the very bytes
// whose size was announced, even if the plug-in changes in between.
aax::Result YAudioPluginAAXAdapter::GetChunkSize(aax::CTypeID id, uint32_t* size) {
    if (id != kStateChunk) return EffectParameters::GetChunkSize(id, size);
    if (!size) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder("YAudioPluginAAXAdapter::GetChunkSize", aax::AAX_ERROR_NULL_OBJECT, [&] {
        chunkStream.FreeStorage();
        // Withdrawn before the save, so a failed save leaves no old announcement for GetChunk to
        // rely on.
        announcedChunkSize = -1;
        // Sizes above INT32_MAX are refused, because the chunk header holds a signed 32-bit size.
        if (!SaveSettingsChunk(chunkStream) || chunkStream.GetSize() > int64_t(INT32_MAX)) {
            chunkStream.FreeStorage();
            return aax::AAX_ERROR_NULL_OBJECT;
        }
        *size = uint32_t(chunkStream.GetSize());
        announcedChunkSize = chunkStream.GetSize();
        return aax::AAX_SUCCESS;
    });
}

aax::Result YAudioPluginAAXAdapter::GetChunk(aax::CTypeID id, aax::Chunk* chunk) {
    if (id != kStateChunk) return EffectParameters::GetChunk(id, chunk);
    if (!chunk) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder("YAudioPluginAAXAdapter::GetChunk", aax::AAX_ERROR_NULL_OBJECT, [&] {
        const int64_t announced = announcedChunkSize;
        // Used up at once, so a second GetChunk without a new GetChunkSize is refused.
        announcedChunkSize = -1;
        if (chunkStream.GetSize() == 0 && !SaveSettingsChunk(chunkStream)) {
            chunkStream.FreeStorage();
            return aax::AAX_ERROR_NULL_OBJECT;
        }
        const int64_t size = chunkStream.GetSize();
        // The host allocated the record for the size it was told: a chunk
        // that grew since, or one never announced, is not written past it.
        if (announced < 0 || size > announced) {
            chunkStream.FreeStorage();
            chunk->size = 0;
            return aax::AAX_ERROR_INCORRECT_CHUNK_SIZE;
        }
        // Reading has to start at the first byte, wherever the save left the stream.
        chunkStream.Seek(0, 0);
        chunk->chunkId = id;
        chunk->size = int32_t(size);
        chunkStream.Read(chunk->Data(), size);
        // Freed after the copy, so that a later request cannot be served with this older state.
        chunkStream.FreeStorage();
        return aax::AAX_SUCCESS;
    });
}

aax::Result YAudioPluginAAXAdapter::SetChunk(aax::CTypeID id, const aax::Chunk* chunk) {
    if (id != kStateChunk) return EffectParameters::SetChunk(id, chunk);
    if (!chunk) return aax::AAX_ERROR_NULL_OBJECT;
    return GuardBorder("YAudioPluginAAXAdapter::SetChunk", aax::AAX_ERROR_INCORRECT_CHUNK_SIZE, [&] {
        // A negative size is stopped here; a size of 0 goes on to LoadSettingsChunk, whose answer
        // decides.
        if (chunk->size < 0) return aax::AAX_ERROR_INCORRECT_CHUNK_SIZE;
        return LoadSettingsChunk(chunk->Data(), chunk->size) ? aax::AAX_SUCCESS
                                                             : aax::AAX_ERROR_INCORRECT_CHUNK_SIZE;
    });
}

// --- Notifications ---

namespace {

// The 8-bit text of a notification's text object.
YString HostText(const void* data) {
    // The data must point to a text object; the caller tests it for null first.
    return YString::ConstructAnsi(static_cast<const aax::TextObject*>(data)->Get().c_str());
}

} // namespace

aax::Result YAudioPluginAAXAdapter::NotificationReceived(aax::CTypeID type, const void* data, uint32_t size) {
    GuardBorder("YAudioPluginAAXAdapter::NotificationReceived", [&] {
        // The two text notifications count only with data, and the context change is announced
        // only when the setter answers true. Other types fall through to the base, which gets the
        // ones handled here as well.
        if (type == aax::FourCC("AXof"))
            SetOfflineAndApply(true);
        else if (type == aax::FourCC("AXox"))
            SetOfflineAndApply(false);
        else if (type == aax::FourCC("AXtn") && data && SetChannelName(HostText(data)))
            ChannelContextChanged();
        else if (type == aax::FourCC("AXsp") && data && SetHostPath(HostText(data)))
            ChannelContextChanged();
    });
    return EffectParameters::NotificationReceived(type, data, size);
}

// --- The editor view ---

void YAudioPluginAAXAdapter::TouchAutomation(int32_t index, int32_t kind) {
    GuardBorder("YAudioPluginAAXAdapter::TouchAutomation", [&] {
        aax::IViewContainer* container = registeredView ? registeredView->GetContainer() : nullptr;
        YPluginEditorWindow* window = registeredView ? registeredView->GetWindow() : nullptr;
        YAudioPlugin* p = GetPlugin();
        // Stays false without a plug-in, container or existing window, for an unknown kind or when
        // the lock is not obtained. The container then hears nothing, but the call to the base
        // class at the end still runs.
        bool inTable = false;
        if (p && container && window && window->Exists() && kind >= 0 && kind <= 5) {
            YCriticalSection& lock = p->Locks().GetParameterLock();
            if (lock.Acquire(false)) {
                inTable = index >= 0 && index < p->GetHostTable().GetHostParameterCount();
                // Released before the container is called, so the host is free to ask for
                // parameters while it handles the click.
                lock.Release();
            }
        }
        if (inTable && kind != YTouchGesture::kMenuRequest) {
            uint32_t modifiers = 0;
            container->GetModifiers(&modifiers);
            const std::string id = RowId(index);
            // Kinds 0 to 2 go out as mouse-down and 3 to 5 as mouse-up, and all but 0 and 3 carry
            // the secondary button. Kind 4, for example, is a mouse-up with 0x10 added to the keys
            // held now.
            const bool secondary = kind == 1 || kind == 2 || kind == 4 || kind == 5;
            if (secondary) modifiers |= aax::kModifierSecondaryButton;
            if (kind <= 2)
                container->HandleParameterMouseDown(id.c_str(), modifiers);
            else
                container->HandleParameterMouseUp(id.c_str(), modifiers);
        }
        YAudioPluginInterface::TouchAutomation(index, kind);
    });
}

bool YAudioPluginAAXAdapter::OpenHostParameterMenu(int32_t index, const YTouchGesture&) {
    return GuardBorder("YAudioPluginAAXAdapter::OpenHostParameterMenu", false, [&] {
        aax::IViewContainer* container = registeredView ? registeredView->GetContainer() : nullptr;
        YAudioPlugin* p = GetPlugin();
        if (!container || !p || index < 0) return false;
        {
            // The lock ends with this block, so it is not held while the host handles the click,
            // perhaps with an open menu.
            YScopedLock hold(p->Locks().GetParameterLock());
            if (index >= p->GetHostTable().GetHostParameterCount()) return false;
        }
        uint32_t modifiers = 0;
        container->GetModifiers(&modifiers);
        // True only when the host took the click.
        return container->HandleParameterMouseDown(
                   RowId(index).c_str(), modifiers | aax::kModifierSecondaryButton) == aax::AAX_SUCCESS;
    });
}

bool YAudioPluginAAXAdapter::ChangeEditorSize(int32_t width, int32_t height) {
    return GuardBorder("YAudioPluginAAXAdapter::ChangeEditorSize", false, [&] {
        aax::IViewContainer* container = registeredView ? registeredView->GetContainer() : nullptr;
        YPluginEditorWindow* window = registeredView ? registeredView->GetWindow() : nullptr;
        if (!container || !window || !window->Exists()) return false;
        // A host may resize the view from within SetViewSize, which can lead back here; the inner
        // request finds the flag taken and answers false instead of recursing.
        YBusyFlagGuard guard(resizeGuard);
        if (!guard.Taken()) return false;
        // The point takes the height first: an editor 800 wide and 600 high goes out as {600,
        // 800}.
        return container->SetViewSize(aax::Point{float(height), float(width)}) == aax::AAX_SUCCESS;
    });
}
