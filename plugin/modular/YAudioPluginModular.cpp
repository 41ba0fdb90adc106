#include "plugin/modular/YAudioPluginModular.h"

#include <algorithm>
#include <optional>

#include "core/YException.h"
#include "runtime/YLock.h"

namespace YAudioPluginModularDetail {

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// What a user's structural change holds on the top-level plug-in: the undo
// suppression (when it recorded a snapshot), the busy counter and the three
// locks, given back in reverse order on every path.
class StructuralChange {
public:
    explicit StructuralChange(YAudioPlugin& topPlugin) : top(topPlugin) {
        YPluginUndo& undo = top.GetAutomation().GetUndo();
        if (!undo.IsSuppressed()) {
            undo.UndoStoreSettings(false);
            undo.RaiseSuppression();
            suppressed = true;
        }
        top.GetMembership().RaiseBusy();
        parameters.emplace(top.Locks().GetParameterLock());
        processing.emplace(top.Locks().GetProcessingLock(), true, 1);
        ramp.emplace(top.Locks().GetRampLock(), true, 1);
    }
    ~StructuralChange() {
        ramp.reset();
        processing.reset();
        parameters.reset();
        top.GetMembership().LowerBusy();
        if (suppressed) top.GetAutomation().GetUndo().LowerSuppression();
    }
    StructuralChange(const StructuralChange&) = delete;
    StructuralChange& operator=(const StructuralChange&) = delete;

private:
    YAudioPlugin& top;
    bool suppressed = false;
    std::optional<YScopedLock> parameters;
    std::optional<YScopedLock> processing;
    std::optional<YScopedLock> ramp;
};

// Fires a plug-in's latency-changed with an empty argument when its total
// latency differs from before.
void ReportLatencyChange(YEvent<YParameterOwner::LatencyRecord>& latencyChanged, int32_t before,
                         int32_t after) {
    if (after == before) return;
    YParameterOwner::LatencyRecord record;
    latencyChanged.ExecuteImmediately(record);
}

} // namespace YAudioPluginModularDetail

YAudioPluginModular::YAudioPluginModular(const YModuleDescription* description)
    : YAudioPluginWithFX(description), catalogue(SharedModuleCatalogue()) {
    SetFxOption(FxOptions::kHideMemberParameters, true);
    SetFxOption(FxOptions::kForwardMemberLatency, false);
    SetFxOption(FxOptions::kMetersOn, false);
    // Modules load under this plug-in's locks and keep their side inputs.
    treeFlags |= TreeFlags::kModular;
    options.childOptions |= YPluginOptions::Children::kKeepSideInput;
    outputRouting.SizeOutputBuses(busCount);
    // Sized here too, so that processors can be placed before the host
    // initialises the plug-in.
    grid.assign(size_t(busCount), std::vector<Processor*>(size_t(levelCount), nullptr));
}

YAudioPluginModular::~YAudioPluginModular() {
    ReleasePlan();
}

// --- The grid (UI thread) ---

YAudioPluginModular::Processor* YAudioPluginModular::GetCell(int32_t bus, int32_t level) const noexcept {
    if (bus < 0 || level < 0 || size_t(bus) >= grid.size() || size_t(level) >= grid[size_t(bus)].size())
        return nullptr;
    return grid[size_t(bus)][size_t(level)];
}

YAudioPluginModular::Processor& YAudioPluginModular::CreateProcessor(int32_t bus, int32_t level,
                                                                     const YModuleFactoryRecord& record,
                                                                     bool userAction) {
    using YAudioPluginModularDetail::Text;
    if (bus < 0 || level < 0 || size_t(bus) >= grid.size() || size_t(level) >= grid[size_t(bus)].size())
        ThrowYException(Text("The cell lies outside the grid."));
    YAudioPlugin& top = GetTopLevel();
    std::optional<YAudioPluginModularDetail::StructuralChange> change;
    if (userAction) {
        change.emplace(top);
        YPluginEventRecord before;
        before.plugin = &top;
        top.GetMembership().beforeChange.ExecuteImmediately(before);
    }

    // The table lists the parameters of the processor that goes; it is
    // emptied first and filled again once the new one is in place.
    const bool listed = GetHostTable().GetTableSize() > 0;
    if (listed) ClearParameters();
    if (Processor* old = grid[size_t(bus)][size_t(level)]) DeleteProcessor(old);
    Processor* made = nullptr;
    try {
        made = new Processor(*this, record, MakeUniqueName(record.DisplayName));
    } catch (...) {
        if (listed) RebuildParameterList(true);
        throw;
    }
    grid[size_t(bus)][size_t(level)] = made;
    if (listed) RebuildParameterList(true);

    if (userAction) {
        YPluginEventRecord after;
        after.plugin = &top;
        top.GetMembership().afterChange.ExecuteImmediately(after);
        RebuildRouting();
        top.UpdateSleepPermission();
        if (GetMembership().IsEmbedded()) top.Setup();
    }
    return *made;
}

void YAudioPluginModular::DeleteProcessor(Processor* processor) {
    for (auto& column : grid)
        std::replace(column.begin(), column.end(), processor, static_cast<Processor*>(nullptr));
    std::erase_if(states,
                  [&](const std::unique_ptr<ProcessingState>& s) { return s->processor == processor; });
    std::erase_if(fx, [&](const std::unique_ptr<FX>& entry) { return entry.get() == processor; });
}

YAudioPluginModular::Processor& YAudioPluginModular::FindModule(const YString& fullName) {
    return static_cast<Processor&>(
        *FindModuleByFullName(fx, fullName, [](const std::unique_ptr<FX>& entry) { return entry->name; }));
}

// --- The processing plan ---

YAudioPluginModular::Processor* YAudioPluginModular::GetProcessor(int32_t index) const noexcept {
    if (index < 0 || size_t(index) >= states.size()) return nullptr;
    return states[size_t(index)]->processor;
}

void YAudioPluginModular::RebuildRouting() {
    YAudioPlugin& top = GetTopLevel();
    const int32_t before = totalLatency;
    {
        YScopedLock processing(top.Locks().GetProcessingLock(), true, 1);
        YScopedLock ramp(top.Locks().GetRampLock(), true, 1);
        RebuildPlan(true);
    }
    YAudioPluginModularDetail::ReportLatencyChange(latencyChanged, before, totalLatency);
}

bool YAudioPluginModular::TryRebuildRouting() {
    YLock& processingLock = Locks().GetProcessingLock();
    if (!processingLock.Acquire(false, 1, false)) return false;
    struct Hold {
        YLock& lock;
        ~Hold() { lock.Release(1); }
    } hold{processingLock};
    const int32_t before = totalLatency;
    {
        YScopedLock ramp(Locks().GetRampLock(), true, 1);
        RebuildPlan(false);
    }
    YAudioPluginModularDetail::ReportLatencyChange(latencyChanged, before, totalLatency);
    return true;
}

void YAudioPluginModular::ReleasePlan() noexcept {
    states.clear();
    outputRouting.Release();
    for (auto& column : grid) std::fill(column.begin(), column.end(), nullptr);
}

// --- Operations of the plug-in core ---

void YAudioPluginModular::Shutdown() {
    // The plan and the grid point at the processors that go.
    ReleasePlan();
    YAudioPluginWithFX::Shutdown();
}

void YAudioPluginModular::CreateParameters() {
    YAudioPluginWithFX::CreateParameters();
    outputRouting.SizeOutputBuses(busCount);
    grid.resize(size_t(busCount));
    for (auto& column : grid) column.resize(size_t(levelCount), nullptr);
}

void YAudioPluginModular::Setup_Locked() {
    YAudioPluginWithFX::Setup_Locked();
    // Both buffers of every bus channel hold a block of the largest size.
    const YProcessingConfiguration& c = configuration;
    const size_t stride = size_t(std::max(c.channelStride, int32_t(1)));
    const size_t channels = std::min(size_t(std::max(c.channelCount, int32_t(2))), stride);
    const size_t samples = size_t(std::max(GetProcessingBlockLimit(), int32_t(1024)));
    buffers.SizeBuses(size_t(busCount), stride, channels, samples);
    // Voices run in a child of a plug-in that plays them: only there are the
    // voice tables' pages made resident.
    voiceTables.SizeBuses(size_t(busCount), stride, channels, samples, GetParent() != nullptr);
    // The outputs' scratch block and the silence for inputs the plug-in lacks.
    buffers.SizeBlocks(samples);
    if (YFeedbackChannels* feedback = Context().feedback.get()) {
        for (int32_t i = 0; i < YFeedbackChannels::kChannelCount; ++i) {
            (*feedback)[i].writtenLength = 0;
            (*feedback)[i].channelCount = 0;
        }
    }
    RebuildPlan(false);
}

void YAudioPluginModular::ProcessUpdate() {
    // The base update of this layering: the core's, the multiparameters'
    // (their editor controls follow a bypass) and the modulators'; not the
    // FX chain's members, which the modular engine does not have.
    GuardBorder("YAudioPluginModular::ProcessUpdate", [&] { YModulatorPlugin::ProcessUpdate(); });
}
