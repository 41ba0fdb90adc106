/*
 * Reads and writes a processor's settings along one path, where the direction of the store decides
 * whether a key is filled from a member or sets it. Store handles the processor's own keys first,
 * then the base entry with the module's state, and last, on reading, an older bypass key. One
 * YModularKeyStore is passed through the groups of settings in turn.
 */
#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "plugin/modular/YAudioPluginModular.h"
#include "plugin/modular/YModularKeyStore.h"

void YAudioPluginModular::Processor::Store(YXMLStore& store) {
    StoreSettings(store);
    // The FX entry's own key and the module's state.
    FX::Store(store);
    if (store.IsWriting()) return;
    // Older states keep the module's bypass here; it wins over the module's own.
    static const YHashedString bypassKey("Bypass");
    if (const YXMLAttribute* legacy = store.item->FindAttribute(bypassKey); legacy && plugin) {
        // This has to follow FX::Store, as the module's state read there would otherwise replace
        // the older value.
        plugin->GetBuiltIns().bypass.SetOn(legacy->GetValue().GetBool());
    }
}

void YAudioPluginModular::Processor::StoreSettings(YXMLStore& store) {
    YModularKeyStore keys(store);
    const int32_t buses = GetOwner().GetBusCount();
    routing.SizeLists(buses);
    StoreIdentity(keys);
    banks.Store(keys);
    routing.Store(keys, buses);
    StoreFeedback(keys);
    selection.StoreFilter(keys);
    StoreNotes(keys);
    // Both groups exist in every processor; the owner's embedded flag
    // chooses the one its element holds.
    if (GetOwner().GetMembership().IsEmbedded())
        selection.StoreLayers(keys);
    else
        triggers.Store(keys);
}

void YAudioPluginModular::Processor::StoreIdentity(YModularKeyStore& keys) {
    keys.Text(YHashedString("Name"), kindName, true);
    kindId = kindName;
    keys.Text(YHashedString("FullName"), name, true);
    // The switch is a parameter, so its value travels through a local copy and is set back on
    // reading alone.
    bool on = enabled.IsOn();
    keys.Bool(YHashedString("Enabled"), on, enabled.GetDefault());
    if (keys.IsReading()) enabled.SetOn(on);
    keys.Bool(YHashedString("Mute"), mute, false);
    keys.Bool(YHashedString("DWB"), dwb, false);
}

void YAudioPluginModular::Processor::StoreFeedback(YModularKeyStore& keys) {
    keys.Int(YHashedString("FeedbackChannel"), feedbackChannel, -1);
    // A stored channel outside -1 to kFeedbackChannelCount - 1 becomes -1, with which Process
    // sends nothing.
    if (keys.IsReading() && (feedbackChannel < -1 || feedbackChannel >= kFeedbackChannelCount))
        feedbackChannel = -1;
    keys.Real(YHashedString("FeedbackGain"), feedbackGain, 1.0);
}

void YAudioPluginModular::Processor::StoreNotes(YModularKeyStore& keys) {
    if (plugin) {
        int32_t index = GetSynchronizePhaseIndex();
        keys.Int(YHashedString("SynchronizePhaseIndex"), index, -1);
        if (keys.IsReading()) SetSynchronizePhaseIndex(index);
    }
    keys.Text(YHashedString("Notes"), notes, false);
}
