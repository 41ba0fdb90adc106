#pragma once
#include <memory>

#include "core/YString.h"
#include "gui/style/YStyle.h"
#include "io/xml/YXMLItem.h"

// "Neon.ystyle": the name, a dot, the extension.
YString MakeStyleFileName(const YString& name, const YString& extension);
// Whether a "Style" setting may name a file of the style folder: not empty,
// no folder separators, no "..", no control characters. The settings file
// is the user's, and its name is joined into a path.
bool IsPlainStyleName(const YString& name);

// A style that takes its look from a style pack: the resource library file
// that its "Style" setting names in the style folder, with the fall-backs to
// Neon.ystyle, the first "ystyle" file and the first "yrf" file that holds a
// style definition. A style given its pack with SetResources (the built-in
// pack) never reads a file, but takes new settings all the same.
// Threads: as YStyle.
class YPackStyle : public YStyle {
public:
    // The pack the settings name, then the settings applied to its
    // definition root. Throws "No styles are available. Please reinstall the
    // software." when the folder holds no pack at all; a pack found by the
    // folder scan that cannot be read throws its own error. The style then
    // has no resources.
    void LoadSettings(const YXMLItem& settings) override;
    // The style's settings and "Style", the name of the pack in use.
    bool StoreSettings(YXMLItem& settings) const override;
    // Same pack name (case and accents ignored) and equal settings.
    bool MatchesSettings(const YXMLItem& settings) const override;
    // An empty style; one with the built-in pack shares it, so that the
    // settings it is given next apply to the same pack.
    std::unique_ptr<YStyleBase> Clone() const override;
    // The built-in pack; the style's name stays as it was (empty for a new
    // style), so that it matches settings that name no style.
    bool SetResources(std::shared_ptr<YResourceLibrary> library) override;
    // This style for the windows of its own scale (the window system's base
    // scale), else its instance for the window's scale, made on first use.
    YStyleBase& GetInstance(const YControl& root) override { return GetScaledInstance(root); }

    // The name of the pack loaded ("Neon" or the file found after a
    // fall-back); empty before the first load and for the built-in pack.
    const YString& GetStyleName() const noexcept { return styleName; }
    // The settings last given to LoadSettings.
    const YXMLItem& GetOwnSettings() const noexcept { return ownSettings; }

protected:
    std::unique_ptr<YStyle> MakeEmpty() const override { return std::make_unique<YPackStyle>(); }

private:
    // Loads the pack of the file; false when it cannot be read.
    bool TryLoadFile(const YString& path);
    // Applies the settings to the pack just loaded; false, and no pack,
    // when that fails.
    bool TryApplySettings(const YXMLItem& settings);
    // The fall-back of a missing or broken named pack.
    void LoadFallBack(const YString& folder);

    YString styleName;
    YXMLItem ownSettings;
};
