#pragma once
#include <gtest/gtest.h>

#include "core/YHashedString.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// A client whose settings are one number ("value") and one sub-item, with
// a switch that makes it decline every load.
class YPresetTestClient : public YPresetClient {
public:
    double value = 0;
    bool decline = false;
    int32_t loads = 0;

    bool SavePreset(YXMLItem& preset, int32_t count, bool quiet, const YString& name) override {
        if (!YPresetClient::SavePreset(preset, count, quiet, name)) return false;
        YVariant v;
        v.SetDouble(value);
        preset.SetAttribute(YHashedString::Copied("value"), v);
        preset.GetOrAddSubItem(YString("detail")).Value().SetText(YString("kept"));
        return true;
    }
    bool LoadPreset(YXMLItem& preset) override {
        loads++;
        if (decline) return false;
        const YXMLAttribute* v = preset.FindAttribute(YHashedString::Copied("value"));
        if (!v) return false;
        value = v->GetValue().GetDouble();
        return true;
    }
};

// A temporary home with the XDG folders inside it.
struct YPresetTestFolders {
    YTemporaryFolder folder;
    YScopedUserFolders user{folder};
};

inline YString PresetTestText(const char* text) {
    return YString::ConstructAnsi(text);
}
