#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "gui/controls/YValueLink.h"
#include "gui/core/YControl.h"

class YBarMeter;
class YButton;

// A layer of a bar meter: the range from..to, read at each paint from the
// variables its sources point at, in a lower colour up to the split and an
// upper colour above it.
// Threads: the GUI thread.
class YBarMeterLayer {
public:
    virtual ~YBarMeterLayer() = default;
    // Copies the range from its sources.
    virtual void Update();
    virtual void Paint(YBarMeter& meter, YDrawer& drawer);

    bool enabled = true;
    double from = 0, to = 0;
    YValueLink<double> fromSource{0, true};
    YValueLink<double> toSource{0, true};
    int32_t lowerColor = 1, upperColor = 2;
    uint32_t lowerTint = 0x00FFFFFF, upperTint = 0x00FFFFFF;
    double split = 0.5;

protected:
    // The colour of a number with the tint applied.
    static uint32_t ColorOf(YBarMeter& meter, YDrawer& drawer, int32_t number, uint32_t tint);
};

// A layer of three colours, split twice.
class YBarMeterLayer3 : public YBarMeterLayer {
public:
    void Paint(YBarMeter& meter, YDrawer& drawer) override;

    int32_t colors[3] = {1, 2, 3};
    uint32_t tints[3] = {0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF};
    double splits[2] = {0.33, 0.66};
};

// A level display: a horizontal or vertical bar between a minimum and a
// maximum, solid or segmented like a LED meter, on which its layers show
// value ranges that the owner keeps; an optional readout button ("text")
// at its end raises the click event. The meter owns its layers.
// Threads: the GUI thread.
class YBarMeter : public YControl {
public:
    YBarMeter(YControl* parent, const YString& id, bool withReadout = false, bool horizontalReadout = true,
              int32_t readoutFont = 0, int32_t readoutWidth = 40, int32_t readoutHeight = 16);

    // Takes the layer; it lives as long as the meter.
    YBarMeterLayer* AddLayer(std::unique_ptr<YBarMeterLayer> layer);
    int32_t GetLayerCount() const noexcept { return int32_t(layers.size()); }
    YBarMeterLayer* GetLayer(int32_t index) const { return layers[size_t(index)].get(); }
    YButton* GetReadout() const noexcept { return readout; }
    // Paints the part of the bar between two values in the colour.
    void PaintRange(YDrawer& drawer, double a, double b, uint32_t color);
    // The segment edge colour: the colour's brightest channel moved by 32.
    static uint32_t EdgeColor(uint32_t color) noexcept;

    YPoint GetPreferredSize() override { return {10, 10}; }
    void Paint(YDrawer& drawer) override;

    YEvent<YClickRecord> clickEvent;
    double minimum = 0, maximum = 1;
    int32_t segmentSize = 0;
    // 0 automatic, 1 horizontal, other values vertical.
    int32_t orientation = 0;

private:
    void OnReadoutClick(YClickRecord* record);

    YButton* readout = nullptr;
    std::vector<std::unique_ptr<YBarMeterLayer>> layers;
};
