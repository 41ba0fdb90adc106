#include "plugin/multiband/YAudioPluginMB.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "core/YException.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/multiband/YMultibandText.h"

using namespace YMultibandText;

YAudioPluginMB::YAudioPluginMB(const YModuleDescription* description) : YModulatorPlugin(description) {
    exchange.BuildRequest().ConnectHandler(this, &YAudioPluginMB::OnCrossoverBuildRequested);
    tapSignal.SetChannelCount(2);
}

YAudioPluginMB::~YAudioPluginMB() {
    // First: the GUI tick may be running a build request here while a host's
    // load deletes this module on its own thread, and that handler may ask
    // the worker again.
    DisconnectAllAndWait();
    // Then the worker, which may be running this module's work.
    if (onWorker) YPluginWorker::Leave(workerClient);
    GuardBorder("YAudioPluginMB::~YAudioPluginMB", [&] { ClearParameters(); });
    masterPlugin.reset();
    bandPlugins.clear();
    exchange.FreeSpares(true);
}

void YAudioPluginMB::CreateParameters() {
    YModulatorPlugin::CreateParameters();
    const int32_t n = int32_t(bandPlugins.size());
    parameters.Create(*this, settings, n, IsChild());
    parameters.CrossoverType().changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverTypeChanged);
    parameters.AnalogMode().changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverTypeChanged);
    for (YRangedParameter* p : parameters.ShapeParameters())
        p->changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverShapeChanged);
    for (int32_t i = 0; i < parameters.EdgeCount(); ++i)
        parameters.BandEdge(i).changed.ConnectHandler(this, &YAudioPluginMB::OnCrossoverShapeChanged);
    for (int32_t i = 0; i < parameters.BandCount(); ++i)
        parameters.BandBypass(i).changed.ConnectHandler(this, &YAudioPluginMB::OnBandBypassChanged);
    if (settings.Has(YMultibandSettings::kFixedBands)) {
        SetBandCount(n);
        parameters.SpreadEdges(n);
    } else {
        SetBandCount(settings.defaultBandCount);
    }
    for (auto& band : bandPlugins) AttachChild(band.get(), true);
    if (masterPlugin) AttachChild(masterPlugin.get(), true);
    if (!bandPlugins.empty())
        configuration.inputBusCount =
            std::max(configuration.inputBusCount, bandPlugins[0]->GetConfiguration().inputBusCount);
    if (!bandPlugins.empty() && bandPlugins[0]->GetTapSignal().IsPassed()) tapSignal.SetPassed(true);
    // The analyzer offers the input (and the side-chain when there is one)
    // and draws its level scale on the second axis.
    const bool sideChain = configuration.inputBusCount >= 2;
    analyzer.source.store(sideChain ? 3 : 2);
    uint8_t flags = analyzer.flags.load();
    flags &= uint8_t(~(YSpectrumAnalyzer::kSideChainSource | YSpectrumAnalyzer::kInputSource |
                       YSpectrumAnalyzer::kLevelScaleFirst | YSpectrumAnalyzer::kLevelScaleSecond));
    flags |= YSpectrumAnalyzer::kInputSource | YSpectrumAnalyzer::kLevelScaleSecond;
    if (sideChain) flags |= YSpectrumAnalyzer::kSideChainSource;
    analyzer.flags.store(flags);
    analyzer.alpha = analyzer.defaultAlpha = 0.3f;
    analyzer.setUpWhenWatched = true;
}

void YAudioPluginMB::SetBandCount(int32_t n) {
    const int32_t plugins = std::max(int32_t(bandPlugins.size()), int32_t(1));
    n = std::clamp(n, int32_t(1), plugins);
    parameters.ResetBands(n);
    bandCount = n;
}

void YAudioPluginMB::Shutdown() {
    YModulatorPlugin::Shutdown();
    if (masterPlugin) masterPlugin->Shutdown();
    for (auto& band : bandPlugins) band->Shutdown();
}

bool YAudioPluginMB::IsDesignDeferred() noexcept {
    // A load holds the plug-in's locks, and the blocks pass dry while it
    // does: its set-up asks for the design, which is built off the locks.
    // While blocks run under a host, the worker designs what they ask for,
    // and the host's UI thread (an edit, a host value set there) waits for
    // no design.
    return YIsRealtimeEventThread() || GetTopLevel().GetHostTable().GetParamLock().GetLoadNesting() > 0 ||
           (WorkerDesigns() && BlocksRun());
}

bool YAudioPluginMB::BlocksRun() noexcept {
    const uint32_t since = Now() - GetTopLevel().GetTransport().GetLastBlockTime();
    return since < kEditRampWindowMilliseconds;
}

// A change on the audio thread (host automation inside a block) or inside a
// load only raises the pending flag: the block or the load's set-up follows
// it in place or asks the UI thread.
void YAudioPluginMB::OnCrossoverTypeChanged(YParameterEventRecord*) {
    if (IsDesignDeferred())
        LeaveCrossoverChangeToTheBlock();
    else
        RebuildCrossover();
}

void YAudioPluginMB::OnCrossoverShapeChanged(YParameterEventRecord*) {
    switch (IsDesignDeferred() ? int32_t(kAnalog) : GetCrossoverMode()) {
    case kAnalogLP:
    case kLinearPhase:
    case kHybrid:
    case kSpectrum:
    case kTonalTransient:
        // Designs the audio thread may not run.
        RebuildCrossover();
        break;
    default:
        LeaveCrossoverChangeToTheBlock();
    }
}

void YAudioPluginMB::LeaveCrossoverChangeToTheBlock() noexcept {
    // Every block compares the crossover with the parameters. On silence the tree may sleep, and the change
    // must not wait for sound.
    children.RequestProcessedBlock();
}

bool YAudioPluginMB::WorkerDesigns() noexcept {
    return onWorker && GetTopLevel().GetWorkerUse() != YPluginWorker::kUnused;
}

void YAudioPluginMB::OnCrossoverBuildRequested(YCrossoverBuildEvent*) {
    // Where the worker designs, the UI thread's slice never does, nor waits
    // for it: it asks the worker, which asks for this again once the design
    // is offered, and then makes the set-up its latency needs.
    if (WorkerDesigns() && !YPluginWorker::DoesCallerWait()) {
        if (exchange.BuildAsked() || exchange.IsDesigning()) {
            YPluginWorker::Ask(workerClient);
            return;
        }
        GuardBorder("YAudioPluginMB::OnCrossoverBuildRequested",
                    [&] { parameters.ShowEdgesFor(exchange.DesignedMode()); });
        FollowDesignedLatency(true);
        return;
    }
    // The plug-ins' worker may have built it already (then nothing is asked).
    GuardBorder("YAudioPluginMB::OnCrossoverBuildRequested", [&] {
        exchange.RebuildAsked([&](int32_t) {});
        parameters.ShowEdgesFor(exchange.DesignedMode());
    });
    FollowDesignedLatency(true);
}

bool YAudioPluginMB::FollowDesignedLatency(bool wait) noexcept {
    // A host value that changes the crossover's latency (a change of type
    // inside a block) changes the whole plug-in's: as on the UI thread, the
    // plug-in is set up again and reports it, with this crossover in effect
    // (the set-up takes it when the audio thread has not yet).
    if (exchange.DesignedLatency() == setUpLatency.load()) return true;
    YAudioPlugin& top = GetTopLevel();
    // The host-call lock first, before the set-up reads the plug-in's rate:
    // the set-up never runs beside a host's call into the instance (a set-up
    // at another rate, a load), nor the worker's beside the UI thread's. It
    // is only tried: a host's call on another thread may hold it while it
    // waits for a lock this thread holds (a drag's parameter lock) or for
    // this handler (a load replacing the module). The UI thread asks again
    // at its next tick. Without wait (the worker) every lock is only tried,
    // so that no lock a host or the audio thread holds can hold it.
    YPluginLocks& locks = top.Locks();
    std::optional<YTriedLock> hostCall, parameterLock, processing, ramp;
    if (!hostCall.emplace(locks.GetHostCallLock(), 1).Holds()) {
        if (wait)
            GuardBorder("YAudioPluginMB::FollowDesignedLatency",
                        [&] { exchange.BuildRequest().PostUnlessPending(YCrossoverBuildEvent{}); });
        return false;
    }
    if (exchange.DesignedLatency() == setUpLatency.load()) return true;
    // As a load does, the set-up starts just after a block ended, so that
    // the next block finds the locks free.
    top.GetBlockRoad().dryBlockFade.WaitForBlockEnd(top.GetConfiguration().sampleRate);
    if (!wait) {
        if (!parameterLock.emplace(locks.GetParameterLock(), 1).Holds() ||
            !processing.emplace(locks.GetProcessingLock(), 1).Holds() ||
            !ramp.emplace(locks.GetRampLock(), 1).Holds() ||
            top.GetHostTable().GetParamLock().GetLoadNesting() > 0)
            return false;
    }
    exchange.KeepAtNextInstall();
    GuardBorder("YAudioPluginMB::FollowDesignedLatency",
                [&] { top.GetBlockRoad().latencyTracker.UpdateLatency(top); });
    return true;
}

void YAudioPluginMB::AskWorkerForDesign() noexcept {
    if (onWorker && exchange.BuildAsked() && GetTopLevel().GetWorkerUse() != YPluginWorker::kUnused)
        YPluginWorker::Ask(workerClient);
}

bool YAudioPluginMB::RunCrossoverWork() noexcept {
    YAudioPlugin& top = GetTopLevel();
    // An instance on its way out has turned the worker off.
    const uint8_t use = top.GetWorkerUse();
    if (use == YPluginWorker::kUnused) return true;
    // What the work posts waits for the instance's own calls.
    YPluginHost* host = top.GetHostInterface();
    YPendingEventScope instance(host ? host->PendingEvents() : nullptr);
    // The edges' texts follow the mode on the UI thread (the set-up, the tick).
    bool designed = false;
    GuardBorder("YAudioPluginMB::RunCrossoverWork",
                [&] { designed = exchange.RebuildAsked([](int32_t) {}) >= 0; });
    // With a host timer its tick makes the set-up (OnCrossoverBuildRequested).
    if (use != YPluginWorker::kSetUps) {
        if (designed)
            GuardBorder("YAudioPluginMB::RunCrossoverWork",
                        [&] { exchange.BuildRequest().PostUnlessPending(YCrossoverBuildEvent{}); });
        return true;
    }
    return FollowDesignedLatency(false);
}

void YAudioPluginMB::OnBandBypassChanged(YParameterEventRecord*) {
    road.latencyTracker.Request();
}

YCrossoverSettings YAudioPluginMB::CurrentCrossoverSettings() const noexcept {
    YCrossoverSettings s;
    parameters.FillCrossoverSettings(
        s, std::clamp(std::min(bandCount, int32_t(bandPlugins.size())), int32_t(1), kMaxBands));
    s.sampleRate = configuration.sampleRate;
    s.inputBusCount = configuration.inputBusCount;
    s.channelStride = std::max(configuration.channelStride, int32_t(1));
    s.channelCount = std::clamp(configuration.processingChannelCount, int32_t(1), s.channelStride);
    s.maxBlockSize = std::max(mix.Block(), int32_t(1));
    return s;
}

void YAudioPluginMB::RebuildCrossover() {
    GuardBorder("YAudioPluginMB::RebuildCrossover", [&] {
        exchange.Rebuild([&] { return CurrentCrossoverSettings(); },
                         [&](int32_t mode) { parameters.ShowEdgesFor(mode); });
    });
}

void YAudioPluginMB::Setup_Locked() {
    GuardBorder("YAudioPluginMB::Setup_Locked", [&] {
        YModulatorPlugin::Setup_Locked();
        sideChainActive = false;
        for (auto& band : bandPlugins) {
            band->GetConfiguration().hostMaxBlockSize = GetProcessingBlockLimit();
            CopyProcessingSetup(*band, true);
        }
        if (masterPlugin) {
            masterPlugin->GetConfiguration().hostMaxBlockSize = GetProcessingBlockLimit();
            CopyProcessingSetup(*masterPlugin, true);
        }
        mix.Size(block.BusSlots(configuration.inputBusCount), block.BusSlots(configuration.outputBusCount),
                 std::clamp(GetProcessingBlockLimit(), int32_t(1), YBandMixState::kMaxChunk),
                 int32_t(bandPlugins.size()));
        // The set-up path may allocate: the crossover is built here unless a
        // load leaves the design for later (YCrossoverExchange::Install).
        const bool inLoad = GetTopLevel().GetHostTable().GetParamLock().GetLoadNesting() > 0;
        // Only a host interface's plug-in may lack a UI thread's timer.
        if (!onWorker && GetTopLevel().GetHostInterface() && !YPluginWorker::IsCurrentThread()) {
            YPluginWorker::Join(workerClient);
            onWorker = true;
        }
        parameters.ShowEdgesFor(exchange.Install(CurrentCrossoverSettings(), inLoad));
        setUpLatency.store(exchange.Latency());
        ReserveBandDelays();
        InitMultiBandLatencyCompensation();
        latencyLines.Clear();
        mix.Remember(parameters);
        analyzer.ownerLock = &Locks().GetRampLock();
        analyzer.Setup(configuration.sampleRate, true);
    });
}

void YAudioPluginMB::UpdateMaxBlockSize() {
    GuardBorder("YAudioPluginMB::UpdateMaxBlockSize", [&] {
        YModulatorPlugin::UpdateMaxBlockSize();
        int32_t size = configuration.internalMaxBlockSize;
        if (masterPlugin) size = std::min(size, masterPlugin->GetConfiguration().hostMaxBlockSize);
        for (int32_t i = 0; i < GetRunningBandCount(); ++i)
            size = std::min(size, bandPlugins[size_t(i)]->GetConfiguration().hostMaxBlockSize);
        configuration.internalMaxBlockSize = std::max(size, int32_t(1));
    });
}

void YAudioPluginMB::UpdateActivity() {
    YModulatorPlugin::UpdateActivity();
    InitMultiBandLatencyCompensation();
    bool side = false;
    if (configuration.inputBusCount >= 2) {
        if (RunsMaster()) side = masterPlugin->GetConfiguration().inputBusCount >= 2;
        for (int32_t i = 0; i < GetRunningBandCount(); ++i)
            side = side || bandPlugins[size_t(i)]->GetConfiguration().inputBusCount >= 2;
        // A modulator that listens to the side-chain needs it split as well.
        if (AreModulatorsActive())
            for (int32_t i = 0; i < GetModulatorCount() && !side; ++i) {
                const YLFO& modulator = *GetModulator(i);
                side = modulator.IsSwitchedOn() && modulator.GetSettings().sideChain.IsOn();
            }
    }
    sideChainActive = side;
}

void YAudioPluginMB::StepMembersAsleep(int32_t samples) {
    for (int32_t i = 0; i < GetRunningBandCount(); ++i)
        if (RunsBand(i)) StepPlannedAsleep(*bandPlugins[size_t(i)], samples, *this);
    if (RunsMaster()) StepPlannedAsleep(*masterPlugin, samples, *this);
}

int32_t YAudioPluginMB::GetBandLatency(int32_t band) {
    if (band < 0 || band >= int32_t(bandPlugins.size())) return 0;
    if (!RunsBand(band)) return 0;
    return std::max(bandPlugins[size_t(band)]->GetLatency(), int32_t(0));
}

int32_t YAudioPluginMB::GetProcessingLatency() {
    const bool serial = GetCrossoverMode() == kSerial;
    int32_t total = 0;
    for (int32_t i = 0; i < GetRunningBandCount(); ++i)
        total = serial ? total + GetBandLatency(i) : std::max(total, GetBandLatency(i));
    if (RunsMaster()) total += masterPlugin->GetLatency();
    return total + GetCrossoverLatency();
}

int32_t YAudioPluginMB::GetSleepHoldLength() {
    const bool serial = GetCrossoverMode() == kSerial;
    int32_t total = 0;
    for (int32_t i = 0; i < GetRunningBandCount(); ++i) {
        const int32_t hold = bandPlugins[size_t(i)]->GetSleepHoldLength();
        total = serial ? total + hold : std::max(total, hold);
    }
    if (RunsMaster()) total += masterPlugin->GetSleepHoldLength();
    return total + GetCrossoverLatency();
}

int32_t YAudioPluginMB::GetTailLength() {
    const bool serial = GetCrossoverMode() == kSerial;
    int32_t total = 0;
    for (int32_t i = 0; i < GetRunningBandCount(); ++i) {
        const int32_t tail = bandPlugins[size_t(i)]->GetTailLength();
        if (tail < 0) return -1;
        total = serial ? total + tail : std::max(total, tail);
    }
    if (masterPlugin) {
        const int32_t tail = masterPlugin->GetTailLength();
        if (tail < 0) return -1;
        total += tail;
    }
    if (bandCount >= 2) {
        switch (GetCrossoverMode()) {
        case kAnalogLP:
        case kLinearPhase:
        case kHybrid:
        case kSpectrum:
        case kTonalTransient:
            total += 2 * GetCrossoverLatency();
            break;
        case kAnalog:
            total += 4096;
            break;
        default:
            break;
        }
    }
    return total;
}

void YAudioPluginMB::RefreshNames() {
    YModulatorPlugin::RefreshNames();
    if (masterPlugin) children.AddChildParameters(*masterPlugin, masterName, false);
    if (settings.Has(YMultibandSettings::kFixedBands)) return;
    for (int32_t i = 0; i < int32_t(bandPlugins.size()); ++i)
        children.AddChildParameters(*bandPlugins[size_t(i)], Numbered("Band ", i + 1), false);
}

bool YAudioPluginMB::IsHostParameterActive(int32_t row) {
    const std::string name = GetHostTable().GetParameterRowName(row).ToUtf8();
    if (name.rfind("Band ", 0) != 0) return true;
    size_t k = 5;
    bool negative = false;
    if (k < name.size() && name[k] == '-') {
        negative = true;
        ++k;
    }
    int64_t number = 0;
    while (k < name.size() && std::isdigit(static_cast<unsigned char>(name[k])) && number < 1000000)
        number = number * 10 + (name[k++] - '0');
    if (negative) number = -number;
    return bandCount >= number;
}

void YAudioPluginMB::AutomateParameter(int32_t index, double value) {
    YModulatorPlugin::AutomateParameter(index, value);
    // Stops the re-entry of the linked rows below on this thread only; a
    // linking pass on another thread runs on its own.
    thread_local bool linking = false;
    if (linking || !linkBands.load()) return;
    const std::string name = GetHostTable().GetParameterRowName(index).ToUtf8();
    if (name.size() < 6 || name.rfind("Band ", 0) != 0) return;
    const char c = name[5];
    if (c < '1' || c - '1' >= bandCount) return;
    linking = true;
    try {
        for (int32_t i = 0; i < bandCount; ++i) {
            if (c - '1' == i) continue;
            std::string other = name;
            other[5] = char('1' + i);
            const int32_t row = GetHostTable().FindParameter(Text(other.c_str()));
            YAutomatable* target = row >= 0 ? GetHostTable().GetParameter(row) : nullptr;
            if (!target) continue;
            target->SetNormalizedChecked(value);
            if (auto* q = dynamic_cast<YParameter*>(target)) q->SetState(true, false, true);
        }
    } catch (...) {
        linking = false;
        throw;
    }
    linking = false;
}

void YAudioPluginMB::ResetOversampling() {
    YModulatorPlugin::ResetOversampling();
    auto reset = [&](YAudioPlugin& member) {
        YOversamplingStage& stage = road.oversamplingStage;
        if (!stage.GetReadyBit()) return;
        member.ResetOversampling();
        if (!member.GetBlockRoad().oversamplingStage.GetReadyBit()) stage.SetReadyBit(false);
    };
    for (int32_t i = 0; i < GetRunningBandCount(); ++i) reset(*bandPlugins[size_t(i)]);
    if (RunsMaster()) reset(*masterPlugin);
}

void YAudioPluginMB::AcceptTapSignal(YAudioPlugin* child, const float* const* buffers, int32_t sampleCount,
                                     int32_t channelCount) {
    int32_t band = -1;
    for (int32_t i = 0; i < GetRunningBandCount(); ++i)
        if (bandPlugins[size_t(i)].get() == child) band = i;
    if (band < 0 || band >= parameters.BandCount() || !tapSignal.IsPassed() || sampleCount <= 0) return;
    const int32_t m = std::min(tapSignal.GetChannelCount(), channelCount);
    if (m <= 0 || tapSignal.GetBufferCount() < m) return;
    const bool silent = parameters.BandMute(band).IsOn() || child->GetBuiltIns().bypass.IsOn();
    for (int32_t c = 0; c < m; ++c) {
        // A buffer too short for the block at its place ends the channels.
        float* tap = tapSignal.GetWindow(c, road.subBlockPosition, sampleCount);
        if (!tap) break;
        const float* given = buffers ? buffers[c] : nullptr;
        if (band == 0) {
            if (given && !silent)
                std::copy_n(given, sampleCount, tap);
            else
                std::fill_n(tap, sampleCount, 0.0f);
        } else if (given && !silent) {
            for (int32_t i = 0; i < sampleCount; ++i) tap[i] += given[i];
        }
    }
}

void YAudioPluginMB::AfterLoadSettled() {
    YModulatorPlugin::AfterLoadSettled();
    if (masterPlugin) masterPlugin->AfterLoadSettled();
    for (auto& band : bandPlugins) band->AfterLoadSettled();
}

void YAudioPluginMB::CollectPlugins(std::vector<YAudioPlugin*>& list) {
    list.push_back(this);
    if (masterPlugin) list.push_back(masterPlugin.get());
    for (auto& band : bandPlugins) list.push_back(band.get());
}

// --- Latency compensation ---

void YAudioPluginMB::ReserveBandDelays() {
    const int32_t lines =
        std::max(configuration.inputBusCount, int32_t(1)) * std::max(configuration.channelStride, int32_t(1));
    int32_t longest = 0;
    for (int32_t i = 0; i < int32_t(bandPlugins.size()); ++i)
        longest = std::max(longest, std::max(bandPlugins[size_t(i)]->GetLatency(), int32_t(0)));
    latencyLines.Reserve(int32_t(bandPlugins.size()), lines, longest);
}

void YAudioPluginMB::InitMultiBandLatencyCompensation() noexcept {
    if (!settings.Has2(YMultibandSettings::kBandLatencyDelays)) return;
    GuardBorder("YAudioPluginMB::InitMultiBandLatencyCompensation", [&] {
        const int32_t n = std::min({bandCount, latencyLines.BandCount(), kMaxBands});
        int32_t latency[kMaxBands] = {};
        for (int32_t i = 0; i < n; ++i) latency[i] = GetBandLatency(i);
        latencyLines.Follow(latency, n, settings.Has(YMultibandSettings::kHasDryWet));
    });
}
