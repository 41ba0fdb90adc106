/*
 * Keeps local copies of a level and a peak history and lets a graph draw straight from them.
 */
#include "editor/meters/YHistoryDisplay.h"

#include <algorithm>

#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YMeterSource.h"

YHistoryDisplay::YHistoryDisplay(const YString& name, YLevelHistory* history)
    : YMeterValueDisplay(name), history(history) {
    source = history;
    // Without a history the size is 0, so the loop below never reaches the null pointer.
    int32_t size = history ? history->GetHistorySize(0) : 0;
    levelBuffer.SetCapacity(size);
    peakBuffer.SetCapacity(size);
    for (int32_t i = 0; i < size; i++) {
        levelBuffer.Add(history->GetInitialValue());
        peakBuffer.Add(history->GetInitialValue());
    }
}

void YHistoryDisplay::AttachToEditor(YGraphEditor& editor) {
    // The graph holds raw pointers, so the buffers must not be resized once attached; updates only
    // overwrite their elements.
    graph.drawData[0] = levelBuffer.Data();
    graph.drawData[1] = peakBuffer.Data();
    graph.drawCount = levelBuffer.Count();
    attached = true;
    editor.AddGraph(&graph, false);
}

void YHistoryDisplay::Update() {
    YMeterValueDisplay::Update();
    if (history) {
        history->CopyHistory(0, levelBuffer.Data(), &levelPosition);
        // An empty peak history supplies no values, so earlier peaks would otherwise remain on
        // show.
        if (history->GetHistorySize(1) == 0)
            std::fill(peakBuffer.begin(), peakBuffer.end(), history->GetInitialValue());
        history->CopyHistory(1, peakBuffer.Data(), &peakPosition);
    }
    graph.Refresh();
}
