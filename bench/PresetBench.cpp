/*
 * Writes one preset index to a temporary file, then times reading and listing it. The file is
 * built on the first call of TheCollection, ahead of that benchmark's timed loop, and the three
 * benchmarks share it through its path and client. PresetIndexLoad makes a new manager in each
 * pass, while the other two keep one manager and one model and time repeated calls of Refresh. The
 * folder name and search words they use have to match what the Collection constructor writes.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "presets/YPresetWindowModel.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

// A collection of 5,000 presets in 50 folders, each preset holding a small
// settings tree (compressed in the index as it is stored): reading the
// index into a fresh collection, filling the list of one folder, and
// searching the whole collection for two words.

namespace PresetBenchDetail {

// The constructor below picks from these modulo 8, so removing a word means changing that
// arithmetic too.
const char* const kWords[] = {"warm", "bright", "deep", "soft", "punchy", "wide", "tight", "dark"};

class SettingsClient : public YPresetClient {
public:
    bool LoadPreset(YXMLItem&) override { return true; }
};

// The index file, written once per process.
struct Collection {
    // Declared before path, which is initialised from it.
    YTemporaryFolder folder;
    YString path;
    SettingsClient client;
    Collection() : path(folder.TextOf("bench.presets")) {
        YPresetManager writer;
        writer.SetPresetType(&client, YString("bench"), path);
        writer.ChangeIndex([](YXMLItem& root) {
            for (int f = 0; f < 50; f++) {
                YXMLItem& folder = root.AddSubItem(YString("Directory"));
                YVariant name;
                char folderName[32];
                std::snprintf(folderName, sizeof folderName, "Folder %d", f);
                name.SetText(YString::ConstructAnsi(folderName));
                folder.SetAttribute(YHashedString::Copied("Name"), name);
                for (int p = 0; p < 100; p++) {
                    // Unique over the collection, and the source of all the text: n = 1717 is
                    // preset 17 of Folder 17, named "wide tight 1717" (1717 % 8 = 5, 214 % 8 = 6)
                    // with the info "made for deep mixes" (26 % 8 = 2).
                    const int n = f * 100 + p;
                    YXMLItem& preset = folder.AddSubItem(YString("preset"));
                    YVariant presetName, info;
                    presetName.SetText(YString::FromUtf8(std::string(kWords[n % 8]) + " " +
                                                         kWords[(n / 8) % 8] + " " + std::to_string(n)));
                    preset.SetAttribute(YHashedString::Copied("name"), presetName);
                    info.SetText(
                        YString::FromUtf8(std::string("made for ") + kWords[(n / 64) % 8] + " mixes"));
                    preset.SetAttribute(YHashedString::Copied("info"), info);
                    for (int k = 0; k < 20; k++) {
                        YVariant value;
                        // Repeatable values from 0 to 0.999: n = 1717 with k = 3 gives 53248 %
                        // 1000 = 248, so 0.248.
                        value.SetDouble(double((n * 31 + k * 7) % 1000) / 1000.0);
                        char key[8];
                        std::snprintf(key, sizeof key, "p%d", k);
                        preset.SetAttribute(YHashedString::Copied(key), value);
                    }
                }
            }
            return true;
        });
    }
};

Collection& TheCollection() {
    static Collection collection;
    return collection;
}

} // namespace PresetBenchDetail

static void PresetIndexLoad(benchmark::State& state) {
    PresetBenchDetail::Collection& collection = PresetBenchDetail::TheCollection();
    for (auto _ : state) {
        // Made and destroyed inside the timed loop, so both count in the result along with the
        // load.
        YPresetManager manager;
        manager.SetPresetType(&collection.client, YString("bench"), collection.path);
        manager.LoadPresetIndex();
        benchmark::DoNotOptimize(manager.GetIndexRoot().GetSubItemCount());
    }
}
BENCHMARK(PresetIndexLoad)->Unit(benchmark::kMillisecond);

static void PresetFolderFill(benchmark::State& state) {
    PresetBenchDetail::Collection& collection = PresetBenchDetail::TheCollection();
    YPresetManager manager;
    manager.SetPresetType(&collection.client, YString("bench"), collection.path);
    YPresetWindowModel model(manager);
    // Has to be one of the names written above, "Folder 0" to "Folder 49"; this one holds n = 1700
    // to 1799.
    model.currentFolder = YString("Folder 17");
    for (auto _ : state) {
        model.Refresh();
        benchmark::DoNotOptimize(model.GetRows().size());
    }
}
BENCHMARK(PresetFolderFill)->Unit(benchmark::kMillisecond);

static void PresetSearchTwoTerms(benchmark::State& state) {
    PresetBenchDetail::Collection& collection = PresetBenchDetail::TheCollection();
    YPresetManager manager;
    manager.SetPresetType(&collection.client, YString("bench"), collection.path);
    YPresetWindowModel model(manager);
    // "mixes" ends every info text and occurs in no name, while "punchy" occurs only in some
    // presets: n = 12 is "punchy bright 12" with the info "made for warm mixes".
    model.searchText = YString("punchy mixes");
    for (auto _ : state) {
        model.Refresh();
        benchmark::DoNotOptimize(model.GetRows().size());
    }
}
BENCHMARK(PresetSearchTwoTerms)->Unit(benchmark::kMillisecond);
