#pragma once
#include <cstdint>

#include "hosts/aax/YAAXInterfaces.h"

// What an AAX host learns of the product when it scans the library: the
// effect with its names, category and creation callback, and one component
// per supported channel configuration with its context fields, stem
// formats, identifiers and properties. Threads: the host's scan thread.

// What the description needs to know of a plug-in.
struct YAAXPluginInformation {
    int32_t inputBuses = 1; // 2 means a side-chain input
    int32_t outputBuses = 1;
    int32_t minimumChannels = 1;
    int32_t maximumChannels = 2;
    bool receivesMIDI = false;
    bool sendsMIDI = false;
};

namespace YAAXProductCodes {
constexpr aax::CTypeID kManufacturer = aax::FourCC("QuDi");
constexpr aax::CTypeID kProduct = aax::FourCC("OstC");
constexpr uint32_t kCategoryDynamics = 2;
constexpr uint32_t kPackageVersion = 0x20800;
} // namespace YAAXProductCodes

// AAX property numbers the components set.
namespace YAAXProperty {
constexpr uint32_t kManufacturerId = 11;
constexpr uint32_t kProductId = 12;
constexpr uint32_t kNativeId = 13;
constexpr uint32_t kAudioSuiteId = 14;
constexpr uint32_t kInputStemFormat = 51;
constexpr uint32_t kOutputStemFormat = 52;
constexpr uint32_t kProperty60 = 60;
constexpr uint32_t kProperty304 = 304;
constexpr uint32_t kProperty308 = 308;
} // namespace YAAXProperty

// Fills info from a temporary plug-in of the product, created, initialised,
// shut down and destroyed within the call. Leaves info alone when the
// plug-in cannot be made.
void YAAXDispatchGetPluginInformation(const char* productName, const char* category,
                                      YAAXPluginInformation* info);

// The stem format of a channel count (the no-stem value when it has none).
aax::StemFormat YAAXStemFormat(int32_t channels, bool ambisonic) noexcept;

// Registers the component of every channel configuration the plug-in
// supports; a component the descriptor cannot make is skipped.
void YAAXDescribeComponents(aax::IEffectDescriptor& effect, const YAAXPluginInformation& info);

// The product's description: one effect "OstrelCompressor" in the
// collection. AAX_ERROR_NULL_OBJECT when the collection gives no descriptor.
aax::Result GetEffectDescriptions(aax::ICollection* collection);
