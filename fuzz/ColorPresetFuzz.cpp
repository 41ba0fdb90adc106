// Loads a "ycolor" preset made of hostile bytes into a colour box (a preset
// file's item, text or YBX). Whatever the item holds: nothing throws; an
// item without "value" is refused and changes nothing; any other gives one
// colour that the sliders, the hex field and the swatch all show; the
// preset saved afterwards holds only "value", eight lower-case digits, and
// loads back to the same colour.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/YColor.h"
#include "fuzz/FuzzTree.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YStaticControls.h"
#include "gui/dialogs/YColorBox.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"

namespace ColorPresetFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

// Made once: a GUI module drawing nowhere and a box in a window.
struct Setup {
    YWindowsModule module;
    YColorBox* box = nullptr;
    Setup() {
        module.InitializeGUI(nullptr, nullptr, new YRecordingWindowSystem);
        auto* window = new YControl(module.GetContextControl(), YString::Static("window"));
        window->OpenWindow(nullptr, YString::Static("W"), true, {0, 0}, {600, 400}, false);
        box = new YColorBox(window, YString::Static("box"), YValueLink<uint32_t>());
    }
};

Setup& TheSetup() {
    static Setup* setup = new Setup;
    return *setup;
}

bool IsSavedText(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

} // namespace ColorPresetFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ColorPresetFuzzDetail;
    YColorBox& box = *TheSetup().box;
    box.SetColor(0x12345678u, true, true);
    YXMLItem preset;
    LoadFuzzTree(data, size, preset);
    const bool hasValue = preset.FindAttribute(YHashedString("value")) != nullptr;
    bool loaded = false;
    try {
        loaded = box.LoadPreset(preset);
    } catch (...) {
        std::abort();
    }
    Check(loaded == hasValue);
    if (!loaded) Check(box.GetColor() == 0x12345678u);
    const uint32_t colour = box.GetColor();
    Check(box.ComponentsColor() == colour);
    Check(box.GetSwatch().color == colour);
    Check(box.GetPreviousSwatch().color == 0x12345678u);
    Check(YColor::FromHexText(box.GetHexField().GetText()).GetValue() == colour);

    YXMLItem saved;
    Check(box.SavePreset(saved));
    Check(saved.GetAttributeCount() == 1 && saved.GetSubItemCount() == 0);
    const std::string text = saved.GetAttributeText(YHashedString("value"), YString()).ToUtf8();
    Check(IsSavedText(text));
    box.SetColor(0u, true, false);
    Check(box.LoadPreset(saved) && box.GetColor() == colour);
    return 0;
}
