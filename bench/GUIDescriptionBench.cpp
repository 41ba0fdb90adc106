// Loading the GUI description of a large editor (2,000 elements: bands, a
// grid of panels in nested layouts, labels, buttons and value controls with
// their value elements of every kind) into a control tree: from the parsed
// element tree, and from the XML text including the parse. The tree's
// destruction is not timed. No X server: nothing is shown.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "gui/core/YControl.h"
#include "gui/description/YGUIElementRegistry.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

namespace GUIDescriptionBenchDetail {

// One panel: a caption band and a grid of ten value controls with labels
// and their value elements (35 elements).
void AppendPanel(std::string& text, int32_t index) {
    text += "<panel id=\"panel" + std::to_string(index) +
            "\"><top><label id=\"caption\"/><button id=\"bypass\"/></top>";
    text += "<grid columns=\"2\">";
    const char* values[] = {
        R"(<valuebutton><value type="int" min="20" max="300" value="120" format="{0} bpm"/></valuebutton>)",
        R"(<knob><value type="frequency" value="440"/></knob>)",
        R"(<tracker><value type="volume"/></tracker>)",
        R"(<switcher><value type="stdcursor" value="ibeam"/></switcher>)",
        R"(<selector><value type="language" value="English"/></selector>)",
        R"(<knob><value type="double" min="-24" max="24" format="{0.1} dB"/></knob>)",
        R"(<vtracker><value type="timems" value="0.25"/></vtracker>)",
        R"(<rotator><value type="panorama"/></rotator>)",
        R"(<switcher><value type="stepdouble" max="4" step="0.5"/></switcher>)",
        R"(<valuebutton><value type="percents" value="0.5"/></valuebutton>)",
    };
    for (const char* value : values) text += std::string("<label/>") + value;
    text += "</grid></panel>";
}

// 57 panels in three columns of a grid, a tool band and a status band:
// some 2,000 elements.
std::string LargeEditor() {
    std::string text = "<editor><top>";
    for (int i = 0; i < 10; ++i) text += "<button/>";
    text += "</top><bottom><label/><progressbar/><label/><label/><label/></bottom><grid columns=\"3\">";
    for (int i = 0; i < 57; ++i) AppendPanel(text, i);
    text += "</grid></editor>";
    return text;
}

void Parse(const std::string& text, YXMLItem& item) {
    YMemoryStream stream(const_cast<char*>(text.data()), int64_t(text.size()));
    YXMLDocument::LoadStrict(item, stream);
}

int32_t CountElements(const YXMLItem& item) {
    int32_t count = 1;
    for (const YXMLItem* child = item.GetFirstSubItem(); child; child = child->GetNext())
        count += CountElements(*child);
    return count;
}

} // namespace GUIDescriptionBenchDetail

static void BM_GUIDescriptionLoadTree(benchmark::State& state) {
    using namespace GUIDescriptionBenchDetail;
    const std::string text = LargeEditor();
    YXMLItem description;
    Parse(text, description);
    const int32_t elements = CountElements(description);
    YGUIElementRegistry::Get();
    for (auto _ : state) {
        auto root = std::make_unique<YControl>(nullptr, YString("editor"));
        root->ReadAttributes(description);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        root.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = elements;
}
BENCHMARK(BM_GUIDescriptionLoadTree)->Unit(benchmark::kMillisecond);

static void BM_GUIDescriptionLoadText(benchmark::State& state) {
    using namespace GUIDescriptionBenchDetail;
    const std::string text = LargeEditor();
    int32_t elements = 0;
    YGUIElementRegistry::Get();
    for (auto _ : state) {
        YXMLItem description;
        Parse(text, description);
        auto root = std::make_unique<YControl>(nullptr, YString("editor"));
        root->ReadAttributes(description);
        benchmark::DoNotOptimize(root.get());
        state.PauseTiming();
        elements = CountElements(description);
        root.reset();
        state.ResumeTiming();
    }
    state.counters["elements"] = elements;
    state.counters["bytes"] = double(text.size());
}
BENCHMARK(BM_GUIDescriptionLoadText)->Unit(benchmark::kMillisecond);
