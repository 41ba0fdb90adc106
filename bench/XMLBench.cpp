#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <random>
#include <string>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLItem.h"

// Load and save of one settings tree of about 25 KB (nested items, numeric
// and text attributes, some text values, shaped like a plug-in state) in each
// stored form, and the XML text reader and writer against pugixml on the same
// document. Grouped by form; each form has its load and its save.

namespace XMLBenchDetail {

YHashedString Key(const char* name) {
    return YHashedString(name);
}

void SetInt(YXMLItem& item, const char* name, int32_t number) {
    YVariant value;
    value.SetInt(number);
    item.SetAttribute(Key(name), value);
}

void SetDouble(YXMLItem& item, const char* name, double number) {
    YVariant value;
    value.SetDouble(number);
    item.SetAttribute(Key(name), value);
}

void SetText(YXMLItem& item, const char* name, const std::string& text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    item.SetAttribute(Key(name), value);
}

// The settings tree, built once: parameters, presets with bands, MIDI
// mappings and window state.
const YXMLItem& SettingsTree() {
    static YXMLItem* const root = [] {
        static const char* const names[] = {"Threshold", "Ratio", "Attack",    "Release", "Knee",
                                            "Makeup",    "Mix",   "Lookahead", "Hold",    "Range"};
        std::mt19937 random(7);
        YXMLItem* tree = new YXMLItem(YString("OstrelCompressor"));
        SetText(*tree, "version", "1.4.2");
        SetInt(*tree, "format", 3);
        YXMLItem& parameters = tree->AddSubItem(YString("Parameters"));
        for (int32_t i = 0; i < 150; ++i) {
            YXMLItem& parameter = parameters.AddSubItem(YString("Parameter"));
            SetInt(parameter, "id", i);
            SetText(parameter, "name", std::string(names[i % 10]) + " " + std::to_string(i / 10 + 1));
            SetDouble(parameter, "value", double(random() % 100000) / 997.0);
            SetInt(parameter, "automated", int32_t(random() % 2));
        }
        YXMLItem& presets = tree->AddSubItem(YString("Presets"));
        for (int32_t p = 0; p < 28; ++p) {
            YXMLItem& preset = presets.AddSubItem(YString("Preset"));
            SetText(preset, "name", "Preset & Variation " + std::to_string(p));
            SetText(preset, "author", "Studio <" + std::to_string(p % 3) + ">");
            preset.Value().SetText(YString::FromUtf8("Gentle bus compression with a slow release for mixes, "
                                                     "variant number " +
                                                     std::to_string(p)));
            for (int32_t b = 0; b < 4; ++b) {
                YXMLItem& band = preset.AddSubItem(YString("Band"));
                SetInt(band, "index", b);
                SetDouble(band, "frequency", 80.0 * (b + 1) * (b + 1) + p);
                SetDouble(band, "gain", double(int32_t(random() % 2400) - 1200) / 100.0);
                SetDouble(band, "q", 0.5 + double(random() % 100) / 50.0);
                SetText(band, "type", b == 0 ? "lowshelf" : b == 3 ? "highshelf" : "peak");
            }
        }
        YXMLItem& midi = tree->AddSubItem(YString("MIDI"));
        for (int32_t m = 0; m < 32; ++m) {
            YXMLItem& mapping = midi.AddSubItem(YString("Mapping"));
            SetInt(mapping, "channel", m % 16);
            SetInt(mapping, "controller", 20 + m);
            SetInt(mapping, "parameter", m * 3);
        }
        YXMLItem& window = tree->AddSubItem(YString("Window"));
        SetInt(window, "x", 120);
        SetInt(window, "y", 80);
        SetInt(window, "width", 960);
        SetInt(window, "height", 540);
        SetText(window, "skin", "Dark Graphite");
        return tree;
    }();
    return *root;
}

std::string StreamText(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// The tree as indented XML text, the form people and pugixml read.
const std::string& SettingsText() {
    static const std::string text = [] {
        YMemoryStream stream;
        SettingsTree().WriteXMLText(stream, false, false);
        return StreamText(stream);
    }();
    return text;
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

} // namespace XMLBenchDetail

using namespace XMLBenchDetail;

// ---------------------------------------------------------------------------
// XML text

void XMLTextRead(benchmark::State& state) {
    const std::string& text = SettingsText();
    for (auto _ : state) {
        YMemoryStream stream(const_cast<char*>(text.data()), int64_t(text.size()));
        YXMLItem tree;
        tree.ReadXMLText(stream);
        benchmark::DoNotOptimize(tree.GetFirstSubItem());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(XMLTextRead);

void XMLTextReadPugixml(benchmark::State& state) {
    const std::string& text = SettingsText();
    for (auto _ : state) {
        pugi::xml_document document;
        const pugi::xml_parse_result result = document.load_buffer(text.data(), text.size());
        benchmark::DoNotOptimize(result.status);
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(XMLTextReadPugixml);

// state.range(0): 0 indented, 1 compact.
void XMLTextWrite(benchmark::State& state) {
    const YXMLItem& tree = SettingsTree();
    const bool compact = state.range(0) != 0;
    YMemoryStream stream;
    for (auto _ : state) {
        stream.Seek(0, 0);
        tree.WriteXMLText(stream, false, compact);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.GetPosition());
}
BENCHMARK(XMLTextWrite)->Arg(0)->Arg(1);

void XMLTextWritePugixml(benchmark::State& state) {
    pugi::xml_document document;
    document.load_buffer(SettingsText().data(), SettingsText().size());
    const unsigned flags = state.range(0) != 0 ? pugi::format_raw : pugi::format_default;
    StringWriter writer;
    for (auto _ : state) {
        writer.text.clear();
        document.save(writer, "\t", flags, pugi::encoding_utf8);
        benchmark::DoNotOptimize(writer.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(writer.text.size()));
}
BENCHMARK(XMLTextWritePugixml)->Arg(0)->Arg(1);

// ---------------------------------------------------------------------------
// Every stored form through YXMLItem::Load and YXMLItem::Save: YBX, compressed
// YBX, XML text, compressed XML text and the "$" line. YBX load is meant to
// beat pugixml's parse of the same tree as XML text (XMLTextReadPugixml).

namespace XMLBenchDetail {

enum class StoredForm { YBX, CompressedYBX, XMLText, CompressedXMLText, DollarLine };

bool IsText(StoredForm form) {
    return form == StoredForm::XMLText || form == StoredForm::CompressedXMLText;
}

bool IsCompressed(StoredForm form) {
    return form != StoredForm::YBX && form != StoredForm::XMLText;
}

// Sets "DisableYBX" for a scope.
class DisableYBXScope {
public:
    explicit DisableYBXScope(bool disable) : saved(GetDisableYBX()) { SetDisableYBX(disable); }
    ~DisableYBXScope() { SetDisableYBX(saved); }

private:
    bool saved;
};

void SaveForm(const YXMLItem& tree, StoredForm form, YMemoryStream& stream) {
    DisableYBXScope scope(IsText(form));
    if (form == StoredForm::DollarLine) {
        stream.WriteText(tree.SaveToBase64Text());
        return;
    }
    tree.Save(stream, IsCompressed(form));
}

} // namespace XMLBenchDetail

void TreeLoad(benchmark::State& state, StoredForm form) {
    YMemoryStream saved;
    SaveForm(SettingsTree(), form, saved);
    for (auto _ : state) {
        saved.Seek(0, 0);
        YXMLItem tree;
        tree.Load(saved);
        benchmark::DoNotOptimize(tree.GetFirstSubItem());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * saved.GetSize());
}

void TreeSave(benchmark::State& state, StoredForm form) {
    const YXMLItem& tree = SettingsTree();
    YMemoryStream stream;
    for (auto _ : state) {
        stream.Seek(0, 0);
        SaveForm(tree, form, stream);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * stream.GetPosition());
}

BENCHMARK_CAPTURE(TreeLoad, YBX, StoredForm::YBX);
BENCHMARK_CAPTURE(TreeSave, YBX, StoredForm::YBX);
BENCHMARK_CAPTURE(TreeLoad, CompressedYBX, StoredForm::CompressedYBX);
BENCHMARK_CAPTURE(TreeSave, CompressedYBX, StoredForm::CompressedYBX);
BENCHMARK_CAPTURE(TreeLoad, XMLText, StoredForm::XMLText);
BENCHMARK_CAPTURE(TreeSave, XMLText, StoredForm::XMLText);
BENCHMARK_CAPTURE(TreeLoad, CompressedXMLText, StoredForm::CompressedXMLText);
BENCHMARK_CAPTURE(TreeSave, CompressedXMLText, StoredForm::CompressedXMLText);
BENCHMARK_CAPTURE(TreeLoad, DollarLine, StoredForm::DollarLine);
BENCHMARK_CAPTURE(TreeSave, DollarLine, StoredForm::DollarLine);
