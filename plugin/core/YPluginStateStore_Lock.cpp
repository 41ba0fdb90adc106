// The locked entries of the state store: every save and load of a complete
// state from outside the plug-in, and of a panel's group of parameters.
#include <atomic>
#include <optional>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/core/YPluginStateStore.h"

// --- The locked store (UI thread) ---

bool YPluginStateStore::StoreLock(YXMLStore& store, YString* error, UndoHistory history) {
    YAudioPlugin& p = plugin;
    const bool reading = !store.IsWriting();
    YAudioPlugin* top = &p.GetTopLevel();

    p.Context().replacementLog = YString();
    p.options.optionFlagsI.fetch_or(YPluginOptions::I::kFirstSetupDone, std::memory_order_relaxed);
    if (reading) {
        if (!(p.options.optionFlagsA & YPluginOptions::A::kNoBeforeLoadCall)) p.BeforeStateLoad();
        if (!p.GetParent()) p.Context().secondText = YString();
    }
    const bool wasStoring = (p.options.kindFlags2 & YPluginOptions::Kind2::kStoreRunning) != 0;
    p.options.kindFlags2 |= YPluginOptions::Kind2::kStoreRunning;

    // A load builds what it can before it takes the locks, and takes them
    // just after a block ended, so that the next block finds them free
    // unless the load runs longer than a block period.
    std::optional<YXMLItem> rollback;
    if (reading) CaptureRollback(rollback);
    bool ok = false;
    {
        // A load holds the owner's locks for its whole run, so that blocks
        // pass the dry signal and host values are dropped meanwhile. A save
        // shares the ramp lock with the blocks, which keep running: it keeps
        // out the edits of other threads while it reads, and the values that
        // blocks move are read whole (they are atomic).
        YAudioPlugin& owner = (p.treeFlags & YAudioPlugin::TreeFlags::kModular) ? *top : p;
        // A load inside another (a module's state in its parent's) finds the
        // locks held and no block to wait for.
        const bool nested = top->GetHostTable().GetParamLock().GetLoadNesting() > 0;
        if (reading && !nested) {
            // The host's plug-in times the blocks; the owner's end within them.
            const YAudioPlugin* host = &owner;
            while (host->GetParent()) host = host->GetParent();
            host->road.dryBlockFade.WaitForBlockEnd(host->configuration.sampleRate);
        }
        YScopedLock parameters = YScopedLock::IfAny(
            reading && (p.treeFlags & YAudioPlugin::TreeFlags::kModular) ? &owner.Locks().GetParameterLock()
                                                                         : nullptr);
        YScopedLock processing = YScopedLock::IfAny(reading ? &owner.Locks().GetProcessingLock() : nullptr);
        YScopedLock ramp = YScopedLock::IfAny(&owner.Locks().GetRampLock(), true, reading ? 1 : 0);
        ok = RunLocked(*top, store, error, rollback, history);
    }

    if (!wasStoring) p.options.kindFlags2 &= uint8_t(~YPluginOptions::Kind2::kStoreRunning);
    if (reading) p.SetStateLoadFollows(false);
    GuardBorder("YAudioPlugin::StoreLock", [&] { p.editor.LogParameterReplacement(false); });
    return ok;
}

bool YPluginStateStore::StoreGroupLock(YSectionParameter& section, YXMLStore& store, YString* error) {
    YAudioPlugin& p = plugin;
    YXMLItem& root = GetStoreRoot(*store.item);
    root.SetFlags(uint8_t(root.GetFlags() | kStoreRootPreset));
    if (store.IsWriting())
        return GuardBorder("YAudioPlugin::StoreGroupLock", false,
                           [&] { return p.StoreGroup(section, store); });

    bool ok = false;
    {
        YAudioPlugin& owner = (p.treeFlags & YAudioPlugin::TreeFlags::kModular) ? p.GetTopLevel() : p;
        YScopedLock processing(owner.Locks().GetProcessingLock());
        YScopedLock ramp(owner.Locks().GetRampLock());
        // A load that fails half-way puts this back.
        std::optional<YXMLItem> snapshot;
        snapshot.emplace(YString::Static("Snapshot"));
        snapshot->SetFlags(kStoreRootPreset);
        YXMLStore write{YXMLStore::kWriting, &*snapshot};
        if (!GuardBorder("YAudioPlugin::StoreGroupLock", false, [&] { return p.StoreGroup(section, write); }))
            snapshot.reset();
        try {
            p.MarkSettingsChanged();
            ok = p.StoreGroup(section, store);
        } catch (const YException& failure) {
            if (error) *error = failure.GetMessage();
        } catch (...) {
            ReportSystemException("YPresetManagerPluginGroupBase::LoadPreset");
        }
        if (!ok && snapshot) {
            YXMLStore read{0, &*snapshot};
            GuardBorder("YAudioPlugin::StoreGroupLock", [&] { p.StoreGroup(section, read); });
        }
    }
    p.Setup();
    if (ok) GuardBorder("YAudioPlugin::StoreGroupLock", [&] { p.GetTopLevel().SendAllAutomationToHost(); });
    return ok;
}
