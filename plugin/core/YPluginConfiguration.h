#pragma once
#include <cstdint>

#include "core/YString.h"

class YModule;
class YXMLItem;

// File names and keys of the two configuration files of the plug-ins.
// "YPluginConfiguration.xml" lies in the vendor's own per-user data folder and
// is only ever read; "GlobalConfiguration.xml" lies in the product's per-user
// data folder and holds the editor variant that the user chose.
constexpr char kPluginConfigurationFileName[] = "YPluginConfiguration.xml";
constexpr char kGlobalConfigurationFileName[] = "GlobalConfiguration.xml";
// The root element of both files.
constexpr char kConfigurationRootName[] = "Configuration";
// "GlobalConfiguration.xml": the index of the chosen editor variant.
constexpr char kEditorVariantKey[] = "GUI";
// Elements that never survive a save of "GlobalConfiguration.xml".
constexpr char kBandPluginDefaultSettingsName[] = "BandPluginDefaultSettings";

// The process-wide switches of "YPluginConfiguration.xml", read once per
// process by the first plug-in constructed and never written back. Until the
// file is read every switch reads as its default: "ACM", "Surround" and
// "Ambisonics" off, "AllowStyleChangeToFit" on.
// Threads: ReadOnce may race on two threads that construct the first plug-ins
// at once; it reads the file once and the others wait for it. The getters
// are lock-free and may be called on any thread, the audio thread included.
class YPluginConfiguration {
public:
    YPluginConfiguration() = delete;

    // Read by the multiparameters, the modulators and the multiband engine.
    static bool IsACMEnabled() noexcept;
    // Either allows more than two channels in VST2 hosts.
    static bool IsSurroundEnabled() noexcept;
    // Also raises a plug-in's default channel count above 2 to 64.
    static bool IsAmbisonicsEnabled() noexcept;
    // Read by the editor.
    static bool AllowsStyleChangeToFit() noexcept;

    // The YAudioPlugin constructor's step: reads the file when no plug-in of
    // this process has read it yet. Never throws.
    static void ReadOnce() noexcept;
    // Reads the file now and sets every switch from its attribute, or to its
    // default when the attribute (or the whole file) is missing or damaged.
    // Never throws.
    static void Read() noexcept;
    // True once the file was read in this process.
    static bool WasRead() noexcept;
    // Makes the next ReadOnce read the file again and every switch read as its
    // default meanwhile; for tests that point the data folders elsewhere.
    static void Forget() noexcept;
};

// Loads "YPluginConfiguration.xml" into item. A missing, unreadable or
// damaged file leaves item empty and named "Configuration"; one that is
// there but refused is reported in one warning line. Never throws.
void LoadPluginConfigurationFile(YXMLItem& item) noexcept;

// Loads the module's "GlobalConfiguration.xml" into item (no machine-wide copy
// is made); a missing, unreadable or damaged file leaves item empty and named
// "Configuration", and one that is there is reported in one warning line.
// Never throws.
// Threads: the UI thread.
void LoadGlobalConfiguration(const YModule& module, YXMLItem& item) noexcept;

// Names item "Configuration", removes every "BandPluginDefaultSettings"
// element from it and writes it as the module's "GlobalConfiguration.xml".
// The file is replaced only when the new one is complete, so a failure leaves
// the old file as it was; the failure passes to the caller as YException.
// Threads: the UI thread.
void SaveGlobalConfiguration(const YModule& module, YXMLItem& item);

// What the editor does when the user switches the editor variant: loads the
// file, sets "GUI" to the variant index and saves the file. Throws like
// SaveGlobalConfiguration.
// Threads: the UI thread.
void SaveEditorVariant(const YModule& module, int32_t variant);
