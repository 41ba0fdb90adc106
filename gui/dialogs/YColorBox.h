#pragma once
#include <array>
#include <cstdint>

#include "gui/controls/YCheckBox.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YValueLink.h"

class YColorField;
class YColorButton;
class YEdit;
class YTracker;

// The colour editing panel: a palette of 9 grey and 80 coloured buttons, the
// hue/saturation/value field, sliders for the seven components, a hex text
// field, a swatch of the colour and one of the colour the box started with
// (a click on it returns there), random colours, and "ycolor" presets when
// the preset library is there. Every change the user makes (a loaded
// preset too) posts the box's change event; SetColor does not. Colours are
// A << 24 | R << 16 | G << 8 | B.
// Threads: the GUI thread.
class YColorBox : public YPanel {
public:
    enum Component : int32_t { kRed, kGreen, kBlue, kAlpha, kHue, kSaturation, kValue };
    static constexpr int32_t kComponentCount = 7;

    // colour: an owner's variable, or an own link (its value copied when set;
    // opaque white when not).
    YColorBox(YControl* parent, const YString& id, const YValueLink<uint32_t>& colour);
    ~YColorBox() override;

    uint32_t GetColor() const noexcept { return colour.Get(); }
    // Takes the link by the binding rule and shows its colour; the field and
    // the previous swatch follow when asked. Posts nothing.
    void SetColor(const YValueLink<uint32_t>& link, bool updateField, bool updatePrevious);
    void SetColor(uint32_t value, bool updateField, bool updatePrevious);
    // The four channel values as a colour.
    uint32_t ComponentsColor() const noexcept;
    int32_t GetComponent(Component c) const noexcept { return components[size_t(c)]; }
    YColorField& GetField() const noexcept { return *field; }
    YEdit& GetHexField() const noexcept { return *hex; }
    YTracker& GetSlider(Component c) const noexcept { return *sliders[size_t(c)]; }
    YColorSwatch& GetSwatch() const noexcept { return *swatch; }
    YColorSwatch& GetPreviousSwatch() const noexcept { return *previous; }
    int32_t GetPaletteCount() const noexcept { return int32_t(palette.size()); }
    YColorButton& GetPaletteButton(int32_t index) const { return *palette[size_t(index)]; }

    // The user's operations; each posts the change event.
    void OnRandom();
    void OnRandomWithAlpha();
    void OnPaletteButton(uint32_t value);
    void OnFieldChanged(YControlRecord*);
    void OnRGBAChanged(YControlRecord*);
    void OnHSVChanged(YControlRecord*);
    void OnHexEntered(YControlRecord*);
    void OnPreviousColor(YClickRecord*);
    void OnFieldModeChanged(YControlRecord*);

    // A "ycolor" preset: the colour as "value" (RRGGBBAA); loading keeps the
    // previous swatch. False for a preset without "value".
    bool SavePreset(YXMLItem& preset) override;
    bool LoadPreset(YXMLItem& preset) override;

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;

private:
    void CreatePalette();
    void CreateSliders(YControl& panel);
    void CreateRandomItems();
    void PostChange();

    YValueLink<uint32_t> colour{0xFFFFFFFFu};
    std::array<int32_t, kComponentCount> components{};
    std::array<YTracker*, kComponentCount> sliders{};
    std::array<YCheckBox*, 3> modeBoxes{};
    YCheckBoxGroup modeGroup;
    YColorField* field = nullptr;
    YEdit* hex = nullptr;
    YColorSwatch* swatch = nullptr;
    YColorSwatch* previous = nullptr;
    std::vector<YColorButton*> palette;
};
