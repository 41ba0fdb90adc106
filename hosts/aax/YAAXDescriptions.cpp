/*
 * Answers the host's scan by describing one effect and its components. GetEffectDescriptions
 * obtains a descriptor, has a short-lived plug-in built to read its buses, channel limits and MIDI
 * use, and lets those values choose rows from two fixed tables. Each chosen row becomes a
 * component with its own stem formats and identifiers. Two creation callbacks registered on the
 * effect give the host its way to the data model and the view. The effect joins the collection
 * only after its components are described.
 */
#include "hosts/aax/YAAXDescriptions.h"

#include <memory>
#include <string>

#include "core/YException.h"
#include "hosts/aax/YAAXGUI.h"
#include "hosts/aax/YAudioPluginAAXAdapter.h"
#include "io/module/YModule.h"
#include "plugin/core/YAudioPlugin.h"
#include "product/YProductIdentity.h"

namespace YAAXDescriptionsDetail {

// The offset is added to the native and AudioSuite base identifiers. The ambisonic flag is needed
// besides the counts because 4 channels map to two different stem formats.
struct Configuration {
    int32_t inputs;
    int32_t outputs;
    uint32_t offset;
    bool ambisonic;
};

// Keep the rows sorted by outputs: YAAXDescribeComponents stops at the first row above the
// maximum. The offsets follow outputs * (outputs - 1) / 2 + inputs - 1, so 1 to 2 gives 1 + 1 - 1
// = 1 and 8 to 8 gives 28 + 8 - 1 = 35. Changing one changes the identifiers of that
// configuration.
constexpr Configuration kPlain[] = {{1, 1, 0, false},  {1, 2, 1, false},  {2, 2, 2, false},
                                    {3, 3, 5, false},  {4, 4, 9, false},  {5, 5, 14, false},
                                    {6, 6, 20, false}, {7, 7, 27, false}, {8, 8, 35, false}};
constexpr Configuration kAmbisonic[] = {{4, 4, 36, true}, {9, 9, 36, true}, {16, 16, 36, true}};

// Takes no arguments, so the product's name and category are bound here.
aax::EffectParameters* CreateDataModel() {
    return YAAXDispatchCreateInstance(YProductIdentity::kProductName, YProductIdentity::kCategory);
}

aax::EffectGUI* CreateGUI() {
    return YAAXDispatchCreateGUI(YProductIdentity::kProductName);
}

void DescribeComponent(aax::IEffectDescriptor& effect, const YAAXPluginInformation& info,
                       const Configuration& row) {
    aax::IComponentDescriptor* component = effect.NewComponentDescriptor();
    if (!component) return;
    component->AddAudioIn(YAAXField::kInputs);
    if (info.inputBuses == 2) component->AddSideChainIn(YAAXField::kSideChain);
    component->AddAudioOut(YAAXField::kOutputs);
    // Bus 1 is the main output added above, so the extra stems start at 2: three output buses give
    // "Output 2" and "Output 3", and a single bus gives none.
    for (int32_t bus = 2; bus <= info.outputBuses; ++bus)
        component->AddAuxOutputStem(0, YAAXStemFormat(2, false), ("Output " + std::to_string(bus)).c_str());
    component->AddAudioBufferLength(YAAXField::kBufferLength);
    component->AddDataInPort(YAAXField::kMasterBypass, 4, 1);
    component->AddPrivateData(YAAXField::kPrivateData, 8, 0);
    if (info.receivesMIDI)
        component->AddMIDINode(YAAXField::kMIDIInput, aax::MIDINodeType::kLocalInput, "OstrelCompressor",
                               0xFFFF);
    if (info.sendsMIDI)
        component->AddMIDINode(YAAXField::kMIDIOutput, aax::MIDINodeType::kLocalOutput,
                               "OstrelCompressor Out", 0xFFFF);
    aax::IPropertyMap* properties = component->NewPropertyMap();
    if (properties) {
        using namespace YAAXProperty;
        constexpr uint32_t vendor = YAAXProductCodes::kManufacturer;
        properties->AddProperty(kManufacturerId, vendor);
        properties->AddProperty(kProductId, YAAXProductCodes::kProduct);
        properties->AddProperty(kProperty60, 1);
        properties->AddProperty(kInputStemFormat, YAAXStemFormat(row.inputs, row.ambisonic));
        properties->AddProperty(kOutputStemFormat, YAAXStemFormat(row.outputs, row.ambisonic));
        properties->AddProperty(kNativeId, vendor + row.offset);
        // The XOR comes before the addition, so the AudioSuite identifiers get another base than
        // the native ones but keep the same spacing: 3 to 3 adds 5 to both.
        properties->AddProperty(kAudioSuiteId, (vendor ^ 0x78787878u) + row.offset);
        properties->AddProperty(kProperty304, 1);
        properties->AddProperty(kProperty308, 1);
    }
    component->AddProcessProc_Native(&YAAXProcessCallback, properties);
    effect.AddComponent(component);
}

} // namespace YAAXDescriptionsDetail

using namespace YAAXDescriptionsDetail;

// The low 16 bits of each listed value equal the channel count, for example 0x00130010 ends in
// 0x10, which is 16. A new entry should keep to that.
aax::StemFormat YAAXStemFormat(int32_t channels, bool ambisonic) noexcept {
    if (ambisonic) {
        switch (channels) {
        case 4:
            return 0x000E0004;
        case 9:
            return 0x00120009;
        case 16:
            return 0x00130010;
        default:
            return aax::kStemFormatNone;
        }
    }
    switch (channels) {
    case 1:
        return 0x00000001;
    case 2:
        return 0x00010002;
    case 3:
        return 0x00020003;
    case 4:
        return 0x00040004;
    case 5:
        return 0x00050005;
    case 6:
        return 0x00060006;
    case 7:
        return 0x000B0007;
    case 8:
        return 0x000C0008;
    default:
        return aax::kStemFormatNone;
    }
}

void YAAXDescribeComponents(aax::IEffectDescriptor& effect, const YAAXPluginInformation& info) {
    bool started = false;
    for (const Configuration& row : kPlain) {
        // Once a row reaches the minimum, the flag stays set for the rows after it. With a minimum
        // and maximum of 2, 1 to 1 is skipped, 1 to 2 and 2 to 2 are described, and 3 to 3 ends
        // the loop.
        if (!started) started = row.outputs >= info.minimumChannels;
        if (!started) continue;
        if (row.outputs > info.maximumChannels) break;
        DescribeComponent(effect, info, row);
    }
    if (info.maximumChannels > 8)
        for (const Configuration& row : kAmbisonic) DescribeComponent(effect, info, row);
}

// When no plug-in is made, the caller's values stand. GetEffectDescriptions passes a default-built
// info, so it then still describes 1 to 1, 1 to 2 and 2 to 2.
void YAAXDispatchGetPluginInformation(const char* productName, const char* category,
                                      YAAXPluginInformation* info) {
    if (!productName || !info) return;
    GuardBorder("YAAXDispatchGetPluginInformation", [&] {
        YPluginCreationInfo creation;
        creation.productName = YString::ConstructAnsi(productName);
        creation.category = YString::ConstructAnsi(category ? category : "");
        YModuleRegistry::EnsureModule(creation.productName);
        creation.module = YModuleRegistry::Find(creation.productName);
        std::unique_ptr<YAudioPlugin> plugin(CreateCustomPlugin(creation));
        if (!plugin) return;
        plugin->Initialize();
        // This refers into the plug-in, so the values are copied out before Shutdown and before
        // the unique_ptr destroys it.
        const YProcessingConfiguration& c = plugin->GetConfiguration();
        info->inputBuses = c.inputBusCount;
        info->outputBuses = plugin->GetOutputBusCount();
        info->minimumChannels = c.minimumChannelCount;
        info->maximumChannels = plugin->GetOptions().defaultChannelCount;
        info->receivesMIDI = (plugin->GetOptions().kindFlags1 & YPluginOptions::Kind1::kHandlesMIDI) != 0;
        info->sendsMIDI = c.midiThru.load();
        plugin->Shutdown();
    });
}

aax::Result GetEffectDescriptions(aax::ICollection* collection) {
    if (!collection) return aax::AAX_ERROR_NULL_OBJECT;
    aax::IEffectDescriptor* effect = collection->NewDescriptor();
    if (!effect) return aax::AAX_ERROR_NULL_OBJECT;
    YAAXPluginInformation info;
    YAAXDispatchGetPluginInformation(YProductIdentity::kProductName, YProductIdentity::kCategory, &info);
    effect->AddName(YProductIdentity::kProductName);
    effect->AddCategory(YAAXProductCodes::kCategoryDynamics);
    // The cast erases the function's type, so the compiler can't check the signature against what
    // the host calls. Here 0 registers the data model and 1 the view.
    effect->AddProcPtr(reinterpret_cast<void*>(&CreateDataModel), 0);
    effect->AddProcPtr(reinterpret_cast<void*>(&CreateGUI), 1);
    YAAXDescribeComponents(*effect, info);
    collection->AddEffect(YProductIdentity::kProductName, effect);
    collection->SetManufacturerName(YProductIdentity::kVendor);
    collection->AddPackageName(YProductIdentity::kProductName);
    collection->SetPackageVersion(YAAXProductCodes::kPackageVersion);
    return aax::AAX_SUCCESS;
}
