#include <gtest/gtest.h>

#include "editor/meters/YEditorMeterDisplays.h"
#include "editor/meters/YHistoryDisplay.h"
#include "editor/meters/YMeterValueDisplay.h"

#include <vector>

#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YMeterSource.h"
#include "testing/YTestGUIFixture.h"

// A history display draws through a real graph editor: attaching adds its
// graph once, and each update copies both histories and repaints the graph.
TEST(YMeterHistoryDisplayTests, HistoryDisplayCopiesBothHistoriesIntoItsGraph) {
    YTestGUIFixture gui;
    YLevelHistory history(4, 0.1f);
    YHistoryDisplay display(YString("History"), &history);
    auto* editorControl = new YGraphEditor(gui.module.GetContextControl(), YString("Graphs"));
    YGraphEditor& editor = *editorControl;
    EXPECT_FALSE(display.IsAttached());
    display.AttachToEditor(editor);
    ASSERT_EQ(editor.GetGraphCount(), 1);
    YMeterHistoryGraph& graph = display.GetGraph();
    EXPECT_EQ(editor.GetGraph(0), &graph);
    EXPECT_EQ(graph.drawData[0], display.GetLevelBuffer());
    EXPECT_EQ(graph.drawData[1], display.GetPeakBuffer());
    EXPECT_EQ(graph.drawCount, 4);
    history.Range(-0.6f, 0.2f);
    history.Push();
    history.SetHistoryPosition(3);
    display.Update();
    EXPECT_EQ(graph.refreshCount, 1);
    EXPECT_EQ(std::vector<float>(display.GetLevelBuffer(), display.GetLevelBuffer() + 4),
              (std::vector<float>{0, 0.1f, 0.1f, 0.1f})); // no channels set up: level 0
    EXPECT_EQ(display.GetLevelPosition(), 1);
    EXPECT_EQ(std::vector<float>(display.GetPeakBuffer(), display.GetPeakBuffer() + 4),
              (std::vector<float>{0.1f, 0.1f, 0.6f, 0.1f}));
    EXPECT_EQ(display.GetPeakPosition(), 3);
    // A discarded peak history shows as the initial value.
    history.SetHistoryPosition(4);
    display.Update();
    EXPECT_EQ(std::vector<float>(display.GetPeakBuffer(), display.GetPeakBuffer() + 4),
              (std::vector<float>{0.1f, 0.1f, 0.1f, 0.1f}));
    EXPECT_EQ(display.value, 0);
    history.Setup(1, 0);
    display.Update();
    EXPECT_FLOAT_EQ(float(display.value), 0.1f); // a new channel starts at the initial level
    delete editorControl;
    EXPECT_EQ(graph.owner, nullptr) << "the editor went first: the graph forgot it";
}
