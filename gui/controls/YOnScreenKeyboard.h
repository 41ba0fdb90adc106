#pragma once
#include <cstdint>

#include "graphics/YAlphaMask.h"
#include "gui/core/YControl.h"

class YButton;
class YTextInputFilter;
class YControlLayout;
class YEdit;
struct YClickRecord;

// A panel of key buttons that types into an edit by mouse or touch: a
// letters block, a numbers block and a column of special keys, the blocks
// and the enabled keys following the edit's character filter. Letters are
// capitalised at the start of a sentence. The owner sets the target and
// fills the edit and button layouts.
// Threads: the GUI thread; the keys act on the GUI tick after their click.
class YOnScreenKeyboard : public YControl {
public:
    // filter null: every key group (classes 0x17) and every key enabled.
    YOnScreenKeyboard(YControl* parent, const YString& id, const YTextInputFilter* filter, bool multiLine);
    ~YOnScreenKeyboard() override;

    // One row of character keys in panel's last layout, margins unscaled;
    // keys the filter refuses are disabled.
    static void AddButtonLine(YOnScreenKeyboard& keyboard, YControl& panel, const char* characters,
                              const YTextInputFilter* filter, int32_t leftMargin, int32_t rightMargin);
    void OnCharacterKey(YClickRecord* record);
    void OnSpecialKey(YClickRecord* record);
    // The key value a key button carries.
    static int32_t KeyValueOf(const YControl& key) noexcept;
    // The character the key types into the target now (the sentence rule).
    char16_t CharacterFor(char16_t key) const;

    bool autoCapitals = true;
    bool capitals = false;
    YAlphaMask enterPicture;
    YAlphaMask backSpacePicture;
    YControlLayout* editLayout = nullptr;
    YControlLayout* buttonLayout = nullptr;
    YEdit* target = nullptr;

private:
    YButton* AddSpecialKey(YControl& panel, YControlLayout& layout, const char* id, const char* caption,
                           int32_t code, const YAlphaMask* picture);
    void SendToTarget(int32_t type, int32_t code, char16_t character, uint8_t extraModifiers);
};
