/*
 * The analyzer's graphs are driven on a single thread, from their wiring through attaching,
 * styling and refreshing to the clearing of the sonogram. Settings are written straight into the
 * analyzer and take effect through Setup, ApplySettings or an attach, so each case sets them
 * before that call. Graphs are fetched through YAnalyzerGraphs::Of, which makes them on the first
 * call and returns the same set afterwards. Where sound is needed, FeedTone supplies it without an
 * audio thread.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "editor/analyzer/YAnalyzerGraphs.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/graph/YGraphEditor.h"
#include "plugin/core/YSpectrumAnalyzer.h"
#include "testing/YTestGUIFixture.h"

namespace YSpectrumAnalyzerGraphTestsDetail {

bool Listens(YAnalyzerInput& input, YSpectrumListener* listener) {
    return std::find(input.listeners.begin(), input.listeners.end(), listener) != input.listeners.end();
}

// A sine of the frequency given, block by block into the analyzer's output.
void FeedTone(YSpectrumAnalyzer& analyzer, double frequency, float amplitude, int32_t blocks) {
    std::vector<float> block(512);
    // The phase runs on from block to block, so the tone has no jump at the borders. 200 blocks
    // are 102400 samples, about 2.1 s at 48000 Hz, the rate that the cases give to Setup.
    double phase = 0;
    for (int32_t b = 0; b < blocks; ++b) {
        for (float& v : block) {
            v = float(amplitude * std::sin(phase));
            phase += 2 * M_PI * frequency / 48000.0;
        }
        const float* channels[1] = {block.data()};
        // The same single channel is passed for all three signal arguments.
        analyzer.FeedSignals(channels, channels, channels, 512, 1);
    }
}

} // namespace YSpectrumAnalyzerGraphTestsDetail

using namespace YSpectrumAnalyzerGraphTestsDetail;

TEST(YSpectrumAnalyzerGraphTests, TheGraphsAreConnectedToTheInputsAndSettings) {
    YSpectrumAnalyzer analyzer;
    // Addresses are compared, not values: a graph holding a copy of the slope would fail even
    // though the numbers agree.
    for (int32_t g = 0; g < YSpectrumAnalyzer::kSourceGraphCount; ++g) {
        YSpectrumCurveGraph& graph = YAnalyzerGraphs::Of(analyzer).GetSourceGraph(g);
        EXPECT_EQ(graph.input, &analyzer.GetInput(g % 2)) << g;
        EXPECT_EQ(graph.sourceIndex, g / 2) << g;
        EXPECT_EQ(graph.slope, &analyzer.display.slope) << g;
        EXPECT_EQ(graph.peakMax, &analyzer.display.peakMax) << g;
        EXPECT_EQ(graph.smoothingBank, &analyzer.smoothing.GetBank()) << g;
        EXPECT_FALSE(graph.Has(YGraph::kFollowViewY)) << g;
        EXPECT_TRUE(graph.Has(YGraph::kFollowViewX)) << g;
    }
    EXPECT_EQ(YAnalyzerGraphs::Of(analyzer).GetComparisonGraph().comparison,
              analyzer.display.comparisonSpectrum);
    EXPECT_FALSE(YAnalyzerGraphs::Of(analyzer).GetComparisonGraph().Has(YGraph::kFollowViewY));
    YAnalyzerSonogram& sonogram = YAnalyzerGraphs::Of(analyzer).GetSonogram();
    // The constructor wires the sonogram without the smoothing bank, unlike the curves.
    EXPECT_EQ(sonogram.smoothingBank, nullptr);
    EXPECT_TRUE(Listens(analyzer.GetInput(0), &sonogram));
    EXPECT_FALSE(Listens(analyzer.GetInput(1), &sonogram));
    ASSERT_EQ(YAnalyzerGraphs::Of(analyzer).extraGraphs.size(), 1u);
    EXPECT_EQ(YAnalyzerGraphs::Of(analyzer).extraGraphs[0], &sonogram);
}

TEST(YSpectrumAnalyzerGraphTests, EditorsGetTheGraphsInOrderAndLoseThemAgain) {
    YTestGUIFixture gui;
    auto analyzer = std::make_unique<YSpectrumAnalyzer>();
    analyzer->Setup(48000, true);
    YGraphEditor* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("analyzer"));
    // Many rounds on the same editor make a listener, graph or count left over from one round show
    // up in the next.
    for (int32_t round = 0; round < 50; ++round) {
        YAnalyzerGraphs::Of(*analyzer).AttachEditor(*editor);
        // The repeated attach must change nothing: the checks below still expect one editor, ten
        // graphs and a count of one.
        YAnalyzerGraphs::Of(*analyzer).AttachEditor(*editor);
        ASSERT_EQ(YAnalyzerGraphs::Of(*analyzer).GetEditors().size(), 1u);
        // One comparison curve, eight source curves and the sonogram make 10.
        ASSERT_EQ(editor->GetGraphCount(), 10);
        EXPECT_EQ(editor->GetGraph(0), &YAnalyzerGraphs::Of(*analyzer).GetComparisonGraph());
        for (int32_t g = 0; g < 8; ++g)
            EXPECT_EQ(editor->GetGraph(1 + g), &YAnalyzerGraphs::Of(*analyzer).GetSourceGraph(g));
        EXPECT_EQ(editor->GetGraph(9), &YAnalyzerGraphs::Of(*analyzer).GetSonogram());
        EXPECT_EQ(analyzer->editorCount.load(), 1);
        YAnalyzerGraphs::Of(*analyzer).DetachEditor(*editor);
        ASSERT_EQ(editor->GetGraphCount(), 0);
        ASSERT_EQ(YAnalyzerGraphs::Of(*analyzer).GetSonogram().owner, nullptr)
            << "a graph that outlives the editor must not reach it";
        ASSERT_TRUE(YAnalyzerGraphs::Of(*analyzer).GetEditors().empty());
        ASSERT_EQ(analyzer->editorCount.load(), 0);
    }
    EXPECT_EQ(analyzer->GetInput(0).listeners.size(), 1u) << "only the sonogram listens";
    // The level range and the floor reach the attached editor.
    analyzer->display.resolutiondB = -90;
    // The resolution was set before this call because attaching is what carries it to the editor.
    YAnalyzerGraphs::Of(*analyzer).AttachEditor(*editor);
    EXPECT_EQ(analyzer->floordB, -90);
    EXPECT_EQ(editor->minY, -90);
    EXPECT_EQ(editor->maxY, 0);
    EXPECT_EQ(editor->marksY, &YAnalyzerGraphs::Of(*analyzer).levelMarks);
    EXPECT_NEAR(editor->minX, 1.30103, 1e-9);
    // An analyzer that goes first leaves the editor with nothing of it.
    analyzer.reset();
    // Destroying the analyzer destroyed its graphs, whose destructor detaches the editors still
    // listed. The editor is deliberately the one that lives longer.
    EXPECT_EQ(editor->GetGraphCount(), 0);
    EXPECT_EQ(editor->marksY, nullptr);
    delete editor;
}

TEST(YSpectrumAnalyzerGraphTests, UpdateGraphsStylesEachSourceAndNumbersTheStrips) {
    YSpectrumAnalyzer analyzer;
    // Source 1 is switched on beside source 0, so the strip numbering has two curves to count.
    analyzer.settings.sourceEnabled[1] = true;
    for (int32_t k = 0; k < 4; ++k) {
        analyzer.display.sourceDisplay[k].showColorValues = true;
        // Each source gets its own colour 0, ending in 30, 31, 32 and 33, so a mix-up between
        // sources would show in the value.
        analyzer.display.sourceDisplay[k].color0 = 0xFF102030u + uint32_t(k);
        analyzer.display.sourceDisplay[k].color1 = 0x00000000u;
        analyzer.display.sourceDisplay[k].peaks = k == 1;
    }
    analyzer.alpha = 0.5f;
    analyzer.display.sonogramAlpha = 0.5f;
    // Setup passes the settings on to the graphs, so everything above has to be in place first.
    analyzer.Setup(48000, true);
    struct Case {
        int32_t graph;
        bool visible;
        int32_t strip;
        uint32_t colour;
        bool peaks;
    };
    // One input shown: colour 1 (alpha 0: the style's), strips for the
    // visible graphs 0 and 2 only, peak labels on input 0's graph only.
    const Case cases[] = {{0, true, 0, 0x00FFFFFFu, false},
                          {2, true, 1, 0x00FFFFFFu, true},
                          {3, false, 0, 0x00FFFFFFu, false},
                          {4, false, 0, 0x00FFFFFFu, false}};
    for (const Case& c : cases) {
        YSpectrumCurveGraph& g = YAnalyzerGraphs::Of(analyzer).GetSourceGraph(c.graph);
        EXPECT_EQ(g.Has(YGraph::kVisible), c.visible) << c.graph;
        // A hidden graph is given no strip number, so its index is not checked.
        if (c.visible) {
            EXPECT_EQ(g.colorStripIndex, c.strip) << c.graph;
        }
        EXPECT_EQ(g.ownColour, c.colour) << c.graph;
        EXPECT_EQ(*g.peakLabels, c.peaks) << c.graph;
        EXPECT_FLOAT_EQ(g.alphaFactor, 0.5f) << c.graph;
    }
    // The overall alpha times the sonogram's own: 0.5 * 0.5 = 0.25.
    EXPECT_FLOAT_EQ(YAnalyzerGraphs::Of(analyzer).GetSonogram().alphaFactor, 0.25f);
    // Two inputs shown: input 0's graphs take colour 0.
    analyzer.analyzerChannelMode = 3;
    // The new channel mode reaches the graphs only through this call. Graph 2 then takes colour 0
    // of source 1, 0xFF102030 + 1, while graph 3 stays on colour 1, whose alpha of 0 gives
    // 0x00FFFFFF.
    analyzer.ApplySettings(true);
    EXPECT_EQ(YAnalyzerGraphs::Of(analyzer).GetSourceGraph(2).ownColour, 0xFF102031u);
    EXPECT_EQ(YAnalyzerGraphs::Of(analyzer).GetSourceGraph(3).ownColour, 0x00FFFFFFu);
    EXPECT_TRUE(YAnalyzerGraphs::Of(analyzer).GetSourceGraph(3).Has(YGraph::kVisible));
}

TEST(YSpectrumAnalyzerGraphTests, RefreshingTakesThePeakOfTheShownCurves) {
    YTestGUIFixture gui;
    YSpectrumAnalyzer analyzer;
    YRWLock owner;
    analyzer.ownerLock = &owner;
    analyzer.Setup(48000, true);
    YGraphEditor editor(gui.module.GetContextControl(), YString::FromUtf8("analyzer"));
    YAnalyzerGraphs::Of(analyzer).AttachEditor(editor);
    FeedTone(analyzer, 1000, 0.5f, 200);
    YAnalyzerGraphs::Of(analyzer).RefreshSpectra();
    const float peak = analyzer.display.peakMax;
    EXPECT_GT(peak, 0.1f);
    // Source 0 on input 0 is the curve that carries the tone, so the stored peak has to equal the
    // largest of its 1024 points.
    EXPECT_NEAR(peak,
                *std::max_element(YAnalyzerGraphs::Of(analyzer).GetSourceGraph(0).spectrum,
                                  YAnalyzerGraphs::Of(analyzer).GetSourceGraph(0).spectrum + 1024),
                1e-6);
    // The tone's point is near 1 kHz: 20 * 1000^(p / 1023) Hz.
    const float* s = YAnalyzerGraphs::Of(analyzer).GetSourceGraph(0).spectrum;
    // 1000 Hz is 50 times 20 Hz, which puts it near point 1023 * log10(50) / 3 = 579. Neighbouring
    // points differ by about 0.7 %, or 7 Hz there, so the tolerance of 30 Hz allows some four
    // points.
    const int32_t top = int32_t(std::max_element(s, s + 1024) - s);
    EXPECT_NEAR(20.0 * std::pow(1000.0, top / 1023.0), 1000.0, 30.0);
    // A refresh while the owner holds its lock shared (a block) does not wait.
    {
        // The shared hold would keep out a refresh that asked for the lock exclusively; a shared
        // one gets in beside it and leaves the wait count as it was.
        YScopedLock block(owner, true, 0);
        const uint64_t waits = YLockWaitCount();
        YAnalyzerGraphs::Of(analyzer).RefreshSpectra();
        EXPECT_EQ(YLockWaitCount(), waits);
    }
    // The link that lets an editor detach itself exists only in YAnalyzerGraphEditor, so this
    // plain one is detached by hand before it goes.
    YAnalyzerGraphs::Of(analyzer).DetachEditor(editor);
}

// Switching the sonogram off clears its history at once: switched on again
// it starts from an empty picture, not from what it showed before.
TEST(YSpectrumAnalyzerGraphTests, DisablingTheSonogramClearsItsHistory) {
    YTestGUIFixture gui;
    YSpectrumAnalyzer analyzer;
    analyzer.settings.sonogramEnabled = true;
    analyzer.Setup(48000, true);
    YGraphEditor* editor = new YGraphEditor(gui.module.GetContextControl(), YString::FromUtf8("analyzer"));
    editor->size = {300, 120};
    editor->SetPlain();
    YAnalyzerGraphs::Of(analyzer).AttachEditor(*editor);
    YBitmap bitmap(300, 120);
    YDrawerToYBitmap drawer(&bitmap);
    YAnalyzerGraphs::Of(analyzer).GetSonogram().Paint(*editor, drawer);
    FeedTone(analyzer, 1000, 0.5f, 40);
    YAnalyzerGraphs::Of(analyzer).GetSonogram().Paint(*editor, drawer);
    // Without this the check for an empty history at the end would pass even if nothing had ever
    // been recorded.
    ASSERT_GT(YAnalyzerGraphs::Of(analyzer).GetSonogram().GetHistoryLength(), 0);
    analyzer.settings.sonogramEnabled = false;
    analyzer.ApplySettings(true);
    EXPECT_FALSE(YAnalyzerGraphs::Of(analyzer).GetSonogram().Has(YGraph::kVisible));
    // No paint happens after the switch, so the history has to be emptied by applying the settings
    // and not by a later drawing.
    EXPECT_EQ(YAnalyzerGraphs::Of(analyzer).GetSonogram().GetHistoryLength(), 0);
    // Detaching comes before the delete, so the graphs let go of the editor while it still exists.
    YAnalyzerGraphs::Of(analyzer).DetachEditor(*editor);
    delete editor;
}
