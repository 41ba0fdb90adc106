/*
 * Builds the colour editing panel and keeps all its views of one colour in step. The sliders write
 * straight into the components array; a handler then works out the new colour, passes it to
 * SetColor, which refreshes components, sliders, hex text and swatch, and calls PostChange for the
 * listeners. SetColor itself posts nothing, so loading and restoring can use it silently. Its two
 * flags decide whether the field and the previous swatch follow. It uses every child without a
 * null check, so the children must all exist before the first call.
 */
#include "gui/dialogs/YColorBox.h"

#include <functional>
#include <memory>

#include "core/YColor.h"
#include "core/YRandom.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YTracker.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YDialogPresets.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/dialogs/YColorButton.h"
#include "gui/dialogs/YColorField.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace YColorBoxDetail {

constexpr uint8_t kSingleLine = 24;

// Hue, saturation and value replace the colour channels, while the alpha comes from base. A caller
// may therefore pass the alpha bits alone.
uint32_t FromHSV(uint8_t h, uint8_t s, uint8_t v, uint32_t base) noexcept {
    YColor c(base);
    c.FromHSV(h, s, v);
    return c.GetValue();
}

} // namespace YColorBoxDetail

// The order matters: the link is bound before the swatches read the colour, the field exists
// before CreateSliders asks for its mode, and SetColor comes last because it touches the field,
// the hex edit, both swatches and all sliders.
YColorBox::YColorBox(YControl* parent, const YString& controlId, const YValueLink<uint32_t>& link)
    : YPanel(parent, controlId, true) {
    // RestoreWindowState leaves the colour alone while this flag is off, so a box brings back a
    // stored colour only if its owner sets the flag again.
    Clear(YControlFlag::SaveSubControlState);
    colour.Bind(link);
    CreateRandomItems();
    if (YDialogPresetService* presets = YDialogPresetService::Installed()) {
        YDialogPresetOptions options;
        options.clipboardBar = true;
        // LoadPreset changes the colour without posting, so the change event for a loaded preset
        // comes from here.
        options.loaded = [this] { PostChange(); };
        options.swatch = [](YXMLItem& preset, uint32_t& swatchColour) {
            const YVariant* v = YAttributeAccess::Find(preset, "value");
            swatchColour = YColor::FromHexText(v ? v->GetString() : YString()).GetValue();
            return true;
        };
        presets->AttachPresets(*this, YString::Static("ycolor"), std::move(options));
    }
    CreatePalette();

    field = new YColorField(this, YString::Static("field"));
    field->controlEvents[kChangeEvent].ConnectHandler(this, &YColorBox::OnFieldChanged);
    (new YSideLayout(this, 0))->Add(*field);

    auto* swatches = new YControl(this, YString::Static("Swatches"));
    swatches->controlType = 0;
    swatch = new YColorSwatch(swatches, YString::Static("ColorBox"));
    previous = new YColorSwatch(swatches, YString::Static("ColorBoxPrevious"));
    for (YColorSwatch* s : {swatch, previous}) {
        s->color = colour.Get();
        s->layoutBorder = {0, 0};
        s->minimalClientSize = {48, 24};
    }
    // Only the previous swatch reacts to clicks; the other just shows the current colour.
    previous->clickable = true;
    previous->clickEvents[kLeftClick].ConnectHandler(this, &YColorBox::OnPreviousColor);
    auto* swatchGrid = new YGridLayout(swatches, 1);
    swatchGrid->Add(*swatch);
    swatchGrid->Add(*previous);
    (new YSideLayout(this, 1))->Add(*swatches);

    auto* controls = new YControl(this, YString::Static("Components"));
    controls->controlType = 0;
    CreateSliders(*controls);
    SetClientLayoutControl(controls);
    SetColor(colour.Get(), true, true);
}

// The preset options hold callbacks that capture this box, so it has to be detached before it
// goes. The service is looked up again because there may be none. The mode group is emptied while
// the check boxes it refers to still exist.
YColorBox::~YColorBox() {
    if (YDialogPresetService* presets = YDialogPresetService::Installed()) presets->DetachPresets(*this);
    modeGroup.Clear();
}

void YColorBox::CreateRandomItems() {
    struct Item {
        const char* id;
        const char* caption;
        const char* help;
        void (YColorBox::*handler)();
    };
    static constexpr Item items[] = {
        {"Random", "Random",
         "<name><img icon=randomize> Random</name> button generates a random color, it does not change the "
         "alpha channel.",
         &YColorBox::OnRandom},
        {"RandomizeWithAlpha", "Random with alpha",
         "<name><img icon=randomize> Random</name> button generates a random color, it modifies alpha "
         "channel "
         "as well as all color components.",
         &YColorBox::OnRandomWithAlpha}};
    uint8_t orderKey = 166;
    for (const Item& entry : items) {
        auto* item =
            new YSwitchItem(YString::Static(entry.id), YString::Static(entry.caption), nullptr, false);
        // These items are commands and keep no on or off state.
        item->isSwitch = false;
        item->help = YString::Static(entry.help);
        item->orderKey = orderKey++;
        // The handler is copied into the closure, so the closure does not depend on the loop
        // variable.
        item->click = [this, handler = entry.handler](YSwitchItem&) { (this->*handler)(); };
        AttachItem(item);
    }
    // Runs after the loop, so it marks the item attached last, the one that also changes alpha.
    GetItem(GetItemCount() - 1)->groupEnd = true;
}

void YColorBox::CreatePalette() {
    auto* panel = new YControl(this, YString::Static("Palette"));
    panel->controlType = 0;
    // The 21 columns are ten full colours, one spacer and ten half-saturated colours.
    auto* grid = new YGridLayout(panel, 21);
    const auto add = [&](uint32_t value) {
        auto* button = new YColorButton(panel, YString(), nullptr);
        button->SetColor(value);
        button->SetBackgroundMode(false);
        button->controlType = 1;
        button->minimalClientSize.y = 32;
        // The closure keeps its own copy of the value, so each button applies its own colour.
        button->SetAction(std::make_shared<std::function<void()>>([this, value] { OnPaletteButton(value); }));
        // The order of creation is the index used by GetPaletteButton: 0 to 8 are the greys, and 9
        // is the first colour.
        palette.push_back(button);
        grid->Add(*button);
    };
    // Multiplying by 0x010101 copies one byte into all three channels. Step 4 gives 4 * 255 / 8 =
    // 127, the grey 0x7F7F7F; step 0 is black and step 8 white.
    for (int32_t i = 0; i <= 8; ++i) add(0xFF000000u | uint32_t(i * 255 / 8) * 0x010101u);
    // Nine greys do not fill the 21 columns, so the row is closed by hand; without this the first
    // colours would continue on it.
    grid->AddRow();
    for (int32_t r = 4; r >= 1; --r) {
        // The rows get 255, 191, 127 and 63. The loop ends at 1 because a row of value 0 would be
        // entirely black.
        const uint8_t v = uint8_t(r * 255 / 4);
        for (uint8_t s : {uint8_t(255), uint8_t(127)}) {
            if (s == 127) {
                auto* spacer = new YControl(panel, YString());
                spacer->controlType = 0;
                spacer->minimalClientSize = {20, 1};
                spacer->layoutRatio = {0, 0};
                grid->Add(*spacer);
            }
            // Hues run from 0 to 9 * 255 / 10 = 229. The circle closes at its end, so going on to
            // 255 would bring back nearly the first red.
            for (int32_t i = 0; i < 10; ++i)
                add(YColorBoxDetail::FromHSV(uint8_t(i * 255 / 10), s, v, 0xFF000000u));
        }
    }
    (new YSideLayout(this, 2))->Add(*panel);
}

// The loop index is used as a Component, so the names must stay in the order of that enum: the
// first four are channels with plain labels, and the last three have check boxes that choose the
// field's mode.
void YColorBox::CreateSliders(YControl& panel) {
    auto* grid = new YGridLayout(&panel, 2);
    const char* names[kComponentCount] = {"Red", "Green", "Blue", "Alpha", "Hue", "Saturation", "Value"};
    for (int32_t i = 0; i < kComponentCount; ++i) {
        const YString name = YString::FromUtf8(names[i]);
        YControl* label = nullptr;
        if (i < 4) {
            label = new YLabel(&panel, YString::FromUtf8((std::string(names[i]) + "label").c_str()), name);
        } else {
            auto* box = new YCheckBox(&panel, YString::FromUtf8((std::string(names[i]) + "label").c_str()),
                                      YLabelRef(name, YColorBoxDetail::kSingleLine));
            // Hue, saturation and value are components 4 to 6 but modes 0 to 2, hence the
            // subtraction here and in modeBoxes.
            box->SetState(i - 4 == field->mode ? 1 : 0);
            modeGroup.Add(*box);
            box->controlEvents[kChangeEvent].ConnectHandler(this, &YColorBox::OnFieldModeChanged);
            modeBoxes[size_t(i - 4)] = box;
            label = box;
        }
        // The value refers to the entry in components and does not copy it. A moved slider has
        // thus already stored its number when the change handler runs, and SetColor only needs to
        // refresh the slider after writing to the array.
        auto* value = new YIntValue(YValueCell<int32_t>::Refer(components[size_t(i)]), 0, 255);
        auto* slider = new YTracker(&panel, name, value, true);
        slider->minimalClientSize.x = 64;
        slider->Set(YControlFlag::UseParentHelp);
        // The two groups need different handlers because the colour is built from the channels in
        // one case and from hue, saturation and value in the other.
        slider->controlEvents[kChangeEvent].ConnectHandler(this, i < 4 ? &YColorBox::OnRGBAChanged
                                                                       : &YColorBox::OnHSVChanged);
        sliders[size_t(i)] = slider;
        grid->Add(*label);
        grid->Add(*slider);
    }
    constexpr bool kKeyboardButton = true;
    hex = new YEdit(&panel, YString::Static("hex"), YString(), kKeyboardButton);
    hex->commitEvent.ConnectHandler(this, &YColorBox::OnHexEntered);
    // The label and the field both go into the grid, the last layout.
    CreateControlLabel(&panel, YString::Static("Hex"), hex);
}

void YColorBox::SetColor(uint32_t value, bool updateField, bool updatePrevious) {
    SetColor(YValueLink<uint32_t>(value, true), updateField, updatePrevious);
}

void YColorBox::SetColor(const YValueLink<uint32_t>& link, bool updateField, bool updatePrevious) {
    colour.Bind(link);
    // Read back from the link after binding, so the views show what the link holds.
    const uint32_t c = colour.Get();
    components[kRed] = int32_t((c >> 16) & 0xFF);
    components[kGreen] = int32_t((c >> 8) & 0xFF);
    components[kBlue] = int32_t(c & 0xFF);
    components[kAlpha] = int32_t(c >> 24);
    uint8_t h = 0, s = 0, v = 0;
    YColor(c).ToHSV(h, s, v);
    // Black keeps the hue and saturation, a grey keeps the hue.
    components[kValue] = v;
    // Black and greys carry no hue, and black no saturation either. With hue 100 and saturation
    // 200, dragging Value down to 0 and up again returns to the same colour only because both
    // numbers are kept here.
    if (v != 0) components[kSaturation] = s;
    if (s != 0 && v != 0) components[kHue] = h;
    for (YTracker* slider : sliders) slider->Refresh();
    // False when the field itself is the source. Hue and saturation computed from rounded channels
    // can differ slightly from what the user picked, and writing them back would shift the field
    // under the mouse.
    if (updateField) {
        field->value = v;
        if (v != 0) field->saturation = s;
        if (s != 0 && v != 0) field->hue = h;
        field->UpdateStrip();
        field->UpdateArea();
        field->InvalidateControl();
    }
    hex->SetText(YColorButton::ToHexText(c));
    swatch->color = c;
    swatch->InvalidateControl();
    // Asked for when the colour counts as a starting point: on construction, from attributes and
    // on restoring. The user's own changes leave it alone, so there is a colour to return to.
    if (updatePrevious) {
        previous->color = c;
        previous->InvalidateControl();
    }
    InvalidateControl();
}

// The conversion to unsigned comes before the shift, as an alpha of 255 moved up by 24 bits does
// not fit a signed 32-bit number.
uint32_t YColorBox::ComponentsColor() const noexcept {
    return uint32_t(components[kAlpha] & 0xFF) << 24 | uint32_t(components[kRed] & 0xFF) << 16 |
           uint32_t(components[kGreen] & 0xFF) << 8 | uint32_t(components[kBlue] & 0xFF);
}

void YColorBox::PostChange() {
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

void YColorBox::OnRandom() {
    // This draw is thrown away. OnRandomWithAlpha uses its first draw for alpha, so both take
    // four, and the same generator state gives the same blue, green and red in either.
    GlobalRandom.NextRaw();
    const uint32_t b = GlobalRandom.NextRaw() & 0xFF, g = GlobalRandom.NextRaw() & 0xFF,
                   r = GlobalRandom.NextRaw() & 0xFF;
    SetColor(uint32_t(components[kAlpha] & 0xFF) << 24 | r << 16 | g << 8 | b, true, false);
    PostChange();
}

void YColorBox::OnRandomWithAlpha() {
    const uint32_t a = GlobalRandom.NextRaw() & 0xFF, b = GlobalRandom.NextRaw() & 0xFF,
                   g = GlobalRandom.NextRaw() & 0xFF, r = GlobalRandom.NextRaw() & 0xFF;
    SetColor(a << 24 | r << 16 | g << 8 | b, true, false);
    PostChange();
}

// Every palette colour is opaque, so a click here also sets alpha to 255.
void YColorBox::OnPaletteButton(uint32_t value) {
    SetColor(value, true, false);
    PostChange();
}

void YColorBox::OnFieldChanged(YControlRecord*) {
    // Stored before SetColor, which keeps the old hue and saturation for black and greys. If the
    // field is at value 0 with a new hue, the hue slider would otherwise go on showing the former
    // one.
    components[kHue] = field->hue;
    components[kSaturation] = field->saturation;
    components[kValue] = field->value;
    SetColor(YColorBoxDetail::FromHSV(field->hue, field->saturation, field->value,
                                      uint32_t(components[kAlpha] & 0xFF) << 24),
             false, false);
    PostChange();
}

void YColorBox::OnRGBAChanged(YControlRecord*) {
    SetColor(ComponentsColor(), true, false);
    PostChange();
}

// The base colour only contributes alpha. SetColor then recomputes the three numbers from rounded
// channels, so a slider can settle elsewhere: at Value 1 each channel is 0 or 1, which leaves few
// distinct hues.
void YColorBox::OnHSVChanged(YControlRecord*) {
    SetColor(YColorBoxDetail::FromHSV(uint8_t(components[kHue]), uint8_t(components[kSaturation]),
                                      uint8_t(components[kValue]), ComponentsColor()),
             true, false);
    PostChange();
}

void YColorBox::OnHexEntered(YControlRecord*) {
    SetColor(YColor::FromHexText(hex->GetText()).GetValue(), true, false);
    PostChange();
}

void YColorBox::OnPreviousColor(YClickRecord*) {
    SetColor(previous->color, true, false);
    PostChange();
}

// Only the way the field shows the colour changes, so there is no SetColor and no change event. If
// no box is selected, the mode stays as it was.
void YColorBox::OnFieldModeChanged(YControlRecord*) {
    for (int32_t i = 0; i < 3; ++i)
        if (modeGroup.selected == modeBoxes[size_t(i)]) field->mode = i;
    field->UpdateStrip();
    field->UpdateArea();
    field->InvalidateControl();
}

bool YColorBox::SavePreset(YXMLItem& preset) {
    YAttributeAccess::SetText(preset, "value", YColorButton::ToHexText(ComponentsColor()));
    return true;
}

bool YColorBox::LoadPreset(YXMLItem& preset) {
    const YVariant* v = YAttributeAccess::Find(preset, "value");
    if (!v) return false;
    SetColor(YColor::FromHexText(v->GetString()).GetValue(), true, false);
    return true;
}

void YColorBox::ReadAttributes(YXMLItem& element) {
    YPanel::ReadAttributes(element);
    if (const YVariant* v = YAttributeAccess::Find(element, "color"))
        SetColor(YColor::FromHexText(v->GetString()).GetValue(), true, true);
}

YPoint YColorBox::GetPreferredSize() {
    const YStyleBase* s = GetStyle();
    return s ? YPoint{s->ScaleX(32), s->ScaleY(32)} : YPoint{32, 32};
}

bool YColorBox::WriteWindowState(YXMLItem& element) {
    YPanel::WriteWindowState(element);
    YAttributeAccess::SetText(element, "color", YColorButton::ToHexText(ComponentsColor()));
    return true;
}

void YColorBox::RestoreWindowState(YXMLItem& element) {
    YPanel::RestoreWindowState(element);
    if (!Has(YControlFlag::SaveSubControlState)) return;
    const YVariant* v = YAttributeAccess::Find(element, "color");
    // With no stored colour the current one is applied again, which also makes it the previous
    // colour.
    SetColor(v ? YColor::FromHexText(v->GetString()).GetValue() : colour.Get(), true, true);
    // The mode is not stored with the colour; it follows the selected check box. Unlike in
    // OnFieldModeChanged, having none selected falls back to mode 0.
    int32_t mode = 0;
    for (int32_t i = 0; i < 3; ++i)
        if (modeGroup.selected == modeBoxes[size_t(i)]) mode = i;
    field->mode = mode;
    field->UpdateStrip();
    field->UpdateArea();
    field->InvalidateControl();
}
