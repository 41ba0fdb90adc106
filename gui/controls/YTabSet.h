#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YLabelRef.h"
#include "gui/controls/YValueLink.h"
#include "gui/core/YControl.h"

class YMenu;
class YRepeatButton;

// A row of labelled tabs of which one is selected. In fit mode the tabs
// share out the whole width; in scroll mode they keep their natural widths
// and scroll sideways behind two repeat buttons, and a right click lists
// every tab in a menu. A selection by the user posts the change event.
// Threads: the GUI thread.
class YTabSet : public YControl {
public:
    struct Tab {
        YLabelRef label;
        // The label's measured width.
        int32_t width = 0;
    };
    // The style metrics of the space left and right of a label and of the
    // overlap of neighbouring tabs.
    static constexpr int32_t kLeftSizeMetric = 12, kRightSizeMetric = 13, kOverlapSizeMetric = 14;

    YTabSet(YControl* parent, const YString& id, bool fit);
    ~YTabSet() override;

    void AddTab(const YLabelRef& label);
    int32_t GetTabCount() const noexcept { return int32_t(tabs.size()); }
    Tab& GetTab(int32_t index) { return tabs[size_t(index)]; }
    // Clamped to the tabs.
    int32_t GetSelected() const noexcept;
    // Applies the link by the binding rule, clamped; notify posts the
    // change event when something changed.
    void SelectTab(const YValueLink<int32_t>& reference, bool notify);
    void SelectTab(int32_t index, bool notify);
    YRect GetTabRect(int32_t index);
    // The tab containing the point (control coordinates), or -1.
    int32_t TabAt(YPoint at);
    void ScrollToTab(int32_t index);
    void UpdateScrollButtons();
    bool IsFitMode() const noexcept { return fit; }
    void SetFitMode(bool on);
    int32_t GetScrollOffset() const noexcept { return scrollOffset; }
    int32_t GetHotTab() const noexcept { return hotTab; }
    YRepeatButton* GetLeftButton() const noexcept { return leftButton; }
    YRepeatButton* GetRightButton() const noexcept { return rightButton; }
    YMenu* GetContextMenu() const noexcept { return contextMenu.get(); }

    void ReadAttributes(YXMLItem& element) override;
    YPoint GetPreferredSize() override;
    uint8_t GetResizable() override;
    void Arrange() override;
    void Paint(YDrawer& drawer) override;
    // Brings the strip up to date with the selection.
    virtual void Actualise();
    void GetHelpEntry(YXMLItem& item) override;
    int32_t OnEvent(YInputEvent& event) override;
    int32_t GetMouseCursor(YPoint at, const YBitmap*& custom) override;
    bool WriteWindowState(YXMLItem& element) override;
    void RestoreWindowState(YXMLItem& element) override;
    virtual void PaintTabLabel(YDrawer& drawer, int32_t index, const YRect& r, uint8_t state);
    virtual void ShowContextMenu();

private:
    struct Metrics {
        int32_t left, right, overlap;
    };
    Metrics GetMetrics();
    void PaintTab(YDrawer& drawer, int32_t index, bool selected, const Metrics& m);
    void OnScrollLeft(YClickRecord*);
    void OnScrollRight(YClickRecord*);
    void OnContextMenuChoice(YControlRecord*);
    void SetHotTab(int32_t index);
    void PostChange();

    std::vector<Tab> tabs;
    YValueLink<int32_t> selected{0};
    int32_t hotTab = -1;
    int32_t scrollOffset = 0;
    bool fit;
    int32_t actualising = 0;
    YRepeatButton* leftButton = nullptr;
    YRepeatButton* rightButton = nullptr;
    std::unique_ptr<YMenu> contextMenu;
};
