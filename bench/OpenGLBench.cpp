// The OpenGL and the software path of the GUI side by side, under an X
// server (run the benchmark binary through testing/xvfb-run-test; with
// Mesa's llvmpipe the GL is a software rasteriser too, so the figures
// compare the paths, they do not promise a GPU's): a full frame of the
// editor-like scene (bench/EditorScene.h) painted into an 820 x 600 window
// and put on screen, and the update of one 20 x 200 meter whose level
// changes every frame (target: under 1 ms on both paths). The argument is
// the "Enable" setting: 0 the software drawer, 1 OpenGL with the
// framebuffer object that keeps the frame, 2 OpenGL without it. Each frame
// is waited for with XSync.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/EditorScene.h"
#include "graphics/opengl/YDrawerOpenGL.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YOpenGLWindow.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "platform/X11Display.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace OpenGLBenchDetail {

class SceneControl : public YControl {
public:
    SceneControl(YControl* parent, EditorScene& scene)
        : YControl(parent, YString::Static("scene")), scene(scene) {
        size = {800, 600};
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override { scene.Draw(drawer); }

private:
    EditorScene& scene;
};

class Background : public YControl {
public:
    explicit Background(YControl* parent) : YControl(parent, YString::Static("editor")) {
        size = {820, 600};
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        drawer.FillRectangle({0, 0, 819, 599}, 0xFF24282Eu, YMixingMode::Copy);
    }
};

class Meter : public YControl {
public:
    explicit Meter(YControl* parent) : YControl(parent, YString::Static("meter")) {
        position = {800, 20};
        size = {20, 200};
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        drawer.FillRectangle({0, 0, 19, 199}, 0xFF101214u, YMixingMode::Copy);
        drawer.FillRectangleGradient({2, 199 - level, 17, 199}, 0xFFE04030u, 0xFF30C050u, 0,
                                     YMixingMode::AlphaBlend);
    }
    int32_t level = 0;
};

struct Editor {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YX11TestHost host{820, 600};
    std::unique_ptr<YWindowsModule> module;
    std::unique_ptr<EditorScene> scene;
    Background* root = nullptr;
    Meter* meter = nullptr;

    bool Open(int32_t enable) {
        if (!host.IsReady()) return false;
        module = std::make_unique<YWindowsModule>();
        module->InitializeGUI();
        YWindows::GetGlobalSettings().enable = enable;
        YFont::InitializeLibrary();
        scene = std::make_unique<EditorScene>();
        root = new Background(module->GetContextControl());
        new SceneControl(root, *scene);
        meter = new Meter(root);
        root->CreateNativeWindow(YString::Static("bench"), false, {}, root->size, nullptr, true);
        root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(300);
        return (OpenGLDrawerOf(*YWindowSystem::GetRecord(*root)) != nullptr) == (enable != 0);
    }
    ~Editor() {
        delete root;
        scene.reset();
        module.reset();
        YFont::ShutdownLibrary();
    }
};

void EditorFrame(benchmark::State& state) {
    Editor editor;
    if (!editor.Open(int32_t(state.range(0)))) {
        state.SkipWithError("no X server with GLX: run through testing/xvfb-run-test");
        return;
    }
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    for (auto _ : state) {
        editor.root->RequestFullPaint();
        system.InvalidateRect(*editor.root, nullptr);
        system.UpdateWindow(*editor.root);
        system.GetDisplay()->Sync();
    }
}
BENCHMARK(EditorFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void MeterUpdate(benchmark::State& state) {
    Editor editor;
    if (!editor.Open(int32_t(state.range(0)))) {
        state.SkipWithError("no X server with GLX: run through testing/xvfb-run-test");
        return;
    }
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    int32_t frame = 0;
    for (auto _ : state) {
        editor.meter->level = frame++ % 200;
        editor.meter->InvalidateControl();
        editor.root->FlushPendingRepaint();
        system.UpdateWindow(*editor.root);
        system.GetDisplay()->Sync();
    }
}
BENCHMARK(MeterUpdate)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace OpenGLBenchDetail
