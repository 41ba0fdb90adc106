/*
 * Turns a style's resource library and the user's settings into the ready-made colours, metrics,
 * fonts and images that controls ask for while painting. The library comes first, loaded or
 * shared; LoadSettings then writes the settings as attributes onto its root, and LoadDefinition
 * reads that root and fills the cached values. The getters mostly answer from this cache, so new
 * settings show only after the next LoadDefinition; icon masks alone are decoded on first request.
 * Styles made for other window scales hold the same library and are reloaded at the end of their
 * parent's LoadDefinition.
 */
#include "gui/style/YStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YIMGImage.h"
#include "graphics/YPNGImage.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YColorSchemeSource.h"
#include "io/module/YGlobalRegistry.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/Module.h"
#include "runtime/YFile.h"

namespace {

// The position is the colour's index in mainColors, so reading, storing and matching settings all
// depend on this order.
const char* const kMainColorKeys[YStyle::kColorCount] = {"MainColor0", "MainColor1", "MainColor2",
                                                         "MainColor3", "MainColor4"};

enum Scaling : uint8_t { kNone, kX, kY };

struct MetricEntry {
    const char* name;
    int32_t fallback;
    Scaling scaling;
};

// Entry i fills metrics[i], so the order must match the metric constants. The number is the value
// at scale 1 when the root lacks the attribute; at scale 2 MaxStdIconSizeX 16 becomes 32, while
// DefaultListBoxItemHeight stays 14.
const MetricEntry kMetrics[YStyle::kMetricCount] = {
    {"XSpaceInYContent", 4, kX},
    {"YSpaceInYContent", 2, kNone},
    {"XBorderInYContent", 2, kX},
    {"YBorderInYContent", 0, kNone},
    {"DefLayoutSpace", 1, kNone},
    {"DefGridLayoutSpace", 8, kX},
    {"ScrollerLayoutSpace", 1, kX},
    {"LabelSpace", 0, kX},
    {"DefaultListBoxItemHeight", 14, kNone},
    {"ListBoxItemCheckBoxSize", 8, kNone},
    {"DefaultTreeItemHeight", 14, kNone},
    {"TreeItemCheckBoxSize", 8, kNone},
    {"TabSetLeftSize", 12, kNone},
    {"TabSetRightSize", 12, kNone},
    {"TabSetOverlapSize", 0, kNone},
    {"MenuBarLeftSize", 4, kNone},
    {"MenuBarRightSize", 4, kNone},
    {"MenuBarOverlapSize", 0, kNone},
    {"MaxStdIconSizeX", 16, kX},
    {"MaxStdIconSizeY", 16, kY},
    {"MaxStdBitmapSizeX", 48, kX},
    {"MaxStdBitmapSizeY", 48, kY},
    {"HSplitterSize", 6, kY},
    {"VSplitterSize", 6, kX},
    {"WindowBorderSizeX", 3, kX},
    {"WindowBorderSizeY", 3, kX},
    {"NoColor2ForTextAndShapes", 255, kNone},
    {"AutoColorInvertLimit", 128, kNone},
    {"AutoColorInvertPhysical", 255, kNone},
    {"BarMeterLineSize", 0, kNone},
    {"BarMeterAlpha", 0, kNone},
    {"BarMeterBackgroundAlpha", 0, kNone},
    {"BarMeterColorize", 0, kNone},
    {"BarMeterMinLightness", 32, kNone},
    {"SelectorGradient", 40, kNone},
    {"SelectorAlpha", 200, kNone},
    {"ValueButtonAlpha", 50, kNone},
    {"ValueButtonColorize", 0, kNone},
    {"GraphGridAlpha", 70, kNone},
    {"GraphGridSmallAlpha", 35, kNone},
    {"GraphUnitsAlpha", 140, kNone},
    {"PointGraphAlpha", 230, kNone},
    {"PointGraphAxisAlpha", 25, kNone},
    {"UnitAlphaValueButton", 255, kNone},
    {"UnitAlphaSwitcher", 255, kNone},
    {"UnitAlphaTracker", 255, kNone},
    {"UnitAlphaProgressBar", 255, kNone},
    {"UnitColorizeValueButton", 0, kNone},
    {"UnitColorizeSwitcher", 0, kNone},
    {"UnitColorizeTracker", 0, kNone},
};

// Tried in this order by LoadFont once neither a named face nor an embedded font could be used.
const char* const kFallbackFamilies[] = {"Roboto", "D-Din", "Arial", "Tahoma"};

const YXMLAttribute* Find(const YXMLItem& item, const char* name) {
    return item.FindAttribute(YHashedString(name));
}

// The fallback stands in only for a missing attribute; one that is present counts even when it
// reads as 0.
int32_t IntOf(const YXMLItem& item, const char* name, int32_t fallback) {
    const YXMLAttribute* a = Find(item, name);
    return a ? a->GetValue().GetInt() : fallback;
}

double DoubleOf(const YXMLItem& item, const char* name, double fallback) {
    const YXMLAttribute* a = Find(item, name);
    return a ? a->GetValue().GetDouble() : fallback;
}

void SetInt(YXMLItem& item, const char* name, int32_t number) {
    YVariant value;
    value.SetInt(number);
    item.SetAttribute(YHashedString(name), value);
}

// The V of HSV: the largest channel, with alpha left out.
uint8_t ValueOf(YColor c) noexcept {
    return std::max({c.GetRed(), c.GetGreen(), c.GetBlue()});
}

// Each channel scaled by target / value; all channels the target for black.
YColor WithValue(YColor c, uint8_t target) noexcept {
    // The ratio between channels keeps the hue: (200, 100, 50) raised to 255 gives (255, 127, 63).
    // Black has no ratio, and dividing by its value would be a division by zero, so it becomes a
    // grey.
    const int32_t m = ValueOf(c);
    if (m == 0) {
        c.SetRGB(target, target, target);
        return c;
    }
    c.SetRGB(uint8_t(c.GetRed() * target / m), uint8_t(c.GetGreen() * target / m),
             uint8_t(c.GetBlue() * target / m));
    return c;
}

YColor WithAlpha(YColor c, uint8_t alpha) noexcept {
    return YColor((c.GetValue() & 0x00FFFFFFu) | uint32_t(alpha) << 24);
}

} // namespace

YStyle::YStyle() {
    // Opaque white stands in until LoadDefinition computes the real colours.
    colors.fill(YColor(0xFFFFFFFFu));
    invertedColors.fill(YColor(0xFFFFFFFFu));
}

YStyle::~YStyle() = default;

std::unique_ptr<YStyleBase> YStyle::Clone() const {
    std::unique_ptr<YStyle> made = MakeEmpty();
    // A private copy of the definition: settings go into the definition
    // root, which the original keeps for itself.
    if (resources) {
        YMemoryStream copy;
        resources->Save(copy);
        // Rewound so that the load below starts at the first byte just saved.
        copy.Seek(0, 0);
        made->LoadResources(copy);
    }
    // The copy carries the library only; fonts, colours and metrics are built when LoadDefinition
    // runs on it.
    return made;
}

// --- Resources ---

void YStyle::LoadResources(YStream& stream) {
    // The old library goes first and the new one is stored only once it has loaded whole, so a
    // failed load leaves the style without resources, never with half of them. Others that share
    // the old library keep it alive.
    resources.reset();
    auto library = std::make_shared<YResourceLibrary>();
    library->Load(stream);
    resources = std::move(library);
}

// The library is shared, not copied: attributes written to its root are seen by each holder until
// MakeResourcesPrivate gives this style a copy.
bool YStyle::SetResources(std::shared_ptr<YResourceLibrary> library) {
    resources = std::move(library);
    resourcesShared = true;
    return true;
}

void YStyle::MakeResourcesPrivate() {
    // A sole owner can write to the root as it is. Scaled instances count as holders too; they
    // keep the former library until LoadDefinition hands them the new one.
    if (!resources || resources.use_count() < 2) return;
    YMemoryStream copy;
    resources->Save(copy);
    copy.Seek(0, 0);
    auto own = std::make_shared<YResourceLibrary>();
    own->Load(copy);
    resources = std::move(own);
}

void YStyle::SaveResources(YStream& stream) const {
    GetResourceLibrary().Save(stream);
}

// The gate for code that needs the definition root: a style without resources throws here instead
// of following a null pointer.
YResourceLibrary& YStyle::GetResourceLibrary() const {
    if (!resources) ThrowYException(YString("Style resources have not been loaded."));
    return *resources;
}

void YStyle::LoadDefaultResources() {
    YResourceLibrary& own = YGlobalRegistry::Get().GetResourceLibrary();
    try {
        LoadResources(own.FindResource(YString("ystyle")).OpenStream());
    } catch (const YException&) {
        // A failed load has left no resources, so this virtual call is the chance for a derived
        // style to find a pack of its own, as YPackStyle does. YStyle's own version throws,
        // because it needs a library already in place.
        LoadSettings(YXMLItem());
    }
}

void YStyle::LoadImage(YBitmap& bitmap, const YString& name, bool scaled) {
    YResourceLibrary& library = GetResourceLibrary();
    // A missing image becomes one transparent pixel, so callers get a valid bitmap and need no
    // check.
    if (!library.HasResource(name)) {
        bitmap.Free();
        bitmap.Create(1, 1);
        const uint32_t transparent = 0;
        bitmap.Fill(&transparent);
    } else {
        try {
            ReadPNGImage(bitmap, library.FindResource(name).OpenStream());
        } catch (const YException&) {
            // The resource is opened a second time because the failed PNG read may have consumed
            // part of the first stream. If this reader fails as well, its exception goes to the
            // caller.
            ReadYIMGImage(bitmap, library.FindResource(name).OpenStream());
        }
    }
    // From 1.0 up to 1.5 the image keeps its own pixels: a 48 pixel bitmap stays 48 at 1.25,
    // becomes 72 at 1.5 and 36 at 0.75. The small tolerances absorb rounding in the product that
    // makes the scale, and a side is kept at 1 or more because a tiny one could round to 0.
    if (scaled && (scale < 0.9999999999 || scale + 1e-10 >= 1.5))
        bitmap.Resample(std::max(1, ScaleX(bitmap.GetWidth())), std::max(1, ScaleY(bitmap.GetHeight())), 0);
    bitmap.SetFlags(uint8_t(bitmap.GetFlags() & ~YImage::kScalable));
}

// Unlike LoadImage, a missing or damaged mask ends up empty without an exception, and scaling is
// not held back below 1.5.
void YStyle::LoadMask(YAlphaMask& mask, const YString& name, bool scaled) {
    YResourceLibrary& library = GetResourceLibrary();
    mask.Free();
    if (library.HasResource(name)) {
        try {
            mask.ReadFromStream(library.FindResource(name).OpenStream());
        } catch (const YException&) {
            // Half a mask is no mask: nothing of a damaged read is kept.
            mask.Free();
        }
    }
    if (scaled && mask.GetWidth() > 0 && mask.GetHeight() > 0)
        mask.Resample(std::max(1, ScaleX(mask.GetWidth())), std::max(1, ScaleY(mask.GetHeight())), 0);
    mask.SetFlags(uint8_t(mask.GetFlags() & ~YImage::kScalable));
}

YString YStyle::GetStylePath() const {
    if (ownerModule && !ownerModule->GetLibraryPath().IsEmpty())
        return YFile::GetDirectory(ownerModule->GetLibraryPath());
    // Without an owner the library file itself says where it lies.
    const std::string library = ModuleFilePath(YModule::GetLibraryModuleHandle());
    // The result is empty when the library's path is unknown too.
    return library.empty() ? YString() : YFile::GetDirectory(YString::FromUtf8(library));
}

namespace {

class StyleFiles : public YFileNameFilter {
public:
    bool Accept(const YString& name) const override {
        return YGUIBasics::SameTextNoCase(YFile::GetExtension(name), YString("ystyle"));
    }
};

} // namespace

YStringArray YStyle::ListStyles() const {
    const YString folder = GetStylePath();
    YStringArray names;
    const StyleFiles filter;
    YFile::GetFileList(false, true, folder, folder, false, names, &filter, nullptr);
    // The extension is cut off so that the names have the form of the "Style" setting.
    for (int32_t i = 0; i < names.Count(); ++i) names[i] = YFile::GetFileNameWithoutExtension(names[i]);
    return names;
}

// --- Settings ---

double YStyle::BoundResize(double value) noexcept {
    // Anything below 0.1, zero and negative numbers included, is taken as damage and becomes 1.0
    // rather than the minimum. NaN has to be caught here, since clamp would hand it back
    // unchanged.
    if (!std::isfinite(value) || value < 0.1) return 1.0;
    return std::clamp(value, kMinResize, kMaxResize);
}

std::array<YColor, YStyle::kColorCount> YStyle::ReadMainColors(const YXMLItem& item) {
    std::array<YColor, kColorCount> read;
    // Missing colours 0 to 3 become an opaque mid grey. A missing colour 4 is colour 3 with alpha
    // 0, which makes GetVeilColor fully transparent; it relies on index 3 having been read before
    // it.
    for (int32_t i = 0; i < kColorCount; ++i) {
        const YXMLAttribute* a = Find(item, kMainColorKeys[i]);
        if (a)
            read[i] = YColor::FromHexText(a->GetValue().GetString());
        else
            read[i] = i < 4 ? YColor(0xFF7F7F7Fu) : WithAlpha(read[3], 0);
    }
    return read;
}

// Changes the given item in place, which is why LoadSettings and MatchesSettings pass a copy.
// Nothing happens unless SetDefaultColors is non-zero and a ColorScheme number is present.
void YStyle::ApplyColorScheme(YXMLItem& settings) {
    if (IntOf(settings, "SetDefaultColors", 0) == 0) return;
    const YXMLAttribute* number = Find(settings, "ColorScheme");
    if (!number) return;
    const int32_t index = number->GetValue().GetInt();
    YColorSchemeSource* source = YColorSchemeSource::Installed();
    try {
        // A negative number names no scheme: the same as one past the last.
        if (index < 0 || !source) ThrowYException(YString("Preset hasn't been found."));
        // Thrown to reach the handler below, so that a bad number, an absent source and a missing
        // preset all end the same way.
        YXMLItem scheme;
        source->LoadScheme(
            YColorSchemeSource::PresetTypeOf(settings.GetAttributeText(YHashedString("Style"), {})), index,
            scheme);
        // The scheme was loaded into an item of its own, so a load that fails midway leaves no
        // part of it in the settings.
        settings.CopyAttributesAndSubItems(scheme);
    } catch (const YException&) {
        // Without these attributes LoadSettings turns inversion off and leaves the main colours of
        // the definition root as they are.
        settings.RemoveAttribute(YHashedString("InvertColors"));
        for (const char* key : kMainColorKeys) settings.RemoveAttribute(YHashedString(key));
    }
}

// Fetching the library first means a style without resources throws before anything is changed.
// Apart from colorScheme only the root is written, so the cached values stay old until
// LoadDefinition.
void YStyle::LoadSettings(const YXMLItem& given) {
    YResourceLibrary& root = GetResourceLibrary();
    YXMLItem settings;
    settings.CopyAttributesFrom(given);
    const YXMLAttribute* size = Find(settings, "Resize");
    // A number only, bounded, so that a damaged file cannot ask for
    // gigabyte images or a zero scale.
    YVariant resizeValue;
    resizeValue.SetDouble(size ? BoundResize(size->GetValue().GetDouble()) : 1.0);
    root.SetAttribute(YHashedString("Resize"), resizeValue);
    // Read before the scheme is merged, so it holds the number the caller gave even if the preset
    // brings attributes of its own.
    colorScheme = IntOf(settings, "ColorScheme", 0);
    ApplyColorScheme(settings);
    SetInt(root, "InvertColors", IntOf(settings, "InvertColors", 0));
    SetInt(root, "EnableUpperCase", IntOf(settings, "EnableUpperCase", 0));
    // A colour that the settings leave out keeps the value already on the root, whereas a missing
    // InvertColors or EnableUpperCase was reset to 0 above.
    for (const char* key : kMainColorKeys)
        if (const YXMLAttribute* a = Find(settings, key))
            root.SetAttribute(YHashedString(key), a->GetValue());
}

bool YStyle::StoreSettings(YXMLItem& settings) const {
    // Called only for its exception: without resources there are no real values to store.
    GetResourceLibrary();
    for (int32_t i = 0; i < kColorCount; ++i) {
        YVariant text;
        // The colours from before inversion are stored. Storing the inverted ones beside
        // InvertColors would invert them again on loading, and rounding would not even restore
        // them: (200, 100, 50) gives (55, 27, 13), which gives (200, 98, 47).
        text.SetText(mainColorsAsSet[i].ToHexText());
        settings.SetAttribute(YHashedString(kMainColorKeys[i]), text);
    }
    SetInt(settings, "InvertColors", invertColors ? 1 : 0);
    SetInt(settings, "EnableUpperCase", enableUpperCase ? 1 : 0);
    YVariant size;
    size.SetDouble(resize);
    settings.SetAttribute(YHashedString("Resize"), size);
    // SetDefaultColors is not written with the number, so settings that lack it load the colours
    // stored above instead of fetching the scheme again.
    if (colorScheme >= 0) SetInt(settings, "ColorScheme", colorScheme);
    return true;
}

bool YStyle::MatchesSettings(const YXMLItem& given) const {
    // Compared as LoadSettings would apply it: a factor out of range
    // matches the style it is clamped to.
    if (std::abs(resize - BoundResize(DoubleOf(given, "Resize", 1.0))) >= 1e-10) return false;
    YXMLItem settings;
    settings.CopyAttributesFrom(given);
    // The scheme is resolved first, so two settings match by the colours they lead to; the scheme
    // number itself is not compared.
    ApplyColorScheme(settings);
    if ((IntOf(settings, "InvertColors", 0) != 0) != invertColors) return false;
    if ((IntOf(settings, "EnableUpperCase", 0) != 0) != enableUpperCase) return false;
    // A colour missing from the settings is no difference, because LoadSettings would leave it
    // alone.
    for (int32_t i = 0; i < kColorCount; ++i)
        if (const YXMLAttribute* a = Find(settings, kMainColorKeys[i]))
            if (YColor::FromHexText(a->GetValue().GetString()) != mainColorsAsSet[i]) return false;
    return true;
}

// --- Definition ---

void YStyle::ReadFontSize(const YXMLItem& item, float factor, float& width, float& height) const {
    // Without a height the caller's sizes stay untouched, which lets a face without one inherit
    // the size of its font item.
    if (!Find(item, "height")) return;
    height = float(DoubleOf(item, "height", 12.0)) * factor;
    width = Find(item, "width") ? float(DoubleOf(item, "width", 0.0)) * factor : 0.0f;
    // Written as a negation so that NaN also takes the height. A height of 12 without a width at
    // scale 1.5 gives 18 for both.
    if (!(width >= 1.0f)) width = height;
    // Bounded before the cast: a damaged definition may hold any number.
    const auto whole = [](float v) {
        return int32_t(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 4096.0f));
    };
    width = float(ScaleX(whole(width)));
    height = float(ScaleY(whole(height)));
}

// Tries the sources from the most to the least specific: the named faces in order, the font
// embedded under "id", the built-in family list, and last the first font of the system. A
// YException from one attempt only leads to the next.
void YStyle::LoadFont(YFont& font, const YXMLItem& fontsItem, int32_t index) {
    const YXMLItem* item = fontsItem.FindSubItem(YString::Static(YControl::kFontNames[index]));
    float factor = 1.0f;
    // Only the last font may be left out of the definition: it is then made from the one before it
    // at three times the size, so 12 becomes 36.
    if (!item && index == YControl::kFontCount - 1) {
        item = &fontsItem.GetRequiredSubItem(YString::Static(YControl::kFontNames[index - 1]));
        factor = 3.0f;
    }
    if (!item) item = &fontsItem.GetRequiredSubItem(YString::Static(YControl::kFontNames[index]));
    float width = 0.0f, height = 12.0f;
    ReadFontSize(*item, factor, width, height);

    // Takes width and height by reference, so ReadFontSize must have run for the same item before
    // each call.
    const auto describe = [&](const YXMLItem& from, const YString& family) {
        YFontDescription d;
        d.family = family;
        d.bold = IntOf(from, "bold", 0) != 0;
        d.italic = IntOf(from, "italic", 0) != 0;
        d.acceptOtherStyle = true;
        d.height = height;
        d.width = width;
        font.SetDescription(d);
    };
    bool chosen = false;
    const YXMLItem* firstNamed = nullptr;
    YXMLSubItemIterator faces(*item, YString("face"));
    while (!chosen && faces.Next()) {
        const YXMLItem& face = *faces.Current();
        const YString family = face.GetAttributeText(YHashedString("name"), {});
        if (family.IsEmpty()) continue;
        // Remembered even if no face works: its size, weight and slant then shape the replacement
        // family.
        if (!firstNamed) firstNamed = &face;
        ReadFontSize(face, factor, width, height);
        try {
            describe(face, family);
            chosen = true;
        } catch (const YException&) {
        }
    }
    if (!chosen && Find(*item, "id")) {
        try {
            YResourceEntry& entry =
                GetResourceLibrary().FindResource(item->GetAttributeText(YHashedString("id"), {}));
            font.LoadFromStream(entry.OpenStream(), IntOf(*item, "bold", 0) != 0,
                                IntOf(*item, "italic", 0) != 0, height, width);
            chosen = true;
        } catch (const YException&) {
        }
    }
    if (!chosen) {
        // With no named face at all, the empty item gives a regular, upright font in the size read
        // so far.
        const YXMLItem empty;
        const YXMLItem& from = firstNamed ? *firstNamed : empty;
        ReadFontSize(from, factor, width, height);
        for (const char* family : kFallbackFamilies) {
            try {
                describe(from, YString::Static(family));
                chosen = true;
                break;
            } catch (const YException&) {
            }
        }
        // The system list is usable only after the scan. This last attempt has no handler, so a
        // failure here ends LoadDefinition.
        if (!chosen) {
            YFont::EnsureFontsScanned();
            const auto& system = YFont::GetSystemFonts();
            if (system.empty()) ThrowYException(YString("No fonts are available on the system."));
            font.Clear();
            describe(from, system.front()->face);
        }
    }
    // Letter spacing is kept in 64ths, so 1.5 becomes 96. These three values come from the font
    // item whichever source supplied the face, and the style's scale is not applied to them.
    font.letterSpacing = int32_t(std::nearbyint(float(DoubleOf(*item, "spacebetweenchars", 0.0)) * 64.0f));
    font.verticalShift = IntOf(*item, "verticalshift", 0);
    font.verticalSpace = IntOf(*item, "verticalspace", 0);
}

// Rebuilds every cached value from the definition root. The order matters: the scale has to be
// final before metrics, images and fonts are read, and the text colour before the signal colours
// that borrow its brightness. An exception partway leaves earlier parts already replaced.
void YStyle::LoadDefinition(YWindowsModule* module) {
    ownerModule = module;
    if (!resources) LoadDefaultResources();
    YResourceLibrary& root = GetResourceLibrary();

    invertColors = IntOf(root, "InvertColors", 0) != 0;
    enableUpperCase = IntOf(root, "EnableUpperCase", 0) != 0;
    mainColors = ReadMainColors(root);
    // Copied before inversion, since StoreSettings and MatchesSettings work with the colours as
    // the user set them.
    mainColorsAsSet = mainColors;
    if (invertColors)
        for (YColor& c : mainColors) {
            // Inversion turns the value m into 255 - m and keeps the hue: (200, 100, 50) becomes
            // (55, 27, 13). Black would divide by zero and is set to white directly.
            const int32_t m = ValueOf(c);
            if (m == 0)
                c.SetRGB(255, 255, 255);
            else
                c.SetRGB(uint8_t(c.GetRed() * (255 - m) / m), uint8_t(c.GetGreen() * (255 - m) / m),
                         uint8_t(c.GetBlue() * (255 - m) / m));
        }

    resize = BoundResize(DoubleOf(root, "Resize", 1.0));
    // The window scale is checked positive by GetInstance; the product is
    // checked again so that no later division meets a zero scale.
    // The style itself serves the windows of the base scale.
    if (!isInstance) SetWindowScale(YWindows::GetGlobalScale());
    // The user's factor and the window's multiply: 1.5 in a window of scale 2 gives 3.
    scale = resize * GetWindowScale();
    if (!(scale > 0) || !std::isfinite(scale)) scale = 1.0;

    defaultLayoutBorders[0] = defaultLayoutBorders[1] = defaultLayoutBorders[2] = YPoint{};

    for (int32_t i = 0; i < kMetricCount; ++i) {
        const int32_t read = IntOf(root, kMetrics[i].name, kMetrics[i].fallback);
        metrics[i] = kMetrics[i].scaling == kX   ? ScaleX(read)
                     : kMetrics[i].scaling == kY ? ScaleY(read)
                                                 : read;
    }
    // Adds only what two pixels gain by scaling: nothing at scale 1, but 2 at scale 2, where the
    // default of 1 becomes 3.
    metrics[kDefLayoutSpace] += ScaleX(2) - 2;
    if (metrics[kAutoColorInvertLimit] == 0) metrics[kAutoColorInvertLimit] = 128;

    const int32_t iconSide = ScaleY(13);
    iconSize = {iconSide, iconSide};
    // Masks decoded for the previous icon size or library are useless now. Both arrays are reset
    // together, because GetIconMask would otherwise go on returning the emptied masks as decoded.
    for (YAlphaMask& mask : iconMasks) mask.Free();
    iconDecoded.fill(false);

    const char* const bitmapNames[kMessageBitmapCount] = {"bitmapyes", "bitmapno", "bitmapnotice",
                                                          "bitmapquestion", "bitmapexclamation"};
    const bool invertBitmaps = IntOf(root, "invertbitmaps", 0) != 0;
    for (int32_t i = 0; i < kMessageBitmapCount; ++i) {
        LoadImage(messageBitmaps[i], YString::Static(bitmapNames[i]), true);
        if (invertBitmaps) messageBitmaps[i].Invert();
    }

    const YXMLItem& fontsItem = root.GetRequiredSubItem(YString("fonts"));
    for (int32_t i = 0; i < YControl::kFontCount; ++i) LoadFont(fonts[i], fontsItem, i);

    // A non-zero metric, which is also the default, ignores main colour 2 and uses white, with
    // black for inverted content.
    if (metrics[kNoColor2ForTextAndShapes] != 0) {
        colors[0] = colors[1] = YColor(0xFFFFFFFFu);
        invertedColors[0] = invertedColors[1] = YColor(0xFF000000u);
    } else {
        const YColor c = mainColors[2];
        // Whichever of the colour and its contrast is light serves normal content, the dark one
        // inverted content. A value of 200 is used as it is with black as its opposite; a value of
        // 100 is brightened to 255 and itself becomes the inverted colour.
        const bool light = ValueOf(c) >= 128;
        const YColor contrast = WithValue(c, light ? 0 : 255);
        colors[0] = colors[1] = light ? c : contrast;
        invertedColors[0] = invertedColors[1] = light ? contrast : c;
    }
    const uint8_t textValue = ValueOf(colors[0]);

    YXMLItem& colorsItem = root.GetOrAddSubItem(YString("colors"));
    const char* const signalKeys[] = {"red", "green", "blue"};
    // Colours 2 to 4 are the signal colours. They take the text's brightness so that they stand
    // out equally, and a fixed value of 128 on inverted content.
    for (int32_t i = 2; i < kColorCount; ++i) {
        YColor c = YColor::FromHexText(colorsItem.GetAttributeText(YHashedString(signalKeys[i - 2]), {}));
        uint8_t hue, saturation, value;
        c.ToHSV(hue, saturation, value);
        c.FromHSV(hue, saturation, textValue);
        colors[i] = c;
        YColor inverted = c;
        inverted.FromHSV(hue, saturation, 128);
        invertedColors[i] = inverted;
    }
    const char* const alphaKeys[] = {"disabledalpha", "focusedalpha", "highlightedalpha", "clickedalpha"};
    // A missing factor is 1.0, so that state leaves the alpha unchanged.
    for (int32_t i = 0; i < 4; ++i) stateAlphas[i] = float(DoubleOf(colorsItem, alphaKeys[i], 1.0));

    YXMLItem& rendering = root.GetOrAddSubItem(YString("contentrendering"));
    for (int32_t k = 0; k < YControl::kControlTypeCount; ++k) {
        const YXMLItem& kind = rendering.GetOrAddSubItem(YString::Static(YControl::kControlTypeNames[k]));
        textShadowAlpha[k] = uint8_t(IntOf(kind, "textshadowalpha", 0));
    }
    // Set before the loop below; from here on MakeInstance loads the definition of a new instance
    // at once.
    definitionLoaded = true;

    // Instances cache their own scaled fonts, images and metrics, so each is given the current
    // library and loaded again. Its isInstance flag keeps it at its own window scale.
    for (const std::unique_ptr<YStyleBase>& instance : Instances())
        if (auto* own = dynamic_cast<YStyle*>(instance.get())) {
            own->resources = resources;
            own->colorScheme = colorScheme;
            own->LoadDefinition(module);
        }
}

std::unique_ptr<YStyleBase> YStyle::MakeInstance(double windowScale) {
    std::unique_ptr<YStyle> made = MakeEmpty();
    made->SetWindowScale(windowScale);
    // Must be set before LoadDefinition, which would otherwise replace the window scale with the
    // global one.
    made->isInstance = true;
    made->resources = resources;
    made->resourcesShared = resources != nullptr;
    made->colorScheme = colorScheme;
    if (definitionLoaded) made->LoadDefinition(ownerModule);
    return made;
}

// --- Instance operations ---

int32_t YStyle::ScaleX(int32_t length) const noexcept {
    // Within one percent of 1 the length is returned as it is.
    if (std::abs(scale - 1.0) < 0.01) return length;
    // In the default rounding mode halves go to the even number: at 1.5 a length of 3 gives 4 and
    // 5 gives 8. The clamp comes before the cast because converting a double beyond the int32_t
    // range is undefined.
    const double scaled = std::nearbyint(double(length) * scale);
    return int32_t(std::clamp(scaled, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

int32_t YStyle::ScaleY(int32_t length) const noexcept {
    return ScaleX(length);
}

int32_t YStyle::GetMetric(int32_t index) {
    return index >= 0 && index < kMetricCount ? metrics[index] : 0;
}

YPoint YStyle::GetDefaultLayoutBorder(int32_t controlType) {
    return controlType >= 0 && controlType < YControl::kControlTypeCount ? defaultLayoutBorders[controlType]
                                                                         : YPoint{};
}

uint8_t YStyle::GetTextShadowAlpha(const YControl& control) const noexcept {
    const int32_t kind = control.controlType;
    return kind >= 0 && kind < YControl::kControlTypeCount ? textShadowAlpha[kind] : 0;
}

YFont& YStyle::GetFont(int32_t index, const YControl* control) {
    // The font object is shared by all controls and its upperCase is rewritten on each call, so
    // the reference reflects the last control asked for; finish with it before requesting the same
    // index for another.
    YFont& font = fonts[Bounded(index, YControl::kFontCount)];
    // A control's texts follow the setting while it allows upper case.
    font.upperCase = enableUpperCase && (!control || control->Has(YControlFlag::StyleBit01));
    return font;
}

YFont* YStyle::GetControlFont(int32_t index, YControl& control, uint8_t) {
    return &GetFont(index, &control);
}

// The factors multiply: 0.5 for disabled and 0.8 for focused give 0.4 together. The first one
// applies when the enabled bit is absent, the others when their bit is set.
float YStyle::StateAlphaFactor(uint8_t state) const noexcept {
    float factor = 1.0f;
    if (!(state & kEnabled)) factor *= stateAlphas[0];
    if (state & kFocused) factor *= stateAlphas[1];
    if (state & kHighlighted) factor *= stateAlphas[2];
    if (state & kClicked) factor *= stateAlphas[3];
    return factor;
}

YColor YStyle::GetColor(int32_t index, const YControl* control, uint8_t state) const {
    const int32_t i = Bounded(index, kColorCount);
    // Without a control there is nothing to tell inversion from, and the state is ignored as well.
    if (!control) return colors[i];
    const YColor c = IsContentInverted(*control, state) ? invertedColors[i] : colors[i];
    const float alpha = std::clamp(float(c.GetAlpha()) * StateAlphaFactor(state), 0.0f, 255.0f);
    // The clamp lets NaN from a damaged definition through, so it is caught before the cast and
    // becomes transparent.
    return WithAlpha(c, uint8_t(std::isfinite(alpha) ? alpha : 0.0f));
}

uint32_t YStyle::GetColor(int32_t index, YControl& control, uint8_t state) {
    return GetColor(index, &control, state).GetValue();
}

YColor YStyle::GetVeilColor() const noexcept {
    const YColor c = mainColors[4];
    // Half the colour's alpha, rounded: 255 gives 128 and 0 stays 0.
    return WithAlpha(c, uint8_t((c.GetAlpha() * 128 + 128) / 256));
}

// Applies the state's alpha, then moves a colour that is too far from the text's brightness
// towards it, so that it stays readable on the same background.
YColor YStyle::ApplyStateToColor(YColor c, const YControl& control, uint8_t state) const {
    const float alpha = std::clamp(float(c.GetAlpha()) * StateAlphaFactor(state), 0.0f, 255.0f);
    c = WithAlpha(c, uint8_t(std::isfinite(alpha) ? alpha : 0.0f));
    const bool light = ValueOf(colors[1]) >= 129;
    // Light text means a dark background, and inverted content swaps the two, so unequal flags
    // call for a light colour.
    const bool towardsWhite = light != IsContentInverted(control, state);
    const int32_t target = towardsWhite ? 255 : 0;
    // Towards white, a value of 100 is 155 away and is raised to 255, while 150 is only 105 away
    // and stays. Towards black, 200 drops to 96. Saturation is capped at 128 so the result is not
    // garish.
    if (std::abs(int32_t(ValueOf(c)) - target) >= 140) {
        uint8_t hue, saturation, value;
        c.ToHSV(hue, saturation, value);
        c.FromHSV(hue, std::min<uint8_t>(saturation, 128), towardsWhite ? 255 : 96);
    }
    return c;
}

namespace {

// Saturation raised to 64 when below 65, value to at least minValue.
YColor Livened(YColor c, uint8_t minValue) noexcept {
    uint8_t hue, saturation, value;
    c.ToHSV(hue, saturation, value);
    if (saturation < 65) saturation = 64;
    if (value < minValue) value = minValue;
    c.FromHSV(hue, saturation, value);
    return c;
}

// The tint's hue and saturation at the colour's value, blended over it by
// alpha: 0 keeps the colour, 255 takes the tint. The colour's alpha stays.
YColor Blended(YColor c, YColor tint, uint8_t saturation, uint8_t alpha) noexcept {
    uint8_t hue, tintSaturation, value, unusedHue, unusedSaturation;
    tint.ToHSV(hue, tintSaturation, value);
    // Overwrites the tint's value with the colour's own, so tinting changes the hue but not the
    // brightness.
    c.ToHSV(unusedHue, unusedSaturation, value);
    tint.FromHSV(hue, saturation, value);
    // The two ends are handled exactly because the mix divides by 256: at alpha 0 it would turn
    // 255 into 254, and at 255 it would fall short of the tint in the same way.
    if (alpha == 0) return c;
    if (alpha == 255) {
        c.SetRGB(tint.GetRed(), tint.GetGreen(), tint.GetBlue());
        return c;
    }
    const auto mix = [alpha](int32_t a, int32_t b) { return uint8_t((a * (255 - alpha) + b * alpha) / 256); };
    c.SetRGB(mix(c.GetRed(), tint.GetRed()), mix(c.GetGreen(), tint.GetGreen()),
             mix(c.GetBlue(), tint.GetBlue()));
    return c;
}

uint8_t SaturationOf(YColor c) noexcept {
    uint8_t hue, saturation, value;
    c.ToHSV(hue, saturation, value);
    return saturation;
}

} // namespace

// Starts from shape colour 1, tints it with main colour 3, then with the control's own colour, and
// sets the alpha last. A negative k or f selects the style's metric instead.
YColor YStyle::ColorizedShape(const YControl& control, uint8_t state, int16_t k, int16_t f,
                              bool alphaAtZero) const {
    const uint8_t amount = uint8_t(k < 0 ? metrics[kValueButtonColorize] : k);
    const int32_t factor = f < 0 ? metrics[kValueButtonAlpha] : f;
    YColor out = GetColor(1, &control, state);
    if (amount > 0) {
        out = Livened(out, 64);
        const YColor tint = mainColors[3];
        // Adding 1 before dividing by 256 keeps a full alpha lossless: 255 with an amount of 128
        // gives 128, while alpha 0 gives 0 and no tint.
        out = Blended(out, tint, SaturationOf(tint), uint8_t(((tint.GetAlpha() + 1) * amount) / 256));
    }
    // An alpha of 0 means the control has no colour of its own. Its saturation is scaled by the
    // shape's, so 255 on a shape of 64 gives 64 and a grey shape stays grey.
    const YColor own(control.colorize);
    if (own.GetAlpha() != 0)
        out = Blended(out, own, uint8_t(((SaturationOf(own) + 1) * SaturationOf(out)) / 256), own.GetAlpha());
    // A factor of 0 leaves a value button's alpha alone but makes a selector fully transparent. A
    // factor of 50 turns alpha 255 into 50.
    if (factor != 0 || alphaAtZero)
        out = WithAlpha(out, uint8_t(((out.GetAlpha() + 1) * uint8_t(factor)) / 256));
    return out;
}

YColor YStyle::GetValueButtonColor(const YControl& control, uint8_t state, int16_t k, int16_t f) const {
    return ColorizedShape(control, state, k, f, false);
}

YColor YStyle::GetSelectorColor(const YControl& control, uint8_t state, int16_t k, int16_t f) const {
    return ColorizedShape(control, state, k, f, true);
}

YColor YStyle::GetBarMeterColor(const YControl& control, uint8_t state) const {
    YColor out = GetColor(1, &control, state);
    const uint8_t amount = uint8_t(metrics[kBarMeterColorize]);
    // Returns before Livened, so without colourizing the bar keeps the plain shape colour.
    if (amount == 0) return out;
    // Clamped before the cast, where 300 would otherwise wrap to 44.
    out = Livened(out, uint8_t(std::clamp(metrics[kBarMeterMinLightness], 0, 255)));
    const YColor tint = mainColors[0];
    return Blended(out, tint, SaturationOf(tint), uint8_t((amount * (tint.GetAlpha() + 1)) / 256));
}

// Turns an empty mask into null, so a caller can test for a missing icon with one check.
YAlphaMask* YStyle::FindIconMask(int32_t icon) {
    const YAlphaMask& mask = GetIconMask(icon);
    return mask.GetWidth() > 0 && mask.GetHeight() > 0 ? const_cast<YAlphaMask*>(&mask) : nullptr;
}

const YAlphaMask& YStyle::GetIconMask(int32_t icon) const noexcept {
    static const YAlphaMask empty;
    if (icon < 0 || icon >= kIconCount) return empty;
    YAlphaMask& mask = iconMasks[icon];
    // Without resources the icon is not marked as decoded, so it is still read once a library is
    // there.
    if (iconDecoded[icon] || !resources) return mask;
    // Marked before the lookup so that a missing resource is searched for only once.
    iconDecoded[icon] = true;
    char name[24];
    // Two drawn sizes exist: icon 26 is "stdicon13_026" below a side of 18 and "stdicon26_026"
    // from there on. At scale 1.25 the side is 16 and uses the small set; at 1.5 it is 20, so the
    // large one is shrunk to fit.
    std::snprintf(name, sizeof name, "stdicon%d_%03d", iconSize.y >= 18 ? 26 : 13, int(icon));
    try {
        const YString resource = YString::FromUtf8(name);
        if (!resources->HasResource(resource)) return mask;
        mask.ReadFromStream(resources->FindResource(resource).OpenStream());
        if (mask.GetWidth() > 0 && (mask.GetWidth() != iconSize.x || mask.GetHeight() != iconSize.y))
            mask.Resample(std::max(1, iconSize.x), std::max(1, iconSize.y), 2);
    } catch (...) {
        // Half an icon is no icon; the next request reads it again (a
        // missing resource is remembered above).
        mask.Free();
        iconDecoded[icon] = false;
    }
    return mask;
}

const YBitmap& YStyle::GetMessageBitmap(int32_t index) const noexcept {
    static const YBitmap empty;
    return index >= 0 && index < kMessageBitmapCount ? messageBitmaps[index] : empty;
}

bool YStyle::IsContentInverted(const YControl& control, uint8_t) const {
    // Two inversions cancel out: content counts as inverted only when exactly one of the flags is
    // set. The state has no influence.
    return control.contentInverted != control.paintInverted;
}

YColor YStyle::GetMainColor(int32_t index) const noexcept {
    // The colour after inversion, as used for painting; GetMainColorAsSet gives the one from the
    // settings.
    return mainColors[Bounded(index, kColorCount)];
}

YColor YStyle::GetMainColorAsSet(int32_t index) const noexcept {
    return mainColorsAsSet[Bounded(index, kColorCount)];
}

float YStyle::GetStateAlpha(int32_t index) const noexcept {
    return stateAlphas[Bounded(index, 4)];
}
