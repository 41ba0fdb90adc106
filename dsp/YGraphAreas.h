#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "parameters/YValue.h"
#include "runtime/YLock.h"

// A named frequency band shown over a frequency graph: low and high
// frequency (log10 of Hz, 20 Hz .. 20 kHz), colour, row and row span.
// Threads: the thread that stores the owner's settings, or the UI thread,
// under the areas' lock.
class YGraphArea {
public:
    YGraphArea();
    YGraphArea(const YGraphArea&) = delete;
    YGraphArea& operator=(const YGraphArea&) = delete;
    virtual ~YGraphArea() = default;

    // "Min" and "Max" sub-items, "Color", "Enabled", "Row", "Height", "Name":
    // every key written; a missing key keeps its value on load (Enabled
    // becomes on). Loaded frequencies are held to the range.
    void Store(YXMLStore& store);
    // The name as a label (format flags 24).
    virtual YLabelRef GetLabel() const;
    virtual bool IsEnabled() const { return enabled; }
    virtual void SetEnabled(bool on) { enabled = on; }

    YString name = YString::Static("Undefined");
    YValue min;
    YValue max;
    uint32_t color = 0x64ff0000;
    int32_t row = 0;
    int32_t height = 1;

private:
    bool enabled = true;
};

// The named areas of a frequency graph, arranged in rows, with the row
// settings; stored under the owner's "Areas" item.
// Threads: any thread that holds the areas' lock; Store takes it.
class YGraphAreas {
public:
    YGraphAreas() = default;
    YGraphAreas(const YGraphAreas&) = delete;
    YGraphAreas& operator=(const YGraphAreas&) = delete;

    // The areas as "Item" sub-items (a load replaces every area), then
    // "RowHeight", "FromTop", "InvertRows", "MaximizeRows", "Alpha",
    // "BorderAlpha", written when not the default.
    void Store(YXMLStore& store);
    // Saves one sub-item named itemName per area, or loads one new area per
    // such sub-item (with replace, after deleting the current ones).
    void StoreItems(YXMLStore& store, const YString& itemName, bool replace);
    // Back to no areas and the default row settings.
    void Reset();

    YCriticalSection& Lock() noexcept { return lock; }
    std::vector<std::unique_ptr<YGraphArea>>& Areas() noexcept { return areas; }

    int32_t rowHeight = 20;
    bool fromTop = false;
    bool invertRows = false;
    bool maximizeRows = false;
    double alpha = 0.5;
    double borderAlpha = 1.0;

private:
    std::vector<std::unique_ptr<YGraphArea>> areas;
    YCriticalSection lock;
};
