// The file selection window opened cold on a fixture tree: build, window
// state restore and the first arrangement (recording window system, so no
// X server is needed and only our own work is timed).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "gui/dialogs/YFileSelectionWindow.h"
#include "io/resources/YFileTypeFilter.h"
#include "io/xml/YXMLItem.h"
#include "testing/YRecordingWindowSystem.h"
#include "testing/YTemporaryFolder.h"

namespace {

// 20 folders of 50 files each (half of them listed by the filter), the
// window's state pointing into the last folder.
void BM_FileWindowCold(benchmark::State& state) {
    YTemporaryFolder folder;
    YRecordingGUIFixture gui;
    for (int32_t d = 0; d < 20; ++d) {
        const std::string dir = "folder " + std::to_string(d);
        std::filesystem::create_directories(folder.PathOf(dir));
        for (int32_t f = 0; f < 50; ++f)
            folder.WriteFile(dir + "/take " + std::to_string(f) + (f % 2 ? ".wav" : ".txt"), "x");
    }
    YFileTypeFilterList filters;
    filters.Add(YString::Static("Audio files"), YString::Static("wav"));
    filters.Add(YString::Static("Text files"), YString::Static("txt"));
    YControl* caller =
        gui.OpenWindow(new YControl(gui.Context(), YString::Static("caller")), {0, 0}, {300, 200});
    YXMLItem stored(YString::Static("state"));
    {
        auto window = OpenFileDialogWindow(*caller, YString::Static("Bench"), 1, YString::Static("Save"),
                                           &filters, folder.Text(), 62);
        window->GoToPath(YString::Static("folder 19"), false);
        window->SelectFileName(YString::Static("take 7.wav"), false);
        window->WriteWindowState(stored);
    }
    for (auto _ : state) {
        auto window = OpenFileDialogWindow(*caller, YString::Static("Bench"), 1, YString::Static("Save"),
                                           &filters, folder.Text(), 62);
        window->RestoreWindowState(stored);
        window->Relayout();
        benchmark::DoNotOptimize(window.get());
    }
    delete caller;
}
BENCHMARK(BM_FileWindowCold)->Unit(benchmark::kMillisecond);

} // namespace
