/*
 * Runs a chain of member plug-ins inside one owner plug-in, each held by an entry that owns the
 * member and carries its level, gain reduction and detector meters. Most calls on the owner go to
 * the base class and are passed on to the members as well, while sleep, tail and idle answers are
 * combined from them. Set-up runs from the owner down: members get their index, modulation context
 * and block size, and the owner's sub-block length is then cut to the smallest. On the audio
 * thread, FollowEntryMeterReaders decides whether meters are read at all, and the publish calls go
 * by that flag.
 */
#include "plugin/modular/YAudioPluginWithFX.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/YException.h"
#include "kernels/YKernelDispatch.h"
#include "parameters/YParameter.h"
#include "platform/Ipp.h"

namespace YAudioPluginWithFXDetail {

// 20 / ln(10): decibels from a natural logarithm.
constexpr double kDecibelsPerNeper = 8.685889638065037;

YString Text(const char* text) {
    return YString::ConstructAnsi(text);
}

// The smallest and largest sample over the channels that are present; false
// when no channel or no sample was seen.
bool ChannelRange(const float* const* channels, int32_t sampleCount, int32_t channelCount, float& low,
                  float& high) noexcept {
    // On false, low and high are left as the caller set them.
    if (!channels || sampleCount <= 0) return false;
    bool seen = false;
    for (int32_t c = 0; c < channelCount; ++c) {
        if (!channels[c]) continue;
        float channelLow = 0, channelHigh = 0;
        ippsMinMax_32f(channels[c], sampleCount, &channelLow, &channelHigh);
        // The first channel present replaces whatever low and high held; only later ones are
        // merged, so the caller's starting values never enter the result.
        low = seen ? std::min(low, channelLow) : channelLow;
        high = seen ? std::max(high, channelHigh) : channelHigh;
        seen = true;
    }
    return seen;
}

// The largest magnitude of a channel's samples as the bit pattern of |x|:
// for non-negative floats the integer order is the number order, with the
// infinities above every finite value and NaN above them. Every meter of
// every block runs it, so it is built for each vector unit.
[[gnu::always_inline]] inline int32_t LargestBitsBody(const float* x, int32_t n) noexcept {
    int32_t largest = 0;
    for (int32_t i = 0; i < n; ++i) {
        // Clearing the sign bit gives the bits of |x|: -0.5 is 0xbf000000 and becomes 0x3f000000,
        // the bits of +0.5.
        const int32_t bits = int32_t(std::bit_cast<uint32_t>(x[i]) & 0x7fffffffu);
        largest = bits > largest ? bits : largest;
    }
    return largest;
}
int32_t LargestBitsBaseline(const float* x, int32_t n) noexcept {
    return LargestBitsBody(x, n);
}
// The body is inlined here, so its loop is built with this function's instruction set. Calling
// this on a processor without AVX2 would fault, which is why LargestBitsDispatch checks first.
[[gnu::target("avx2")]] int32_t LargestBitsAvx2(const float* x, int32_t n) noexcept {
    return LargestBitsBody(x, n);
}
int32_t LargestBitsDispatch(const float* x, int32_t n) noexcept;
// Starts out pointing at the dispatcher, so the first call picks a build, stores it here and runs
// it; later calls reach the chosen build directly.
YKernels::YKernelPointer<int32_t(const float*, int32_t)> LargestBits(&LargestBitsDispatch);
int32_t LargestBitsDispatch(const float* x, int32_t n) noexcept {
    const bool avx2 = YKernels::BuildForLevel(GetCPULevel()) != YKernels::Build::Baseline &&
                      YKernels::CanRun(YKernels::Build::Avx2);
    // Must be set before the call below, which goes through the same pointer and would otherwise
    // enter the dispatcher again without end.
    LargestBits.Set(avx2 ? &LargestBitsAvx2 : &LargestBitsBaseline);
    return LargestBits(x, n);
}

// The largest magnitude over the channels that are present; 0 without
// samples; NaN samples are passed over.
double BlockPeak(const float* const* channels, int32_t sampleCount, int32_t channelCount) noexcept {
    if (!channels || sampleCount <= 0) return 0;
    // The bit pattern of positive infinity; an integer above it can only come from a NaN.
    constexpr int32_t kInfinity = 0x7f800000;
    int32_t largest = 0;
    for (int32_t c = 0; c < channelCount; ++c)
        if (channels[c]) largest = std::max(largest, LargestBits(channels[c], sampleCount));
    // A NaN has hidden the real peak, so the samples are scanned again as floats. A comparison
    // with NaN is false, so 0.5, NaN, -0.75 gives 0.75. An infinite sample does not come here, as
    // its bits equal the limit, and is returned as infinity.
    if (largest > kInfinity) {
        float peak = 0;
        for (int32_t c = 0; c < channelCount; ++c)
            if (const float* x = channels[c])
                for (int32_t i = 0; i < sampleCount; ++i)
                    if (std::fabs(x[i]) > peak) peak = std::fabs(x[i]);
        return double(peak);
    }
    return double(std::bit_cast<float>(uint32_t(largest)));
}

void SetupMeter(YRangedParameter& meter, const char* name) {
    YParameter::SetupReal(meter, nullptr, Text(name), Text("~"), YString());
}

// Half a display step of the linear meters ("{0.4}") and the dB meters
// ("{+0.2} dB"): a value that moved less shows the same, so it is written
// but not posted.
constexpr double kLinearPostStep = 0.00005;
constexpr double kDecibelPostStep = 0.005;

// The input (which 0) or output (1) meter pair of entry from its block:
// the linear meter holds sqrt(peak) with the member's exponential fall, the
// dB meter holds the peak in dB falling linearly, as YBlockGain's
// UpdateMeterExponential and UpdateMeterLinear do.
void PublishLevelMeters(YAudioPluginWithFX::FX& entry, int32_t which, YRangedParameter& linear,
                        YRangedParameter& decibels, const float* const* channels, int32_t sampleCount,
                        int32_t channelCount) noexcept {
    // An empty block gives peak 0, a fall of 0 dB and a factor of rate^0 = 1, so the meters keep
    // their values.
    const double peak = sampleCount > 0 ? BlockPeak(channels, sampleCount, channelCount) : 0.0;
    YBlockGain& ballistics = entry.plugin->GetBlockGain();
    YAudioPluginWithFX::FX::MeterFalls& falls = entry.meterFalls;
    const double exponentialRate = ballistics.GetMeterFallExponential();
    const double linearRate = ballistics.GetMeterFallLinear();
    const double fall = sampleCount > 0 ? sampleCount * linearRate : 0.0;
    // The power and the exponential are costly, so they are kept until the block length or a rate
    // changes. The entry's input and output meters share this cache, since both go by the same
    // member's rates.
    if (falls.sampleCount != sampleCount || falls.exponentialRate != exponentialRate ||
        falls.linearRate != linearRate) {
        falls.sampleCount = sampleCount;
        falls.exponentialRate = exponentialRate;
        falls.linearRate = linearRate;
        falls.exponential = std::pow(exponentialRate, sampleCount);
        // The dB fall as a linear factor: a fall of 6.02 dB gives exp(-0.693), about 0.5. It lets
        // the peak be compared with the fallen meter without taking a logarithm.
        falls.level = std::exp(-fall / kDecibelsPerNeper);
    }
    YAudioPluginWithFX::FX::LevelMeterMemory& memory = entry.meterMemory[which];

    // A peak of 0.25 asks for 0.5 on the linear meter, unless the previous value after its fall is
    // still higher.
    const double shown =
        ballistics.SetMeterValue(linear, std::max(linear.GetValue() * falls.exponential, std::sqrt(peak)));
    // The comparison is with the last posted value, not the last written one, so small moves add
    // up: steps of 0.00002 are posted on the third block. A post that is refused leaves
    // postedLinear alone and is tried again on the next block.
    if (std::fabs(shown - memory.postedLinear) >= kLinearPostStep && ballistics.PostMeter(linear, shown))
        memory.postedLinear = shown;

    // memory.level is the linear twin of the dB value, so -20 dB pairs with 0.1. The two must move
    // together, or the peak would be compared with a level the meter does not show.
    const double old = decibels.GetValue();
    // Set from elsewhere: its level follows.
    if (old != memory.writtenDecibels) memory.level = std::exp(old / kDecibelsPerNeper);
    const double fallenLevel = memory.level * falls.level;
    double level = fallenLevel;
    double value = old - fall;
    // Only a peak above the fallen level needs its decibels.
    if (peak > fallenLevel) {
        // A steady signal repeats the same peak, and its logarithm is then reused. The floor of
        // 1e-10 limits the result to -200 dB.
        if (peak != memory.peak) {
            memory.peak = peak;
            memory.peakDecibels = kDecibelsPerNeper * std::log(std::max(peak, 1e-10));
        }
        value = memory.peakDecibels;
        level = peak;
    }
    // The stored value can differ from the one asked for. A peak of 2.0 is about +6.02 dB but the
    // range ends at 0 dB, so the level becomes 1.0 and the next fall starts from what is shown. A
    // meter resting at -80 dB keeps its level without a new exponential.
    const double written = ballistics.SetMeterValue(decibels, value);
    // Held at an end of the range: the level is that end's.
    if (written != value)
        level = written == memory.writtenDecibels ? memory.level : std::exp(written / kDecibelsPerNeper);
    memory.writtenDecibels = written;
    memory.level = level;
    if (std::fabs(written - memory.postedDecibels) >= kDecibelPostStep &&
        ballistics.PostMeter(decibels, written))
        memory.postedDecibels = written;
}

// An entry's meters after samples that no reader followed: each falls as
// its member's ballistics let it fall through that time, as if the samples
// had been silent, so that a reader that attaches shows no stale peak.
// Nothing is posted; the next block's values are.
void CatchUpMeters(YAudioPluginWithFX::FX& entry, int64_t samples) noexcept {
    YBlockGain& ballistics = entry.plugin->GetBlockGain();
    const double fall = std::pow(ballistics.GetMeterFallExponential(), double(samples));
    const double drop = double(samples) * ballistics.GetMeterFallLinear();
    for (YRangedParameter* linear : {&entry.meterIn, &entry.meterOut, &entry.meterLevelDetector})
        ballistics.SetMeterValue(*linear, linear->GetValue() * fall);
    // The entry's meterMemory is not touched here. PublishLevelMeters sees that the meter no
    // longer matches writtenDecibels and derives the level again.
    for (YRangedParameter* decibels : {&entry.meterInDb, &entry.meterOutDb})
        ballistics.SetMeterValue(*decibels, decibels->GetValue() - drop);
    // What fades is the linear amount of reduction, not its decibels. At -6.02 dB the gain is 0.5
    // and the reduction 0.5; a fall factor of 0.5 leaves 0.25, so the gain is 0.75 and the meter
    // shows about -2.5 dB.
    const double reduction = 1 - std::pow(10.0, entry.meterGainReduction.GetValue() / 20);
    ballistics.SetMeterValue(entry.meterGainReduction,
                             20 * std::log10(std::max(1 - reduction * fall, 1e-10)));
}

} // namespace YAudioPluginWithFXDetail

// --- FX entries ---

YAudioPluginWithFX::FX::FX(YAudioPluginWithFX& ownerPlugin, const YString& kindIdText,
                           const YString& nameText, const YString& kindNameText, Factory factory, bool append)
    : enabled(YValueCell<bool>(true)), meterIn(YValueCell<double>(1.0), 0.0, 1.0, "{0.4}"),
      meterInDb(YValueCell<double>(-80.0), -80.0, 0.0, "{+0.2} dB"),
      meterOut(YValueCell<double>(1.0), 0.0, 1.0, "{0.4}"),
      meterOutDb(YValueCell<double>(-80.0), -80.0, 0.0, "{+0.2} dB"),
      meterGainReduction(YValueCell<double>(0.0), -40.0, 0.0, "{+0.2} dB"),
      meterLevelDetector(YValueCell<double>(1.0), 0.0, 1.0, "{0.4}") {
    for (YRangedParameter* linear : {&meterIn, &meterOut, &meterLevelDetector})
        linear->Member().SetIncrements(0.00025, 0.0025);
    // No member exists yet, so Create takes its first-build path. If it throws, the entry's
    // destructor does not run.
    Create(ownerPlugin, kindIdText, nameText, kindNameText, factory, append);
}

YAudioPluginWithFX::FX::~FX() {
    // The member goes first: its events hold this entry's handler.
    ReleaseMember();
}

// Does nothing on an entry without a member, so it may be called again.
void YAudioPluginWithFX::FX::ReleaseMember() {
    if (!plugin) return;
    // A posted GUI set-up of the member may be running on the GUI thread
    // while a host's load on its own thread releases the member: it reads
    // the whole member, so it ends before any of it goes, and none starts.
    plugin->Events().DisconnectAllAndWait();
    // The owner's MIDI receivers must not keep a member that is gone.
    plugin->GetChildren().DetachMIDIFromParent();
    plugin.reset();
}

// Builds the member of a new entry or swaps that of an existing one. The new member is made before
// the old one is released, so both exist for a moment, and a missing or failing factory leaves the
// old one in place.
void YAudioPluginWithFX::FX::Create(YAudioPluginWithFX& ownerPlugin, const YString& kindIdText,
                                    const YString& nameText, const YString& kindNameText, Factory factory,
                                    bool append) {
    using YAudioPluginWithFXDetail::Text;
    if (!factory) ThrowYException(Text("The module has no factory."));
    std::unique_ptr<YAudioPlugin> made(factory(ownerPlugin.GetNames().description));
    if (!made) ThrowYException(Text("The module could not be created."));
    // A failure above leaves the entry as it was.
    owner = &ownerPlugin;
    kindId = kindIdText;
    name = nameText;
    kindName = kindNameText;
    // A new member starts with the name given here, which does not count as a rename.
    nameChanged = false;
    const bool replacing = plugin != nullptr;
    if (plugin) {
        // The owner's table lists the old member's parameters: it is emptied
        // before they go and filled again once the new member is attached.
        ownerPlugin.ClearParameters();
        ReleaseMember();
    }
    plugin = std::move(made);
    // Attached before the parameter list is rebuilt, as the rebuilt list has to include the new
    // member's parameters.
    ownerPlugin.AttachChild(plugin.get(), (ownerPlugin.fxOptions & FxOptions::kForwardMemberLatency) != 0);

    // An embedded owner does not offer entry meters as parameters, so they get no names;
    // AddParameters makes the same check.
    if (!ownerPlugin.GetMembership().IsEmbedded()) {
        using YAudioPluginWithFXDetail::SetupMeter;
        SetupMeter(meterIn, "Meters - In");
        SetupMeter(meterInDb, "Meters - In dB");
        SetupMeter(meterOut, "Meters - Out");
        SetupMeter(meterOutDb, "Meters - Out dB");
        SetupMeter(meterGainReduction, "Meters - Gain reduction");
        SetupMeter(meterLevelDetector, "Meters - Level detector");
    }
    plugin->GetMembership().nameChanged.ConnectHandler(this, &FX::OnNameChanged);
    // Only a replacement emptied the table above, so only a replacement fills it again here.
    if (replacing) ownerPlugin.RebuildParameterList(true);

    // Taken into the list last, so that a failure leaves the list as it was.
    if (append) {
        // Looks for this entry first, because a second unique_ptr to it in the list would delete
        // it twice.
        const bool listed =
            std::any_of(ownerPlugin.fx.begin(), ownerPlugin.fx.end(),
                        [&](const std::unique_ptr<FX>& entry) { return entry.get() == this; });
        // The list takes ownership of this. An entry built with append must therefore come from
        // new and have no other owner.
        if (!listed) ownerPlugin.fx.emplace_back(this);
    }
}

// The block size written here is what UpdateMaxBlockSize reads back from the member, so this has
// to run for the entries before that does. The entry must hold a member.
void YAudioPluginWithFX::FX::Setup() {
    // The member runs inside the owner's blocks: it takes blocks as large as
    // the owner's at the owner's processing rate.
    plugin->GetConfiguration().hostMaxBlockSize = owner->GetProcessingBlockLimit();
    owner->CopyProcessingSetup(*plugin, true);
}

void YAudioPluginWithFX::FX::AddParameters(YAudioPluginWithFX& ownerPlugin, const YString& prefix) {
    if (ownerPlugin.GetMembership().IsEmbedded() || !(ownerPlugin.fxOptions & FxOptions::kMetersOn)) return;
    YHostParameterTable& table = ownerPlugin.GetHostTable();
    for (YRangedParameter* meter : {&meterIn, &meterInDb, &meterOut, &meterOutDb})
        table.AddParameter(meter, prefix);
    const YPluginMembership& member = plugin->GetMembership();
    // The two optional meters are listed only for members that declare the matching output, so how
    // many parameters an entry adds depends on its member.
    if (member.HasOption(YPluginMembership::Options::kGainReductionOutput))
        table.AddParameter(&meterGainReduction, prefix);
    if (member.HasOption(YPluginMembership::Options::kLevelDetectorOutput))
        table.AddParameter(&meterLevelDetector, prefix);
}

// A member marked as embedded counts as inactive: sleep permission, silence tail, idle check and
// asleep stepping pass it over. Set-up and parameter listing do not ask.
bool YAudioPluginWithFX::FX::IsActive() {
    return !plugin->GetMembership().IsEmbedded();
}

// Only records that a rename took place; Store keeps the flag with the entry's state.
void YAudioPluginWithFX::FX::OnNameChanged(YPluginEventRecord*) {
    nameChanged = true;
    // The owner's settings-changed update refreshes an open editor.
    owner->Events().updateRequests.Raise(YPluginUpdateRequests::kUpdateSettings);
}

// Stores or loads the rename flag and the member's state, by the store's mode. Returns true when
// the settings item holds anything afterwards.
bool YAudioPluginWithFX::FX::Store(YXMLStore& store) {
    static const YHashedString renamedKey = YHashedString().Assign(YAudioPluginWithFXDetail::Text("Renamed"));
    if (store.IsWriting()) {
        // Written only after a rename, so on loading a missing attribute means the name was not
        // changed.
        if (nameChanged) {
            YVariant on;
            on.SetInt8(1);
            store.item->SetAttribute(renamedKey, on);
        }
    } else {
        const YXMLAttribute* renamed = store.item->FindAttribute(renamedKey);
        nameChanged = renamed ? renamed->GetValue().GetBool() : false;
    }

    const YString settingsName = YAudioPluginWithFXDetail::Text("PluginSettings");
    // Loading can also add this item when it is absent. Left empty, it is removed again below, so
    // a load leaves no blank item behind.
    YXMLItem& settings = store.item->GetOrAddSubItem(settingsName);
    // Only the writing and short-key flags are handed down; other flags of the outer store do not
    // reach the member.
    YXMLStore member{uint8_t(store.flags & (YXMLStore::kWriting | YXMLStore::kShortKeys)), &settings};
    try {
        plugin->GetStateStore().StoreChildState(member);
    } catch (...) {
        // A failure removes the item only if nothing was put in it; partly filled settings stay,
        // and the exception goes on to the caller.
        if (settings.GetAttributeCount() == 0 && settings.GetSubItemCount() == 0)
            store.item->RemoveSubItems(settingsName);
        throw;
    }
    if (settings.GetAttributeCount() > 0 || settings.GetSubItemCount() > 0) return true;
    store.item->RemoveSubItems(settingsName);
    return false;
}

// --- The owner ---

YAudioPluginWithFX::YAudioPluginWithFX(const YModuleDescription* description)
    : YModulatorPlugin(description) {}

// Shutdown may have emptied the list already; deleting the entries again is then harmless.
YAudioPluginWithFX::~YAudioPluginWithFX() {
    DeleteEntries();
}

// The parameter table is emptied first because it lists parameters that belong to the members. The
// swap leaves fx empty before the entries are destroyed, so code reached from their destructors
// finds no half-deleted entry in the list.
void YAudioPluginWithFX::DeleteEntries() {
    ClearParameters();
    std::vector<std::unique_ptr<FX>>().swap(fx);
}

// Takes ownership of the entry. An index below 0 inserts at the front and one past the end
// appends. Members behind the new entry keep their old FX index until the next Setup_Locked;
// FindEntry allows for that.
void YAudioPluginWithFX::InsertEntry(std::unique_ptr<FX> entry, int32_t index) {
    index = std::clamp(index, int32_t(0), int32_t(fx.size()));
    fx.insert(fx.begin() + index, std::move(entry));
}

// The base shuts down while the members still exist; they are destroyed after it.
void YAudioPluginWithFX::Shutdown() {
    YModulatorPlugin::Shutdown();
    DeleteEntries();
}

void YAudioPluginWithFX::SendAllAutomationToHost() {
    for (const auto& entry : fx) entry->plugin->SendAllAutomationToHost();
    YModulatorPlugin::SendAllAutomationToHost();
}

void YAudioPluginWithFX::FlushLatencyReport() {
    for (const auto& entry : fx) entry->plugin->FlushLatencyReport();
    YModulatorPlugin::FlushLatencyReport();
}

void YAudioPluginWithFX::Setup_Locked() {
    // The base comes first, since each entry's Setup copies the processing set-up and block limit
    // from this plug-in.
    YModulatorPlugin::Setup_Locked();
    for (size_t i = 0; i < fx.size(); ++i) {
        // FindEntry uses this index to find the entry without a search.
        fx[i]->plugin->GetMembership().SetFxIndex(int32_t(i));
        // Members read their modulated parameters with this plug-in's context,
        // which the modulator step starts before every sub-block.
        fx[i]->plugin->GetBlockGain().SetModulationContext(&GetModulationContext());
        fx[i]->Setup();
    }
    // The members' block sizes are known only now; the sub-block length
    // follows the smallest of them.
    UpdateMaxBlockSize();
    UpdateActivity();
    AfterSetup();
}

void YAudioPluginWithFX::ProcessUpdate() {
    GuardBorder("YAudioPluginWithFX::ProcessUpdate", [&] {
        YModulatorPlugin::ProcessUpdate();
        for (const auto& entry : fx) entry->plugin->ProcessUpdate();
    });
}

void YAudioPluginWithFX::ResetArpeggiator() {
    for (const auto& entry : fx) entry->plugin->ResetArpeggiator();
    YModulatorPlugin::ResetArpeggiator();
}

// Entries are added in list order, the entry's own meters ahead of its member's parameters, with
// the entry's name as the prefix for both.
void YAudioPluginWithFX::RefreshNames() {
    YModulatorPlugin::RefreshNames();
    const bool hide = (fxOptions & FxOptions::kHideMemberParameters) != 0;
    for (const auto& entry : fx) {
        entry->AddParameters(*this, entry->name);
        children.AddChildParameters(*entry->plugin, entry->name, hide);
    }
}

// Every member is called even once one has returned true, because the call does work and does not
// just answer a question. ReinitializeParameters follows the same pattern.
bool YAudioPluginWithFX::ShutdownLinkOwners() {
    bool dropped = YModulatorPlugin::ShutdownLinkOwners();
    for (const auto& entry : fx)
        if (entry->plugin->ShutdownLinkOwners()) dropped = true;
    return dropped;
}

bool YAudioPluginWithFX::ReinitializeParameters() {
    bool changed = YModulatorPlugin::ReinitializeParameters();
    for (const auto& entry : fx)
        if (entry->plugin->ReinitializeParameters()) changed = true;
    return changed;
}

// Stops at the first plug-in that claims the parameter, as this only asks a question.
int32_t YAudioPluginWithFX::IsModulationTarget(YAutomatable* parameter) {
    if (YModulatorPlugin::IsModulationTarget(parameter)) return 1;
    for (const auto& entry : fx)
        if (entry->plugin->IsModulationTarget(parameter)) return 1;
    return 0;
}

void YAudioPluginWithFX::CollectModulationTargets(std::vector<const YAutomatable*>& targets) {
    YModulatorPlugin::CollectModulationTargets(targets);
    for (const auto& entry : fx) entry->plugin->CollectModulationTargets(targets);
}

// Lists this plug-in and its direct members; members held by a member are not added.
void YAudioPluginWithFX::CollectPlugins(std::vector<YAudioPlugin*>& list) {
    list.push_back(this);
    for (const auto& entry : fx) list.push_back(entry->plugin.get());
}

void YAudioPluginWithFX::StopLatencyCountdown() {
    YModulatorPlugin::StopLatencyCountdown();
    for (const auto& entry : fx) entry->plugin->StopLatencyCountdown();
}

// Sleep is allowed only if the base and each active member allow it. A refusal by the base ends
// the matter before members are asked, and the first member to refuse ends the loop. Switched-off
// entries still count here, unlike in IsIdle.
void YAudioPluginWithFX::UpdateSleepPermission() {
    YModulatorPlugin::UpdateSleepPermission();
    constexpr uint8_t allowed = YPluginOptions::I::kSleepAllowed;
    if (!(options.optionFlagsI & allowed)) return;
    for (const auto& entry : fx) {
        if (!entry->IsActive()) continue;
        YAudioPlugin& member = *entry->plugin;
        member.UpdateSleepPermission();
        if (member.GetOptions().optionFlagsI & allowed) continue;
        // As the base does for a refusal: the chain wakes and stays awake.
        options.optionFlagsI.fetch_and(uint8_t(~allowed));
        sleep.KeepAwake(configuration.sampleRate);
        configuration.stateFlags.fetch_or(YProcessingConfiguration::StateFlags::kWokenUp);
        return;
    }
}

// With 256 from the base and members taking 128 and 64, the sub-block length becomes 64. The floor
// of 1 keeps a member that reports 0 from stopping the processing loop's progress.
void YAudioPluginWithFX::UpdateMaxBlockSize() {
    GuardBorder("YAudioPluginWithFX::UpdateMaxBlockSize", [&] {
        YModulatorPlugin::UpdateMaxBlockSize();
        int32_t size = configuration.internalMaxBlockSize;
        for (const auto& entry : fx)
            size = std::min(size, entry->plugin->GetConfiguration().hostMaxBlockSize);
        configuration.internalMaxBlockSize = std::max(size, int32_t(1));
    });
}

// The longest tail counts, not the sum: 100 and 400 samples give 400. Without active entries it is
// 0.
int32_t YAudioPluginWithFX::GetSilenceTail() {
    int32_t tail = 0;
    for (const auto& entry : fx)
        if (entry->IsActive()) tail = std::max(tail, entry->plugin->GetSilenceTail());
    return tail;
}

// Inactive, switched-off and bypassed members cannot keep the chain busy. An empty list is idle.
bool YAudioPluginWithFX::IsIdle() {
    for (const auto& entry : fx) {
        if (!entry->IsActive() || !entry->enabled.IsOn()) continue;
        YAudioPlugin& member = *entry->plugin;
        if (!member.GetBuiltIns().bypass.IsOn() && !member.IsIdle()) return false;
    }
    return true;
}

// Entries are chosen as in IsIdle except that bypass is not looked at here.
void YAudioPluginWithFX::StepMembersAsleep(int32_t samples) {
    for (const auto& entry : fx)
        if (entry->IsActive() && entry->enabled.IsOn()) StepPlannedAsleep(*entry->plugin, samples, *this);
}

void YAudioPluginWithFX::AfterLoadSettled() {
    YModulatorPlugin::AfterLoadSettled();
    for (const auto& entry : fx) entry->plugin->AfterLoadSettled();
}

void YAudioPluginWithFX::BroadcastToMembers(int32_t value) {
    for (const auto& entry : fx) entry->plugin->BroadcastToMembers(value);
}

int32_t YAudioPluginWithFX::SumOverMembers(int32_t a, int32_t b) {
    // Wraps as a 32-bit sum.
    uint32_t sum = 0;
    // Added as unsigned because signed overflow is undefined: 2147483647 plus 1 comes back as
    // -2147483648.
    for (const auto& entry : fx) sum += uint32_t(entry->plugin->SumOverMembers(a, b));
    return int32_t(sum);
}

// The argument is ignored: members and base are both called with true. The members' results are
// dropped and the base's is returned.
int32_t YAudioPluginWithFX::UpdateParameterTable(bool) {
    for (const auto& entry : fx) entry->plugin->UpdateParameterTable(true);
    return YModulatorPlugin::UpdateParameterTable(true);
}

void YAudioPluginWithFX::NotifyMembers() {
    for (const auto& entry : fx) entry->plugin->NotifyMembers();
}

// --- Meters (audio thread) ---

YAudioPluginWithFX::FX* YAudioPluginWithFX::FindEntry(YAudioPlugin* child) noexcept {
    if (!child) return nullptr;
    const int32_t index = child->GetMembership().GetFxIndex();
    // The index is only a hint, so it is range-checked and the entry found must really hold this
    // child.
    if (index >= 0 && size_t(index) < fx.size() && fx[size_t(index)]->plugin.get() == child)
        return fx[size_t(index)].get();
    // The list changed since the last set-up.
    for (const auto& entry : fx)
        if (entry->plugin.get() == child) return entry.get();
    return nullptr;
}

// Has to run before the block's publish calls, which do nothing while entryMetersRead is false.
// Without readers the samples are only counted, which saves the work of measuring peaks.
void YAudioPluginWithFX::FollowEntryMeterReaders(int32_t sampleCount) noexcept {
    YAudioPlugin& top = GetTopLevel();
    // The host counts as a reader only if the top-level plug-in has a host interface and does not
    // carry the kHostSeesMultiParameters flag.
    const bool hostSeesTable = top.GetHostInterface() &&
                               !(top.GetOptions().optionFlagsH & YPluginOptions::H::kHostSeesMultiParameters);
    entryMetersRead = hostSeesTable || children.AreMeterSignalsRead() || MetersHaveDependents();
    if (!entryMetersRead) {
        // About three days at 192 kHz: long past every meter's floor.
        unreadMeterSamples =
            std::min(unreadMeterSamples + std::max(sampleCount, int32_t(0)), int64_t(1) << 40);
        return;
    }
    // Zero means that no block has gone unread since the last catch-up, so the meters are up to
    // date.
    if (unreadMeterSamples == 0) return;
    for (const auto& entry : fx) YAudioPluginWithFXDetail::CatchUpMeters(*entry, unreadMeterSamples);
    unreadMeterSamples = 0;
}

// Null when nobody reads the meters, the list is empty or the child is not a member; callers then
// drop the block.
YAudioPluginWithFX::FX* YAudioPluginWithFX::FollowedEntry(YAudioPlugin* child) noexcept {
    return entryMetersRead && !fx.empty() ? FindEntry(child) : nullptr;
}

// The meter follows the lowest gain over the channels: minima of 0.8 and 0.6 give 0.6. Starting
// from 1.0 makes gains above 1, and blocks without channels, count as no reduction.
void YAudioPluginWithFX::PublishGainReduction(YAudioPlugin* child, const float* const* gains,
                                              int32_t sampleCount, int32_t channelCount) {
    FX* entry = FollowedEntry(child);
    if (!entry) return;
    double gain = 1.0;
    float low = 0, high = 0;
    if (YAudioPluginWithFXDetail::ChannelRange(gains, sampleCount, channelCount, low, high))
        gain = std::min(gain, double(low));
    entry->plugin->GetBlockGain().UpdateGainReductionMeter(entry->meterGainReduction, gain, sampleCount);
}

// Without samples or channels the peak is 0, and the meter is still updated with it.
void YAudioPluginWithFX::PublishLevelDetector(YAudioPlugin* child, const float* const* levels,
                                              int32_t sampleCount, int32_t channelCount) {
    FX* entry = FollowedEntry(child);
    if (!entry) return;
    const double peak = YAudioPluginWithFXDetail::BlockPeak(levels, sampleCount, channelCount);
    entry->plugin->GetBlockGain().UpdateMeterExponential(entry->meterLevelDetector, peak, sampleCount);
}

// The plug-in's own samples, or those without a source, go to the base. A member's are taken as
// gain values for its reduction meter. PublishGainReduction takes the sample count before the
// channel count, the reverse of this method.
void YAudioPluginWithFX::ForwardDisplaySamples(YAudioPlugin* source, const float* const* buffers,
                                               int32_t channelCount, int32_t count) noexcept {
    if (source == this || !source)
        return YModulatorPlugin::ForwardDisplaySamples(source, buffers, channelCount, count);
    if (count > 0) PublishGainReduction(source, buffers, count, channelCount);
}

// Routed as in ForwardDisplaySamples, but a member's levels feed its detector meter, and the two
// counts change places here too.
void YAudioPluginWithFX::ForwardDisplayLevels(YAudioPlugin* source, const float* const* levels,
                                              int32_t channelCount, int32_t count) noexcept {
    if (source == this || !source)
        return YModulatorPlugin::ForwardDisplayLevels(source, levels, channelCount, count);
    if (count > 0) PublishLevelDetector(source, levels, count, channelCount);
}

void YAudioPluginWithFX::PublishInputMeters(FX& entry, const float* const* channels, int32_t sampleCount,
                                            int32_t channelCount) {
    // A block whose first channel is absent is skipped whole, even if other channels are present,
    // so the meters do not fall for it.
    if (!entryMetersRead || !(fxOptions & FxOptions::kMetersOn) || !channels || !channels[0]) return;
    YAudioPluginWithFXDetail::PublishLevelMeters(entry, 0, entry.meterIn, entry.meterInDb, channels,
                                                 sampleCount, channelCount);
}

// Uses memory slot 1, so what was last posted for the output is kept apart from the input in slot
// 0.
void YAudioPluginWithFX::PublishOutputMeters(FX& entry, const float* const* channels, int32_t sampleCount,
                                             int32_t channelCount) {
    if (!entryMetersRead || !(fxOptions & FxOptions::kMetersOn) || !channels || !channels[0]) return;
    YAudioPluginWithFXDetail::PublishLevelMeters(entry, 1, entry.meterOut, entry.meterOutDb, channels,
                                                 sampleCount, channelCount);
}

// --- Names ---

YString YAudioPluginWithFX::MakeUniqueName(const YString& base) const {
    // Numbering starts at 1 and takes the first free number, so with "Delay 1" and "delay 3" in
    // the list, "Delay" gives "Delay 2". An entry called just "Delay" blocks nothing. The list is
    // finite, so the loop ends.
    for (int64_t n = 1;; ++n) {
        YString candidate = base;
        candidate.Append(u' ');
        candidate.Append(YString::FromInteger(n));
        // Case is ignored. The lengths must match first, because the comparison covers only the
        // candidate's length and "Delay 10" would otherwise block "Delay 1".
        const bool taken = std::any_of(fx.begin(), fx.end(), [&](const std::unique_ptr<FX>& entry) {
            const YString& other = entry->name;
            return other.Length() == candidate.Length() &&
                   other.CompareNoCase(0, candidate, 0, candidate.Length()) == 0;
        });
        if (!taken) return candidate;
    }
}
