#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <pugixml.hpp>
#include <random>
#include <string>
#include <vector>

#include "io/streams/YMemoryStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

// Settings-like trees (nested items, integer, real and text attributes, text
// values with characters that XML text writes as entities) loaded by our XML
// text reader, by our YBX reader and by pugixml from the same tree's text, at
// six sizes from 25 KB to 20 MB (with 2, 4 and 8 MB so that a step in the
// cost per byte cannot hide between 1 and 20 MB), registered back to back per size so that the ratios come
// from one run. Then the XML text writer against pugixml's, and every stored form through Load and Save on
// the smallest tree; last "Alternating", which runs the YBX load and pugixml's in turns.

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

// A plug-in's settings: parameters, presets with bands, MIDI mappings and
// window state; scale multiplies the parameters, presets and mappings of the
// smallest tree (about 25 KB of text).
YXMLItem* BuildSettingsTree(int32_t scale) {
    static const char* const names[] = {"Threshold", "Ratio", "Attack",    "Release", "Knee",
                                        "Makeup",    "Mix",   "Lookahead", "Hold",    "Range"};
    std::mt19937 random(7);
    YXMLItem* tree = new YXMLItem(YString("OstrelCompressor"));
    SetText(*tree, "version", "1.4.2");
    SetInt(*tree, "format", 3);
    YXMLItem& parameters = tree->AddSubItem(YString("Parameters"));
    for (int32_t i = 0; i < 150 * scale; ++i) {
        YXMLItem& parameter = parameters.AddSubItem(YString("Parameter"));
        SetInt(parameter, "id", i);
        SetText(parameter, "name", std::string(names[i % 10]) + " " + std::to_string(i / 10 + 1));
        SetDouble(parameter, "value", double(random() % 100000) / 997.0);
        SetInt(parameter, "automated", int32_t(random() % 2));
    }
    YXMLItem& presets = tree->AddSubItem(YString("Presets"));
    for (int32_t p = 0; p < 28 * scale; ++p) {
        YXMLItem& preset = presets.AddSubItem(YString("Preset"));
        SetText(preset, "name", "Preset & Variation " + std::to_string(p));
        SetText(preset, "author", "Studio <" + std::to_string(p % 3) + ">");
        SetText(preset, "comment", "A \"warm\" setting");
        preset.Value().SetText(YString::FromUtf8("Gentle \"bus\" compression & a slow release for mixes "
                                                 "< 3 dB, variant number " +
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
    for (int32_t m = 0; m < 32 * scale; ++m) {
        YXMLItem& mapping = midi.AddSubItem(YString("Mapping"));
        SetInt(mapping, "channel", m % 16);
        SetInt(mapping, "controller", 20 + m % 100);
        SetInt(mapping, "parameter", m * 3);
    }
    YXMLItem& window = tree->AddSubItem(YString("Window"));
    SetInt(window, "x", 120);
    SetInt(window, "y", 80);
    SetInt(window, "width", 960);
    SetInt(window, "height", 540);
    SetText(window, "skin", "Dark Graphite");
    return tree;
}

std::string StreamText(YMemoryStream& stream) {
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// The tree as indented XML text, the form people and pugixml read.
std::string XMLText(const YXMLItem& tree) {
    YMemoryStream stream;
    YXMLDocument::WriteXMLText(tree, stream, false, false);
    return StreamText(stream);
}

std::string YBXBytes(const YXMLItem& tree) {
    YMemoryStream stream;
    YXMLDocument::Save(tree, stream, false);
    return StreamText(stream);
}

// One size of settings tree with its XML text and its plain YBX, made on
// first use.
struct SettingsDocument {
    const YXMLItem* tree;
    std::string text;
    std::string ybx;
};

enum class SettingsSize { Small, Medium, TwoMB, FourMB, EightMB, Large };
constexpr int kSettingsSizes = 6;

const SettingsDocument& Settings(SettingsSize size) {
    static const int64_t smallText =
        int64_t(XMLText(*std::unique_ptr<YXMLItem>(BuildSettingsTree(1))).size());
    static SettingsDocument documents[kSettingsSizes] = {};
    SettingsDocument& document = documents[int(size)];
    if (!document.tree) {
        static constexpr int64_t kTargets[kSettingsSizes] = {25 << 10, 1 << 20, 2 << 20,
                                                             4 << 20,  8 << 20, 20 << 20};
        const int64_t scale = std::max<int64_t>(1, (kTargets[int(size)] + smallText / 2) / smallText);
        const YXMLItem* tree = BuildSettingsTree(int32_t(scale));
        document.text = XMLText(*tree);
        document.ybx = YBXBytes(*tree);
        document.tree = tree;
    }
    return document;
}

const YXMLItem& SettingsTree() {
    return *Settings(SettingsSize::Small).tree;
}

const std::string& SettingsText() {
    return Settings(SettingsSize::Small).text;
}

// A stream over bytes that the benchmark keeps and nobody writes.
YMemoryStream ReadOnlyStream(const std::string& bytes) {
    return YMemoryStream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
}

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

} // namespace XMLBenchDetail

using namespace XMLBenchDetail;

// ---------------------------------------------------------------------------
// Settings loads: our XML text reader, our YBX reader, pugixml

// Each load makes its tree or document, fills it and frees it, as a
// plug-in's state load does. Bytes processed are those of the XML text in
// every case, so that the rates of one size compare directly.

void SettingsLoadXMLText(benchmark::State& state, SettingsSize size) {
    const SettingsDocument& document = Settings(size);
    {
        YMemoryStream stream = ReadOnlyStream(document.text);
        YXMLItem tree;
        YXMLDocument::ReadXMLText(tree, stream);
        if (tree.Compare(*document.tree) != 0) state.SkipWithError("the text reader changed the tree");
    }
    for (auto _ : state) {
        YMemoryStream stream = ReadOnlyStream(document.text);
        YXMLItem tree;
        YXMLDocument::ReadXMLText(tree, stream);
        benchmark::DoNotOptimize(tree.GetFirstSubItem());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.text.size()));
}

// Through Load, the way a state chunk is read: the compressed form is tried
// first and refused at its header.
void SettingsLoadYBX(benchmark::State& state, SettingsSize size) {
    const SettingsDocument& document = Settings(size);
    {
        YMemoryStream stream = ReadOnlyStream(document.ybx);
        YXMLItem tree;
        YXMLDocument::LoadStrict(tree, stream);
        if (tree.Compare(*document.tree) != 0) state.SkipWithError("the YBX reader changed the tree");
    }
    for (auto _ : state) {
        YMemoryStream stream = ReadOnlyStream(document.ybx);
        YXMLItem tree;
        YXMLDocument::Load(tree, stream);
        benchmark::DoNotOptimize(tree.GetFirstSubItem());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.text.size()));
}

// pugixml's load_buffer with its default options (parse_default: CDATA,
// entities, attribute whitespace conversion and line-end normalisation;
// encoding found from the bytes); it copies the buffer, as our text reader
// takes the stream's bytes into its line buffer. The YBX load parses a
// memory stream's bytes where they lie, as it does for a host's chunk.
void SettingsLoadPugixml(benchmark::State& state, SettingsSize size) {
    const SettingsDocument& document = Settings(size);
    {
        pugi::xml_document parsed;
        if (!parsed.load_buffer(document.text.data(), document.text.size()))
            state.SkipWithError("pugixml refused the text");
    }
    for (auto _ : state) {
        pugi::xml_document parsed;
        const pugi::xml_parse_result result = parsed.load_buffer(document.text.data(), document.text.size());
        benchmark::DoNotOptimize(result.status);
        benchmark::DoNotOptimize(parsed.first_child());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(document.text.size()));
}

// The C library's allocator keeps what is freed (nothing goes back to the
// system on a free, and blocks up to its largest mapping threshold come
// from the heap) while one lives; then its starting thresholds again, held
// fixed (the allocator no longer moves them as it did before).
class KeptHeap {
public:
    KeptHeap() {
        mallopt(M_MMAP_THRESHOLD, kMostFromHeap);
        mallopt(M_TRIM_THRESHOLD, kNeverTrim);
    }
    ~KeptHeap() {
        mallopt(M_MMAP_THRESHOLD, kStartingThreshold);
        mallopt(M_TRIM_THRESHOLD, kStartingThreshold);
        malloc_trim(0);
    }

private:
    static constexpr int kMostFromHeap = 32 << 20, kNeverTrim = 1 << 30, kStartingThreshold = 128 << 10;
};

// The YBX load and pugixml's parse of one size in turns within one process,
// the order swapped every round, so that both meet a heap in the same state.
// Both take their memory from a heap that keeps what they free (KeptHeap),
// filled by one untimed load of each: else pugixml's blocks of tens of MB,
// mapped for each load and given back at its end, cost it a page fault per
// 4 KiB every time, and the row timed the faults. The iteration time is the
// pair; ybx_ms and pugixml_ms are the medians of each, ratio the median of
// the rounds' YBX / pugixml, and the faults counters each load's page
// faults (minor and major, per load), which show whether either still pays.
void SettingsLoadAlternating(benchmark::State& state, SettingsSize size) {
    using Clock = std::chrono::steady_clock;
    const SettingsDocument& document = Settings(size);
    const KeptHeap kept;
    auto loadYBX = [&] {
        YMemoryStream stream = ReadOnlyStream(document.ybx);
        YXMLItem tree;
        YXMLDocument::Load(tree, stream);
        benchmark::DoNotOptimize(tree.GetFirstSubItem());
    };
    auto loadPugixml = [&] {
        pugi::xml_document parsed;
        const pugi::xml_parse_result result = parsed.load_buffer(document.text.data(), document.text.size());
        benchmark::DoNotOptimize(result.status);
        benchmark::DoNotOptimize(parsed.first_child());
    };
    // Seconds of one load; faults grows by the page faults it took.
    auto timed = [](auto load, double& faults) {
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        const Clock::time_point start = Clock::now();
        load();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        getrusage(RUSAGE_SELF, &after);
        faults += double(after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt);
        return seconds;
    };
    std::vector<double> ybx, pugixml, ratios;
    double ybxFaults = 0, pugixmlFaults = 0;
    loadYBX();
    loadPugixml();
    bool ybxFirst = true;
    for (auto _ : state) {
        double y = 0, p = 0;
        if (ybxFirst) {
            y = timed(loadYBX, ybxFaults);
            p = timed(loadPugixml, pugixmlFaults);
        } else {
            p = timed(loadPugixml, pugixmlFaults);
            y = timed(loadYBX, ybxFaults);
        }
        ybxFirst = !ybxFirst;
        state.SetIterationTime(y + p);
        ybx.push_back(y);
        pugixml.push_back(p);
        ratios.push_back(y / p);
    }
    auto median = [](std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    state.counters["ybx_ms"] = 1e3 * median(ybx);
    state.counters["pugixml_ms"] = 1e3 * median(pugixml);
    state.counters["ratio"] = median(ratios);
    const double rounds = double(std::max<size_t>(ybx.size(), 1));
    state.counters["ybx_faults"] = ybxFaults / rounds;
    state.counters["pugixml_faults"] = pugixmlFaults / rounds;
}

namespace XMLBenchDetail {

struct LabelledSize {
    SettingsSize size;
    const char* label;
};

constexpr LabelledSize kLabelledSizes[] = {{SettingsSize::Small, "25KB"},  {SettingsSize::Medium, "1MB"},
                                           {SettingsSize::TwoMB, "2MB"},   {SettingsSize::FourMB, "4MB"},
                                           {SettingsSize::EightMB, "8MB"}, {SettingsSize::Large, "20MB"}};

const bool settingsLoadsRegistered = [] {
    for (const LabelledSize& size : kLabelledSizes) {
        const std::string prefix = std::string("SettingsLoad/") + size.label;
        benchmark::RegisterBenchmark((prefix + "/XMLText").c_str(), SettingsLoadXMLText, size.size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((prefix + "/YBX").c_str(), SettingsLoadYBX, size.size)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((prefix + "/Pugixml").c_str(), SettingsLoadPugixml, size.size)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

} // namespace XMLBenchDetail

// ---------------------------------------------------------------------------
// XML text writer

// state.range(0): 0 indented, 1 compact.
void XMLTextWrite(benchmark::State& state) {
    const YXMLItem& tree = SettingsTree();
    const bool compact = state.range(0) != 0;
    YMemoryStream stream;
    for (auto _ : state) {
        stream.Seek(0, 0);
        YXMLDocument::WriteXMLText(tree, stream, false, compact);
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
// Every stored form through YXMLDocument::Load and YXMLDocument::Save: YBX, compressed
// YBX, XML text, compressed XML text and the "$" line. YBX load is meant to
// beat pugixml's parse of the same tree as XML text (SettingsLoad/*/Pugixml).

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
        stream.WriteText(YXMLDocument::SaveToBase64Text(tree));
        return;
    }
    YXMLDocument::Save(tree, stream, IsCompressed(form));
}

} // namespace XMLBenchDetail

void TreeLoad(benchmark::State& state, StoredForm form) {
    YMemoryStream saved;
    SaveForm(SettingsTree(), form, saved);
    for (auto _ : state) {
        saved.Seek(0, 0);
        YXMLItem tree;
        YXMLDocument::Load(tree, saved);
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

namespace XMLBenchDetail {

// Registered after every other benchmark of this file: they change the C
// library's allocator settings (KeptHeap), which cannot be put back as they
// were at the start, and the rows before them run as they always did.
const bool alternatingLoadsRegistered = [] {
    for (const LabelledSize& size : kLabelledSizes)
        benchmark::RegisterBenchmark((std::string("SettingsLoad/") + size.label + "/Alternating").c_str(),
                                     SettingsLoadAlternating, size.size)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace XMLBenchDetail
