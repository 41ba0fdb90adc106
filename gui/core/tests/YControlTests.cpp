/*
 * Exercises YControl without a native window: the tree and who deletes what, the service table,
 * minimal sizes, the paint state, style queries and the way invalid rectangles go down to the
 * children. Children are made with new and belong to their parent, so a test deletes by hand only
 * a root on the heap or a subtree it wants gone. Small subclasses record their destruction, answer
 * style questions or imitate flowing text, which lets results be compared with exact values. Some
 * state is static (the recorded questions, the colorize switches) and outlives a test, so the
 * tests clear it before use or restore it afterwards.
 */
#include "gui/core/YControl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/YException.h"
#include "graphics/YFont.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YStyleBase.h"
#include "testing/YGUITestControls.h"
#include "testing/YGUITestRooms.h"

namespace {

// A control that writes its id into a shared log when it is destroyed.
class LoggingControl : public YControl {
public:
    // The log is held by reference and must outlive the control. Tests therefore declare it before
    // the tree: a control still in the tree at the end of the scope writes to it then.
    LoggingControl(YControl* parent, const char* id, std::vector<std::string>& log)
        : YControl(parent, YString::Static(id)), log(log), name(id) {}
    // This body runs before the base destructor takes down the children, so a control's name comes
    // ahead of those of its descendants.
    ~LoggingControl() override { log.push_back(name); }

private:
    std::vector<std::string>& log;
    std::string name;
};

// Counts its deletions in an int of the test, which shows when the service table deletes what it
// owns.
class CountedService : public YControlService {
public:
    explicit CountedService(int& deleted) : deleted(deleted) {}
    ~CountedService() override { ++deleted; }

private:
    int& deleted;
};

TEST(YControlTests, ConstructionGivesTheDefaultsAndJoinsTheParent) {
    YControl context(nullptr, YString::Static("context"));
    // Must be set before the window is made: a control built under a context record becomes a root
    // with no parent, and the context does not list it as a child. That is why the test deletes
    // the window itself.
    context.Set(YControlFlag::ContextRecord);
    auto* window = new YControl(&context, YString::Static("window"));
    EXPECT_TRUE(window->IsRoot());
    EXPECT_EQ(window->GetParent(), nullptr);
    EXPECT_EQ(context.GetChildCount(), 0);

    // Changed before the child is made, because the child takes the value over in its
    // construction.
    window->colorize = 0x123456;
    auto* child = new YControl(window, YString::Static("child"));
    EXPECT_EQ(window->GetChild(window->GetChildCount() - 1), child);
    EXPECT_EQ(child->GetRoot(), window);
    EXPECT_EQ(child->colorize, 0x123456u);
    for (YControlFlag flag : {YControlFlag::Enabled, YControlFlag::Visible, YControlFlag::TabStop,
                              YControlFlag::CloseOnEscape, YControlFlag::HitTestable})
        EXPECT_TRUE(child->Has(flag)) << int(flag);
    EXPECT_EQ(child->captionType, 0);
    EXPECT_EQ(child->controlType, 4);
    EXPECT_EQ(child->fontIndex, 0);
    EXPECT_EQ(child->layoutRatio, (YPoint{100, 100}));
    EXPECT_EQ(child->maximalSize, (YPoint{2147483647, 2147483647}));
    EXPECT_EQ(child->layoutPlacement, 1);
    EXPECT_TRUE(child->visibleRect.IsEmpty());
    delete window;
}

TEST(YControlTests, DestructionRemovesTheSubtreeDepthFirstAndFirstChildFirst) {
    std::vector<std::string> log;
    YControl parent(nullptr, YString::Static("parent"));
    auto* a = new LoggingControl(&parent, "a", log);
    auto* a1 = new LoggingControl(a, "a1", log);
    new LoggingControl(a1, "a11", log);
    new LoggingControl(a, "a2", log);
    new LoggingControl(&parent, "b", log);
    delete a;
    // Each control goes before its descendants, and the whole subtree of a1 before its sibling a2.
    // The control b is no part of a's subtree and remains as the parent's one child.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "a1", "a11", "a2"}));
    EXPECT_EQ(parent.GetChildCount(), 1);
}

// Remembers whether its label link still pointed somewhere when it went.
class LabelledControl : public YControl {
public:
    LabelledControl(YControl* parent, bool& linkedAtDestruction)
        : YControl(parent, YString::Static("labelled")), linkedAtDestruction(linkedAtDestruction) {}
    // The link is a member of the base class, so it can still be read here; once this body is done
    // the base destructor runs.
    ~LabelledControl() override { linkedAtDestruction = linkedLabel != nullptr; }

private:
    bool& linkedAtDestruction;
};

TEST(YControlTests, AWindowsChildrenGoFirstToLastAndNoneKeepsALinkToAGoneSibling) {
    std::vector<std::string> log;
    // Starts as true, so the false expected at the end also proves that the field's destructor has
    // run.
    bool linked = true;
    auto* window = new YControl(nullptr, YString::Static("window"));
    auto* column = MakeStackLayout(window, 1);
    auto* label = new LoggingControl(window, "label", log);
    column->Add(*label);
    auto* field = new LabelledControl(window, linked);
    // The label was made before the field and is destroyed before it, so this link has to be reset
    // in between or the field would be left with a dangling pointer.
    field->linkedLabel = label;
    column->Add(*field);
    new LoggingControl(window, "last", log);
    delete window;
    EXPECT_EQ(log, (std::vector<std::string>{"label", "last"}));
    EXPECT_FALSE(linked);
}

TEST(YControlTests, ServiceDataProbesFromTheTagsHomeEntryAndOwnsWhatItIsGiven) {
    YControl control(nullptr, YString::Static("c"));
    const uint32_t tag = MakeServiceTag("W3WD");
    // The home entry is the exclusive or of the tag's four bytes, modulo 16. For W3WD the two W
    // cancel out, 0x33 ^ 0x44 is 0x77, and 0x77 % 16 gives entry 7, which InsertService returns.
    EXPECT_EQ(control.InsertService(tag, 1, &control), 7);
    EXPECT_EQ(control.FindService(tag), &control);
    // Tags whose home is entry 15 wrap to entry 0 when it is taken.
    std::vector<uint32_t> homeFifteen;
    // From 0x41414141 upwards the first two hits are 0x4141414E and 0x4141415E: three bytes of
    // 0x41 leave 0x41, and 0x41 ^ 0x4E is 0x0F, 0x41 ^ 0x5E is 0x1F, both 15 modulo 16.
    for (uint32_t t = 0x41414141; homeFifteen.size() < 2; ++t) {
        const uint32_t folded = (t ^ (t >> 8) ^ (t >> 16) ^ (t >> 24)) & 0xFF;
        if (folded % 16 == 15) homeFifteen.push_back(t);
    }
    EXPECT_EQ(control.InsertService(homeFifteen[0], 1, nullptr), 15);
    // The first tag took entry 15 although its data is null, so an entry counts as used by its tag
    // and not by its pointer.
    EXPECT_EQ(control.InsertService(homeFifteen[1], 1, nullptr), 0);
    EXPECT_EQ(control.FindService(MakeServiceTag("NONE")), nullptr);

    int deleted = 0;
    // With 2 as the second argument the control owns the service and deletes it on removal. The
    // entries above pass 1, which leaves the object alone; the control could not otherwise hold
    // its own address.
    control.InsertService(MakeServiceTag("OWND"), 2, new CountedService(deleted));
    control.RemoveService(MakeServiceTag("OWND"));
    EXPECT_EQ(deleted, 1);
    {
        YControl other(nullptr, YString::Static("o"));
        // Nobody removes this one: the destructor of the control at the end of the block deletes
        // it, which takes the count from 1 to 2.
        other.InsertService(MakeServiceTag("OWND"), 2, new CountedService(deleted));
    }
    EXPECT_EQ(deleted, 2);
}

TEST(YControlTests, TreeMaintenanceCases) {
    YControl root(nullptr, YString::Static("editor"));
    // A lone root's focus ring is the root itself.
    root.LinkTabRing();
    EXPECT_EQ(root.tabNext, &root);
    EXPECT_EQ(root.tabPrevious, &root);

    auto* panel = new YControl(&root, YString::Static("main"));
    auto* knob = new YControl(panel, YString::Static("knob"));
    auto* other = new YControl(&root, YString::Static("other"));
    root.LinkTabRing();
    // The ring runs through the tree with each parent ahead of its children: root, panel, knob,
    // other and back to the root.
    EXPECT_EQ(root.tabNext, panel);
    EXPECT_EQ(panel->tabNext, knob);
    EXPECT_EQ(knob->tabNext, other);
    EXPECT_EQ(other->tabNext, &root);
    EXPECT_EQ(root.tabPrevious, other);
    EXPECT_EQ(root.CountDescendants(), 3);

    // Moving a subtree out makes it a root of its own, descendants included.
    panel->SetParent(nullptr);
    EXPECT_TRUE(panel->IsRoot());
    EXPECT_EQ(knob->GetRoot(), panel);
    // The panel has no parent by now, so this sets the null it already has; setting the same
    // parent again must do no harm.
    panel->SetParent(panel->GetParent());
    // As a root of its own the panel is no longer deleted by the old parent. The knob goes with
    // it.
    delete panel;

    root.DeleteChildren(0);
    auto* first = new YControl(&root, YString::Static("1"));
    first->sortKey = 0;
    auto* second = new YControl(&root, YString::Static("2"));
    second->sortKey = -1;
    auto* third = new YControl(&root, YString::Static("3"));
    third->sortKey = 0;
    // Sorting is ascending and stable: -1 comes first, and the two controls with key 0 keep the
    // order in which they were added.
    root.SortChildren();
    EXPECT_EQ(root.GetChild(0), second);
    EXPECT_EQ(root.GetChild(1), first);
    EXPECT_EQ(root.GetChild(2), third);

    // From index 1 the first child and every KeepOnClear child stay.
    auto* kept = new YControl(&root, YString::Static("kept"));
    kept->Set(YControlFlag::KeepOnClear);
    new YControl(&root, YString::Static("gone"));
    // The list is now second, first, third, kept, gone. Index 0 is below the start and stays, kept
    // stays for its flag, and the other three are deleted.
    root.DeleteChildren(1);
    ASSERT_EQ(root.GetChildCount(), 2);
    EXPECT_EQ(root.GetChild(0), second);
    EXPECT_EQ(root.GetChild(1), kept);
    // From index 0 the KeepOnClear flag protects nothing: the kept child is deleted too.
    root.DeleteChildren(0);
    EXPECT_EQ(root.GetChildCount(), 0);
}

TEST(YControlTests, MinimalSizeAndRescale) {
    YControl root(nullptr, YString::Static("root"));
    YControl* child = new YControl(&root, YString::Static("child"));
    child->position = {10, 5};
    child->size = {60, 20};
    // The child ends at 10 + 60 = 70 across and 5 + 20 = 25 down.
    root.ComputeMinimalSize();
    // Freely placed children give the extent.
    EXPECT_EQ(root.minimalSize, (YPoint{70, 25}));
    EXPECT_EQ(root.GetResizable(), 0);
    // The maximal size caps the computed one: the width falls from 70 to 50, while the unbounded
    // height stays at 25.
    root.maximalSize = {50, YControl::kNoBound};
    root.ComputeMinimalSize();
    EXPECT_EQ(root.minimalSize, (YPoint{50, 25}));
    root.Clear(YControlFlag::AutoMinimalWidth);
    // With the automatic width off, a width set by hand survives the next computation, even one
    // far below the extent of the children.
    root.minimalSize.x = 3;
    root.ComputeMinimalSize();
    EXPECT_EQ(root.minimalSize.x, 3);

    YControl scaled(nullptr, YString::Static("s"));
    scaled.size = {101, 40};
    // The size is scaled by new factor over old: 101 * 1.5 is 151.5, and the fraction is cut off,
    // not rounded up.
    scaled.Rescale(1.0, 1.5);
    EXPECT_EQ(scaled.size, (YPoint{151, 60}));
}

// Text that flows: its area stays 6000 pixels whatever its width.
class FlowingText : public YControl {
public:
    using YControl::YControl;
    // The lower bound of 1 keeps an offered length of 0 from dividing by zero.
    int32_t ComputePlasticSize(int32_t, int32_t offered) override { return 6000 / std::max(offered, 1); }
};

TEST(YControlTests, APlasticClientTakesTheShapeThatGrowsItsParentLeast) {
    YControl root(nullptr, YString::Static("root"));
    root.minimalClientSize = {100, 30};
    auto* text = new FlowingText(&root, YString::Static("text"));
    text->Set(YControlFlag::Plastic);
    // Without the automatic sizes the 40 by 20 set below stays as it is. It fits into the root's
    // 100 by 30, so any growth of the root comes from the flowing text alone.
    text->Clear(YControlFlag::AutoMinimalWidth);
    text->Clear(YControlFlag::AutoMinimalHeight);
    text->minimalSize = {40, 20};
    root.SetClientLayoutControl(text);
    EXPECT_TRUE(text->Has(YControlFlag::LayoutManaged));
    root.ComputeMinimalSize();
    // At the root's height of 30 the text wants 200 wide (growth 100); at
    // its width of 100 it wants 60 high (growth 30): the second wins.
    EXPECT_EQ(root.minimalSize, (YPoint{100, 60}));
    root.SetClientLayoutControl(nullptr);
    EXPECT_FALSE(text->Has(YControlFlag::LayoutManaged));
}

TEST(YControlTests, TreeQueriesAndPassedOnRequests) {
    YControl root(nullptr, YString::Static("root"));
    auto* panel = new YControl(&root, YString::Static("panel"));
    auto* field = new YControl(panel, YString::Static("field"));
    auto* other = new YControl(&root, YString::Static("other"));
    // One control that takes files marks its window.
    EXPECT_FALSE(root.MarkAcceptsFiles());
    field->Set(YControlFlag::AcceptsFiles);
    // The field lies two levels down, so the search covers all descendants and not just the direct
    // children.
    EXPECT_TRUE(root.MarkAcceptsFiles());
    EXPECT_TRUE(root.Has(YControlFlag::AcceptsFiles));
    // Requests a control does not take go up to the root, which refuses them.
    YStringArray files;
    EXPECT_FALSE(field->OnDropFiles(files));
    EXPECT_FALSE(field->OnDragOver(nullptr, YString(), {1, 1}));
    EXPECT_FALSE(field->OnDrop(nullptr, YString(), {1, 1}));
    YPoint adjusted;
    field->AdjustDragSize(adjusted, {30, 40});
    EXPECT_EQ(adjusted, (YPoint{30, 40}));
    EXPECT_EQ(root.GetResizeGrabSize(), 24);
    // Deleting the children tells whether the focus went with them.
    root.focusControl = other;
    EXPECT_FALSE(panel->DeleteChildren(0));
    // Set again so that the second case does not rest on what the first call did with the focus.
    root.focusControl = other;
    EXPECT_TRUE(root.DeleteChildren(0));
    // The focus pointer is reset along with the deletion; otherwise the root would keep the
    // address of a deleted control.
    EXPECT_EQ(root.focusControl, nullptr);
}

TEST(YControlTests, PlasticSizeOfTheBaseThrows) {
    YControl control(nullptr, YString::Static("c"));
    // The base class has no shape to offer, so a control that is to be Plastic has to override
    // this, as FlowingText does.
    EXPECT_THROW(control.ComputePlasticSize(0, 10), YException);
}

TEST(YControlTests, PaintStateByteAndBackgroundType) {
    YControl root(nullptr, YString::Static("root"));
    auto* panel = new YControl(&root, YString::Static("panel"));
    panel->controlType = 3;
    auto* button = new YControl(panel, YString::Static("button"));
    button->controlType = 3;
    EXPECT_EQ(button->GetBackgroundType(), 3);
    EXPECT_EQ(root.GetBackgroundType(), 2);

    root.focusControl = button;
    button->Set(YControlFlag::LeftPressed);
    // The state is a set of bits: 1 for enabled, 2 for the focus and 8 for the pressed left button
    // make 0x0B. Once RepaintOnPress and Hovered are set, 4 is added and gives 0x0F.
    EXPECT_EQ(button->GetEffectiveEnabled(), 0x0B);
    button->Set(YControlFlag::RepaintOnPress);
    button->Set(YControlFlag::Hovered);
    EXPECT_EQ(button->GetEffectiveEnabled(), 0x0F);
    root.focusControl = nullptr;
    button->Clear(YControlFlag::LeftPressed);
    panel->Clear(YControlFlag::Enabled);
    // The button's own Enabled flag is still set; the disabled panel above it is enough to clear
    // bit 1. Focus and press are gone as well, so only the 4 is left.
    EXPECT_EQ(button->GetEffectiveEnabled(), 0x04);
}

// A style whose instances answer fonts and colours of their own and record
// what they were asked.
class AnsweringStyle : public YStyleBase {
public:
    // The number is a font index or a colour number, depending on which method was asked; both
    // kinds go into one list in the order of the calls.
    struct Question {
        int32_t number;
        YControl* control;
        uint8_t state;
        bool operator==(const Question&) const = default;
    };
    std::unique_ptr<YStyleBase> Clone() const override { return std::make_unique<AnsweringStyle>(); }
    YFont* GetControlFont(int32_t index, YControl& control, uint8_t state) override {
        questions.push_back({index, &control, state});
        return &fonts[index % 8];
    }
    uint32_t GetColor(int32_t number, YControl& control, uint8_t state) override {
        questions.push_back({number, &control, state});
        // The answer carries its question: the number sits in bits 8 to 15 and the state in the
        // low byte, below an opaque alpha. Number 5 in state 3 gives 0xFF000503.
        return 0xFF000000u | uint32_t(number) << 8 | state;
    }
    // Static, so that a question is recorded whichever instance answers it, a clone included.
    static inline std::vector<Question> questions;
    static inline YFont fonts[8];
};

TEST(YControlTests, FontsAndColoursComeFromTheWindowsStyleForTheControlsPaintState) {
    AnsweringStyle style;
    YControl root(nullptr, YString::Static("root"));
    root.SetStyle(&style);
    auto* button = new YControl(&root, YString::Static("button"));
    button->SetFont(3);
    root.focusControl = button;
    // Drops whatever the setup above may have asked, so that the list compared below holds exactly
    // the three calls that follow.
    AnsweringStyle::questions.clear();
    EXPECT_EQ(button->GetFont(), &AnsweringStyle::fonts[3]);
    EXPECT_EQ(button->GetStyleColor(5), 0xFF000503u);
    button->Clear(YControlFlag::Enabled);
    // Clearing the flag directly leaves root.focusControl on the button, so the state goes from
    // 0x03 to 0x02: the focus without enabled.
    EXPECT_EQ(button->GetStyleColor(1), 0xFF000102u);
    EXPECT_EQ(AnsweringStyle::questions, (std::vector<AnsweringStyle::Question>{
                                             {3, button, 0x03}, {5, button, 0x03}, {1, button, 0x02}}));
    // The stand-in style has one system font for every index and no
    // colours of its own.
    YControl plain(nullptr, YString::Static("plain"));
    YFont* font = plain.GetFont();
    ASSERT_NE(font, nullptr);
    plain.SetFont(3);
    EXPECT_EQ(plain.GetFont(), font);
    EXPECT_EQ(plain.GetStyleColor(1), 0xFF000000u);
    root.SetStyle(nullptr);
}

TEST(YControlTests, ColorizeLosesItsAlphaWhileItsGroupsSwitchIsOff) {
    YControl panel(nullptr, YString::Static("panel"));
    panel.colorize = 0x80112233;
    struct Case {
        int32_t controlType;
        bool lowOn, highOn;
        uint32_t colour;
    };
    // The cases show the border between the two switches: types 3 and 6 follow the first one, 7
    // and 23 the second. A switch that is off clears the alpha byte only, so 0x80112233 becomes
    // 0x00112233.
    for (const Case& c :
         {Case{3, true, true, 0x80112233}, Case{3, false, true, 0x00112233}, Case{6, true, false, 0x80112233},
          Case{7, true, false, 0x00112233}, Case{23, false, true, 0x80112233}}) {
        panel.controlType = c.controlType;
        YControl::colorizeSwitches[0] = c.lowOn;
        YControl::colorizeSwitches[1] = c.highOn;
        EXPECT_EQ(panel.GetColorize(), c.colour) << c.controlType << c.lowOn << c.highOn;
    }
    // The switches are static and shared by all controls, so they are turned on again for the
    // tests that run later in this process.
    YControl::colorizeSwitches[0] = YControl::colorizeSwitches[1] = true;
}

TEST(YControlTests, AnOwnedWindowTakesItsOwnersStyle) {
    AnsweringStyle ownerStyle, ownStyle;
    YControl owner(nullptr, YString::Static("owner"));
    owner.SetStyle(&ownerStyle);
    YControl dialog(nullptr, YString::Static("dialog"));
    dialog.SetStyle(&ownStyle);
    dialog.SetOwnerWindow(&owner);
    EXPECT_EQ(dialog.GetStyle(), &ownerStyle);
    dialog.SetOwnerWindow(nullptr);
    // Letting go of the owner does not bring the dialog's former style back: the style taken over
    // stays until another is set.
    EXPECT_EQ(dialog.GetStyle(), &ownerStyle);
    dialog.SetStyle(nullptr);
    owner.SetStyle(nullptr);
}

// A root laid out by hand, with a painter, as a window would have it.
struct PaintTree {
    YControl root{nullptr, YString::Static("root")};
    YColourControl* left;
    YColourControl* right;
    YColourControl* hidden;
    PaintTree() {
        root.size = {200, 100};
        // Keeps the size given by hand from growing to the computed minimum in Relayout.
        root.Clear(YControlFlag::GrowToMinimal);
        left = new YColourControl(&root, "left", 0xFFFF0000, {0, 0}, {100, 100});
        right = new YColourControl(&root, "right", 0xFF00FF00, {100, 0}, {100, 100});
        // Lies on top of the left child but is not visible, so it must never take part in the
        // painting.
        hidden = new YColourControl(&root, "hidden", 0xFF0000FF, {50, 50}, {20, 20});
        hidden->Clear(YControlFlag::Visible);
        root.SetWindowPainter(std::make_unique<OpenGLWindowPainter>());
        // Comes last, when all children and the painter are in place, so that the layout covers
        // the whole tree.
        root.Relayout();
    }
};

TEST(YControlTests, InvalidRectanglesReachExactlyTheChildrenTheyOverlap) {
    PaintTree t;
    t.hidden->invalidPending = true;
    t.hidden->pendingInvalidRect = {0, 0, 5, 5};
    // Rectangles hold their last pixel: this one covers x from 90 to 119. The left child gets 90
    // to 99; the right one begins at 100 and gets 100 to 119, which is 0 to 19 in its own
    // coordinates.
    YRect r{90, 10, 119, 19};
    t.root.PropagateInvalidRect(&r);
    EXPECT_TRUE(t.left->paintPending);
    EXPECT_EQ(t.left->paintRect, (YRect{90, 10, 99, 19}));
    EXPECT_TRUE(t.right->paintPending);
    EXPECT_EQ(t.right->paintRect, (YRect{0, 10, 19, 19}));
    // A pending rectangle of a hidden control is dropped.
    EXPECT_FALSE(t.hidden->invalidPending);
    EXPECT_TRUE(t.hidden->pendingInvalidRect.IsEmpty());

    YRect inLeft{0, 0, 9, 9};
    t.root.PropagateInvalidRect(&inLeft);
    EXPECT_TRUE(t.left->paintPending);
    // The first call had marked the right child, so each propagation also takes back the mark of a
    // child that it does not reach.
    EXPECT_FALSE(t.right->paintPending);
    // A control of zero width is neither painted nor propagated into.
    t.left->size = {0, 100};
    t.root.PropagateInvalidRect(&inLeft);
    EXPECT_FALSE(t.left->paintPending);
}

TEST(YControlTests, InvalidationNeedsANativeWindowAndALayout) {
    PaintTree t;
    // No native window: nothing is recorded.
    YRect r{0, 0, 9, 9};
    // The rectangle lies inside the child, and the tree has a painter and a layout, so only the
    // lack of a native window holds the request back.
    t.left->Invalidate(r);
    EXPECT_FALSE(t.root.repaintPending);
}

} // namespace
