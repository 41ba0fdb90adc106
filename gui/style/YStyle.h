#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YColor.h"
#include "graphics/YAlphaMask.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/core/YControl.h"
#include "gui/core/YStyleBase.h"

class YResourceLibrary;
class YStream;

// The style object: fonts, colours, metrics and the scale of a style
// definition (the definition root of the style's resource library) with
// the user's look settings applied to it. Settings go into the definition
// root (LoadSettings); LoadDefinition reads the members back from it. Each
// window scale gets an instance of its own that shares the resources and
// loads the same definition at its scale.
// Every table is indexed by numbers that come from descriptions and style
// files, so every lookup is bounded: a kind outside 0..24 gets a neutral
// entry, a font outside 0..7 font 0, a colour outside 0..4 the text colour,
// a metric outside 0..49 zero, an icon outside 0..137 an empty mask.
// Threads: the GUI thread; the settings operations also under the YWindows
// lock on host threads (the style registry).
class YStyle : public YStyleBase {
public:
    static constexpr int32_t kColorCount = 5;
    static constexpr int32_t kMetricCount = 50;
    static constexpr int32_t kIconCount = 138;
    // Message bitmaps: yes, no, notice, question, exclamation.
    static constexpr int32_t kMessageBitmapCount = 5;
    // The size factors a window can take; "Resize" outside is clamped.
    static constexpr double kMinResize = 0.6;
    static constexpr double kMaxResize = 3.0;
    // Metric indexes that the style itself reads.
    static constexpr int32_t kNoColor2ForTextAndShapes = 26;
    static constexpr int32_t kAutoColorInvertLimit = 27;
    static constexpr int32_t kAutoColorInvertPhysical = 28;
    static constexpr int32_t kWindowBorderSizeX = 24;
    static constexpr int32_t kWindowBorderSizeY = 25;
    static constexpr int32_t kBarMeterColorize = 32;
    static constexpr int32_t kBarMeterMinLightness = 33;
    static constexpr int32_t kValueButtonAlpha = 36;
    static constexpr int32_t kValueButtonColorize = 37;
    // Drawing state flags.
    static constexpr uint8_t kEnabled = 0x01;
    static constexpr uint8_t kFocused = 0x02;
    static constexpr uint8_t kHighlighted = 0x04;
    static constexpr uint8_t kClicked = 0x08;

    YStyle();
    ~YStyle() override;

    std::unique_ptr<YStyleBase> Clone() const override;

    // --- Resources ---
    // Replaces the resources by a library read from the stream; a failed
    // read leaves the style without resources and throws on.
    void LoadResources(YStream& stream);
    // Takes a library loaded elsewhere; the per-scale instances share it.
    bool SetResources(std::shared_ptr<YResourceLibrary> library) override;
    void SaveResources(YStream& stream) const;
    bool HasResources() const noexcept { return resources != nullptr; }
    // Throws "Style resources have not been loaded." without resources.
    YResourceLibrary& GetResourceLibrary() const;
    // Without resources: the module's resource "ystyle"; when that cannot be
    // read, LoadSettings with no settings.
    void LoadDefaultResources();
    // A bitmap from a resource of the style: PNG, else the framework's own
    // image format; a missing resource gives a 1 by 1 transparent bitmap.
    // With scale, resampled outside the scales 1.0 up to 1.5.
    void LoadImage(YBitmap& bitmap, const YString& name, bool scale);
    // A "MASK" alpha mask from a resource; a missing or damaged one is
    // emptied. With scale, always resampled.
    void LoadMask(YAlphaMask& mask, const YString& name, bool scale);
    // The folder the style files lie in: the folder of the plug-in file
    // (the owner module's, else the one this library was loaded from).
    virtual YString GetStylePath() const;
    // The names of the "ystyle" files of that folder, sorted, without folder
    // and extension.
    YStringArray ListStyles() const;

    // --- Settings ---
    // Copies the settings into the definition root; the next
    // LoadDefinition applies them. Needs resources.
    void LoadSettings(const YXMLItem& settings) override;
    // Writes the style's settings as they were set (main colours before
    // inversion). Needs resources.
    bool StoreSettings(YXMLItem& settings) const override;
    // Whether applying the settings would give the style as it is now.
    bool MatchesSettings(const YXMLItem& settings) const override;
    // With "SetDefaultColors" on, merges colour scheme "ColorScheme" of the
    // style "Style" into the settings; a scheme that cannot be read (a
    // negative number, none past the last, no scheme source) removes the
    // main colours and "InvertColors" so that the definition's own apply.
    static void ApplyColorScheme(YXMLItem& settings);
    // The five "MainColor" keys of an item; absent ones grey 7F7F7F, the
    // fifth the fourth's colour with alpha 0.
    static std::array<YColor, kColorCount> ReadMainColors(const YXMLItem& item);
    // The size factor a "Resize" value gives: below 0.1 or not a number 1.0,
    // else clamped to kMinResize..kMaxResize.
    static double BoundResize(double resize) noexcept;

    // --- Definition ---
    // Reads main colours, scale, metrics, icon size, fonts, colours, state
    // alphas and text shadows from the definition root, then reloads the
    // per-scale instances. Throws on a definition without "fonts" or one of
    // its items "normal" to "large3", and when no font can be set at all.
    void LoadDefinition(YWindowsModule* module) override;

    // --- Instance operations ---
    // The style itself: a plain style has one scale, the window system's
    // base scale times its size factor, for every window. The pack styles
    // scale by window again.
    YStyleBase& GetInstance(const YControl&) override { return *this; }
    double GetScale() const noexcept override { return scale; }
    // Within 1% of a scale of 1 the length itself, else the nearest integer
    // of length times scale (ties to even).
    int32_t ScaleX(int32_t length) const noexcept override;
    int32_t ScaleY(int32_t length) const noexcept override;
    int32_t GetMetric(int32_t index) override;
    YPoint GetDefaultLayoutBorder(int32_t controlType) override;
    YFont* GetControlFont(int32_t index, YControl& control, uint8_t state) override;
    uint32_t GetColor(int32_t index, YControl& control, uint8_t state) override;

    // The font of the index with its upper-casing set: EnableUpperCase, and
    // for a control only when it allows upper-cased texts.
    YFont& GetFont(int32_t index, const YControl* control);
    // The style colour; for a control the inverted one when its content is
    // inverted, at the state's alpha.
    YColor GetColor(int32_t index, const YControl* control, uint8_t state) const;
    // Main colour 4 at half its alpha.
    YColor GetVeilColor() const noexcept override;
    // The state's alpha, then a colour too close to the background is moved
    // to a readable brightness.
    YColor ApplyStateToColor(YColor color, const YControl& control, uint8_t state) const;
    // The shape colour of a value button or selector, tinted by main colour
    // 3 at colorize amount k and by the control's colorize colour, at alpha
    // factor f (both negative: the metrics ValueButtonColorize and
    // ValueButtonAlpha). A value button keeps its alpha at f = 0, a
    // selector becomes transparent.
    YColor GetValueButtonColor(const YControl& control, uint8_t state, int16_t k, int16_t f) const;
    YColor GetSelectorColor(const YControl& control, uint8_t state, int16_t k, int16_t f) const;
    // The shape colour tinted by main colour 0 at BarMeterColorize.
    YColor GetBarMeterColor(const YControl& control, uint8_t state) const;
    uint8_t GetTextShadowAlpha(const YControl& control) const noexcept;
    // The icon mask of a standard icon number at the icon size, decoded on
    // first use from the pack's icon set ("stdicon26_" or "stdicon13_" and
    // the number in three digits: the 26-pixel set from an icon size of 18
    // on) and resampled in the best quality. A pack without the icon gives
    // an empty mask; one that cannot be decoded is tried again next time.
    const YAlphaMask& GetIconMask(int32_t icon) const noexcept;
    YAlphaMask* FindIconMask(int32_t icon) override;
    // Index outside 0..4: an empty bitmap.
    const YBitmap& GetMessageBitmap(int32_t index) const noexcept;
    YPoint GetIconSize() const noexcept { return iconSize; }
    virtual bool IsContentInverted(const YControl& control, uint8_t state) const;

    YColor GetMainColor(int32_t index) const noexcept;
    YColor GetMainColorAsSet(int32_t index) const noexcept;
    bool InvertsColors() const noexcept { return invertColors; }
    bool EnablesUpperCase() const noexcept { return enableUpperCase; }
    double GetResize() const noexcept { return resize; }
    int32_t GetColorScheme() const noexcept { return colorScheme; }
    // A loaded colour scheme: the main colours (as set and in use) and the
    // two flags; the next StoreSettings writes them.
    void TakeColorScheme(const std::array<YColor, kColorCount>& colors, bool invert,
                         bool upperCase) noexcept {
        mainColors = mainColorsAsSet = colors;
        invertColors = invert;
        enableUpperCase = upperCase;
    }
    // Disabled, focused, highlighted, clicked.
    float GetStateAlpha(int32_t index) const noexcept;
    bool SharesResources() const noexcept { return resourcesShared; }

protected:
    std::unique_ptr<YStyleBase> MakeInstance(double windowScale) override;
    // The style without resources, as constructed.
    void DropResources() noexcept {
        resources.reset();
        resourcesShared = false;
    }
    // Before settings are written into a library that others read too: the
    // style takes a copy of its own.
    void MakeResourcesPrivate();
    const std::shared_ptr<YResourceLibrary>& SharedResources() const noexcept { return resources; }
    // A new, empty style of the object's own class: copies and per-scale
    // instances are made from it.
    virtual std::unique_ptr<YStyle> MakeEmpty() const { return std::make_unique<YStyle>(); }

private:
    static int32_t Bounded(int32_t index, int32_t count) noexcept {
        return index >= 0 && index < count ? index : 0;
    }
    float StateAlphaFactor(uint8_t state) const noexcept;
    YColor ColorizedShape(const YControl& control, uint8_t state, int16_t k, int16_t f,
                          bool alphaAtZero) const;
    void ReadFontSize(const YXMLItem& item, float factor, float& width, float& height) const;
    void LoadFont(YFont& font, const YXMLItem& fonts, int32_t index);

    std::array<YFont, YControl::kFontCount> fonts;
    // Decoded on first request; a miss is remembered.
    mutable std::array<YAlphaMask, kIconCount> iconMasks;
    mutable std::array<bool, kIconCount> iconDecoded{};
    std::array<YBitmap, kMessageBitmapCount> messageBitmaps;
    std::array<YColor, kColorCount> colors;
    std::array<YColor, kColorCount> invertedColors;
    std::array<int32_t, kMetricCount> metrics{};
    YPoint iconSize;
    std::array<float, 4> stateAlphas{1.0f, 1.0f, 1.0f, 1.0f};
    // One owner whoever drops it last: the style and its instances.
    std::shared_ptr<YResourceLibrary> resources;
    bool invertColors = false;
    bool enableUpperCase = false;
    std::array<YColor, kColorCount> mainColors{};
    std::array<YColor, kColorCount> mainColorsAsSet{};
    double resize = 1.0;
    double scale = 1.0;
    int32_t colorScheme = -1;
    bool resourcesShared = false;
    bool definitionLoaded = false;
    // A per-scale instance scales by its window; the style itself by the
    // window system's base scale.
    bool isInstance = false;
    std::array<YPoint, YControl::kControlTypeCount> defaultLayoutBorders{};
    std::array<uint8_t, YControl::kControlTypeCount> textShadowAlpha{};
};
