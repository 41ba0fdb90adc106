// The textured style's painting through the software path: a 400 x 300
// window of standard elements (caption band, 10 buttons, 5 check boxes, a
// scroll bar and a list frame on a panel), every control's background and
// decoration as the paint dispatch asks for them; and a tinted state image
// painted from its tint cache against its first, uncached paint (the copy
// made and tinted each time). No X server: the controls have no window and
// the style is given its definition directly.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "graphics/YOffsetDrawer.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/style/YStyleElement.h"
#include "gui/style/YStyledControl.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"

namespace StylePaintingBenchDetail {

// Shape-only elements with gradients and rounded corners, as a pack drawn
// for the main colours would have them.
std::string Definition() {
    // The result begins with a space, so it can follow an element's name or its last attribute
    // directly. The caller closes the element.
    const auto shape = [](const char* colour, const char* outline) {
        return std::string(" gradient=\"16\" cornertype=\"Round\" cornersize=\"3\" color=\"") + colour +
               "\" rectanglecolor=\"" + outline + "\"";
    };
    std::string fonts = "<fonts>";
    // Each name becomes one element, such as <bold height="10"><face name="DejaVu Sans"/></bold>.
    // The caption below refers to bold by that name.
    for (const char* name : {"normal", "bold", "italic", "small", "large1", "large2", "large3"})
        fonts += std::string("<") + name + " height=\"10\"><face name=\"DejaVu Sans\"/></" + name + ">";
    fonts += "</fonts>";
    return "<style>" + fonts + "<window><image borderx=\"4\" bordery=\"4\"><normal" +
           shape("2B3038", "101418") +
           "/></image><normalcaption captionheight=\"22\" captionfont=\"bold\"><normal" +
           shape("28507A", "00000000") +
           "/></normalcaption></window><panel><image borderx=\"6\" bordery=\"6\"><normal" +
           shape("353B45", "1E2228") + "/></image></panel><button><image><normal" +
           shape("4A5260", "202428") + "/><hl" + shape("5A6A80", "202428") +
           "/></image></button><checkbox><on><normal width=\"12\" height=\"12\"" + shape("70C070", "101010") +
           "/></on><off><normal width=\"12\" height=\"12\"" + shape("20242A", "808890") +
           "/></off></checkbox><edit><image><normal" + shape("14181C", "606870") +
           "/></image></edit><hscrollbar><image><normal" + shape("1E2228", "00000000") +
           "/></image><locator><normal" + shape("707888", "00000000") + "/></locator></hscrollbar>" +
           "<controlcheckbox iconon=\"a\" iconoff=\"b\" icongrayed=\"c\"/></style>";
}

// Stands in for a real control: it answers the style's questions about check state and locator
// with fixed values, so no window or input is needed.
class Standard : public YControl, public YStyledControl {
public:
    Standard(YControl* parent, int32_t type, YPoint at, YPoint extent, int32_t check = 0)
        : YControl(parent, YString::Static("c")), check(check) {
        controlType = type;
        position = at;
        size = extent;
    }
    int32_t GetCheckState() const override { return check; }
    // The same span for every type; it lies within the 220 units of the scroll bar's width.
    YPoint GetLocatorSpan() const override { return {60, 119}; }
    int32_t check;
};

// Holds the style, the control tree and the bitmap painted on. The style is declared before root,
// so it's destroyed after the controls it paints.
struct Window {
    YTexturedStyle style;
    std::unique_ptr<YControl> root = std::make_unique<YControl>(nullptr, YString::Static("window"));
    // Controls with their positions in the window, in painting order: a parent is added before its
    // children, or its background would cover them.
    std::vector<std::pair<YControl*, YPoint>> controls;
    YBitmap target{400, 300};

    Window() {
        // Comes before the definition is loaded, because that names font faces.
        YFont::InitializeLibrary();
        auto library = std::make_shared<YResourceLibrary>();
        // A named local, because the stream is given a pointer to these characters and they must
        // live until the XML is read.
        const std::string text = Definition();
        YMemoryStream stream(const_cast<char*>(text.data()), int64_t(text.size()));
        YXMLDocument::LoadXMLText(*library, stream);
        // The library has to be filled and set first, as it's where LoadDefinition finds the
        // style.
        style.SetResources(library);
        style.LoadDefinition(nullptr);
        root->controlType = 2;
        root->size = {400, 300};
        root->captionType = 2;
        root->caption = YString("Standard elements");
        // Ends at 8 + 384 = 392 across and 30 + 262 = 292 down, leaving a margin of 8 at the right
        // and bottom of the window.
        auto* panel = new Standard(root.get(), 3, {8, 30}, {384, 262});
        Add(root.get(), {0, 0});
        Add(panel, {8, 30});
        // Two rows of five: i = 7 gives column 2, row 1 and so {158, 40} in the panel. The last
        // column ends at 306 + 70 = 376, inside the panel's 384.
        for (int32_t i = 0; i < 10; ++i)
            Add(new Standard(panel, 8, {10 + (i % 5) * 74, 10 + (i / 5) * 30}, {70, 24}), {0, 0});
        // i % 3 gives the check states 0, 1, 2, 0, 1, so each state is painted at least once.
        for (int32_t i = 0; i < 5; ++i)
            Add(new Standard(panel, 10, {10, 80 + i * 24}, {120, 20}, i % 3), {0, 0});
        Add(new Standard(panel, 15, {150, 80}, {220, 12}), {0, 0});
        Add(new Standard(panel, 17, {150, 100}, {220, 140}), {0, 0});
    }
    // Sums the positions of the control and all its parents: the button at {158, 40} in the panel
    // at {8, 30} lands at {166, 70}, plus the root's own position. The sum is taken once, so a
    // control moved or given a new parent later would still be painted at its old place.
    void Add(YControl* c, YPoint) {
        YPoint at = c->position;
        for (YControl* p = c->GetParent(); p; p = p->GetParent())
            at = {at.x + p->position.x, at.y + p->position.y};
        controls.push_back({c, at});
    }
    void Paint() {
        YDrawerToYBitmap drawer(&target);
        for (auto& [c, at] : controls) {
            style.PaintBackground(*c);
            // Shifts the drawing so that the style can paint each control from {0, 0}.
            YOffsetDrawer offset(&drawer, at, c->size.x, c->size.y);
            // The clip's right and bottom edges are inclusive: a 70 x 24 button gives {0, 0, 69,
            // 23}.
            offset.SetClipRect({0, 0, c->size.x - 1, c->size.y - 1});
            style.PaintDecoration(*c, offset);
        }
    }
};

void BM_StyleWindowOfStandardElements(benchmark::State& state) {
    // Built outside the loop, so parsing the definition and making the controls aren't timed.
    // Later iterations paint over the same bitmap, which isn't cleared between them.
    Window w;
    for (auto _ : state) {
        w.Paint();
        benchmark::DoNotOptimize(w.target.GetPixels());
    }
    state.SetLabel("400 x 300, software");
}
BENCHMARK(BM_StyleWindowOfStandardElements)->Unit(benchmark::kMicrosecond);

// A 48 x 48 state image of a colorized control.
struct Tinted {
    YStyleStateImage state;
    YControl control{nullptr, YString::Static("tinted")};
    YBitmap target{48, 48};
    Tinted() {
        state.colorChange.colorizeAmount = 200;
        YBitmap& b = state.images.Add().bitmap;
        b.Create(48, 48);
        // Opaque pixels that differ by column and row. The largest value, 47 * 5 = 235, fits in
        // eight bits; a side above 52 would spill into the next channel. At x = 10, y = 20 the
        // pixel is 0xFF326400.
        for (int32_t y = 0; y < 48; ++y)
            for (int32_t x = 0; x < 48; ++x)
                b.At(x, y) = 0xFF000000u | uint32_t(x * 5) << 16 | uint32_t(y * 5) << 8;
        control.colorize = 0xFFC04020u;
    }
    // The rectangle's edges are inclusive, so 0 to 47 covers all 48 pixels and the image is
    // painted at its own size.
    void Paint() {
        YDrawerToYBitmap drawer(&target);
        state.Paint(control, drawer, YRect{0, 0, 47, 47}, 255, true);
    }
};

void BM_StyleTintUncached(benchmark::State& state) {
    Tinted t;
    for (auto _ : state) {
        // Drops the tint kept by the previous paint; without this, only the first iteration would
        // make one and the rest would measure the cached case. The clearing itself is timed too.
        t.state.images[0].tints.Clear();
        t.Paint();
        benchmark::DoNotOptimize(t.target.GetPixels());
    }
}
BENCHMARK(BM_StyleTintUncached)->Unit(benchmark::kMicrosecond);

void BM_StyleTintCached(benchmark::State& state) {
    Tinted t;
    // Fills the cache before timing starts. The control's colour and the image then stay
    // unchanged, so the timed paints can reuse that tint.
    t.Paint();
    for (auto _ : state) {
        t.Paint();
        benchmark::DoNotOptimize(t.target.GetPixels());
    }
}
BENCHMARK(BM_StyleTintCached)->Unit(benchmark::kMicrosecond);

} // namespace StylePaintingBenchDetail
