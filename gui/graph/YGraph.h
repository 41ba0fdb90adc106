#pragma once
#include <cstdint>

#include "core/YString.h"
#include "graphics/YGeometry.h"
#include "runtime/YEvent.h"

class YControl;
class YDrawer;
class YGraphEditor;
class YManualGenerator;
class YXMLItem;
struct YInputEvent;

// A curve or picture that a graph editor shows: the editor lists the graphs
// added to it without owning them and asks each to paint, take input, give a
// cursor, help and state, and tells each when the view changes. Either side
// may be destroyed first: the survivor forgets the other.
// Graphs are no preset clients themselves: a preset collection that keeps a
// graph's settings wraps it (the preset room is above the GUI).
// Threads: the GUI thread.
class YGraph : public YEventReceiver {
public:
    static constexpr uint8_t kInteractive = 0x01;
    static constexpr uint8_t kVisible = 0x02;
    // Wants a child control of its own when the GUI draws without the GPU.
    static constexpr uint8_t kOwnChildControl = 0x04;
    static constexpr uint8_t kSecondPass = 0x08;
    static constexpr uint8_t kShowName = 0x10;
    static constexpr uint8_t kFollowViewX = 0x20;
    static constexpr uint8_t kFollowViewY = 0x40;
    static constexpr uint8_t kDefaultFlags = 0x73;

    YGraph() = default;
    ~YGraph() override;

    // The colour to paint with: the own colour (when its alpha is not 0) or
    // the drawer colour numbered colourIndex, times the alpha factor; never
    // fully transparent.
    virtual uint32_t GetColor(YGraphEditor& editor, YDrawer& drawer);
    // The graph's value range in its own units; the base gives 0..1 twice.
    virtual void GetRange(double& minimumX, double& maximumX, double& minimumY, double& maximumY);
    virtual void Paint(YGraphEditor&, YDrawer&) {}
    // The smallest plot the graph needs.
    virtual YPoint GetMinimalSize(YGraphEditor&) { return {}; }
    // Nonzero when the graph took the event.
    virtual int32_t OnEvent(YGraphEditor&, YInputEvent&) { return 0; }
    // A cursor kind, or -1 for no preference.
    virtual int32_t GetMouseCursor(YGraphEditor&, YPoint, void*) { return -1; }
    // Fills "controlname", "control" and "controlitem" sub-items.
    virtual void GetHelp(YXMLItem&) {}
    virtual void OnEditorExpanded(YGraphEditor&) {}
    // Opens the sub-windows the manual documents (a context menu).
    virtual void AddManualSubPages(YGraphEditor&, YManualGenerator&) {}
    // After every layout and view change, and once when added.
    virtual void OnViewChanged(YGraphEditor&) {}
    // True when anything was written.
    virtual bool SaveToXML(YXMLItem&) { return false; }
    virtual void LoadFromXML(YXMLItem&) {}

    bool Has(uint8_t flag) const noexcept { return (flags & flag) == flag; }

    // The editor's child control that paints only this graph, or null.
    YControl* childControl = nullptr;
    // The editor the graph was added to; cleared when either side goes.
    YGraphEditor* owner = nullptr;
    int32_t colourIndex = 1;
    // Alpha 0: no own colour.
    uint32_t ownColour = 0x00FFFFFFu;
    float alphaFactor = 1.0f;
    YString name;
    // Kind 2: owned, deleted with the graph through attachedDeleter.
    int32_t attachedKind = 0;
    void* attachedObject = nullptr;
    void (*attachedDeleter)(void*) = nullptr;
    uint8_t flags = kDefaultFlags;
};
