#pragma once
#include <cstdint>
#include <memory>

#include "product/CustomPlugin.h"

// What makes the library the product OstrelCompressor: its identity as hosts
// see it and the create-plugin function every host dispatcher calls.
namespace YProductIdentity {
constexpr const char* kProductName = "OstrelCompressor";
constexpr const char* kCategory = "Dynamics";
constexpr const char* kVendor = "QuorvaneDigital";
constexpr const char* kVendorUrl = "https://www.quorvane-digital.example";
constexpr const char* kVendorEmail = "contact@quorvane-digital.example";
// VST2 unique id: the letters OstC read most significant byte first.
constexpr int32_t kUniqueId = ('O' << 24) | ('s' << 16) | ('t' << 8) | 'C';
// VST3 class id: the vendor code QuDi byte-reversed, then "paor", then OstC twice.
constexpr char kClassId[17] = "iDuQpaorOstCOstC";
constexpr const char* kClassCategory = "Audio Module Class";
constexpr const char* kSubCategories = "Fx|Dynamics";
constexpr const char* kClassVersion = "2.8";
constexpr const char* kSdkVersion = "VST 3.6.5";
constexpr int32_t kClassFlags = 0;
} // namespace YProductIdentity

// The product plug-in every interface's dispatcher wraps: the product's
// module made or found, then the plug-in, which holds one reference of the
// module until its host interface takes it over; null without a name or
// when creation fails (a YException from it has been shown already).
std::unique_ptr<YAudioPlugin> CreateProductPlugin(const char* productName, const char* category);
