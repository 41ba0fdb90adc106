#pragma once
#include <cstdint>

#include "gui/layouts/YObjectLayout.h"

// The corner layout ("corner"): frames the remaining rectangle with up to
// four corner controls and four edge strips (a column on the left and the
// right, a row at the top and the bottom, each running between the
// corners) and answers the middle. Controls enter through their element's
// "target": "corner0" (top left), "corner1" (top right), "corner2" (bottom
// left), "corner3" (bottom right), "left", "top", "right", "bottom".
// Threads: the GUI thread.
class YCornerLayout : public YControlLayout {
public:
    explicit YCornerLayout(YControl* owner);
    ~YCornerLayout() override;

    void Add(YControl&) override {}
    // A corner control leaves its corner too.
    void RemoveControl(YControl& control) override;
    // Places the control by the element's required "target"; throws
    // "Invalid target for corner layout." for an unknown one.
    void ReadControlAttributes(YControl& control, YXMLItem& element) override;
    // The same from code: target 0 to 7 as the keywords above.
    void Place(YControl& control, int32_t target, YXMLItem* element);
    YRect Arrange(YControl& owner, YRect r) override;
    void Measure(YControl& owner, YLayoutMeasure& values, const YExtentFunctions& functions) override;
    uint8_t GetResizable() override;

    YObjectLayout leftEdge{nullptr, 1};
    YObjectLayout rightEdge{nullptr, 1};
    YObjectLayout topEdge{nullptr, 0};
    YObjectLayout bottomEdge{nullptr, 0};
    YControl* corners[4] = {};

private:
    struct Strips {
        int32_t leftW = 0, rightW = 0, topH = 0, bottomH = 0, colH = 0, rowW = 0;
    };
    Strips MeasureStrips(YControl& owner);
    bool CornerShown(int32_t index) const;
    // The gap: max(0, space) without corner controls, else with the style's.
    int32_t CornerGap() const;
};
