#include "gui/core/YWindows.h"

#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "dsp/YWaveshaper.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YModule.h"
#include "io/module/YWarningBox.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "platform/Ipp.h"
#include "runtime/YFile.h"

namespace {

std::atomic<YWindows*> singleton{nullptr};
// The window system of a singleton deleted at exit or unload (an atomic, so
// that the store is kept although nothing reads it).
std::atomic<YWindowSystem*> leftToTheProcess{nullptr};

// --- The keys of "GPU.xml" ---

const YVariant* Find(YXMLItem& item, const char* key) {
    const YXMLAttribute* attribute = item.FindAttribute(YHashedString(key));
    return attribute ? &attribute->GetValue() : nullptr;
}

void StoreInt(YXMLItem& item, bool write, const char* key, int32_t& value, int32_t defaultValue) {
    if (write) {
        if (value == defaultValue) {
            item.RemoveAttribute(YHashedString(key));
        } else {
            YVariant v;
            v.SetInt(value);
            item.SetAttribute(YHashedString(key), v);
        }
        return;
    }
    const YVariant* v = Find(item, key);
    value = v ? v->GetInt() : defaultValue;
}

void StoreBool(YXMLItem& item, bool write, const char* key, bool& value, bool defaultValue) {
    int32_t number = value ? 1 : 0;
    StoreInt(item, write, key, number, defaultValue ? 1 : 0);
    value = number != 0;
}

bool SameText(const YString& a, const YString& b) {
    return a.Length() == b.Length() && (a.Length() == 0 || a.CompareNoCase(0, b, 0, a.Length()) == 0);
}

} // namespace

void YGlobalGUISettings::Reset() noexcept {
    enable = 2;
    hdpi = true;
    fps = 40;
    enablePluginKeyboardInput.store(true);
    forwardPluginKeyboardInput = true;
    pluginSleepOnSilence.store(true);
    checkForUpdates = saturationAntialiasing = sampleMinimizeSize = true;
    samplePreloadingLength = 1;
    sampleMaxMemory = 10000;
    disableYBX = false;
    parallelLoadingThreads = 4;
    sampleRoot = defaultSampleRoot;
    tabletMode = false;
    swapRightClick = false;
    closeOnDeactivateDefault = false;
}

YWindows* YWindows::Get() noexcept {
    return singleton.load();
}

YGlobalGUISettings& YWindows::GetGlobalSettings() noexcept {
    // An object rather than a heap block: the plug-in binds it while the
    // library loads, and a host that unloads the library must get it back.
    static YGlobalGUISettings settings;
    return settings;
}

std::atomic<int32_t>& YWindows::MessagePumpPermission() noexcept {
    static std::atomic<int32_t> permission{1};
    return permission;
}

void YWindows::AddModuleReference() {
    YScopedLock lock(YGlobalRegistry::Get().GetWindowsLock());
    if (YWindows* existing = singleton.load()) {
        existing->referenceCount.fetch_add(1);
        return;
    }
    auto* created = new YWindows;
    singleton.store(created);
    created->referenceCount.fetch_add(1);
}

void YWindows::ReleaseModuleReference() noexcept {
    YScopedLock lock(YGlobalRegistry::Get().GetWindowsLock());
    YWindows* existing = singleton.load();
    if (!existing) return;
    if (existing->referenceCount.fetch_sub(1) - 1 <= 0) {
        singleton.store(nullptr);
        delete existing;
    }
}

YWindows::YWindows() {
    ReadGPUSettings();
    Start(GetGlobalSettings().TickInterval());
}

YWindows::~YWindows() {
    Stop();
    if (YModuleRegistry::IsLibraryFinishing()) {
        // At exit or unload Xlib and Mesa may be finishing as well: closing
        // the connection then runs Mesa's close hook, which unloads its
        // driver while still running in it. The connection, the GL contexts
        // and the textures go with the process instead, still reachable.
        // The clipboard ends here (its connection is its own); a hand-over
        // of its text is waited for before the library's code goes.
        if (windowSystem) windowSystem->ReleaseClipboard();
        leftToTheProcess.store(windowSystem.release());
        return;
    }
    windowSystem.reset();
    GLGlobalTeardown();
}

YString YWindows::GetGPUSettingsPath() {
    return YModule::GetDataPath_File_User(YString::Static("GPU.xml"), false);
}

void YWindows::ReadGPUSettings() {
    YXMLItem item(YString::Static("GPU"));
    YString path;
    try {
        path = GetGPUSettingsPath();
        YFileStream stream(path, YFileStream::kRead);
        // Strict: what a damaged file leaves readable would set the other
        // keys to their defaults.
        YXMLDocument::LoadStrict(item, stream, kGPUSettingsLoadLimits);
    } catch (const YException& refusal) {
        // No file, or one that does not parse: every setting keeps its value.
        ShowRefusedFileWarning(path, refusal.GetMessage());
        return;
    }
    try {
        StoreGlobalSettings(item, false);
    } catch (const YException&) {
    }
}

void YWindows::StoreGlobalSettings(YXMLItem& item, bool write) {
    YGlobalGUISettings& s = GetGlobalSettings();
    StoreInt(item, write, "Enable", s.enable, 1);
    StoreBool(item, write, "HDPI", s.hdpi, true);
    StoreInt(item, write, "FPS", s.fps, 40);
    // An FPS below 1 would divide by zero, a huge one storm the host.
    s.fps = std::clamp(s.fps, YGlobalGUISettings::kMinFPS, YGlobalGUISettings::kMaxFPS);
    bool keyboard = s.enablePluginKeyboardInput.load();
    StoreBool(item, write, "EnablePluginKeyboardInput", keyboard, true);
    s.enablePluginKeyboardInput.store(keyboard);
    StoreBool(item, write, "ForwardPluginKeyboardInput", s.forwardPluginKeyboardInput, true);
    bool sleep = s.pluginSleepOnSilence.load();
    StoreBool(item, write, "PluginSleepOnSilence", sleep, true);
    s.pluginSleepOnSilence.store(sleep);
    StoreBool(item, write, "CheckForUpdates", s.checkForUpdates, true);
    StoreBool(item, write, "SaturationAntialiasing", s.saturationAntialiasing, true);
    StoreInt(item, write, "SamplePreloadingLength", s.samplePreloadingLength, 1);
    StoreInt(item, write, "SampleMaxMemory", s.sampleMaxMemory, 4000);
    StoreBool(item, write, "SampleMinimizeSize", s.sampleMinimizeSize, true);
    StoreBool(item, write, "DisableYBX", s.disableYBX, false);
    StoreInt(item, write, "ParallelLoadingThreads", s.parallelLoadingThreads, 4);
    const YHashedString rootKey("SampleRoot");
    if (write) {
        if (SameText(s.sampleRoot, s.defaultSampleRoot)) {
            item.RemoveAttribute(rootKey);
        } else {
            YVariant v;
            v.SetText(s.sampleRoot);
            item.SetAttribute(rootKey, v);
        }
    } else if (const YVariant* v = Find(item, "SampleRoot")) {
        v->CopyTextTo(s.sampleRoot);
    } else {
        s.sampleRoot = s.defaultSampleRoot;
    }
    StoreBool(item, write, "TabletMode", s.tabletMode, false);
    if (!s.sampleRoot.IsEmpty()) s.sampleRoot = YFile::GetAbsolutePath(s.sampleRoot);
    if (!write && !s.sampleRoot.IsEmpty() && !YFile::IsDirectory(s.sampleRoot))
        s.sampleRoot = s.defaultSampleRoot;
    if (!write) {
        YWaveshaper::SetAntialiasingAllowed(s.saturationAntialiasing);
        SetDisableYBX(s.disableYBX);
    }
}

void YWindows::WriteGPUSettings() {
    YXMLItem item(YString::Static("GPU"));
    try {
        YFileStream stream(GetGPUSettingsPath(), YFileStream::kRead);
        YXMLDocument::Load(item, stream, kGPUSettingsLoadLimits);
    } catch (const YException&) {
        // A refused file leaves an unnamed item: the settings start a new one.
        item.Clear();
        item.SetName(YString::Static("GPU"));
    }
    StoreGlobalSettings(item, true);
    YXMLDocument::SaveToTextFile(item, GetGPUSettingsPath(), false);
    Start(GetGlobalSettings().TickInterval());
}

void YWindows::SetWindowSystem(YWindowSystem* system) {
    if (windowSystem) {
        if (system && system != windowSystem.get()) delete system;
        return;
    }
    std::unique_ptr<YWindowSystem> installed(system ? system : new YWindowSystem);
    installed->Initialize(this);
    windowSystem = std::move(installed);
}

void YWindows::AddWindow(YControl* window) {
    windows.Add(window);
}

void YWindows::RemoveWindow(YControl* window) noexcept {
    YGUIBasics::RemoveFirst(windows, window);
    // With the last window (the editor closing) nobody of this process pastes
    // any more: the copied text goes to a clipboard manager, or the
    // ownership ends, so that no other program waits on us.
    if (windows.Count() == 0 && windowSystem) windowSystem->ReleaseClipboard();
}

bool YWindows::AnyWindowVisible() {
    for (YControl* window : windows)
        if (window->Has(YControlFlag::HasNativeWindow) && windowSystem && windowSystem->IsVisible(*window))
            return true;
    return false;
}

void YWindows::QueueInvalidation(YControl* control) {
    YScopedLock lock(listLock);
    if (control->Has(YControlFlag::TickClient)) return;
    control->Set(YControlFlag::TickClient);
    pendingInvalidations.Add(control);
}

void YWindows::CancelPendingInvalidation(YControl* control) {
    YScopedLock lock(listLock);
    YGUIBasics::RemoveFirst(pendingInvalidations, control);
}

int32_t YWindows::PendingInvalidationCount() {
    YScopedLock lock(listLock);
    return pendingInvalidations.Count();
}

void YWindows::OnTimer() {
    if (WarningBoxOpen()) return;
    YScopedLock guiLock(YGlobalRegistry::Get().GetGUILock());
    YArray<YControl*> local;
    const bool ran = GuardBorder("YWindows::OnTimer", false, [&] {
        ippSetDenormAreZeros(1);
        ippSetFlushToZero(1, nullptr);
        ControlTimer::OnTimer();
        YPendingEventQueue::Global().ExecuteAll();
        YScopedLock lock(listLock);
        local = std::move(pendingInvalidations);
        pendingInvalidations = YArray<YControl*>();
        return true;
    });
    if (!ran) return;
    int32_t done = 0;
    GuardBorder("YWindows::OnTimer", [&] {
        for (; done < local.Count(); ++done) {
            local[done]->Clear(YControlFlag::TickClient);
            local[done]->InvalidateControl();
        }
        for (int32_t i = 0; i < windows.Count(); ++i) windows[i]->FlushPendingRepaint();
    });
    // Invalidations an exception kept from running wait for the next tick
    // instead of being lost.
    if (done < local.Count()) {
        YScopedLock lock(listLock);
        for (int32_t i = done + 1; i < local.Count(); ++i) {
            local[i]->Set(YControlFlag::TickClient);
            pendingInvalidations.Add(local[i]);
        }
    }
}

void BeginWaitCursor() {
    YWindows* windows = YWindows::Get();
    if (!windows) return;
    windows->SetCursorOverride(1);
    if (YWindowSystem* system = windows->GetWindowSystem())
        if (YControl* foreground = system->GetForegroundControl()) foreground->UpdateMouseCursor();
}

void EndWaitCursor() {
    YWindows* windows = YWindows::Get();
    if (!windows) return;
    windows->SetCursorOverride(-1);
    if (YWindowSystem* system = windows->GetWindowSystem())
        if (YControl* foreground = system->GetForegroundControl()) foreground->UpdateMouseCursor();
}
