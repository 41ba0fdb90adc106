/*
 * Builds a keyboard out of buttons and turns clicks on them into input events for an edit. The
 * constructor lays out the blocks and stores in each key button the value it stands for. The two
 * click handlers read that value back, OnCharacterKey choosing upper or lower case through
 * CharacterFor, and pass it to SendToTarget, which calls the target's OnEvent directly. As long as
 * no target is set, clicks do nothing.
 */
#include "gui/controls/YOnScreenKeyboard.h"

#include <cmath>

#include "core/YTextInputFilter.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YEdit.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YControlLayout.h"
#include "gui/layouts/YObjectLayout.h"

namespace YOnScreenKeyboardDetail {

constexpr uint32_t kKeyValueTag = 0;
constexpr int32_t kLargeFont = 5;

// A left-pointing arrow along the middle row, its head three pixels to each
// side; with a bar the tail turns up at the right edge (the Enter key).
void DrawArrow(YAlphaMask& mask, int32_t width, int32_t height, bool withBar) {
    mask.Create(width, height);
    mask.Fill(0);
    // With the bar, two rows stay free below the shaft for the lower half of the head: a height of
    // 12 puts the shaft on row 9 and the head reaches down to row 11. Without it the shaft takes
    // the middle, row 2 of 5.
    const int32_t middle = withBar ? height - 3 : height / 2;
    for (int32_t x = 0; x < width; ++x) mask.At(x, middle) = 255;
    for (int32_t d = 1; d <= 2 && d < height; ++d) {
        if (middle - d >= 0) mask.At(d, middle - d) = 255;
        if (middle + d < height) mask.At(d, middle + d) = 255;
    }
    if (withBar)
        for (int32_t y = 0; y <= middle; ++y) mask.At(width - 1, y) = 255;
}

// A spacer between blocks.
void AddSpacer(YControl& keyboard, YControlLayout& area) {
    auto* spacer = new YControl(&keyboard, YString());
    spacer->controlType = 0;
    spacer->Clear(YControlFlag::TabStop);
    spacer->minimalClientSize = {8, 8};
    spacer->layoutRatio = {0, 0};
    area.Add(*spacer);
}

YPanel* AddBlock(YControl& keyboard, YControlLayout& area, const char* id, int32_t ratioX) {
    auto* block = new YPanel(&keyboard, YString::FromUtf8(id), false);
    block->layoutRatio.x = ratioX;
    area.Add(*block);
    // The constructor and AddButtonLine reach this layout later through GetLastLayout, so a
    // further layout created on the block could take the rows and keys instead.
    new YObjectLayout(block, 1);
    return block;
}

void StoreKeyValue(YButton& key, int32_t value) {
    // The number itself is stored in place of a pointer, so nothing is allocated and the stored
    // pointer must not be dereferenced; KeyValueOf casts it back.
    key.InsertService(kKeyValueTag, 1, reinterpret_cast<void*>(intptr_t(value)));
}

} // namespace YOnScreenKeyboardDetail

using namespace YOnScreenKeyboardDetail;

YOnScreenKeyboard::YOnScreenKeyboard(YControl* parent, const YString& id, const YTextInputFilter* filter,
                                     bool multiLine)
    : YControl(parent, id) {
    controlType = 0;
    DrawArrow(enterPicture, 24, 12, true);
    DrawArrow(backSpacePicture, 20, 5, false);

    YControlLayout* keyArea = nullptr;
    if (multiLine) {
        buttonLayout = new YSideLayout(this, 3);
        keyArea = new YSideLayout(this, 3);
        editLayout = new YObjectLayout(this, 0);
    } else {
        editLayout = new YSideLayout(this, 2);
        buttonLayout = new YSideLayout(this, 3);
        keyArea = new YObjectLayout(this, 0);
    }
    // Bits 0x01 and 0x08 each bring the letters block and 0x02 brings the numbers; the default
    // 0x17 contains 0x01 and 0x02 and so gives both. The special keys are added in any case.
    const uint8_t classes = filter ? filter->GetKeyboardPanels() : 0x17;
    autoCapitals = true;
    capitals = false;

    const bool letters = (classes & 0x09) != 0;
    if (letters) {
        YPanel* block = AddBlock(*this, *keyArea, "Letters", 10);
        AddButtonLine(*this, *block, "QWERTYUIOP", filter, 0, 0);
        AddButtonLine(*this, *block, "ASDFGHJKL", filter, 10, 10);
        AddButtonLine(*this, *block, "ZXCVBNM", filter, 20, 30);
        auto* container = new YPanel(block, YString::Static("SpacebarContainer"), false);
        block->GetLastLayout()->Add(*container);
        new YOccupyBorderLayout(container, 30, 0, 40, 0);
        auto* space = new YButton(container, YString::Static("Spacebar"),
                                  YLabelRef(YString(), YControlConstants::kSingleLineText));
        space->Clear(YControlFlag::TabStop);
        StoreKeyValue(*space, 32);
        space->clickEvent.AddMethodHandler(this, &YOnScreenKeyboard::OnCharacterKey);
        container->SetClientLayoutControl(space);
        AddSpacer(*this, *keyArea);
    }
    if (classes & 0x02) {
        YPanel* block = AddBlock(*this, *keyArea, "Numbers", 3);
        for (const char* row : {"789", "456", "123", ".0-"}) AddButtonLine(*this, *block, row, filter, 0, 0);
        if (!letters) block->minimalClientSize.x = 150;
    }
    AddSpacer(*this, *keyArea);
    YPanel* special = AddBlock(*this, *keyArea, "SpecKeys2", 0);
    YControlLayout& column = *special->GetLastLayout();
    // The numbers are virtual-key codes, which OnSpecialKey sends on as KeyCode. Both pictures
    // were drawn at the top of the constructor, before a label refers to them.
    AddSpecialKey(*special, column, "BackSpace", "", 8, &backSpacePicture);
    AddSpecialKey(*special, column, "Delete", "Del", 46, nullptr);
    if (multiLine) {
        AddSpecialKey(*special, column, "Tab", "Tab", 9, nullptr);
        AddSpecialKey(*special, column, "Enter", "Enter", 13, &enterPicture);
    }
}

YOnScreenKeyboard::~YOnScreenKeyboard() = default;

YButton* YOnScreenKeyboard::AddSpecialKey(YControl& panel, YControlLayout& layout, const char* id,
                                          const char* caption, int32_t code, const YAlphaMask* picture) {
    YLabelRef label(YString::FromUtf8(caption), YControlConstants::kSingleLineText);
    if (picture) YLabelContent::WritableOf(label).SetAlphaMask(const_cast<YAlphaMask*>(picture), 0);
    auto* key = new YButton(&panel, YString::FromUtf8(id), label);
    key->Clear(YControlFlag::TabStop);
    StoreKeyValue(*key, code);
    key->clickEvent.AddMethodHandler(this, &YOnScreenKeyboard::OnSpecialKey);
    layout.Add(*key);
    return key;
}

void YOnScreenKeyboard::AddButtonLine(YOnScreenKeyboard& keyboard, YControl& panel, const char* characters,
                                      const YTextInputFilter* filter, int32_t leftMargin,
                                      int32_t rightMargin) {
    auto* row = new YPanel(&panel, YString::Static("ButtonLine"), false);
    row->controlType = 0;
    row->Clear(YControlFlag::TabStop);
    if (YControlLayout* last = panel.GetLastLayout()) last->Add(*row);
    new YOccupyBorderLayout(row, leftMargin, 0, rightMargin, 0);
    auto* keys = new YObjectLayout(row, 0);
    // Each byte becomes a key and is decoded as UTF-8 on its own, so the string must be plain
    // ASCII.
    for (const char* c = characters; *c; ++c) {
        const char text[2] = {*c, 0};
        auto* key = new YButton(row, YString(),
                                YLabelRef(YString::FromUtf8(text), YControlConstants::kSingleLineText));
        key->Clear(YControlFlag::TabStop);
        key->SetFont(kLargeFont);
        StoreKeyValue(*key, uint8_t(*c));
        key->clickEvent.AddMethodHandler(&keyboard, &YOnScreenKeyboard::OnCharacterKey);
        keys->Add(*key);
        // A refused key stays in its row, disabled, so the rows keep their shape.
        if (filter && !filter->IsAllowed(char16_t(uint8_t(*c)))) key->SetEnabled(false);
    }
}

int32_t YOnScreenKeyboard::KeyValueOf(const YControl& key) noexcept {
    return int32_t(reinterpret_cast<intptr_t>(key.FindService(kKeyValueTag)));
}

char16_t YOnScreenKeyboard::CharacterFor(char16_t key) const {
    // capitals counts only while autoCapitals is off or no target is set; otherwise the text
    // before the caret decides.
    bool lower = !capitals;
    if (autoCapitals && target) {
        int32_t at = target->GetCursorPos();
        if (target->HasSelection()) {
            int32_t first = 0, last = 0;
            target->GetSelection(first, last);
            // A typed character replaces the selection, so the text before its start decides the
            // case.
            at = first;
        }
        const YString text = target->GetText();
        lower = false;
        // Walks back from the caret to the first letter or digit, which means mid-sentence, or to
        // a full stop, exclamation or question mark or the start of the text, which mean a
        // capital. After "Hi. " the key Q types Q; after "Hi, " the comma is passed over, the i is
        // found and q is typed. The minimum keeps the index inside the text.
        for (int32_t i = std::min(at, text.Length()) - 1; i >= 0; --i) {
            const char16_t c = text[i];
            if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) {
                lower = true;
                break;
            }
            if (c == u'.' || c == u'!' || c == u'?') break;
        }
    }
    if (lower && key >= u'A' && key <= u'Z') key = char16_t(key + 32);
    return key;
}

// The target must not be null here; both click handlers check that before calling.
void YOnScreenKeyboard::SendToTarget(int32_t type, int32_t code, char16_t character, uint8_t extraModifiers) {
    YInputEvent event;
    event.Control = target;
    event.Type = type;
    event.KeyCode = code;
    event.Character = character;
    YControl* window = GetRoot();
    // Pointer position and held modifiers are asked for only when the root has a native window;
    // otherwise the event keeps its defaults.
    if (window && window->Has(YControlFlag::HasNativeWindow)) {
        const YPoint at = GetCursorClientPosition();
        event.X = at.x;
        event.Y = at.y;
        event.Modifiers = GetModifierKeys();
    }
    event.Modifiers |= extraModifiers;
    target->OnEvent(event);
}

void YOnScreenKeyboard::OnCharacterKey(YClickRecord* record) {
    if (!record || !record->control || !target) return;
    const char16_t c = CharacterFor(char16_t(KeyValueOf(*record->control)));
    SendToTarget(kChar, 0, c, 0);
}

void YOnScreenKeyboard::OnSpecialKey(YClickRecord* record) {
    if (!record || !record->control || !target) return;
    const int32_t code = KeyValueOf(*record->control);
    // The Tab key is sent with Ctrl added, the other special keys with only the modifiers actually
    // held.
    const uint8_t extra = code == 9 ? kModifierCtrl : 0;
    SendToTarget(kKeyDown, code, 0, extra);
    SendToTarget(kKeyUp, code, 0, extra);
}
