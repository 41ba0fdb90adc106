/*
 * Runs the envelope editors and the envelope menu on a real X display and checks that their preset
 * bars load, step and mix saved curves, and that the menu stays inside the work area at several
 * style sizes. The tests build one stack in one order: X host, preset folders, installed preset
 * service, font library, a style with its settings loaded, the windows module that takes the
 * style, and then the controls. Results are read through objects shared with the controls, such as
 * the envelope and the selection vector, or from window rectangles. Menus live in an inner block
 * so that they are gone before their editor is deleted. A completed test uninstalls the service
 * last, because the service object sits on the test's own stack.
 */
#include "editor/presets/YEnvelopePresetBars.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "editor/presets/YPresetsBar.h"
#include "graphics/YBitmap.h"
#include "graphics/YFont.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/controls/YSelector.h"
#include "gui/core/ControlTimer.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindowsModule.h"
#include "gui/graph/YEnvelopeEditor.h"
#include "gui/graph/YEnvelopeEditorGraph.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/layouts/YFlowLayout.h"
#include "gui/style/YTexturedStyle.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLItem.h"
#include "parameters/envelope/YEnvelope.h"
#include "platform/X11TestInput.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "testing/YBuiltInStylePack.h"
#include "testing/YDialogTestSupport.h"
#include "testing/YPresetTestClient.h"
#include "testing/YTestDeadline.h"
#include "testing/YX11TestHost.h"

namespace YEnvelopePresetBarsTestsDetail {

// Shorthand for the ids, titles and preset names below, so that plain literals can be passed where
// a YString is wanted.
YString T(const char* text) {
    return YString::ConstructAnsi(text);
}

// Looks up an item by id and returns null when there is none, which lets a test assert that an
// item is absent. Ids need not be unique: the menu lists Random twice, and the first match, the
// one ahead of Presets, is what this returns.
YSwitchItem* Item(const YControl& control, const char* id) {
    for (int32_t i = 0; i < control.GetItemCount(); ++i)
        if (control.GetItem(i)->id == T(id)) return control.GetItem(i);
    return nullptr;
}

// Lists the ids in item order, duplicates included, so one comparison checks presence, order and
// count of a bar's items together.
std::vector<std::string> Ids(const YControl& control) {
    std::vector<std::string> ids;
    for (int32_t i = 0; i < control.GetItemCount(); ++i) ids.push_back(control.GetItem(i)->id.ToUtf8());
    return ids;
}

// Calls the item's handler directly, with no pointer event. A failed ASSERT here leaves only this
// helper, so the calling test carries on to its next line; the null and empty-handler checks keep
// the call below from crashing.
void Click(YSwitchItem* item) {
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->click);
    item->click(*item);
}

// The tests read y0 back as the y of point 0 and y1 as the y of point 1, so distinct pairs tell
// the saved curves apart.
void SetCurve(YEnvelope& envelope, double y0, double y1) {
    envelope.SetLine(y0, y1);
}

bool SamePixels(const YBitmap& a, const YBitmap& b) {
    // Sizes are compared before pixels, since the comparison below reads as many elements from b
    // as a holds. A bitmap without pixels equals nothing, not even another one without pixels.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || !a.GetPixels() || !b.GetPixels())
        return false;
    // Both factors are widened before the multiplication so that the product is not computed in 32
    // bits. The pixels are read as one run of width times height elements, row after row.
    const size_t count = size_t(a.GetWidth()) * size_t(a.GetHeight());
    return std::equal(a.GetPixels(), a.GetPixels() + count, b.GetPixels());
}

// Two curves saved from the editor control's collection; the bar's arrows
// step between them and the shown curve follows. A preset saved in one
// editor loads in the editor window, and each editor's bar leaves with it.
TEST(YEnvelopePresetBarsScreenTests, TheBarsArrowsStepBetweenSavedCurves) {
    YX11TestHost host(420, 320);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    // Installed ahead of the editor, whose bar items are looked up straight after its
    // construction. The pointer is to a local, so the null install at the end of the test has to
    // run while the service still exists.
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    style->SetResources(LoadBuiltInStylePack());
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);

    // The editor gets this envelope by address, so loading a preset shows up in it directly and
    // the checks below need not ask the editor. It has to outlive the editor, which is deleted
    // explicitly before the scope ends.
    YEnvelope curve;
    SetCurve(curve, 0.1, 0.9);
    auto* editor =
        new YEnvelopeEditorGraph(module.GetContextControl(), T("Shape"), &curve, T("Shape"), 220, 1);
    YPresetManager* collection = service.GetCollection(*editor);
    ASSERT_NE(collection, nullptr);
    EXPECT_EQ(collection->GetPresetType(), YEnvelopePresetService::kPresetType);
    ASSERT_NE(Item(*editor, "Previous"), nullptr);
    EXPECT_EQ(Item(*editor, "Copy"), nullptr) << "the control has no clipboard bar";
    EXPECT_EQ(Ids(*editor), (std::vector<std::string>{"Presets", "Previous", "Next", "Random"}));
    // AddPreset is given just a name and stores what the curve holds at that moment, so the order
    // matters: Rise is saved at 0.1 to 0.9, then Fall at 0.8 to 0.2. The last change, to 0.5 and
    // 0.5, is not saved and matches neither preset, so the first step has to alter both the points
    // and the picture.
    ASSERT_TRUE(collection->AddPreset(T("Rise")));
    SetCurve(curve, 0.8, 0.2);
    ASSERT_TRUE(collection->AddPreset(T("Fall")));
    SetCurve(curve, 0.5, 0.5);

    // The size is set first because it is passed on to the native window. It equals the host's 420
    // x 320, so the editor fills the window that Capture reads.
    editor->size = {420, 320};
    editor->Clear(YControlFlag::AutoSaveState);
    editor->CreateNativeWindow(T("Shape"), false, {}, editor->size, nullptr, true);
    ASSERT_TRUE(editor->SetHostParent(host.Window()));
    editor->ShowWindow();
    editor->Relayout();
    host.Pump(300);
    // Baseline with the level 0.5 line, taken before any step; the picture after the first Next is
    // compared with it.
    const YBitmap flat = host.Capture();

    Click(Item(*editor, "Next"));
    // Fatal rather than an expectation, because the next lines index points 0 and 1.
    ASSERT_EQ(curve.GetPointCount(), 2);
    EXPECT_DOUBLE_EQ(curve.GetPoint(0).y, 0.1);
    EXPECT_DOUBLE_EQ(curve.GetPoint(1).y, 0.9);
    host.Pump(300);
    const YBitmap rise = host.Capture();
    host.SaveScreenshot(rise, "EnvelopePresetsRise");
    EXPECT_FALSE(SamePixels(flat, rise)) << "the shown curve changes";

    // The second step reaches Fall, 0.8 to 0.2, and Previous then goes back to Rise. One value is
    // enough after the step back: point 0 is 0.1 in Rise and 0.8 in Fall.
    Click(Item(*editor, "Next"));
    EXPECT_DOUBLE_EQ(curve.GetPoint(0).y, 0.8);
    EXPECT_DOUBLE_EQ(curve.GetPoint(1).y, 0.2);
    Click(Item(*editor, "Previous"));
    EXPECT_DOUBLE_EQ(curve.GetPoint(0).y, 0.1);
    host.Pump(300);
    host.SaveScreenshot(host.Capture(), "EnvelopePresetsStepBack");

    // The window editor: its own collection of the same type, with the clipboard bar.
    YEnvelope other;
    // Level at 0.3, a value that no saved curve contains, so reading 0.1 after the step can only
    // come from Rise.
    SetCurve(other, 0.3, 0.3);
    auto* window = new YEnvelopeEditor(editor, T("EnvelopeEditor"), T("Envelope"), other);
    YPresetManager* windowPresets = service.GetCollection(*window);
    ASSERT_NE(windowPresets, nullptr);
    // The two managers are different objects, yet Next in the window finds a curve that was added
    // through the first one. What they share is the stored presets of the common type, not the
    // manager.
    ASSERT_NE(windowPresets, collection);
    EXPECT_NE(Item(*window, "Copy"), nullptr);
    Click(Item(*window, "Next"));
    EXPECT_DOUBLE_EQ(other.GetPoint(0).y, 0.1) << "a preset saved in one editor loads in another";
    window->ShowModeless();
    host.Pump(300);
    host.SaveScreenshot(YDialogTest::CaptureWindow(host, *window), "EnvelopeEditorWindowPresets");
    delete window;
    EXPECT_EQ(service.GetCollection(*window), nullptr);
    delete editor;
    EXPECT_EQ(service.GetBar(*editor), nullptr);
    YEnvelopePresetService::Install(nullptr);
}

// The envelope menu carries the presets and the clipboard bar; a preset
// loaded from its bar replaces the points, and the menu's selection is
// taken again so it never holds a point that is gone.
TEST(YEnvelopePresetBarsScreenTests, AMenuLoadTakesTheSelectionAgain) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    style->SetResources(LoadBuiltInStylePack());
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    YEnvelopeGraph graph;
    auto* editor = new YGraphEditor(module.GetContextControl(), T("graph"));
    // The plot area is laid out after the size is known and before the graph is added. The graph
    // is a local of the test, and the editor is deleted while it still exists.
    editor->size = {447, 323};
    editor->LayoutPlotArea();
    editor->AddGraph(&graph, true);
    YEnvelope& envelope = *graph.GetEnvelope();
    // The two-point line that both presets below will store.
    envelope.SetLine(0.2, 0.6);
    {
        // A separate manager fills the collection before the menu exists. It ends with this block,
        // so what the menu loads later comes from the stored presets and not from this object.
        YPresetManager saver;
        struct Client : YPresetClient {
            YEnvelopeGraph* g;
            // The base class writes its part first, then the graph adds its own to the same item.
            // If the base fails, the short circuit leaves the graph unwritten and the failure
            // reaches AddPreset.
            bool SavePreset(YXMLItem& p, int32_t n, bool q, const YString& name) override {
                return YPresetClient::SavePreset(p, n, q, name) && g->SavePreset(p);
            }
        } client;
        client.g = &graph;
        // The type has to be the one the service's collections use, otherwise the menu's bar would
        // not find these presets.
        saver.SetPresetType(&client, YString::Static(YEnvelopePresetService::kPresetType), YString());
        // Both presets hold the same curve from 0.2 to 0.6. The outcome of Next therefore does not
        // depend on which of them it lands on.
        ASSERT_TRUE(saver.AddPreset(T("Line")));
        ASSERT_TRUE(saver.AddPreset(T("Same line")));
    }
    // Adds points at x = 0.1, 0.3, 0.5, 0.7 and 0.9 to the two of the line, which makes seven. The
    // envelope now differs in count from the presets, so a load is recognised by the count alone.
    for (int32_t i = 0; i < 5; ++i) envelope.AddPoint(0.1 + 0.2 * i, 0.9);
    envelope.Update();
    ASSERT_EQ(envelope.GetPointCount(), 7);
    std::vector<YEnvelopePoint*> selection;
    // The vector holds pointers to the envelope's own points, not copies, which is why replacing
    // the points makes its contents stale.
    graph.CollectSelection(selection);
    ASSERT_EQ(selection.size(), 7u);
    {
        // The test keeps reading this same vector after each click: the menu updates it in place,
        // so it has to outlive the menu.
        YEnvelopeGraphMenu menu(editor, graph, {0, 0}, selection, true);
        ASSERT_NE(service.GetCollection(menu), nullptr);
        EXPECT_EQ(Ids(menu), (std::vector<std::string>{"Random", "Presets", "Previous", "Next", "Random",
                                                       "Copy", "Paste"}));
        // Loading takes the envelope from seven points to two. The selection has to shrink with it
        // and point at the two new points, which the address comparisons below check.
        Click(Item(menu, "Next"));
        ASSERT_EQ(envelope.GetPointCount(), 2);
        EXPECT_DOUBLE_EQ(envelope.GetPoint(1).y, 0.6);
        // The size is asserted before indexing, as a stale or emptied selection would make the
        // next two reads invalid.
        ASSERT_EQ(selection.size(), 2u);
        EXPECT_EQ(selection[0], &envelope.GetPoint(0));
        EXPECT_EQ(selection[1], &envelope.GetPoint(1));
        // The Random button mixes the stored curves into new points: the
        // selection is taken again from them.
        for (int32_t i = 0; i < 5; ++i) envelope.AddPoint(0.15 + 0.1 * i, 0.1);
        // The points were added behind the menu's back, so the selection is collected by hand
        // here. It held two pointers and must now hold seven, not nine: CollectSelection replaces
        // the contents and does not append.
        envelope.Update();
        graph.CollectSelection(selection);
        ASSERT_EQ(selection.size(), 7u);
        Click(Item(menu, "Random"));
        EXPECT_LT(envelope.GetPointCount(), 7) << "the points come from the two-point presets";
        // The exact number of points after Random is left open; what has to hold is that the
        // selection has one entry per point, in the envelope's order.
        ASSERT_EQ(int32_t(selection.size()), envelope.GetPointCount());
        for (int32_t i = 0; i < envelope.GetPointCount(); ++i)
            EXPECT_EQ(selection[size_t(i)], &envelope.GetPoint(i)) << i;
    }
    // The menu was built on this editor and has already gone with the block above.
    delete editor;
    YEnvelopePresetService::Install(nullptr);
}

// The menu of a selection, with its presets bar in its caption, in the
// built-in style: it fits a 1280-pixel screen.
TEST(YEnvelopePresetBarsScreenTests, TheMenuFitsA1280PixelScreen) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    style->SetResources(LoadBuiltInStylePack());
    style->LoadSettings(YXMLItem());
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    YEnvelopeGraph graph;
    auto* editor = new YGraphEditor(module.GetContextControl(), T("graph"));
    editor->size = {447, 323};
    editor->LayoutPlotArea();
    editor->AddGraph(&graph, true);
    YEnvelope& envelope = *graph.GetEnvelope();
    // The x values run from 0 to 1 in sixths and the y values from 0.2 to 0.8. Dividing by 6.0
    // matters: an integer division would put the first six points all at x = 0.
    for (int32_t i = 0; i < 7; ++i) envelope.AddPoint(i / 6.0, 0.2 + 0.1 * i);
    envelope.Update();
    std::vector<YEnvelopePoint*> selection;
    graph.CollectSelection(selection);
    {
        YEnvelopeGraphMenu menu(editor, graph, {0, 0}, selection, true);
        ASSERT_NE(menu.curvatureSelector, nullptr);
        ASSERT_NE(service.GetBar(menu), nullptr);
        // The minimal size is computed first, because both the width check and the SetSize call
        // read it.
        menu.ComputeMinimalSize();
        EXPECT_LT(menu.minimalSize.x, 1280) << "the menu's width";
        menu.SetSize(menu.minimalSize.x, menu.minimalSize.y);
        menu.SetPositionInWorkArea({0, 0});
        menu.ShowWindow();
        // Waits for the window to become visible, with a limit, then pumps some more so that
        // pending events are handled before the repaint and the capture.
        host.Pump(2000, [&] { return menu.IsWindowVisible(); });
        host.Pump(400);
        menu.RepaintNow();
        host.SaveScreenshot(YDialogTest::CaptureWindow(host, menu), "EnvelopeMenuPresets");
        // The caption band shows the presets bar.
        YSwitchItem* presets = Item(menu, "Presets");
        ASSERT_NE(presets, nullptr);
        ASSERT_NE(presets->button, nullptr);
        // The item alone does not prove that the bar is shown: its button has to exist, be visible
        // along with its parents and have a width.
        EXPECT_TRUE(presets->button->IsVisibleInTree());
        EXPECT_GT(presets->button->size.x, 0);
        // Every kind keeps a cell of its own, its picture above its name.
        const YSelector& kinds = *menu.curvatureSelector;
        // One cell per point type, so a kind missing from the selector fails here before the
        // geometry is looked at.
        ASSERT_EQ(kinds.GetItemCount(), kEnvelopePointTypeCount);
        for (int32_t i = 0; i < kinds.GetItemCount(); ++i) {
            const YRect cell = kinds.GetItem(i).rect;
            EXPECT_GE(cell.Width(), 48) << i;
            EXPECT_GE(cell.Height(), 48 + 10) << i;
            // Compares each pair once. Edges are inclusive, so cells spanning 0 to 47 and 48 to 95
            // touch without overlapping, hence the strict comparisons.
            for (int32_t j = 0; j < i; ++j) {
                const YRect other = kinds.GetItem(j).rect;
                EXPECT_TRUE(cell.x1 > other.x2 || other.x1 > cell.x2 || cell.y1 > other.y2 ||
                            other.y1 > cell.y2)
                    << i << " overlaps " << j;
            }
        }
    }
    delete editor;
    YEnvelopePresetService::Install(nullptr);
}

// Turns a position and size into a rectangle whose right and bottom edges are the last pixels
// covered. Position 40,30 with size 640 x 400 gives 40,30 to 679,429. A zero size gives an edge
// one before the start.
YRect Rect(YPoint at, YPoint size) {
    return {at.x, at.y, at.x + size.x - 1, at.y + size.y - 1};
}

// A rectangle counts as inside itself, so a window that fills the work area exactly passes.
bool Inside(const YRect& inner, const YRect& outer) {
    return inner.x1 >= outer.x1 && inner.y1 >= outer.y1 && inner.x2 <= outer.x2 && inner.y2 <= outer.y2;
}

// True when a whole column or row boundary separates the two. With inclusive edges, 0 to 9 and 10
// to 19 are apart, while 0 to 10 and 10 to 19 share pixel 10 and are not.
bool Apart(const YRect& a, const YRect& b) {
    return a.x1 > b.x2 || b.x1 > a.x2 || a.y1 > b.y2 || b.y1 > a.y2;
}

// Every shown control below the window lies inside the screen rectangle
// given for the window's client origin and inside its parent, and no two
// children of one parent overlap.
void ExpectEntriesInside(const YControl& parent, YPoint origin, const YRect& screen) {
    std::vector<std::pair<YRect, std::string>> placed;
    for (int32_t i = 0; i < parent.GetChildCount(); ++i) {
        const YControl& child = *parent.GetChild(i);
        // A hidden or empty child is skipped together with everything below it, since the
        // recursion comes later in the loop.
        if (!child.IsVisibleInTree() || child.size.x <= 0 || child.size.y <= 0) continue;
        const std::string name = child.GetId().ToUtf8();
        // Two coordinate systems are in use: totalPosition, counted from the window, plus the
        // window's origin gives the screen position, while position, counted from the parent, is
        // enough to compare siblings with each other.
        const YRect onScreen =
            Rect({origin.x + child.totalPosition.x, origin.y + child.totalPosition.y}, child.size);
        EXPECT_TRUE(Inside(onScreen, screen)) << name << " at " << onScreen.x1 << "," << onScreen.y1 << " to "
                                              << onScreen.x2 << "," << onScreen.y2;
        const YRect own = Rect(child.position, child.size);
        for (const auto& [other, otherName] : placed)
            EXPECT_TRUE(Apart(own, other)) << name << " overlaps " << otherName;
        // Recorded after the comparison so that a child is not tested against itself; later
        // siblings are then compared with it.
        placed.emplace_back(own, name);
        // The origin and bounds are passed on unchanged because totalPosition already includes the
        // offsets of the parents.
        ExpectEntriesInside(child, origin, screen);
    }
}

// Above about 105 % the menu's rows are wider than a 1280-pixel screen: in
// a 1280 x 1024 work area the rows flow into more lines, the paragraphs of
// the described boxes wrap and the kinds take more rows, up to 200 %. The
// kind cells keep their size, nothing overlaps and every entry lies inside
// the work area, with the menu opened near its bottom right corner.
TEST(YEnvelopePresetBarsScreenTests, TheMenuFitsA1280PixelWorkAreaAtEveryStyleSize) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    // Given as position and size, and read back further down as the inclusive rectangle 0,0 to
    // 1279,1023.
    X11TestInput::SetWorkArea(host.Display(), 0, 0, 1280, 1024);
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    const struct {
        double resize;
        bool wraps; // the one-line menu is wider than 1280
        const char* screenshot;
    } cases[] = {{1.0, false, nullptr},
                 {1.25, true, nullptr},
                 {1.5, true, "EnvelopeMenuAt150Percent"},
                 {2.0, true, "EnvelopeMenuAt200Percent"}};
    // Each size gets a style, module, graph and menu of its own, because the Resize setting is
    // read when the style loads its settings, before any control is built.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resize);
        auto* style = new YTexturedStyle;
        style->SetResources(LoadBuiltInStylePack());
        YXMLItem settings;
        YVariant resize;
        resize.SetDouble(c.resize);
        settings.SetAttribute(YHashedString("Resize"), resize);
        style->LoadSettings(settings);
        YWindowsModule module;
        module.InitializeGUI(nullptr, style);
        YEnvelopeGraph graph;
        auto* editor = new YGraphEditor(module.GetContextControl(), T("graph"));
        editor->size = {447, 323};
        editor->LayoutPlotArea();
        editor->AddGraph(&graph, true);
        YEnvelope& envelope = *graph.GetEnvelope();
        for (int32_t i = 0; i < 7; ++i) envelope.AddPoint(i / 6.0, 0.2 + 0.1 * i);
        envelope.Update();
        std::vector<YEnvelopePoint*> selection;
        graph.CollectSelection(selection);
        {
            YEnvelopeGraphMenu menu(editor, graph, {0, 0}, selection, true);
            ASSERT_NE(menu.curvatureSelector, nullptr);
            YSelector& kinds = *menu.curvatureSelector;
            menu.ComputeMinimalSize();
            // Measured before any fitting, as the Fit calls below change minimalSize. It serves as
            // the reference for whether the menu wraps and for the size that has to come back.
            const int32_t oneLine = menu.minimalSize.x;
            // While the kinds stand in one row, the preferred width divided by the number of kinds
            // is the width of one cell. The later checks use it as the least size a cell may have
            // after the rows are rearranged.
            const YPoint cell{kinds.GetPreferredSize().x / kEnvelopePointTypeCount,
                              kinds.GetPreferredSize().y};
            EXPECT_EQ(oneLine > 1280, c.wraps) << "the least width in one line: " << oneLine;
            const YPoint oneLineSize = menu.minimalSize;

            YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
            ASSERT_NE(system, nullptr);
            // Leaves only 79 pixels to the right and 23 below inside the area, so a menu opened
            // exactly at this point could not fit and has to be moved back.
            const YPoint corner{1200, 1000};
            const YRect area = system->GetWorkAreaAtPoint(&corner);
            ASSERT_EQ(area, (YRect{0, 0, 1279, 1023}));
            // Fitting is undone as a whole: after the narrowest menu, a wide
            // enough width gives the one-line menu back.
            menu.FitToWidth(1);
            menu.FitToWidth(8000);
            EXPECT_EQ(menu.minimalSize, oneLineSize);
            // Fitting comes before positioning, since where the window can go depends on the size
            // it ends up with.
            menu.FitToWorkArea(area);
            EXPECT_LE(menu.minimalSize.x, 1280) << "the least width, fitted";
            EXPECT_LE(menu.minimalSize.y, 1024) << "the least height, fitted";
            if (!c.wraps) {
                EXPECT_EQ(menu.minimalSize.x, oneLine) << "a menu that fits keeps its rows";
                for (YFlowLayout* row : menu.flowRows) EXPECT_EQ(row->GetLineCount(), 1);
            }
            menu.SetPositionInWorkArea(corner);
            menu.ShowWindow();
            host.Pump(2000, [&] { return menu.IsWindowVisible(); });
            host.Pump(400);
            menu.RepaintNow();
            const YRect window = system->GetWindowRect(menu);
            EXPECT_TRUE(Inside(window, area))
                << window.x1 << "," << window.y1 << " to " << window.x2 << "," << window.y2;
            // The entries are checked against the window's own rectangle. With the check before,
            // that the window lies in the work area, this places every shown entry in the work
            // area too.
            ExpectEntriesInside(menu, {window.x1, window.y1}, window);

            // The two described boxes of the first row still share it.
            const YRect drawing = Rect(menu.drawingModeBox->position, menu.drawingModeBox->size);
            const YRect locked = Rect(menu.lockedBox->position, menu.lockedBox->size);
            // Beside means that Locked starts right of the last column of Drawing mode; the next
            // check asks that their vertical spans share at least one row.
            EXPECT_GT(locked.x1, drawing.x2) << "Locked beside Drawing mode";
            EXPECT_TRUE(locked.y1 <= drawing.y2 && drawing.y1 <= locked.y2) << "in one line";
            // Every kind keeps a cell of at least its one-row size, inside the
            // selector, apart from the others.
            ASSERT_EQ(kinds.GetItemCount(), kEnvelopePointTypeCount);
            const YRect client = kinds.clientRect;
            for (int32_t i = 0; i < kinds.GetItemCount(); ++i) {
                const YRect r = kinds.GetItem(i).rect;
                // The measured cell size grows with the style, so at the larger sizes it can
                // exceed the floors of 48 and 58, which are those of the 1280-pixel test. The
                // larger of the two applies.
                EXPECT_GE(r.Width(), std::max(cell.x, 48)) << i;
                EXPECT_GE(r.Height(), std::max(cell.y, 58)) << i;
                EXPECT_TRUE(Inside(r, client)) << i;
                for (int32_t j = 0; j < i; ++j)
                    EXPECT_TRUE(Apart(r, kinds.GetItem(j).rect)) << i << " overlaps " << j;
            }
            if (c.screenshot) host.SaveScreenshot(YDialogTest::CaptureWindow(host, menu), c.screenshot);
        }
        delete editor;
    }
    // Replaces the 1280 x 1024 area with a zero-sized one, so that the setting does not stay on
    // the display after the test.
    X11TestInput::SetWorkArea(host.Display(), 0, 0, 0, 0);
    YEnvelopePresetService::Install(nullptr);
}

// A screen too small for the menu even with every row flowed (640 x 400,
// and 1280 x 800 at 200 %): the window takes the work area's height,
// wherever the click was, and its rows and panels scroll between the
// caption and the Close row, so that nothing is placed off the screen and
// the last row can be scrolled into view.
TEST(YEnvelopePresetBarsScreenTests, AMenuTooLargeForTheScreenStaysOnIt) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    // The first two areas are 640 x 400 but start at 40,30, so a placement that assumes the origin
    // is 0,0 falls outside them.
    const struct {
        double size;
        YRect area;
        bool sideways; // something that does not flow is wider than the area
        const char* screenshot;
    } cases[] = {{1.0, {40, 30, 679, 429}, false, "EnvelopeMenuScrolled"},
                 {2.0, {40, 30, 679, 429}, true, "EnvelopeMenuScrolledAt200Percent"},
                 {2.0, {0, 0, 1279, 799}, false, nullptr}};
    for (const auto& c : cases) {
        const double size = c.size;
        // Both traces are needed to name a case: they read 680 and 1, 680 and 2, then 1280 and 2.
        SCOPED_TRACE(c.area.x2 + 1);
        SCOPED_TRACE(size);
        // SetWorkArea takes a width and height while the table holds inclusive corners: 40 to 679
        // is passed as 640.
        X11TestInput::SetWorkArea(host.Display(), c.area.x1, c.area.y1, int32_t(c.area.Width()),
                                  int32_t(c.area.Height()));
        auto* style = new YTexturedStyle;
        style->SetResources(LoadBuiltInStylePack());
        YXMLItem settings;
        YVariant resize;
        resize.SetDouble(size);
        settings.SetAttribute(YHashedString("Resize"), resize);
        style->LoadSettings(settings);
        YWindowsModule module;
        module.InitializeGUI(nullptr, style);
        YEnvelopeGraph graph;
        auto* editor = new YGraphEditor(module.GetContextControl(), T("graph"));
        editor->size = {447, 323};
        editor->LayoutPlotArea();
        editor->AddGraph(&graph, true);
        YEnvelope& envelope = *graph.GetEnvelope();
        for (int32_t i = 0; i < 7; ++i) envelope.AddPoint(i / 6.0, 0.2 + 0.1 * i);
        envelope.Update();
        std::vector<YEnvelopePoint*> selection;
        graph.CollectSelection(selection);
        {
            YEnvelopeGraphMenu menu(editor, graph, {0, 0}, selection, true);
            YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
            ASSERT_NE(system, nullptr);
            // 80 pixels left of the area's right edge and 50 above its bottom, for instance
            // 599,379 in the first case, where a window of full height cannot open downwards.
            const YPoint click{c.area.x2 - 80, c.area.y2 - 50};
            const YRect area = system->GetWorkAreaAtPoint(&click);
            ASSERT_EQ(area, c.area);
            menu.FitToWorkArea(area);
            // Fatal, because everything below goes through the scroller.
            ASSERT_TRUE(menu.IsScrolling());
            ASSERT_NE(menu.scroller, nullptr);
            menu.SetPositionInWorkArea(click);
            menu.ShowWindow();
            host.Pump(2000, [&] { return menu.IsWindowVisible(); });
            host.Pump(300);
            const YRect window = system->GetWindowRect(menu);
            EXPECT_TRUE(Inside(window, area))
                << window.x1 << "," << window.y1 << " to " << window.x2 << "," << window.y2;
            EXPECT_EQ(window.Height(), area.Height());
            // Sideways too only where something that does not flow is wider
            // than the screen (the Smoothing panel's caption band at 200 %).
            EXPECT_EQ(menu.scroller->GetHorizontalBar()->IsVisibleInTree(), c.sideways);
            // The caption's panel, the Close button and the viewport lie in
            // the window, apart.
            std::vector<YRect> placed;
            // Looks at the direct children only. Rows inside the viewport may lie beyond its edges
            // until they are scrolled in, so the recursive check would reject a correct layout.
            for (int32_t i = 0; i < menu.GetChildCount(); ++i) {
                const YControl& child = *menu.GetChild(i);
                if (!child.IsVisibleInTree()) continue;
                const YRect r = Rect(child.position, child.size);
                // Positions of direct children count from the window, so the bounds start at 0,0
                // and not at the window's place on the screen.
                EXPECT_TRUE(Inside(r, Rect({}, menu.size))) << child.GetId().ToUtf8();
                for (const YRect& other : placed) EXPECT_TRUE(Apart(r, other)) << child.GetId().ToUtf8();
                placed.push_back(r);
            }
            EXPECT_TRUE(menu.closeButton->IsVisibleInTree());
            // Scrolled to its end, the viewport shows the Smoothing panel.
            YScrollBar* bar = menu.scroller->GetVerticalBar();
            ASSERT_TRUE(bar->IsVisibleInTree());
            // The position is set to the bar's own maximum, keeping its range and page size, and
            // the events are pumped before the panel's position is read.
            bar->SetValues(bar->GetMin(), bar->GetMax(), bar->GetMax(), bar->GetPageSize(), true);
            host.Pump(300);
            // The panel is reached as the owner of one of its items; a missing item gives null and
            // stops at the assertion.
            const YControl* smoothing = menu.lockSidesItem ? menu.lockSidesItem->owner : nullptr;
            ASSERT_NE(smoothing, nullptr);
            const YRect viewport = Rect(menu.scroller->totalPosition, menu.scroller->size);
            const YRect shown = Rect(smoothing->totalPosition, smoothing->size);
            // Only the bottom edge has to be in view, so a panel taller than the viewport passes
            // as well. Both rectangles use totalPosition and can be compared directly.
            EXPECT_TRUE(shown.y2 <= viewport.y2 && shown.y2 >= viewport.y1)
                << "the panel's bottom at " << shown.y2 << ", the viewport " << viewport.y1 << " to "
                << viewport.y2;
            menu.RepaintNow();
            if (c.screenshot) host.SaveScreenshot(YDialogTest::CaptureWindow(host, menu), c.screenshot);
        }
        delete editor;
    }
    X11TestInput::SetWorkArea(host.Display(), 0, 0, 0, 0);
    YEnvelopePresetService::Install(nullptr);
}

// A right click near the bottom right corner of a 1280 x 1024 work area at
// 150 %: ExecuteMenu fits the menu to the work area under the pointer and
// opens it wholly inside.
TEST(YEnvelopePresetBarsScreenTests, ExecuteMenuOpensTheMenuFittedInsideTheWorkArea) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    X11TestInput::SetWorkArea(host.Display(), 0, 0, 1280, 1024);
    // ExecuteMenu takes no position, so the pointer has to be in place beforehand. From 1250,1000
    // there are 29 pixels left to the right and 23 below.
    X11TestInput::MoveTo(host.Display(), host.Display().Root(), 1250, 1000);
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    style->SetResources(LoadBuiltInStylePack());
    YXMLItem settings;
    YVariant resize;
    resize.SetDouble(1.5);
    settings.SetAttribute(YHashedString("Resize"), resize);
    style->LoadSettings(settings);
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    YEnvelopeGraph graph;
    auto* editor = new YGraphEditor(module.GetContextControl(), T("graph"));
    editor->size = {447, 323};
    editor->LayoutPlotArea();
    editor->AddGraph(&graph, true);
    YEnvelope& envelope = *graph.GetEnvelope();
    for (int32_t i = 0; i < 7; ++i) envelope.AddPoint(i / 6.0, 0.2 + 0.1 * i);
    envelope.Update();
    std::vector<YEnvelopePoint*> selection;
    graph.CollectSelection(selection);
    {
        YEnvelopeGraphMenu menu(editor, graph, {0, 0}, selection, true);
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        ASSERT_NE(system, nullptr);
        // Inside the modal loop: the shown window's rectangle, then Close.
        struct Looker : ControlTimer {
            YEnvelopeGraphMenu& menu;
            YWindowSystem& system;
            // An empty rectangle of width 0. If the timer never records a window, the width check
            // after the loop fails.
            YRect shown{0, 0, -1, -1};
            int32_t shownTicks = 0;
            YTestDeadline deadline{8.0};
            bool late = false;
            Looker(YEnvelopeGraphMenu& m, YWindowSystem& s) : menu(m), system(s) {}
            void OnTimer() override {
                late = deadline.Passed();
                // The counter advances only on ticks where the window is visible, as the short
                // circuit skips it otherwise. Visible ticks 1 to 9 return and the tenth goes on.
                // Past the deadline neither condition matters, so the menu is closed and the test
                // fails instead of hanging.
                if (!late && (!menu.IsWindowVisible() || ++shownTicks < 10)) return;
                // Read before closing, while the window is still on the screen.
                shown = system.GetWindowRect(menu);
                menu.CloseWithResult(1);
            }
        } looker(menu, *system);
        // Started before the blocking call, since nothing after ExecuteMenu runs until the timer
        // has closed the menu.
        looker.Start(20);
        menu.ExecuteMenu();
        looker.Stop();
        EXPECT_FALSE(looker.late) << "the menu was never shown";
        EXPECT_GT(looker.shown.Width(), 0);
        EXPECT_TRUE(Inside(looker.shown, YRect{0, 0, 1279, 1023}))
            << looker.shown.x1 << "," << looker.shown.y1 << " to " << looker.shown.x2 << ","
            << looker.shown.y2;
        EXPECT_LE(menu.minimalSize.x, 1280);
        // Lying inside the area is not enough, as a window squeezed to fit would pass that too. It
        // must also be at least as large as the fitted minimal size.
        EXPECT_GE(looker.shown.Width(), menu.minimalSize.x) << "nothing cut off";
        EXPECT_GE(looker.shown.Height(), menu.minimalSize.y) << "nothing cut off";
    }
    delete editor;
    X11TestInput::SetWorkArea(host.Display(), 0, 0, 0, 0);
    YEnvelopePresetService::Install(nullptr);
}

// A small primary monitor at the top left, where the menu's window is made,
// and a right click on the rest of the screen: the menu is sized for the
// work area under the pointer, not held to the small monitor's size.
TEST(YEnvelopePresetBarsScreenTests, ExecuteMenuSizesTheMenuForTheMonitorUnderThePointer) {
    YX11TestHost host(100, 100);
    ASSERT_TRUE(host.IsReady()) << "no X server: GUI tests run under Xvfb (testing/xvfb-run-test)";
    X11TestInput::SetTestMonitor(host.Display(), 0, 0, 400, 300, true);
    // Well outside the 400 x 300 monitor at the top left, so the two candidate areas cannot be
    // confused.
    X11TestInput::MoveTo(host.Display(), host.Display().Root(), 1500, 900);
    YPresetTestFolders folders;
    YEnvelopePresetBars service;
    YEnvelopePresetService::Install(&service);
    YFont::InitializeLibrary();
    auto* style = new YTexturedStyle;
    style->SetResources(LoadBuiltInStylePack());
    YXMLItem settings;
    YVariant resize;
    resize.SetDouble(1.5);
    settings.SetAttribute(YHashedString("Resize"), resize);
    style->LoadSettings(settings);
    YWindowsModule module;
    module.InitializeGUI(nullptr, style);
    YEnvelopeGraph graph;
    auto* editor = new YGraphEditor(module.GetContextControl(), T("graph"));
    editor->size = {447, 323};
    editor->LayoutPlotArea();
    editor->AddGraph(&graph, true);
    YEnvelope& envelope = *graph.GetEnvelope();
    for (int32_t i = 0; i < 7; ++i) envelope.AddPoint(i / 6.0, 0.2 + 0.1 * i);
    envelope.Update();
    std::vector<YEnvelopePoint*> selection;
    graph.CollectSelection(selection);
    {
        YEnvelopeGraphMenu menu(editor, graph, {0, 0}, selection, true);
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        ASSERT_NE(system, nullptr);
        const YPoint pointer{1500, 900};
        const YRect area = system->GetWorkAreaAtPoint(&pointer);
        // Shows that the area found belongs to the rest of the screen; without this, a lookup that
        // returned the small monitor would make the later checks meaningless.
        ASSERT_GT(area.Width(), 400) << "the pointer lies outside the small monitor";
        // Works like the timer in the test before: it records the rectangle at the tenth visible
        // tick, or gives up at the deadline, and closes the menu either way.
        struct Looker : ControlTimer {
            YEnvelopeGraphMenu& menu;
            YWindowSystem& system;
            YRect shown{0, 0, -1, -1};
            int32_t shownTicks = 0;
            YTestDeadline deadline{8.0};
            bool late = false;
            Looker(YEnvelopeGraphMenu& m, YWindowSystem& s) : menu(m), system(s) {}
            void OnTimer() override {
                late = deadline.Passed();
                if (!late && (!menu.IsWindowVisible() || ++shownTicks < 10)) return;
                shown = system.GetWindowRect(menu);
                menu.CloseWithResult(1);
            }
        } looker(menu, *system);
        looker.Start(20);
        menu.ExecuteMenu();
        looker.Stop();
        EXPECT_FALSE(looker.late) << "the menu was never shown";
        // The menu already scrolls at 100 % in a 640 x 400 area, so at 150 % it would have to
        // scroll if it were held to 400 x 300. Not scrolling shows that the larger area was used.
        EXPECT_FALSE(menu.IsScrolling());
        EXPECT_TRUE(Inside(looker.shown, area)) << looker.shown.x1 << "," << looker.shown.y1 << " to "
                                                << looker.shown.x2 << "," << looker.shown.y2;
        EXPECT_GE(looker.shown.Width(), menu.minimalSize.x) << "nothing cut off";
        EXPECT_GE(looker.shown.Height(), menu.minimalSize.y) << "nothing cut off";
    }
    delete editor;
    // Takes the test monitor away again so that it does not stay set on the display.
    X11TestInput::SetTestMonitor(host.Display(), 0, 0, 0, 0, false);
    YEnvelopePresetService::Install(nullptr);
}

} // namespace YEnvelopePresetBarsTestsDetail
