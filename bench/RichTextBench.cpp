// Rich text as help windows and menus use it: a help text of about 4 KB
// (the default tag sets, headings, 20 paragraphs, a 3 x 4 table and 4
// inline icons) read into a document, laid out at 400 pixels and painted by
// the software drawer; the same kept document laid out again at another
// width; and the labels of a 100-entry menu (list-item markup with an icon
// cell and a two-line text cell, filled by the markup formatter) made and
// measured; and a text of 1,000 to 1,000,000 bold spans ("<b>x</b>" over
// and over) laid out at 400 pixels with its first screen painted, which
// should grow linearly. Fonts: DejaVu Sans through the test style's drawer.
#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include <memory>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "gui/richtext/YRichTextDocument.h"
#include "testing/YTextStyleDrawer.h"

namespace RichTextBenchDetail {

YString HelpText() {
    std::string text = DefaultMarkupTagSets().ToUtf8();
    text += "<header1>Compressor</header1>";
    for (int i = 0; i < 20; ++i) {
        if (i == 5 || i == 12) text += "<header2>Section " + std::to_string(i) + "</header2>";
        text += "<p><name>Control " + std::to_string(i) +
                "</name> sets how strongly the <b>gain</b> is reduced once "
                "the level rises above the <i>threshold</i>; <value>0 dB</value> means no change";
        if (i % 5 == 0) text += " <img icon=presets/> and the preset button";
        text += ".";
    }
    text += "<tr cellspaces=2>";
    for (int column = 0; column < 3; ++column) text += "<td fill=405060><b>Column</b></td>";
    text += "</tr>";
    for (int row = 0; row < 3; ++row) {
        text += "<tr cellspaces=2>";
        for (int column = 0; column < 3; ++column)
            text += "<td>Cell " + std::to_string(row * 3 + column) + "</td>";
        text += "</tr>";
    }
    return YString::FromUtf8(text);
}

struct Scene {
    YTextStyleDrawer drawer;
    YString help = HelpText();
};

Scene& GetScene() {
    static Scene scene;
    return scene;
}

void BM_RichTextParse(benchmark::State& state) {
    Scene& scene = GetScene();
    for (auto _ : state) {
        YRichTextDocument document;
        document.SetText(scene.help);
        benchmark::DoNotOptimize(document.children.size());
    }
    state.counters["bytes"] = double(scene.help.Length());
}
BENCHMARK(BM_RichTextParse)->Unit(benchmark::kMicrosecond);

void BM_RichTextParseAndLayout400(benchmark::State& state) {
    Scene& scene = GetScene();
    for (auto _ : state) {
        YRichTextDocument document;
        document.SetText(scene.help);
        YRichTextContext context(&document, scene.drawer, 0, 0);
        benchmark::DoNotOptimize(document.Layout(context, 400, 1 << 20));
    }
}
BENCHMARK(BM_RichTextParseAndLayout400)->Unit(benchmark::kMicrosecond);

// The kept document laid out again, alternating 400 and 300 pixels.
void BM_RichTextRelayout(benchmark::State& state) {
    Scene& scene = GetScene();
    YRichTextDocument document;
    document.SetText(scene.help);
    YRichTextContext context(&document, scene.drawer, 0, 0);
    document.Layout(context, 400, 1 << 20);
    int32_t width = 300;
    for (auto _ : state) {
        benchmark::DoNotOptimize(document.Layout(context, width, 1 << 20));
        width = width == 300 ? 400 : 300;
    }
}
BENCHMARK(BM_RichTextRelayout)->Unit(benchmark::kMicrosecond);

void BM_RichTextPaint400(benchmark::State& state) {
    Scene& scene = GetScene();
    YRichTextDocument document;
    document.SetText(scene.help);
    YRichTextContext context(&document, scene.drawer, 0, 0);
    const int32_t height = document.Layout(context, 400, 1 << 20);
    YBitmap bitmap(400, height);
    const uint32_t background = 0xFF202830u;
    YTextStyleDrawer target(&bitmap);
    YRichTextContext painting(&document, target, 0, 0);
    for (auto _ : state) {
        bitmap.Fill(&background);
        document.Paint(painting, YRect{0, 0, 399, height - 1}, false);
        benchmark::ClobberMemory();
    }
    state.counters["height"] = height;
}
BENCHMARK(BM_RichTextPaint400)->Unit(benchmark::kMicrosecond);

void BM_RichTextMenuLabels100(benchmark::State& state) {
    Scene& scene = GetScene();
    const YString row = YString::Static("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                        "width=MaxStdIconSizeX fillalpha=50 padding=3>"
                                        "<center>{0}</center></td><td valign=center "
                                        "autosize=1><left><b>{1}</b><p><alpha value=128>{2}</td></tr>");
    for (auto _ : state) {
        std::vector<YLabelContent> labels(100);
        int32_t total = 0;
        for (int i = 0; i < 100; ++i) {
            YMarkupFormatter formatter(row);
            formatter.AddMarkup(YString::Static("<img icon=presets/>"))
                .AddText(YString::FromUtf8("Preset " + std::to_string(i)))
                .AddText(YString::Static("Factory <bank> & more"));
            labels[size_t(i)].SetRichText(formatter.GetResult());
            int32_t w = 0, h = 0;
            labels[size_t(i)].Measure(scene.drawer, w, h);
            total += h;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_RichTextMenuLabels100)->Unit(benchmark::kMicrosecond);

void BM_RichTextManySpans(benchmark::State& state) {
    Scene& scene = GetScene();
    std::string text;
    for (int64_t i = 0; i < state.range(0); ++i) text += "<b>x</b>";
    YRichTextDocument document;
    document.SetText(YString::FromUtf8(text));
    YBitmap bitmap(400, 600);
    YTextStyleDrawer target(&bitmap);
    YRichTextContext painting(&document, target, 0, 0);
    PeakMemory peak;
    for (auto _ : state) {
        YRichTextContext context(&document, scene.drawer, 0, 0);
        const int32_t height = document.Layout(context, 400, 1 << 30);
        document.Paint(painting, YRect{0, 0, 399, height - 1}, false);
        benchmark::DoNotOptimize(height);
    }
    peak.Report(state);
}
BENCHMARK(BM_RichTextManySpans)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace RichTextBenchDetail
