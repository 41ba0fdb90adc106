// The value controls' costs under an X server (run the benchmark binary
// through testing/xvfb-run-test), through the software path into the
// window's back buffer and onto the screen (waited for with XSync): a
// pointer move of a drag on a value button until its pixels are repainted,
// a full paint of a panel of 40 value controls (knobs, value buttons,
// switchers, check boxes, labels), and the repaint after one control's
// value changed, which paints only that control, and an XY pad of six
// morph points repainted after a move.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/YHashedString.h"
#include "graphics/YDrawer.h"
#include "graphics/YFont.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YKnob.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YXYPad.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/style/YStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "parameters/YValue.h"
#include "platform/X11Display.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"
#include "testing/YX11TestHost.h"

namespace ValueControlsBenchDetail {

void SetText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

// A style with its fonts in DejaVu Sans and a dark main colour.
std::shared_ptr<YResourceLibrary> Definition() {
    auto library = std::make_shared<YResourceLibrary>();
    YXMLItem& fonts = library->AddSubItem(YString("fonts"));
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"}) {
        YXMLItem& font = fonts.AddSubItem(YString::FromUtf8(name));
        YVariant height;
        height.SetDouble(13);
        font.SetAttribute(YHashedString("height"), height);
        SetText(font.AddSubItem(YString("face")), "name", "DejaVu Sans");
    }
    SetText(*library, "NoColor2ForTextAndShapes", "0");
    SetText(*library, "MainColor2", "283040");
    SetText(*library, "ValueButtonAlpha", "110");
    return library;
}

class Backdrop : public YControl {
public:
    Backdrop(YControl* parent, YPoint extent) : YControl(parent, YString::Static("panel")) {
        size = extent;
        Clear(YControlFlag::GrowToMinimal);
    }
    void Paint(YDrawer& drawer) override {
        drawer.FillRectangle({0, 0, size.x - 1, size.y - 1}, 0xFF283040u, YMixingMode::Copy);
    }
};

// A panel of 800 x 400: 10 knobs, 10 value buttons, 10 switchers, 5 check
// boxes and 5 labels, embedded in a host window.
struct Panel {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YX11TestHost host{800, 400};
    std::unique_ptr<YWindowsModule> module;
    Backdrop* root = nullptr;
    std::vector<YKnob*> knobs;
    YValueButton* dragged = nullptr;
    YXYPad* pad = nullptr;
    int32_t mode = 0;

    template <typename C> C* Place(C* control, YPoint at, YPoint extent) {
        control->position = at;
        control->size = extent;
        control->Clear(YControlFlag::GrowToMinimal);
        return control;
    }
    bool Open() {
        if (!host.IsReady()) return false;
        YFont::InitializeLibrary();
        YWindows::GetGlobalSettings().enable = 0;
        module = std::make_unique<YWindowsModule>();
        auto* style = new YStyle;
        style->SetResources(Definition());
        module->InitializeGUI(nullptr, style);
        style->LoadDefinition(module.get());
        root = new Backdrop(module->GetContextControl(), {800, 400});
        static const char* const modes[] = {"Clean", "Warm", "Hard"};
        static const char* const* const modeList = modes;
        for (int32_t i = 0; i < 10; ++i) {
            auto* knob =
                Place(new YKnob(root, YString(), new YValue(YValueCell<double>(0.1 * i), 0, 1), true),
                      {10 + 78 * i, 10}, {76, 44});
            knob->SetCaption(YLabelRef(YString::Static("Gain"), 24));
            knobs.push_back(knob);
            auto* button =
                Place(new YValueButton(root, YString(), new YValue(YValueCell<double>(0.5), 0, 1), true),
                      {10 + 78 * i, 70}, {76, 22});
            if (i == 0) dragged = button;
            Place(new YSwitcher(root, YString(),
                                new YChoiceValue(YValueCell<int32_t>::Refer(mode), &modeList, 3), true, true),
                  {10 + 78 * i, 100}, {76, 22});
        }
        for (int32_t i = 0; i < 5; ++i) {
            Place(new YCheckBox(root, YString(), YLabelRef(YString::Static("Sidechain"), 24)),
                  {10 + 150 * i, 140}, {140, 20});
            Place(new YLabel(root, YString(), YString::Static("Threshold")), {10 + 150 * i, 170}, {140, 20});
        }
        pad =
            Place(new YXYPad(root, YString(), YString::Static("X"), new YValue(YValueCell<double>(0.3), 0, 1),
                             YString::Static("Y"), new YValue(YValueCell<double>(0.4), 0, 1), true, true, 6),
                  {600, 200}, {180, 180});
        root->CreateNativeWindow(YString::Static("bench"), false, {}, root->size, nullptr, true);
        root->SetHostParent(host.Window());
        root->ShowWindow();
        host.Pump(300);
        return true;
    }
    ~Panel() {
        delete root;
        module.reset();
        YWindows::GetGlobalSettings().Reset();
    }
    // Paints what is pending into the back buffer and onto the screen.
    void Flush() {
        root->PaintPendingNow();
        YGUIBasics::InstalledWindowSystem()->GetDisplay()->Sync();
    }
    void Send(int32_t type, YPoint at) {
        YInputEvent e;
        e.Control = root;
        e.Type = type;
        e.X = at.x;
        e.Y = at.y;
        root->DispatchEvent(e);
    }
};

void PointerMoveToRepaintedPixels(benchmark::State& state) {
    Panel panel;
    if (!panel.Open()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    const YPoint press{40, 80};
    panel.Send(kLeftDown, press);
    int32_t step = 0;
    for (auto _ : state) {
        // Up and down by one pixel: the value moves, the pointer is put back.
        panel.Send(kMouseMove, {press.x, press.y + ((step++ & 1) ? 1 : -1)});
        panel.Flush();
    }
    panel.Send(kLeftUp, press);
    benchmark::DoNotOptimize(panel.dragged->GetValue()->GetNormalized());
}
BENCHMARK(PointerMoveToRepaintedPixels)->Unit(benchmark::kMicrosecond);

void FullPanelOf40Controls(benchmark::State& state) {
    Panel panel;
    if (!panel.Open()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YWindowSystem& system = *YGUIBasics::InstalledWindowSystem();
    for (auto _ : state) {
        panel.root->RequestFullPaint();
        system.InvalidateRect(*panel.root, nullptr);
        system.UpdateWindow(*panel.root);
        system.GetDisplay()->Sync();
    }
}
BENCHMARK(FullPanelOf40Controls)->Unit(benchmark::kMicrosecond);

void OneChangedControlOfThePanel(benchmark::State& state) {
    Panel panel;
    if (!panel.Open()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    YKnob* knob = panel.knobs[4];
    int32_t step = 0;
    for (auto _ : state) {
        knob->SetNormalized((step++ & 1) ? 0.3 : 0.6);
        panel.Flush();
    }
}
BENCHMARK(OneChangedControlOfThePanel)->Unit(benchmark::kMicrosecond);

void XYPadWith6Points(benchmark::State& state) {
    Panel panel;
    if (!panel.Open()) {
        state.SkipWithError("no X server: run through testing/xvfb-run-test");
        return;
    }
    int32_t step = 0;
    for (auto _ : state) {
        // A new position: the weights, six lines and the handle repaint.
        panel.pad->SetNormalized((step++ & 1) ? 0.3 : 0.6);
        panel.Flush();
    }
}
BENCHMARK(XYPadWith6Points)->Unit(benchmark::kMicrosecond);

} // namespace ValueControlsBenchDetail
