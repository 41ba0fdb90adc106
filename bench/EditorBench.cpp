// What the product's editor costs. The first opening of a process and a
// reopening (style, images, description, first paint) are the editor
// probe's, a fresh process that loads the bundle as a host does, in a user
// folder of its own with software or GL drawing (the argument: "Enable" of
// "GPU.xml"); its counters: the reopening's seconds, the resident bytes the
// open editor added, the part of them in the GL driver's libraries and what
// stays after the editor closed. In this process: one GUI tick while the level and
// gain-reduction meters move, painted in software, and the audio thread's
// cost per stereo frame with the editor closed (0) and open (1), in one run.
// Needs an X server (DISPLAY).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/ProbeProcess.h"
#include "editor/YPluginEditorWindow.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/module/YWarningBox.h"
#include "product/CustomPlugin.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YTestHostAdapter.h"
#include "testing/YX11TestHost.h"

extern char** environ;

namespace EditorBenchDetail {

constexpr int32_t kBlock = 512;

// Starts the probe with HOME in a folder whose "GPU.xml" holds enable; its
// line, or empty when it failed.
std::string RunProbe(int32_t enable) {
    YTemporaryFolder home;
    const std::filesystem::path settings = std::filesystem::path(home.Path()) / ".config" / "QuorvaneDigital";
    std::filesystem::create_directories(settings);
    std::ofstream(settings / "GPU.xml") << "<GPU Enable=\"" << enable << "\"/>\n";
    std::vector<std::string> variables;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "HOME=", 5) != 0 && std::strncmp(*e, "XDG_CONFIG_HOME=", 16) != 0)
            variables.emplace_back(*e);
    variables.push_back("HOME=" + home.Path());
    std::vector<char*> environment;
    for (std::string& v : variables) environment.push_back(v.data());
    environment.push_back(nullptr);
    return ProbeProcess::Run(YLIB_EDITOR_PROBE, YLIB_VST3_BINARY, environment.data());
}

void FirstOpen(benchmark::State& state) {
    std::vector<double> reopens, residents, drivers, kepts;
    for (auto _ : state) {
        const std::string line = RunProbe(int32_t(state.range(0)));
        double cold = 0, reopen = 0, resident = 0, driver = 0, kept = 0;
        if (std::sscanf(line.c_str(), "cold %lf reopen %lf resident %lf driver %lf kept %lf", &cold, &reopen,
                        &resident, &driver, &kept) != 5) {
            state.SkipWithError("the editor probe failed (no X server?)");
            return;
        }
        state.SetIterationTime(cold);
        reopens.push_back(reopen);
        residents.push_back(resident);
        drivers.push_back(driver);
        kepts.push_back(kept);
    }
    state.counters["reopen_ms"] = 1000 * ProbeProcess::Median(reopens);
    constexpr double kMB = 1024.0 * 1024.0;
    state.counters["editor_MB"] = ProbeProcess::Median(residents) / kMB;
    state.counters["driver_MB"] = ProbeProcess::Median(drivers) / kMB;
    state.counters["kept_MB"] = ProbeProcess::Median(kepts) / kMB;
}

// The product made and started at 48 kHz in stereo, the warnings of its
// start (no presets in the user folders) dropped; null when refused.
CustomPlugin* StartProduct(YTestHostAdapter& host) {
    const YWarningBoxHook previous = SetWarningBoxHook([](const YString&) {});
    YPluginCreationInfo info;
    info.productName = YString::ConstructAnsi("OstrelCompressor");
    info.category = YString::ConstructAnsi("Dynamics");
    CustomPlugin* plugin = CreateCustomPlugin(info);
    const bool started = host.Start(plugin, 48000, 2, 2, kBlock);
    SetWarningBoxHook(previous);
    return started ? plugin : nullptr;
}

// The product started in a test host, its editor open in a host window of
// ours, drawing in software, in user folders of their own.
struct OpenProduct {
    OpenProduct() {
        YWindows::GetGlobalSettings().enable = 0;
        plugin = StartProduct(adapter);
        if (!plugin || !host.IsReady()) return;
        module.InitializeGUI();
        window = std::make_unique<YPluginEditorWindow>(&module, plugin);
        open = window->Create() && window->Attach(host.Window());
        host.Pump(300);
    }
    ~OpenProduct() {
        if (window && open) window->Detach();
    }
    // One block of a square wave of the given peak.
    void Feed(float peak) {
        for (int32_t i = 0; i < kBlock; ++i) {
            const float v = i % 96 < 48 ? peak : -peak;
            adapter.Input(0)[size_t(i)] = v;
            adapter.Input(1)[size_t(i)] = v * 0.5f;
        }
        adapter.Process(kBlock);
    }

    YX11TestHost host{1900, 420};
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YTestHostAdapter adapter;
    CustomPlugin* plugin = nullptr;
    YWindowsModule module;
    std::unique_ptr<YPluginEditorWindow> window;
    bool open = false;
};

// One GUI tick (the window system's tick, the plug-in's meter updates and
// the paint of what they moved) after audio of a new level: the tick is
// waited for with the clock stopped.
void MeterTick(benchmark::State& state) {
    OpenProduct p;
    if (!p.open) {
        state.SkipWithError("the editor did not open (no X server?)");
        return;
    }
    int32_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int32_t i = 0; i < 4; ++i) p.Feed(round % 2 ? 0.8f : 0.1f);
        ++round;
        // The tick runs every 25 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        state.ResumeTiming();
        YPluginEditorWindow::RunGUI();
    }
}

// The audio thread's blocks with the editor closed (0) or open (1, its
// meters read and painted between blocks with the clock stopped).
void AudioWithEditor(benchmark::State& state) {
    OpenProduct p;
    if (!p.open) {
        state.SkipWithError("the editor did not open (no X server?)");
        return;
    }
    const bool open = state.range(0) != 0;
    if (!open) {
        p.window->Detach();
        p.open = false;
    }
    int32_t round = 0;
    for (auto _ : state) {
        p.Feed(round % 64 < 32 ? 0.8f : 0.1f);
        if (open && ++round % 16 == 0) {
            state.PauseTiming();
            YPluginEditorWindow::RunGUI();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

} // namespace EditorBenchDetail

BENCHMARK(EditorBenchDetail::FirstOpen)
    ->Arg(0)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(EditorBenchDetail::MeterTick)->Iterations(100)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditorBenchDetail::AudioWithEditor)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
