/*
 * Ties one GUI module to the process-wide window singleton and gives it a context control and a
 * style. The constructor takes a reference to the singleton and InitializeGUI does the real work.
 * A style comes from the caller, from the built-in "ystyle" resource or from the settings file, in
 * that order, and its reference is handed back through DropStyle. When a window is too large for
 * the screen, the module's own style is scaled down step by step until the window fits.
 */
#include "gui/core/YWindowsModule.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YWarningBox.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace {
// A host that asks again and again for an editor that cannot open is told once.
std::atomic<bool> failureReported{false};

// Size factors above this are taken as this, so that a damaged settings file
// cannot make the fitting loop run for ever.
constexpr int32_t kLargestSizeStep = 50;

// Turns a missing singleton into an exception. The cleanup paths call YWindows::Get() instead,
// because there a missing singleton only means that nothing is left to drop.
YWindows& Singleton() {
    YWindows* windows = YWindows::Get();
    if (!windows) ThrowYException(YString::Static("The GUI singleton does not exist."));
    return *windows;
}

void SetReal(YXMLItem& item, const char* key, double value) {
    YVariant v;
    v.SetDouble(value);
    item.SetAttribute(YHashedString(key), v);
}

} // namespace

YWindowsModule::YWindowsModule() {
    YWindows::AddModuleReference();
}

// The style must go first: DropStyle runs through the singleton, which the release below deletes
// when this was the last reference.
YWindowsModule::~YWindowsModule() {
    CloseYWindows();
    YWindows::ReleaseModuleReference();
}

// A repeated call keeps the context control and style that the module already holds. On failure
// both are given up and the exception goes on to the caller.
void YWindowsModule::InitializeGUI(const YXMLItem* definition, YStyleBase* givenStyle,
                                   YWindowSystem* windowSystem) {
    // A given style that does not become the module's is not kept.
    std::unique_ptr<YStyleBase> given(givenStyle != style ? givenStyle : nullptr);
    try {
        YWindows& windows = Singleton();
        windows.SetWindowSystem(windowSystem);
        if (!contextControl) {
            contextControl = std::make_unique<YControl>(nullptr, YString::Static("Context"));
            contextControl->SetModule(this);
            contextControl->Set(YControlFlag::ContextRecord);
        }
        if (!style) {
            if (given) {
                style = given.release();
                // Registered before its definition loads, so that a failing load leaves a
                // reference for the catch block to drop.
                windows.RegisterStyle(style);
                style->ownerModule = this;
                style->LoadDefinition(this);
            } else {
                LoadStyle(definition);
            }
        }
    } catch (const YException& error) {
        // The flag is shared by all modules and never reset here; later failures skip the box but
        // still throw.
        if (!failureReported.exchange(true)) {
            YString text = YString::Static("Could not initialize the GUI subsystem.\n\nError: ");
            text.Append(error.GetMessage());
            ShowWarningBoxRef(text);
        }
        contextControl.reset();
        if (style) {
            if (YWindows* windows = YWindows::Get()) windows->DropStyle(style);
            style = nullptr;
        }
        throw;
    }
}

void YWindowsModule::CloseYWindows() noexcept {
    GuardBorder("YWindowsModule::CloseYWindows", [&] {
        contextControl.reset();
        if (style) {
            if (YWindows* windows = YWindows::Get()) windows->DropStyle(style);
            style = nullptr;
        }
    });
}

// --- Style ---

void YWindowsModule::LoadStyle(const YXMLItem* definition) {
    // A style already held is made private first, since ApplyStyleSettings then loads into it in
    // place. Only a module without a style tries the built-in pack.
    YWindows& windows = Singleton();
    if (style)
        style = windows.MakeStyleUnique(style);
    else if (TakeBuiltInStyle(definition))
        return;
    YXMLItem settings;
    try {
        // A product whose own file does not exist yet starts from the
        // common settings with its own values on top.
        if (LoadStyleSettings(settings) && definition) settings.CopyAttributesAndSubItems(*definition);
        ApplyStyleSettings(settings);
    } catch (const YException&) {
        // No file, or one whose settings give no style: one more try with
        // the product's settings (or what the file held).
        styleSettingsSource = -1;
        // Cleared first, so that nothing of a partly read or rejected file mixes with the
        // product's settings.
        if (definition) {
            settings.Clear();
            settings.Assign(*definition);
        }
        ApplyStyleSettings(settings);
    }
    if (!style)
        ThrowYException(YString::Static(
            "No style couldn't be created. Ensure you have any fonts installed in your operating system. "
            "Consider reinstalling the software and/or operating system."));
}

void YWindowsModule::MakeStyleUnique() {
    if (style) style = Singleton().MakeStyleUnique(style);
}

// Without a style this may return one shared with other modules; with one, the settings overwrite
// it in place, so it must not be shared.
void YWindowsModule::ApplyStyleSettings(const YXMLItem& settings) {
    if (!style) {
        style = Singleton().FindOrCreateStyle(*this, settings);
        return;
    }
    style->ownerModule = this;
    style->LoadSettings(settings);
    style->LoadDefinition(this);
}

bool YWindowsModule::TakeBuiltInStyle(const YXMLItem* definition) {
    YResourceLibrary& own = YGlobalRegistry::Get().GetResourceLibrary();
    const YString name = YString::Static("ystyle");
    if (!own.HasResource(name)) return false;
    YWindows& windows = Singleton();
    try {
        auto library = std::make_shared<YResourceLibrary>();
        library->Load(own.FindResource(name).OpenStream());
        // The product's settings go into the pack's own root: the library was
        // just read for this style alone.
        if (definition) library->CopyAttributesAndSubItems(*definition);
        std::unique_ptr<YStyleBase> made = YWindows::MakeStyle();
        // A refused pack is deleted with its holder and the member stays null, which sends
        // LoadStyle on to the settings file.
        if (!made->SetResources(std::move(library))) return false;
        style = made.release();
        windows.RegisterStyle(style);
        style->ownerModule = this;
        style->LoadDefinition(this);
        return true;
    } catch (const YException&) {
        // A damaged built-in pack: the settings file's pack instead.
        if (style) windows.DropStyle(style);
        // Null again, so that ApplyStyleSettings looks for a style instead of loading into the
        // dropped one.
        style = nullptr;
        return false;
    }
}

// True asks the caller to lay the product's definition on top. With per-product settings but no
// such file, the common file is read, the source becomes 0 and the result is true; with the file
// present they are 1 and false.
bool YWindowsModule::LoadStyleSettings(YXMLItem& item) {
    YString path = YWindows::GetStyleSettingsPath(*this, perProductStyleSettings);
    bool common = !perProductStyleSettings;
    if (!common && !YFile::Exists(path)) {
        path = YWindows::GetStyleSettingsPath(*this, false);
        common = true;
    }
    YFileStream stream(path, YFileStream::kRead);
    YXMLDocument::Load(item, stream, YWindows::kStyleSettingsLoadLimits);
    // Set only once the load has succeeded; a file that cannot be read throws before this.
    styleSettingsSource = common ? 0 : 1;
    // The product's own file is complete; the common one lacks the
    // product's definition.
    return common && perProductStyleSettings;
}

bool YWindowsModule::StoreStyleConfiguration(YXMLItem& item) {
    item.SetName(YString::Static("StyleConfiguration"));
    return style ? style->StoreSettings(item) : false;
}

// False means that the window still does not fit or that nothing could be tried. Sizes tried in
// vain stay applied to the style but are not saved.
bool YWindowsModule::EnsureWindowFitsTheScreen(YControl& window, bool save, YPoint reserve) {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    YWindows* windows = YWindows::Get();
    if (!system || !windows) return false;
    const YRect area = system->GetWorkAreaAtPoint(nullptr);
    // The edges are inclusive, so 0 to 1919 is 1920 wide; 64 bits keep the sums from overflowing.
    const int64_t workWidth = int64_t(area.x2) - area.x1 + 1, workHeight = int64_t(area.y2) - area.y1 + 1;
    const auto fits = [&] {
        window.ComputeMinimalSize();
        return int64_t(window.minimalSize.x) + reserve.x <= workWidth &&
               int64_t(window.minimalSize.y) + reserve.y <= workHeight;
    };
    if (fits()) return true;
    if (!style) return false;
    // Other modules may share the style, and their windows must not shrink with this one.
    style = windows->MakeStyleUnique(style);
    YXMLItem settings;
    style->StoreSettings(settings);
    const YXMLAttribute* resize = settings.FindAttribute(YHashedString("Resize"));
    const double r = resize ? resize->GetValue().GetDouble() : 1.0;
    // A factor below 0.1 (or no number at all) counts as 1.0.
    int32_t n = !(r >= 0.1) ? 5 : int32_t(std::nearbyint(std::min(r * 5, double(kLargestSizeStep))));
    // Steps are fifths of the Resize factor: the lower limit is 1.0 (5) below a system scale of
    // 1.5, otherwise 0.6 (3).
    const int32_t m = system->GetSystemScale() < 1.5 ? 5 : 3;
    const auto applyAndFit = [&] {
        style->LoadSettings(settings);
        style->LoadDefinition(this);
        windows->UpdateStyle(style);
        // The size measured with the previous settings is discarded before fits() measures again.
        window.InvalidateMinimalSize();
        if (!fits()) return false;
        if (save) YWindows::SaveStyleSettings(*this, -1);
        return true;
    };
    // The current size has already failed, so the step drops first. Resize 1.6 gives n = 8 and,
    // with m = 5, tries 1.4, 1.2 and 1.0. A factor already at or below the limit skips the loop.
    while (n > m) {
        --n;
        SetReal(settings, "Resize", 0.2 * n);
        if (applyAndFit()) return true;
    }
    // Last resort: the "Neon" style with its default colours, at the Resize value reached so far.
    YVariant neon;
    neon.SetText(YString::Static("Neon"));
    settings.SetAttribute(YHashedString("Style"), neon);
    YVariant on;
    on.SetInt8(1);
    settings.SetAttribute(YHashedString("SetDefaultColors"), on);
    return applyAndFit();
}
