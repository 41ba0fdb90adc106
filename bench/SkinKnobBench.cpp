// One frame of a skinned film-strip knob with its value text inside, painted
// by the software drawer into a bitmap (the work of one repaint while the
// knob is dragged).
#include <benchmark/benchmark.h>

#include <memory>

#include "core/YHashedString.h"
#include "graphics/YFont.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YWindowsModule.h"
#include "gui/skin/YSkinKnob.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "testing/YScopedUserFolders.h"
#include "testing/YTemporaryFolder.h"

namespace {

void SetSkinText(YXMLItem& item, const char* key, const char* text) {
    YVariant v;
    v.SetText(YString::FromUtf8(text));
    item.SetAttribute(YHashedString(key), v);
}

void SkinKnobFrameWithValueText(benchmark::State& state) {
    YTemporaryFolder folder;
    YScopedUserFolders users{folder};
    YFont::InitializeLibrary();
    YWindowsModule module;
    module.InitializeGUI();
    // A 64-pixel knob of 64 frames, each a shaded square.
    YImageRegistry registry;
    auto entry = std::make_unique<YImageEntry>();
    entry->loaded = true;
    entry->bitmap.Create(64, 64 * 64);
    for (int32_t y = 0; y < 64 * 64; ++y)
        for (int32_t x = 0; x < 64; ++x)
            entry->bitmap.At(x, y) = 0xFF000000u | uint32_t(y / 64 * 4) << 16 | uint32_t(x * 4);
    registry.Set(YString("knob"), entry.release());
    YControl panel(module.GetContextControl(), YString("panel"));
    auto* value = new YValue(YValueCell<double>(0.5), 0, 1);
    YSkinKnob knob(&panel, YString("gain"), value, true);
    YXMLItem parent;
    YXMLItem& element = parent.AddSubItem(YString("control"));
    SetSkinText(element, "image", "knob");
    SetSkinText(element, "unitsinside", "1");
    SetSkinText(element, "unitsinsidecolor", "FFFFFF");
    SetSkinText(element, "fontheight", "13");
    knob.ReadSkin(element, &registry);
    YBitmap target;
    target.Create(knob.size.x, knob.size.y);
    YDrawerToYBitmap drawer(&target);
    knob.Paint(drawer);
    int32_t white = 0;
    for (int32_t y = 0; y < target.GetHeight(); ++y)
        for (int32_t x = 0; x < target.GetWidth(); ++x) white += (target.At(x, y) & 0xFFFFFF) == 0xFFFFFF;
    if (!white) {
        state.SkipWithError("the knob painted no value text");
        return;
    }
    double v = 0;
    for (auto _ : state) {
        // A new value each time: a new frame and a new text.
        v = v > 0.99 ? 0 : v + 0.013;
        value->SetNormalized(v);
        knob.Paint(drawer);
        benchmark::DoNotOptimize(target.At(32, 32));
    }
}
BENCHMARK(SkinKnobFrameWithValueText)->Unit(benchmark::kMicrosecond);

} // namespace
