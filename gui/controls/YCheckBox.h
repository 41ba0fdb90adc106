#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/controls/YStaticControls.h"
#include "gui/controls/YValueLink.h"
#include "gui/style/YStyledControl.h"

class YCheckBox;

// A radio group of check boxes: switching one on switches the others off.
// It does not own its members; a member leaves it when destroyed, and a
// group that goes first releases its members.
// Threads: the GUI thread.
class YCheckBoxGroup {
public:
    YCheckBoxGroup() = default;
    ~YCheckBoxGroup();
    YCheckBoxGroup(const YCheckBoxGroup&) = delete;
    YCheckBoxGroup& operator=(const YCheckBoxGroup&) = delete;

    // Joins the box: a box that is on is switched off when the group has a
    // selected member already, else it becomes the selected member.
    void Add(YCheckBox& box);
    void Remove(YCheckBox& box) noexcept;
    // Releases every member.
    void Clear() noexcept;
    int32_t Count() const noexcept { return int32_t(items.size()); }
    YCheckBox* GetItem(int32_t index) const { return items[size_t(index)]; }

    YCheckBox* selected = nullptr;

private:
    friend class YCheckBox;
    std::vector<YCheckBox*> items;
};

// The check box: a box with a label whose state is off (0), on (1) or, for a
// three-state box, grayed (2). The state lives in a char that the box owns or
// shares with its creator through a link. A press toggles it and runs the
// change event at once; Ctrl + right click (swapped by the GUI's right-click
// setting) resets it to its default state. Under a style with a check
// element (the textured style) the style paints the box and its mark and
// the box draws only its label; under one without, it draws its own box.
// Threads: the GUI thread.
class YCheckBox : public YStaticBase, public YStyledControl {
public:
    static constexpr uint8_t kRadioLook = 0x01, kThreeState = 0x02;

    YCheckBox(YControl* parent, const YString& id, const YLabelRef& label,
              const YValueLink<int8_t>& state = YValueLink<int8_t>());
    ~YCheckBox() override;

    // 0 and 1 stay, 2 and above become 2 (grayed), negative values 1.
    static int8_t Normalize(int32_t state) noexcept;

    // The state, normalised whatever the creator wrote into a shared char.
    int32_t GetState() const noexcept { return Normalize(state.Get()); }
    // Writes the state (normalised); on a change repaints and updates the group.
    void SetState(int32_t value);
    // Re-points or re-fills the state link by the link rule.
    void SetStateLink(const YValueLink<int8_t>& link);
    bool IsChanged() const noexcept { return state.IsChanged(); }
    void Toggle();
    // Back to the default state. With a right-button release, only the
    // reset gesture resets; any other opens the menu. Whether it reset.
    bool ResetToDefault(YInputEvent* event);
    // The context menu at the pointer, run modally: "Default value" and,
    // with a help text, "Help".
    void ShowMenu();
    // The picture of a state, when one is set; throws for a state outside 0..2.
    std::optional<YLabelRef> GetStateImage(int32_t forState) const;
    YCheckBoxGroup* GetGroup() const noexcept { return group; }

    void ReadAttributes(YXMLItem& element) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;
    void RestoreDefaultState() override;
    YPoint GetPreferredSize() override;
    void Paint(YDrawer& drawer) override;

    // What the style's check element paints.
    int32_t GetCheckState() const override { return GetState(); }
    bool IsRadioButton() const override { return group || (kindFlags & kRadioLook); }

    uint8_t kindFlags = 0;
    int32_t defaultState = 0;

private:
    friend class YCheckBoxGroup;
    // After a member's state was written: it stays on, the others go off.
    void UpdateGroup();
    // The box's side in pixels.
    int32_t BoxSide() const;
    bool StylePaintsBox() const;
    // The box and its mark, until the style paints check boxes.
    void PaintBox(YDrawer& drawer, const YRect& box, uint8_t paintState);

    YValueLink<int8_t> state;
    YCheckBoxGroup* group = nullptr;
    // By state: off, on, grayed.
    YLabelRef images[3] = {YLabelRef(nullptr), YLabelRef(nullptr), YLabelRef(nullptr)};
    bool imagePresent[3] = {false, false, false};
};
