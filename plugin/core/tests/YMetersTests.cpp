/*
 * Checks the object that gathers a plug-in's level graphs and displays: how it clamps its set-up
 * values, when it lets a graph or display be processed, which calls it passes on, and how its
 * settings travel through XML. Hand-made displays count the calls that reach them and hold one
 * setting, so each test can see what was forwarded. A small view doubles as mode control and as
 * repaint target. The usual order in the tests is to create the meters, activate them, add graphs
 * and displays, and then call set-up, update, reset or store. Activation matters most for storing,
 * because inactive meters do not interpret what they load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"
#include "plugin/core/YMeters.h"

namespace YMetersTestsDetail {

// A display that stores one setting and counts what the meters ask of it.
struct CountingDisplay : YMeterDisplay {
    using YMeterDisplay::YMeterDisplay;
    void Setup(int32_t, double) override { setups++; }
    void Reset() noexcept override { resets++; }
    void Update() override { updates++; }
    // Zero is the default here, so a display left at style 0 has nothing to write; the store test
    // relies on this to see no sub-item for it.
    void Store(YXMLStore& store) override { YAttributeStore::Int(store, "Style", style, 0, 0, 9); }
    void RestoreDefaults() override { restored++; }
    int setups = 0, resets = 0, updates = 0, restored = 0;
};

// Stands in for two roles: its visible flag answers the meters when it is the mode control, and
// its counter records repaint requests when it is the repaint target.
struct View : YMetersView {
    bool IsShownNow() const override { return visible; }
    void Invalidate() override { invalidations++; }
    bool visible = true;
    int invalidations = 0;
};

} // namespace YMetersTestsDetail

TEST(YMetersTests, SetupClampsChannelsAndTimeBase) {
    struct Case {
        int32_t channels, first;
        double rate, secondsPerPixel;
        int32_t shownFirst, perPixel, pitchFrame;
    };
    // The pixel width is the rate times the seconds per pixel, cut to a whole number and never
    // below 1: 44100 x 0.005 = 220.5 gives 220, and 48000 x 0.00002 = 0.96 gives 1. A first shown
    // channel of 6 falls back to 4 with twelve channels, which are clamped to 8, and to 0 with
    // two.
    for (const Case& c : {Case{12, 6, 48000, 0.005, 4, 240, 4096}, Case{2, 6, 44100, 0.005, 0, 220, 4096},
                          Case{2, 0, 48000, 0.00002, 0, 1, 4096}, Case{2, 0, 0.5, 0.005, 0, 1, 0},
                          Case{2, 0, 8000, 0.005, 0, 40, 512}}) {
        YMeters meters;
        meters.firstShownChannel = c.first;
        meters.Settings().secondsPerPixel = c.secondsPerPixel;
        // The first shown channel and the time base are written beforehand because this call is
        // what brings both into range.
        meters.Setup(c.channels, c.rate);
        EXPECT_EQ(meters.firstShownChannel, c.shownFirst) << c.channels;
        EXPECT_EQ(meters.GetChannelCount(), std::min(c.channels, 8));
        EXPECT_EQ(meters.GetSamplesPerPixel(), c.perPixel) << c.rate;
        EXPECT_EQ(YMeterPitch::FrameSize(c.rate), c.pitchFrame) << c.rate;
    }
}

TEST(YMetersTests, ProcessingConditionsFollowGateModeAndFlags) {
    using namespace YMetersTestsDetail;
    struct Case {
        const char* name;
        bool active, frozen, enabled, modeControl;
        uint8_t mode;
        bool processHidden, shown, graph, display;
    };
    // With a mode control that is visible, the mode picks one kind: 0 graphs, 1 displays. Without
    // one the mode has no say, so the first case has mode 0 and still processes both. Processing
    // hidden objects overrides only visibility; the inactive, frozen and not enabled cases set it
    // and still get nothing.
    for (const Case& c :
         {Case{"plain, shown", true, false, true, false, 0, false, true, true, true},
          Case{"plain, hidden", true, false, true, false, 0, false, false, false, false},
          Case{"inactive", false, false, true, false, 0, true, true, false, false},
          Case{"frozen", true, true, true, false, 0, true, true, false, false},
          Case{"not enabled", true, false, false, false, 0, true, true, false, false},
          Case{"mode 1: displays only", true, false, true, true, 1, false, true, false, true},
          Case{"mode 0: graphs only", true, false, true, true, 0, false, true, true, false},
          Case{"hidden but processed", true, false, true, true, 1, true, false, false, true}}) {
        YMeters meters;
        View view;
        if (c.modeControl) meters.modeControl = &view;
        meters.Settings().ownMode = c.mode;
        meters.SetActive(c.active);
        meters.SetFrozen(c.frozen);
        meters.SetEnabled(c.enabled);
        meters.SetProcessHidden(c.processHidden);
        // The meters take over both objects when they are added, so the test never deletes them.
        // Their visibility is set first and is part of the case.
        auto* graph = new CountingDisplay(YString("Level"));
        auto* display = new CountingDisplay(YString("Level"));
        graph->SetVisibility(c.shown);
        display->SetVisibility(c.shown);
        meters.AddGraph(graph);
        meters.AddDisplay(display);
        EXPECT_EQ(meters.ShouldProcessShownGraph(graph), c.graph) << c.name;
        EXPECT_EQ(meters.ShouldProcessGraph(display), c.display) << c.name;
        // This static call receives no meters, so it has to find them through the two objects; one
        // object that wants processing is enough for the source to be fed.
        EXPECT_EQ(YMeters::ShouldFeed(graph, display), c.graph || c.display) << c.name;
    }
}

TEST(YMetersTests, UpdateResetAndSetupReachTheRegisteredObjects) {
    using namespace YMetersTestsDetail;
    YMeters meters;
    View repaint;
    // Attached before the first activation, so the repaint count at the end covers the whole
    // sequence of calls.
    meters.repaintFirst = &repaint;
    auto* graph = new CountingDisplay(YString("Gain Reduction"));
    auto* display = new CountingDisplay(YString("Out"));
    meters.AddGraph(graph);
    meters.AddDisplay(display);
    meters.SetActive(true);
    EXPECT_EQ(graph->resets, 1) << "an editor attaching starts the meters afresh";
    meters.SetActive(true);
    EXPECT_EQ(graph->resets, 1) << "already attached";
    meters.Update();
    EXPECT_EQ(graph->updates + display->updates, 0) << "no rate yet";
    EXPECT_EQ(graph->setups, 0);
    // The first set-up supplies the rate; from here on an update is passed to both kinds of
    // object.
    meters.Setup(2, 48000);
    EXPECT_EQ(graph->setups, 1);
    EXPECT_EQ(display->setups, 1);
    meters.Update();
    EXPECT_EQ(graph->updates, 1);
    EXPECT_EQ(display->updates, 1);
    meters.Reset();
    EXPECT_EQ(graph->resets, 2);
    // A reset goes to graphs only; the display has seen neither the one from the activation nor
    // this one.
    EXPECT_EQ(display->resets, 0);
    // Six calls were made on the meters since the view was attached, but only four asked for a
    // repaint, so the count also catches a call that repaints without need.
    EXPECT_EQ(repaint.invalidations, 4);
}

TEST(YMetersTests, StoreWritesOnlyChangesAndKeepsSettingsWhileInactive) {
    using namespace YMetersTestsDetail;
    // Defaults write nothing at all.
    {
        YMeters meters;
        meters.SetActive(true);
        meters.AddGraph(new CountingDisplay(YString("Level")));
        YXMLItem item(YString("Meters"));
        YXMLStore store{YXMLStore::kWriting, &item};
        meters.Store(store);
        EXPECT_EQ(item.GetAttributeCount(), 0);
        EXPECT_EQ(item.GetSubItemCount(), 0);
    }
    // Changed settings round-trip; the graph and display keep their own.
    YMeters first;
    first.SetActive(true);
    auto* graph = new CountingDisplay(YString("Gain Reduction"));
    auto* display = new CountingDisplay(YString("Out"));
    graph->style = 3;
    first.AddGraph(graph);
    first.AddDisplay(display);
    first.Settings().secondsPerPixel = 0.02;
    first.Settings().guides[2] = -6.5;
    first.SetProcessHidden(true);
    YXMLItem item(YString("Meters"));
    YXMLStore write{YXMLStore::kWriting, &item};
    first.Store(write);
    // The sub-item's name is the object's name without its space plus a letter for its kind, M for
    // a graph and T for a display. Changing either rule would lose the settings in stored states.
    EXPECT_NE(item.FindSubItem(YString("GainReductionM")), nullptr);
    EXPECT_EQ(item.FindSubItem(YString("OutT")), nullptr);

    YMeters second;
    second.SetActive(true);
    auto* graph2 = new CountingDisplay(YString("Gain Reduction"));
    auto* display2 = new CountingDisplay(YString("Out"));
    second.AddGraph(graph2);
    second.AddDisplay(display2);
    // Without the writing flag the same store call reads, so one routine serves both directions
    // and cannot drift apart.
    YXMLStore read{0, &item};
    second.Store(read);
    EXPECT_DOUBLE_EQ(second.Settings().secondsPerPixel, 0.02);
    EXPECT_DOUBLE_EQ(second.Settings().guides[2], -6.5);
    EXPECT_EQ(graph2->style, 3);
    // No sub-item was written for this display, so loading puts its defaults back instead of
    // keeping whatever it held before.
    EXPECT_EQ(display2->restored, 1);
    YXMLItem again(YString("Meters"));
    YXMLStore writeAgain{YXMLStore::kWriting, &again};
    second.Store(writeAgain);
    // Zero means that the two trees are equal: a load followed by a save loses and adds nothing.
    EXPECT_EQ(item.Compare(again), 0);

    // Inactive meters give back exactly what they loaded, whatever it holds.
    YMeters inactive;
    YXMLItem foreign(YString("Meters"));
    // Neither this attribute nor the nested items mean anything to the meters, so they survive
    // only if the whole tree is kept, down to its second level.
    YAttributeStore::Set(foreign, "Unknown", YAttributeStore::RealValue(7));
    foreign.GetOrAddSubItem(YString("Deep")).GetOrAddSubItem(YString("Deeper"));
    YXMLStore load{0, &foreign};
    inactive.Store(load);
    YXMLItem saved(YString("Meters"));
    YXMLStore save{YXMLStore::kWriting, &saved};
    inactive.Store(save);
    EXPECT_EQ(foreign.Compare(saved), 0);
}

TEST(YMetersTests, GuideValuesReadFromSubItemsOrAttributes) {
    YMeters meters;
    meters.SetActive(true);
    YXMLItem item(YString("Meters"));
    // Two forms are accepted for a guide: a sub-item with a value attribute, as here, or a plain
    // attribute on the meters' own item, as for Guide3.
    YAttributeStore::Set(item.GetOrAddSubItem(YString("Guide1")), "value", YAttributeStore::RealValue(0.25));
    YAttributeStore::Set(item, "Guide3", YAttributeStore::RealValue(2.0));
    YAttributeStore::Set(item, "SecondsPerPixel", YAttributeStore::RealValue(std::nan("")));
    YXMLStore read{0, &item};
    meters.Store(read);
    // Guide0 is in neither form and keeps its default of 1.
    EXPECT_DOUBLE_EQ(meters.Settings().guides[0], 1.0);
    EXPECT_DOUBLE_EQ(meters.Settings().guides[1], 0.25);
    EXPECT_DOUBLE_EQ(meters.Settings().guides[3], 2.0);
    // A stored value that is not a number gives way to the default, so it cannot reach the
    // samples-per-pixel calculation.
    EXPECT_DOUBLE_EQ(meters.Settings().secondsPerPixel, 0.005);
    // A guide sub-item without its value is refused; earlier guides keep theirs.
    YXMLItem broken(YString("Meters"));
    YAttributeStore::Set(broken, "Guide0", YAttributeStore::RealValue(3.0));
    broken.GetOrAddSubItem(YString("Guide2"));
    YXMLStore readBroken{0, &broken};
    EXPECT_THROW(meters.Store(readBroken), YException);
    // Guides are applied one by one in index order, so the refused read has already changed guide
    // 0 when it throws; nothing is rolled back.
    EXPECT_DOUBLE_EQ(meters.Settings().guides[0], 3.0);
}
