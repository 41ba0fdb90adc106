#include "gui/core/YControlLayout.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "gui/core/YControl.h"
#include "gui/layouts/YCornerLayout.h"
#include "gui/layouts/YFlowLayout.h"
#include "gui/layouts/YGridLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"

namespace {

// Rectangles in the owner's coordinates, as the layouts give them; the
// style is the neutral one (gaps of 4 between controls and grid columns).
constexpr int32_t kGap = 4;

YRect Placed(const YControl& c) {
    return {c.position.x, c.position.y, c.position.x + c.size.x - 1, c.position.y + c.size.y - 1};
}

// A control of a fixed natural size with the given layout ratios: the
// minimal-size pass keeps its minimal size.
YControl* Box(YControl* parent, YPoint extent, YPoint ratio = {100, 100}) {
    auto* c = new YControl(parent, YString::Static("box"));
    c->size = extent;
    c->minimalSize = extent;
    c->layoutRatio = ratio;
    c->Clear(YControlFlag::AutoMinimalWidth);
    c->Clear(YControlFlag::AutoMinimalHeight);
    return c;
}

// Text that flows: its area stays 2400 pixels whatever its width.
class FlowingLabel : public YControl {
public:
    explicit FlowingLabel(YControl* parent) : YControl(parent, YString::Static("text")) {
        Set(YControlFlag::Plastic);
    }
    int32_t ComputePlasticSize(int32_t, int32_t offered) override { return 2400 / std::max(offered, 1); }
};

YXMLItem& Element(YXMLItem& item, std::initializer_list<std::pair<const char*, const char*>> attributes) {
    for (const auto& [name, value] : attributes) {
        YVariant v;
        v.SetText(YString::ConstructAnsi(value));
        item.SetAttribute(YHashedString(name), v);
    }
    return item;
}

TEST(YStackLayoutTests, AColumnSharesWhatTheFixedControlsLeaveByRatio) {
    // Fixed 50, then ratios 100 and 200 in 300 rows: a = 50 + 3 gaps = 62,
    // m = 300 - (62 - 4) = 242, shares 80 and the remaining 162.
    YControl owner(nullptr, YString::Static("owner"));
    auto* column = new YObjectLayout(&owner, 1);
    YControl* fixed = Box(&owner, {100, 50}, {100, 0});
    YControl* second = Box(&owner, {100, 10}, {100, 100});
    YControl* third = Box(&owner, {100, 10}, {100, 200});
    for (YControl* c : {fixed, second, third}) column->Add(*c);
    EXPECT_TRUE(column->Arrange(owner, {0, 0, 99, 299}).IsEmpty());
    EXPECT_EQ(Placed(*fixed), (YRect{0, 0, 99, 49}));
    EXPECT_EQ(Placed(*second), (YRect{0, 54, 99, 133}));
    EXPECT_EQ(Placed(*third), (YRect{0, 138, 99, 299}));

    // The last ratio control takes the remainder, so rounding leaves no
    // gap at the end: equal shares of 293 are 97, then 98 of 196, then 98.
    YControl three(nullptr, YString::Static("three"));
    auto* equal = new YObjectLayout(&three, 1);
    std::vector<YControl*> boxes;
    for (int i = 0; i < 3; ++i) equal->Add(*boxes.emplace_back(Box(&three, {10, 10})));
    equal->Arrange(three, {0, 0, 9, 300});
    EXPECT_EQ(boxes[0]->size.y, 97);
    EXPECT_EQ(boxes[1]->size.y, 98);
    EXPECT_EQ(Placed(*boxes[2]), (YRect{0, 203, 9, 300}));
}

TEST(YStackLayoutTests, RowsColumnsAndTheirSpecialControls) {
    // A reversed row places the last control at the right edge; its first
    // control, a decoration, takes everything left.
    {
        YControl owner(nullptr, YString::Static("caption"));
        auto* row = new YObjectLayout(&owner, 0);
        row->reverse = true;
        YControl* title = Box(&owner, {10, 20});
        title->Set(YControlFlag::Decoration);
        YControl* wide = Box(&owner, {50, 20}, {0, 100});
        YControl* narrow = Box(&owner, {30, 20}, {0, 100});
        for (YControl* c : {title, wide, narrow}) row->Add(*c);
        row->Arrange(owner, {0, 0, 299, 19});
        EXPECT_EQ(Placed(*narrow), (YRect{270, 0, 299, 19}));
        EXPECT_EQ(Placed(*wide), (YRect{216, 0, 265, 19}));
        EXPECT_EQ(Placed(*title), (YRect{0, 0, 211, 19}));
    }
    // A single visible control fills the whole cell, whatever its size.
    {
        YControl owner(nullptr, YString::Static("single"));
        auto* row = new YObjectLayout(&owner, 0);
        YControl* shown = Box(&owner, {5, 5});
        YControl* hidden = Box(&owner, {5, 5});
        hidden->Clear(YControlFlag::Visible);
        row->Add(*hidden);
        row->Add(*shown);
        row->Arrange(owner, {10, 20, 109, 69});
        EXPECT_EQ(Placed(*shown), (YRect{10, 20, 109, 69}));
    }
    // A column of collapsed controls with autoFlip lays them out in a row;
    // collapsing only shortens, so the row shares its width.
    {
        YControl owner(nullptr, YString::Static("flip"));
        auto* column = new YObjectLayout(&owner, 1, true);
        YControl* a = Box(&owner, {10, 40});
        YControl* b = Box(&owner, {10, 40});
        for (YControl* c : {a, b}) {
            c->collapsed.own = true;
            c->collapsedSize = {10, 12};
            column->Add(*c);
        }
        EXPECT_EQ(column->EffectiveDirection(), 0);
        column->Arrange(owner, {0, 0, 199, 49});
        EXPECT_EQ(a->position, (YPoint{0, 0}));
        EXPECT_EQ(b->position, (YPoint{102, 0}));
        EXPECT_EQ(b->size.x, 98);
    }
    // A collapsed control with a vertical ratio takes its collapsed height
    // in a column.
    {
        YControl owner(nullptr, YString::Static("collapsed"));
        auto* column = new YObjectLayout(&owner, 1);
        YControl* folded = Box(&owner, {50, 80});
        folded->collapsed.own = true;
        folded->collapsedSize = {50, 12};
        YControl* rest = Box(&owner, {50, 10});
        column->Add(*folded);
        column->Add(*rest);
        column->Arrange(owner, {0, 0, 49, 99});
        EXPECT_EQ(rest->position.y, 12 + kGap);
        EXPECT_EQ(rest->size.y, 100 - 12 - kGap);
    }
}

TEST(YStackLayoutTests, ObjectLayoutsTakeTheRestSideLayoutsABand) {
    YControl owner(nullptr, YString::Static("owner"));
    auto* empty = new YObjectLayout(&owner, 0);
    // An object layout uses up the rectangle, even without controls.
    EXPECT_TRUE(empty->Arrange(owner, {0, 0, 99, 99}).IsEmpty());

    auto* left = new YSideLayout(&owner, 0);
    EXPECT_EQ(left->Arrange(owner, {0, 0, 199, 99}), (YRect{0, 0, 199, 99}));
    YControl* strip = Box(&owner, {40, 30}, {0, 0});
    left->Add(*strip);
    strip->Clear(YControlFlag::Visible);
    EXPECT_EQ(left->Arrange(owner, {0, 0, 199, 99}), (YRect{0, 0, 199, 99}));
    strip->Set(YControlFlag::Visible);
    EXPECT_EQ(left->Arrange(owner, {0, 0, 199, 99}), (YRect{40 + kGap, 0, 199, 99}));
    // In the band the control sits by its placement (left, centred).
    EXPECT_EQ(strip->position, (YPoint{0, 35}));

    // The other sides take their bands from their own edges.
    struct Case {
        int32_t direction;
        YRect rest;
        YPoint at;
    };
    for (const Case& c : {Case{1, {0, 0, 155, 99}, {160, 35}}, Case{2, {0, 34, 199, 99}, {0, 0}},
                          Case{3, {0, 0, 199, 65}, {0, 70}}}) {
        YControl side(nullptr, YString::Static("side"));
        auto* layout = new YSideLayout(&side, c.direction);
        YControl* box = Box(&side, {40, 30}, {0, 0});
        layout->Add(*box);
        EXPECT_EQ(layout->Arrange(side, {0, 0, 199, 99}), c.rest) << c.direction;
        EXPECT_EQ(box->position, c.at) << c.direction;
    }

    // Only the four sides are directions.
    auto* bad = new YSideLayout(&owner, 4);
    bad->Add(*Box(&owner, {10, 10}));
    YLayoutMeasure values;
    EXPECT_THROW(bad->Arrange(owner, {0, 0, 9, 9}), YException);
    EXPECT_THROW(bad->Measure(owner, values, kNaturalExtents), YException);
}

TEST(YStackLayoutTests, AControlAddedKeepsWhatTheLayoutDoesNotSet) {
    YControl owner(nullptr, YString::Static("owner"));
    auto* layout = new YObjectLayout(&owner, 0);
    YXMLItem attributes(YString::Static("horizontal"));
    layout->ReadAttributes(Element(attributes, {{"deflayoutborderx", "3"}, {"deflayoutbordery", "-1"}}));
    YControl* c = Box(&owner, {10, 10});
    c->layoutBorder = {7, 8};
    c->layoutValue = 9;
    layout->AddControl(*c);
    EXPECT_EQ(c->layoutBorder, (YPoint{3, 8}));
    EXPECT_EQ(c->layoutValue, 9);
    EXPECT_EQ(c->ownerLayout, layout);
    EXPECT_TRUE(c->Has(YControlFlag::LayoutManaged));
    layout->RemoveControl(*c);
    layout->Add(*c);
    EXPECT_EQ(c->layoutValue, 0);

    // Removing a control the layout does not hold only clears its marks.
    YControl* loose = Box(&owner, {10, 10});
    loose->Set(YControlFlag::LayoutManaged);
    loose->ownerLayout = layout;
    layout->RemoveControl(*loose);
    EXPECT_FALSE(loose->Has(YControlFlag::LayoutManaged));
    EXPECT_EQ(loose->ownerLayout, nullptr);
    EXPECT_EQ(layout->GetControlCount(), 1);
}

TEST(YControlLayoutTests, MarginAndOverlayLayouts) {
    YControl owner(nullptr, YString::Static("owner"));
    auto* margin = new YOccupyBorderLayout(&owner, 0, 0, 0, 0);
    YXMLItem attributes(YString::Static("occupyborder"));
    margin->ReadAttributes(Element(attributes, {{"x1", "10"}, {"y1", "5"}, {"x2", "10"}}));
    // Without "y2" the bottom margin is the top one.
    EXPECT_EQ(margin->Arrange(owner, {0, 0, 199, 99}), (YRect{10, 5, 189, 94}));
    YOccupyBorderLayout wide(nullptr, 150, 60, 100, 80);
    EXPECT_EQ(wide.Arrange(owner, {0, 0, 199, 99}), (YRect{150, 60, 150, 60}));

    YControl pages(nullptr, YString::Static("pages"));
    auto* overlay = new YOverlayLayout(&pages, false);
    YControl* first = Box(&pages, {30, 30});
    YControl* second = Box(&pages, {60, 20});
    YControl* third = Box(&pages, {90, 70});
    for (YControl* c : {first, second, third}) {
        c->Clear(YControlFlag::Visible);
        overlay->Add(*c);
    }
    EXPECT_EQ(overlay->Arrange(pages, {0, 0, 99, 99}), (YRect{0, 0, 99, 99}));
    second->Set(YControlFlag::Visible);
    EXPECT_TRUE(overlay->Arrange(pages, {0, 0, 99, 99}).IsEmpty());
    EXPECT_EQ(Placed(*second), (YRect{0, 0, 99, 99}));
    // Measured with its hidden pages the overlay keeps the largest page.
    YLayoutMeasure visibleOnly, all;
    overlay->Measure(pages, visibleOnly, kMinimalExtents);
    overlay->measureHidden = true;
    overlay->Measure(pages, all, kMinimalExtents);
    EXPECT_EQ(visibleOnly.innerWidth, 60);
    EXPECT_EQ(all.innerWidth, 90);
    second->size = second->minimalSize = {60, 20};
    YLayoutMeasure again;
    overlay->Measure(pages, again, kMinimalExtents);
    EXPECT_EQ(again.innerWidth, 90);
    EXPECT_EQ(again.innerHeight, 70);
}

TEST(YCornerLayoutTests, CornersFrameTheRectangleAndTheEdgesRunBetweenThem) {
    YControl owner(nullptr, YString::Static("owner"));
    auto* corner = new YCornerLayout(&owner);
    // Without corners and edges the rectangle stays as it is.
    EXPECT_EQ(corner->Arrange(owner, {0, 0, 199, 99}), (YRect{0, 0, 199, 99}));

    YControl* topLeft = Box(&owner, {40, 20}, {0, 0});
    YXMLItem element(YString::Static("control"));
    corner->ReadControlAttributes(*topLeft, Element(element, {{"target", "Corner0"}}));
    YControl* column = Box(&owner, {30, 10});
    corner->Place(*column, 4, nullptr);
    YControl* row = Box(&owner, {10, 16}, {100, 0});
    corner->Place(*row, 5, nullptr);
    YControl* right = Box(&owner, {25, 10}, {0, 0});
    corner->Place(*right, 6, nullptr);
    const YRect centre = corner->Arrange(owner, {0, 0, 199, 99});
    // The left strip is as wide as the corner, the top one as high; the
    // column starts a gap below the corner.
    EXPECT_EQ(topLeft->position, (YPoint{0, 0}));
    EXPECT_EQ(Placed(*column), (YRect{0, 20 + kGap, 39, 99}));
    // An edge measures as its stack with its gap: the right one is 25 + 4
    // wide. Without corner 1 the top row runs up to it, no gap.
    const int32_t rightStrip = 25 + kGap;
    EXPECT_EQ(Placed(*row), (YRect{40 + kGap, 2, 199 - rightStrip, 17}));
    EXPECT_EQ(right->position.x, 200 - rightStrip);
    // The middle keeps a gap from every strip with a size.
    EXPECT_EQ(centre, (YRect{40 + kGap, 20 + kGap, 199 - rightStrip - kGap, 99}));

    // A second control for a corner takes its place.
    YControl* other = Box(&owner, {10, 10});
    corner->Place(*other, 0, nullptr);
    EXPECT_EQ(corner->corners[0], other);
    EXPECT_EQ(topLeft->ownerLayout, nullptr);
    YXMLItem unknown(YString::Static("control"));
    EXPECT_THROW(corner->ReadControlAttributes(*topLeft, Element(unknown, {{"target", "middle"}})),
                 YException);
    YXMLItem missing(YString::Static("control"));
    EXPECT_THROW(corner->ReadControlAttributes(*topLeft, missing), YException);
}

class YGridLayoutTests : public ::testing::Test {
protected:
    YControl owner{nullptr, YString::Static("owner")};
    YGridLayout* grid = new YGridLayout(&owner, 2);
};

TEST_F(YGridLayoutTests, ControlsFillTheCellsInReadingOrder) {
    std::vector<YControl*> c;
    for (int i = 0; i < 4; ++i) grid->Add(*c.emplace_back(Box(&owner, {10, 10})));
    EXPECT_EQ(grid->CellAt(0, 0), c[0]);
    EXPECT_EQ(grid->CellAt(0, 1), c[1]);
    EXPECT_EQ(grid->CellAt(1, 0), c[2]);
    EXPECT_EQ(grid->CellAt(1, 1), c[3]);
    grid->SkipCell();
    YControl* e = Box(&owner, {10, 10});
    grid->Add(*e);
    EXPECT_EQ(grid->CellAt(2, 1), e);

    YControl wide(nullptr, YString::Static("wide"));
    auto* spans = new YGridLayout(&wide, 2);
    YControl* a = Box(&wide, {10, 10});
    spans->Add(*a);
    YXMLItem element(YString::Static("control"));
    spans->ReadControlAttributes(*a, Element(element, {{"hspan", "2"}}));
    YControl* b = Box(&wide, {10, 10});
    spans->Add(*b);
    EXPECT_EQ(YGridLayout::ColumnSpan(*a), 2);
    EXPECT_EQ(spans->CellAt(1, 0), b);

    // Reading "columns" empties every cell.
    YXMLItem columns(YString::Static("grid"));
    grid->ReadAttributes(Element(columns, {{"columns", "3"}}));
    EXPECT_EQ(grid->GetColumns(), 3);
    for (int32_t r = 0; r < grid->GetRowCount(); ++r)
        for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(grid->CellAt(r, k), nullptr);
}

TEST_F(YGridLayoutTests, ArrangedColumnsShareTheFreeWidth) {
    struct Case {
        const char* what;
        YPoint firstRatio;
        YRect first, second;
    };
    // Equal ratios share equally; a column of ratio 0 keeps its width.
    for (const Case& c : {Case{"ratios", {100, 0}, {0, 0, 97, 19}, {102, 0, 199, 19}},
                          Case{"fixed", {0, 0}, {0, 0, 39, 19}, {44, 0, 199, 19}}}) {
        YControl form(nullptr, YString::Static("form"));
        auto* layout = new YGridLayout(&form, 2);
        YControl* a = Box(&form, {40, 20}, c.firstRatio);
        YControl* b = Box(&form, {60, 20}, {100, 0});
        layout->Add(*a);
        layout->Add(*b);
        EXPECT_EQ(layout->Arrange(form, {0, 0, 199, 99}), (YRect{0, 24, 199, 99})) << c.what;
        EXPECT_EQ(Placed(*a), c.first) << c.what;
        EXPECT_EQ(Placed(*b), c.second) << c.what;
    }
}

TEST_F(YGridLayoutTests, ASpanningCellSpreadsItsExcess) {
    // Arranged: without ratio columns the excess is spread equally, the
    // remainder in the first column (40 over 3 columns: 14, 13, 13).
    YControl panel(nullptr, YString::Static("panel"));
    auto* layout = new YGridLayout(&panel, 3);
    std::vector<YControl*> singles;
    for (int i = 0; i < 3; ++i) layout->Add(*singles.emplace_back(Box(&panel, {20, 20}, {0, 0})));
    YControl* spanning = Box(&panel, {100, 20}, {0, 0});
    layout->Add(*spanning);
    layout->SetSpan(*spanning, 3, true);
    layout->Arrange(panel, {0, 0, 299, 99});
    EXPECT_EQ(singles[1]->position.x, 34 + kGap);
    EXPECT_EQ(singles[2]->position.x, 34 + kGap + 33 + kGap);
    // Its cell runs over the three columns (0 to 107); it keeps its width.
    EXPECT_EQ(Placed(*spanning), (YRect{0, 24, 99, 43}));

    // Measured: the excess goes to the columns in proportion to their
    // widths (10 and 30 for a span of 80: 20 and 60).
    YControl form(nullptr, YString::Static("form"));
    auto* measured = new YGridLayout(&form, 2);
    measured->Add(*Box(&form, {10, 20}, {0, 0}));
    measured->Add(*Box(&form, {30, 20}, {0, 0}));
    YControl* wide = Box(&form, {80, 20}, {0, 0});
    measured->Add(*wide);
    measured->SetSpan(*wide, 2, true);
    YLayoutMeasure values;
    measured->MeasureMinimal(form, values);
    EXPECT_EQ(values.innerWidth, 80 + kGap);
    // Two rows of 20 with a gap, then the trailing gap that nothing needs.
    EXPECT_EQ(values.consumedHeight, 20 + kGap + 20 + kGap);
    EXPECT_EQ(values.gapTop, kGap);
}

TEST_F(YGridLayoutTests, RowsKeepTheirHeightsUnlessTheyFillVertically) {
    YControl* a = Box(&owner, {10, 20}, {100, 100});
    YControl* b = Box(&owner, {10, 20}, {100, 100});
    YControl* hidden = Box(&owner, {10, 30}, {100, 100});
    grid->Add(*a);
    grid->SkipCell();
    grid->Add(*hidden);
    grid->SkipCell();
    grid->Add(*b);
    hidden->Clear(YControlFlag::Visible);
    // A row whose controls are hidden takes no height and adds no gap.
    EXPECT_EQ(grid->Arrange(owner, {0, 0, 99, 99}), (YRect{0, 48, 99, 99}));
    EXPECT_EQ(b->position.y, 24);
    grid->verticalFill = true;
    a->size.y = b->size.y = 20;
    EXPECT_EQ(grid->Arrange(owner, {0, 0, 99, 99}).y1, 104);
    EXPECT_EQ(Placed(*a).y2, 47);
    EXPECT_EQ(Placed(*b), (YRect{0, 52, 99, 99}));
}

TEST_F(YGridLayoutTests, APlasticRowTakesItsHeightFromItsColumn) {
    YControl* label = Box(&owner, {60, 20}, {0, 0});
    grid->Add(*label);
    grid->SkipCell();
    auto* text = new FlowingLabel(&owner);
    text->minimalSize = {0, 0};
    grid->Add(*text);
    grid->SetSpan(*text, 1, false);
    // The text's row has only the plastic control: 2400 / 60 = 40 high. An
    // arrange reads which rows are plastic only from the last measure.
    YLayoutMeasure values;
    grid->MeasureMinimal(owner, values);
    EXPECT_EQ(values.consumedHeight, 20 + kGap + 40 + kGap);
    grid->Arrange(owner, {0, 0, 199, 199});
    EXPECT_EQ(grid->GetRow(1).height, 40);
    EXPECT_TRUE(grid->GetRow(1).plasticOnly);
    EXPECT_EQ(text->position.y, 20 + kGap);
}

TEST(YPlaceInCellTests, ControlsSitInTheirCellsByPlacementRatioAndAspect) {
    YControl owner(nullptr, YString::Static("owner"));
    struct Case {
        const char* what;
        uint8_t placement;
        YPoint ratio;
        YRect placed;
    };
    for (const Case& c :
         {Case{"left,top", 5, {0, 0}, {10, 10, 39, 29}}, Case{"right,bottom", 10, {0, 0}, {170, 80, 199, 99}},
          Case{"center,center", 0, {0, 0}, {90, 45, 119, 64}},
          Case{"fill by ratio", 0, {100, 100}, {10, 10, 199, 99}},
          Case{"fill by placement", 16, {0, 0}, {10, 10, 199, 99}}}) {
        YControl* box = Box(&owner, {30, 20}, c.ratio);
        box->layoutPlacement = c.placement;
        box->PlaceInCell({10, 10, 199, 99});
        EXPECT_EQ(Placed(*box), c.placed) << c.what;
        delete box;
    }
    // Both keep-ratio flags keep the minimal size's aspect, centred.
    YControl* picture = Box(&owner, {200, 100});
    picture->Set(YControlFlag::LayoutSaveRatioX);
    picture->Set(YControlFlag::LayoutSaveRatioY);
    picture->PlaceInCell({0, 0, 399, 399});
    EXPECT_EQ(Placed(*picture), (YRect{0, 99, 399, 298}));
}

TEST(YLayoutMeasureTests, TheMinimalSizePassAddsWhatTheLayoutsNeed) {
    // A band at the top and a grid below it: the grid's trailing gap goes,
    // nothing fills the rest.
    YControl window(nullptr, YString::Static("window"));
    auto* top = new YSideLayout(&window, 2);
    YControl* bar = Box(&window, {50, 20}, {100, 0});
    top->Add(*bar);
    auto* grid = new YGridLayout(&window, 2);
    grid->Add(*Box(&window, {30, 20}, {0, 0}));
    grid->Add(*Box(&window, {30, 20}, {0, 0}));
    window.ComputeMinimalSize();
    EXPECT_EQ(window.minimalSize, (YPoint{64, 20 + kGap + 20}));

    // A client-layout child fills the rest: the trailing gaps stay.
    YControl withClient(nullptr, YString::Static("client"));
    auto* band = new YSideLayout(&withClient, 2);
    band->Add(*Box(&withClient, {50, 20}, {100, 0}));
    YControl* body = Box(&withClient, {80, 40});
    withClient.SetClientLayoutControl(body);
    withClient.ComputeMinimalSize();
    EXPECT_EQ(withClient.minimalSize, (YPoint{80, 20 + kGap + 40}));
}

TEST(YLayoutMeasureTests, TwoLayoutsOfAWindowShareItsArea) {
    YControl window(nullptr, YString::Static("window"));
    window.size = {300, 200};
    window.Clear(YControlFlag::GrowToMinimal);
    auto* left = new YSideLayout(&window, 0);
    YControl* strip = Box(&window, {40, 10}, {0, 100});
    left->Add(*strip);
    auto* row = new YObjectLayout(&window, 0);
    YControl* a = Box(&window, {10, 10});
    YControl* b = Box(&window, {10, 10});
    row->Add(*a);
    row->Add(*b);
    window.Relayout();
    EXPECT_EQ(Placed(*strip), (YRect{0, 0, 39, 199}));
    EXPECT_EQ(Placed(*a), (YRect{44, 0, 169, 199}));
    EXPECT_EQ(Placed(*b), (YRect{174, 0, 299, 199}));
    EXPECT_EQ(b->totalPosition, (YPoint{174, 0}));
    EXPECT_EQ(b->visibleRect, (YRect{0, 0, 125, 199}));
}

TEST(YLayoutMeasureTests, SharesByRatiosAndWidthsThatAddUpToNothingStayDefined) {
    // Ratios read from a description may cancel out: nothing is left to
    // share by, and the shares are empty rather than a division by zero.
    YControl owner(nullptr, YString::Static("owner"));
    auto* column = new YObjectLayout(&owner, 1);
    YControl* up = Box(&owner, {10, 10}, {100, 100});
    YControl* down = Box(&owner, {10, 10}, {100, -100});
    column->Add(*up);
    column->Add(*down);
    column->Arrange(owner, {0, 0, 9, 99});
    EXPECT_EQ(up->size.y, 0);
    EXPECT_EQ(down->position.y, kGap);

    // A spanning cell over a column of no width: the excess goes to the
    // columns that have one.
    YControl form(nullptr, YString::Static("form"));
    auto* grid = new YGridLayout(&form, 2);
    grid->Add(*Box(&form, {10, 20}, {0, 0}));
    YControl* empty = Box(&form, {0, 20}, {0, 0});
    grid->Add(*empty);
    YControl* wide = Box(&form, {50, 20}, {0, 0});
    grid->Add(*wide);
    grid->SetSpan(*wide, 2, true);
    YLayoutMeasure values;
    grid->MeasureMinimal(form, values);
    EXPECT_EQ(values.innerWidth, 50 + kGap);

    // A scale factor of 0 leaves the size as it was.
    YControl scaled(nullptr, YString::Static("scaled"));
    scaled.size = {120, 80};
    scaled.Rescale(0.0, 1.5);
    EXPECT_EQ(scaled.size, (YPoint{120, 80}));
}

} // namespace

TEST(YFlowLayoutTests, ControlsFlowIntoTheFewestBalancedLinesThatFit) {
    // Five visible boxes 50 wide sharing their line by ratio, and a hidden
    // one that takes no room: a line of k needs k * 50 + (k - 1) * 4.
    const struct {
        int32_t lineWidth;
        std::vector<int32_t> lines; // visible boxes a line
    } cases[] = {{0, {5}},         {266, {5}},       {265, {3, 2}},          {158, {3, 2}},
                 {157, {2, 2, 1}}, {104, {2, 2, 1}}, {103, {1, 1, 1, 1, 1}}, {10, {1, 1, 1, 1, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lineWidth);
        YControl window(nullptr, YString::Static("window"));
        window.size = {300, 200};
        window.Clear(YControlFlag::GrowToMinimal);
        auto* flow = new YFlowLayout(&window, c.lineWidth);
        auto* below = new YSideLayout(&window, 2);
        std::vector<YControl*> boxes;
        for (int32_t i = 0; i < 6; ++i) flow->Add(*boxes.emplace_back(Box(&window, {50, 20}, {100, 0})));
        boxes[1]->Clear(YControlFlag::Visible);
        boxes.erase(boxes.begin() + 1);
        YControl* after = Box(&window, {30, 10}, {100, 0});
        below->Add(*after);
        window.ComputeMinimalSize();
        const int32_t count = int32_t(c.lines.size());
        EXPECT_EQ(flow->GetLineCount(), count);
        const int32_t widest = c.lines.front() * 50 + (c.lines.front() - 1) * kGap;
        EXPECT_EQ(window.minimalSize, (YPoint{widest, count * (20 + kGap) + 10}));
        // Each line a band of its own, its boxes sharing the whole width; the
        // next layout starts below the last line.
        window.Relayout();
        size_t next = 0;
        for (int32_t line = 0; line < count; ++line) {
            const int32_t y = line * (20 + kGap);
            const int32_t k = c.lines[size_t(line)];
            EXPECT_EQ(boxes[next]->position, (YPoint{0, y})) << "line " << line;
            EXPECT_EQ(Placed(*boxes[next + size_t(k) - 1]).x2, 299) << "line " << line;
            next += size_t(k);
        }
        EXPECT_EQ(after->position.y, count * (20 + kGap));
    }
}

TEST(YFlowLayoutTests, AControlGoneFromTheFlowLeavesItsLines) {
    YControl window(nullptr, YString::Static("window"));
    window.size = {120, 100};
    window.Clear(YControlFlag::GrowToMinimal);
    auto* flow = new YFlowLayout(&window, 110);
    YControl* a = Box(&window, {50, 20}, {100, 0});
    YControl* b = Box(&window, {50, 20}, {100, 0});
    YControl* c = Box(&window, {50, 20}, {100, 0});
    for (YControl* box : {a, b, c}) flow->Add(*box);
    window.Relayout();
    EXPECT_EQ(flow->GetLineCount(), 2);
    delete b;
    EXPECT_EQ(flow->GetControlCount(), 2);
    window.ComputeMinimalSize();
    window.Relayout();
    EXPECT_EQ(flow->GetLineCount(), 1);
    EXPECT_EQ(Placed(*a), (YRect{0, 0, 57, 19}));
    EXPECT_EQ(Placed(*c), (YRect{62, 0, 119, 19}));
    // A wider line width keeps one line; none at all is one line too.
    flow->SetLineWidth(0);
    window.ComputeMinimalSize();
    EXPECT_EQ(flow->GetLineCount(), 1);
    EXPECT_EQ(window.minimalSize.x, 104);
}
