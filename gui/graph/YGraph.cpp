/*
 * Gives graphs their shared base behaviour: the destructor detaches a graph from its editor and
 * frees what it owns, and the defaults supply a paint colour and a 0..1 range.
 */
#include "gui/graph/YGraph.h"

#include <algorithm>

#include "graphics/YDrawer.h"
#include "gui/graph/YGraphEditor.h"

YGraph::~YGraph() {
    if (owner) {
        YGraphEditor* editor = owner;
        owner = nullptr;
        delete childControl;
        childControl = nullptr;
        editor->ForgetGraph(this);
    }
    // Only kind 2 is deleted here; an object of another kind is merely dropped.
    if (attachedKind == 2 && attachedObject && attachedDeleter) attachedDeleter(attachedObject);
    attachedObject = nullptr;
}

uint32_t YGraph::GetColor(YGraphEditor&, YDrawer& drawer) {
    const uint32_t base = drawer.GetColor(colourIndex);
    const uint32_t baseAlpha = base >> 24;
    const uint32_t ownAlpha = ownColour >> 24;
    uint32_t rgb = 0, alpha = 0;
    if (ownAlpha != 0) {
        rgb = ownColour & 0x00FFFFFFu;
        const uint32_t a = uint32_t(std::clamp(float(ownAlpha) * alphaFactor, 0.0f, 255.0f));
        // The + 1 makes 255 neutral: a of 255 over a base alpha of 128 gives (256 * 128) >> 8 =
        // 128.
        alpha = ((a + 1) * baseAlpha) >> 8;
    } else {
        rgb = base & 0x00FFFFFFu;
        alpha = uint32_t(std::clamp(float(baseAlpha) * alphaFactor, 0.0f, 255.0f));
    }
    // Never fully transparent.
    if (alpha < 2) alpha = 1;
    return rgb | alpha << 24;
}

void YGraph::GetRange(double& minimumX, double& maximumX, double& minimumY, double& maximumY) {
    minimumX = 0;
    maximumX = 1;
    minimumY = 0;
    maximumY = 1;
}
