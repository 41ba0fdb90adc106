// A whole editor-like frame drawn by the software drawer over 800 x 600
// (bench/EditorScene.h). The target is a frame under 4 ms.
#include <benchmark/benchmark.h>

#include "bench/EditorScene.h"

namespace SoftwareSceneBenchDetail {

void Scene(benchmark::State& state) {
    YFont::InitializeLibrary();
    {
        EditorScene scene;
        YBitmap target(EditorSceneDetail::kWidth, EditorSceneDetail::kHeight);
        YDrawerToYBitmap drawer(&target);
        for (auto _ : state) {
            scene.Draw(drawer);
            benchmark::DoNotOptimize(target.GetPixels());
        }
    }
    YFont::ShutdownLibrary();
}

} // namespace SoftwareSceneBenchDetail

using namespace SoftwareSceneBenchDetail;

BENCHMARK(Scene)->Unit(benchmark::kMillisecond);
