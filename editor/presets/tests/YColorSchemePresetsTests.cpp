/*
 * Checks that applying a numbered colour scheme copies the values of the preset at that position
 * in the style's own collection, and drops the old values when there is no such preset. A fixture
 * stores two schemes under a temporary user folder and installs the shared collection as the
 * source, then a table of cases runs YStyle::ApplyColorScheme.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/YHashedString.h"
#include "editor/presets/YColorSchemePresets.h"
#include "gui/style/YStyle.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetManager.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace YColorSchemePresetsTestsDetail {

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

std::string TextOf(const YXMLItem& item, const char* key) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(key));
    // The marker text tells a removed attribute from one that is present but empty.
    return a ? a->GetValue().GetString().ToUtf8() : std::string("(absent)");
}

struct Installed {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    Installed() {
        YPresetManager neon;
        neon.SetPresetType(nullptr, YString("StyleSettings_Neon"), YString());
        neon.ChangeIndex([](YXMLItem& root) {
            for (const char* colour : {"112233", "445566"}) {
                YXMLItem& scheme = root.AddSubItem(YString("preset"));
                SetText(scheme, "name", colour);
                SetText(scheme, "MainColor0", colour);
                // The schemes differ in both checked attributes: 112233 gets "0" and 445566 gets
                // "1".
                SetText(scheme, "InvertColors", colour[0] == '4' ? "1" : "0");
            }
            return true;
        });
        YColorSchemeSource::Install(&YColorSchemePresets::Shared());
    }
    // A destructor's body runs before its members go, so the source is uninstalled while the
    // temporary folders still exist.
    ~Installed() { YColorSchemeSource::Install(nullptr); }
};

TEST(YColorSchemePresetsTests, TheSchemeNumberPicksAPresetOfTheStylesTypeAndOthersAreMissing) {
    Installed schemes;
    const struct {
        const char* name;
        const char* style;
        const char* number;
        const char* colour; // MainColor0 afterwards
        const char* invert;
    } cases[] = {
        {"the first scheme", "Neon", "0", "112233", "0"},
        {"the second scheme", "Neon", "1", "445566", "1"},
        {"past the last", "Neon", "2", "(absent)", "(absent)"},
        {"a negative number", "Neon", "-1", "(absent)", "(absent)"},
        {"a style without schemes", "Dark", "0", "(absent)", "(absent)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        YXMLItem settings;
        SetText(settings, "SetDefaultColors", "1");
        SetText(settings, "Style", c.style);
        SetText(settings, "ColorScheme", c.number);
        // Both attributes start with a value, so "(absent)" in the last three cases proves removal
        // and not merely that nothing was written.
        SetText(settings, "MainColor0", "FFFFFF");
        SetText(settings, "InvertColors", "0");
        YStyle::ApplyColorScheme(settings);
        EXPECT_EQ(TextOf(settings, "MainColor0"), c.colour);
        EXPECT_EQ(TextOf(settings, "InvertColors"), c.invert);
    }
}

} // namespace YColorSchemePresetsTestsDetail
