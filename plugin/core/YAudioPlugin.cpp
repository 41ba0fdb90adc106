/*
 * Takes a plug-in from construction through its options and host table to teardown, and runs its
 * pending updates on the UI thread. Initialize settles the options record first, because
 * SetupChannels and the table build act on what CreateParameters left there. The bypass parameter
 * holds the bypass state, which SetBypass and ProcessUpdate copy to the output stage. Side inputs
 * climb from a plug-in to its parents.
 */
#include "plugin/core/YAudioPlugin.h"

#include <algorithm>
#include <cstring>

#include "parameters/YParameter.h"
#include "plugin/core/YPluginConfiguration.h"

YAudioPlugin::YAudioPlugin(const YModuleDescription* descriptionRecord)
    : YAudioPluginBase(descriptionRecord) {
    locks.CreateLocks();
    RaiseModifiedFlags(ModifiedFlags::kOwnLocks);
    configuration.PublishBlockLayout();

    sleep.FallAsleep();
    YPluginConfiguration::ReadOnce();
}

YAudioPlugin::~YAudioPlugin() {
    // A posted GUI set-up may be running on the GUI thread while another
    // thread (a host's load) deletes this module: its handler reads this
    // plug-in's children and parents, which go before the events member.
    events.DisconnectAllAndWait();
    // The table's entries listen to the built-in parameters, which go first.
    ClearParameters();
}

// --- Life cycle (UI thread) ---

void YAudioPlugin::CreateParameters() {
    // IsChild reads TreeFlags::kChild, so that bit must be set before Initialize runs.
    if (IsChild()) {
        options.kindFlags3 |= YPluginOptions::Kind3::kCreatedAsChild;
        treeFlags |= TreeFlags::kCreatedAsChild;
    }
    builtIns.bypass.SetOption(YParameterFlags::kAutomatable, false);
    // With ambisonics enabled the default of 8 channels becomes 64, while a count of 1 or 2 is
    // never widened.
    if (options.defaultChannelCount <= 2)
        options.optionFlagsH &= uint8_t(~YPluginOptions::H::kAboveTwoChannels);
    else if (YPluginConfiguration::IsAmbisonicsEnabled())
        options.defaultChannelCount = 64;
    if (!(options.optionFlagsG & YPluginOptions::G::kOversamplingAvailable)) {
        options.optionFlagsF &= uint8_t(~YPluginOptions::F::kOversamplingAvailable);
        options.optionFlagsG &= uint8_t(~YPluginOptions::G::kOversamplingVisible);
        options.optionFlagsE &= uint8_t(~YPluginOptions::E::kStoreAGC);
    }
    if (!(options.kindFlags1 & YPluginOptions::Kind1::kModule)) {
        options.optionFlagsA |= YPluginOptions::A::kWideRange;
        // An override of 0 or less leaves multiParameterCount as it was, 4 by default.
        if (options.multiParameterCountOverride > 0)
            options.multiParameterCount = options.multiParameterCountOverride;
    }
}

void YAudioPlugin::SetupChannels() {
    if (options.kindFlags1 & YPluginOptions::Kind1::kModule) {
        // Without kMayBuild, RebuildParameterList returns at once, so this module gets no host
        // table of its own.
        if (IsChild() && GetParent() &&
            !(GetParent()->options.childOptions & YPluginOptions::Children::kParametersInTable))
            hostTable.LowerFlags(TableFlags::kMayBuild);
        return;
    }
    options.CreateMultiParameters(options.multiParameterCount);
    if (IsChild()) options.midiControllerCount = 0;
}

void YAudioPlugin::Options::CreateMultiParameters(int32_t count) {
    if (count <= 0) return;
    // The two bits add up: 15 sets neither, 16 only the first, 32 both.
    if (count > 15) kindFlags3 |= YPluginOptions::Kind3::kOver15MultiParameters;
    if (count >= 32) kindFlags3 |= YPluginOptions::Kind3::kAtLeast32MultiParameters;
    multiParameterOptions |= YPluginOptions::MultiParameters::kCreated;
}

void YAudioPlugin::Initialize() {
    CreateParameters();
    SetupChannels();
    // A child whose load follows builds its table in that load, from the
    // settings the load reads.
    const bool buildsTable = !(IsChild() && IsStateLoadFollowing());
    if (!(options.kindFlags1 & YPluginOptions::Kind1::kModule) && buildsTable) {
        // The earlier state of the bit is kept, so that a suppression already in force when
        // Initialize began outlasts it.
        const uint8_t before = hostTable.RaiseFlags(TableFlags::kRebuildSuppressed);
        YAudioPluginBase::Initialize();
        AfterInitialize();
        if (before & TableFlags::kRebuildSuppressed)
            hostTable.RaiseFlags(TableFlags::kRebuildSuppressed);
        else
            hostTable.LowerFlags(TableFlags::kRebuildSuppressed);
        // Does nothing if the base Initialize already filled the table; it builds only when the
        // table is empty at this point.
        if (!(before & TableFlags::kRebuildSuppressed)) RebuildParameterList(true);
    }
    UpdateMaxBlockSize();
    if (!GetParent()) automation.GetUndo().SetSuppression(0);
    options.kindFlags2 |= YPluginOptions::Kind2::kInitialized;
}

void YAudioPlugin::Shutdown() {
    ResetArpeggiator();
    ClearOwnParameters();
    ClearParameters();
    children.DetachMIDIFromParent();
}

void YAudioPlugin::RefreshNames() {
    YAudioPluginBase::RefreshNames();
    // RegisterParameterList calls RefreshNames before it orders and numbers the rows, so rows
    // added here take part in both.
    hostTable.RegisterBuiltInParameters(*this);
}

void YAudioPlugin::AfterLoadSettled() {
    hostTable.ReleaseNameLookups();
}

bool YAudioPlugin::ReinitializeParameters() {
    // Multiparameters and modulators would initialise again here; a plug-in
    // without them only drops its table.
    ClearParameters();
    return false;
}

void YAudioPlugin::OnParameterTouched(int32_t index, double value) {
    YPluginTouchRecord record;
    record.index = index;
    record.value = value;
    events.parameterTouched.ExecuteImmediately(record);
}

bool YAudioPlugin::SetBypass(bool on) {
    const bool changed = builtIns.bypass.SetNormalizedChecked(on ? 1 : 0);
    // Reads the parameter back instead of passing on, so the output stage follows the value the
    // parameter really holds.
    road.outputStage.SetBypassSwitch(builtIns.bypass.IsOn());
    return changed;
}

void YAudioPlugin::SetSideInputs(YAudioPlugin* source, float* const* buffers, int32_t sampleCount,
                                 int32_t channelCount) {
    // With a limit of 8 and 2 processing channels, at most 2 side channels are taken here. The
    // parent still gets the full channelCount and applies its own limit.
    const int32_t limit = std::min(options.sideInputLimit, configuration.processingChannelCount);
    if (!road.subBlockState.sideInputs.Take(buffers, sampleCount, std::min(channelCount, limit))) return;
    if (YAudioPlugin* parent = GetParent()) parent->SetSideInputs(source, buffers, sampleCount, channelCount);
}

// --- Updates on the UI thread ---

void YAudioPlugin::ProcessUpdate() {
    // A state load writes the switch without telling anyone.
    road.outputStage.SetBypassSwitch(builtIns.bypass.IsOn());
    if (events.updateRequests.TakeParameters()) OnParametersChanged();
    if (events.updateRequests.TakeSettings()) {
        // Runs before the event, so listeners find the plug-in already adapted to the new
        // settings.
        OnSettingsChanged();
        YPluginEventRecord record;
        record.plugin = this;
        events.settingsChanged.ExecuteImmediately(record);
    }
}

// --- Parameter menu and editor (UI thread) ---

bool YAudioPlugin::ShowParameterMenu(int32_t index) {
    return editor.ShowParameterMenuAt(index, 0, 0);
}

void YAudioPlugin::ApplyPendingEditorSize() {
    editor.ApplyPendingEditorSize();
}
