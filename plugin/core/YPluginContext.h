#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "core/YString.h"
#include "plugin/core/YAutomationGroupOptions.h"
#include "plugin/core/YFeedbackChannels.h"
#include "plugin/core/YSignalCapture.h"

// One shared modulator phase of a phase-sync group.
struct YPhaseRecord {
    double phase = 0;
    double fractionalPhase = 0;
    double rate = 0;
    int32_t callCounter = 0;
    int32_t changeCounter = 0;
    bool changing = false;
};

// What a plug-in shares with its children: switches, the phase-sync records,
// the version of the last loaded state, the replacement log and the
// modulator block sizes.
// Threads: the switches, texts and version on the UI thread (or a state load);
// the phase records and the capture on the audio thread.
struct YPluginContext {
    YPluginContext() = default;
    YPluginContext(const YPluginContext&) = delete;
    YPluginContext& operator=(const YPluginContext&) = delete;

    // Owned object shared with children (the shared buffer pool).
    struct SharedObject {
        virtual ~SharedObject() = default;
    };

    // Keeps the modulators of one phase-sync group (record) on one phase and
    // rate across the plug-ins sharing the context. Audio thread, no lock.
    bool SyncModulatorPhase(int32_t record, double& phase, double& rate, int32_t samples) noexcept;
    // Starts a new chunk for the phase records. Audio thread.
    void ResetPhaseRecords() noexcept;

    // "Sinc".
    uint8_t sincSwitch = 0;
    YPhaseRecord phases[4];
    uint8_t synchronizePhase = 0;
    std::unique_ptr<SharedObject> shared;
    // Mid/side marker of the channel modes.
    uint8_t midSide = 0;
    // Marks the editor as shown.
    std::atomic<uint8_t> editorShown{0};
    // While set every modulation target of the plug-in counts as inactive.
    uint8_t targetsInactive = 0;
    // The analog-drift switch: while off no modulated parameter drifts,
    // whatever its own drift amount. Written on the UI thread, read by the
    // modulator step of every block.
    std::atomic<bool> analogDrift{false};
    int32_t version = 0;
    YString secondText;
    YString thirdText;
    YString replacementLog;
    int32_t maxLFOBlockSize = 32;
    int32_t maxLFOBlockSizeOffline = 2048;
    // Whether the dynamics engine offers its followers' side-chain filter
    // curves and transformation curves as automation targets, how many
    // modulators it makes (a product takes the count from its description's
    // "ZestraCompModulators") and whether they list the control points of
    // their shapes' curves (copied into its modulatorCurvePoints option).
    bool sideChainCurveTargets = true;
    bool transformationCurveTargets = true;
    int32_t dynamicsModulatorCount = 8;
    bool dynamicsModulatorCurvePoints = true;
    // What a product's description says its modules offer hosts.
    YAutomationGroupOptions automationGroups;
    // The signal modules capture for the editor's analyzers and tuners; made
    // by the first set-up of a plug-in that uses the context, with buffers
    // only while an analyzer or tuner is registered.
    std::unique_ptr<YSignalCapture> capture;
    // Made by the first set-up of a plug-in that uses the context; every
    // set-up grows it to its channels and block size.
    std::unique_ptr<YFeedbackChannels> feedback;
};

// The context a plug-in owns and the two it uses: both point at its own
// until the plug-in becomes a child, which then uses its parent's.
// Threads: rewired on the UI thread when a child is attached.
struct YPluginContexts {
    YPluginContext own;
    YPluginContext* first = &own;
    YPluginContext* second = &own;
};
