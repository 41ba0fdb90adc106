/*
 * Runs the point commands on a four-point envelope and checks what they do to the points and how
 * they tell others about it. Fixture builds the envelope with pinned ends and connects a Frame,
 * which logs the announcements it receives. A table of cases gives each command a fresh Fixture
 * and then makes the same checks on the log and the change counter. Further tests cover the random
 * generator, the automated curve and failures thrown inside a command.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YRandom.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopePointCommands.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"

namespace YEnvelopePointCommandsTestsDetail {

namespace pf = YEnvelopePointFlags;
namespace commands = YEnvelopePointCommands;

// The commit frame seen from a handler: one announcement of index -1, sent
// by the graph, with the lock free.
struct Frame : YEventReceiver {
    // The two flags are and-ed, so one bad announcement keeps them false. They also stay true when
    // nothing arrives, which is why tests compare the index list as well.
    void On(YEnvelopePointChangeRecord* record) {
        indices.push_back(record->pointIndex);
        fromGraph = fromGraph && record->sender == graph;
        lockFree = lockFree && lock->ExclusiveCount() == 0;
    }
    std::vector<int32_t> indices;
    bool fromGraph = true, lockFree = true;
    // Used for identity only: the sender's address is compared and never followed.
    const void* graph = nullptr;
    YRWLock* lock = nullptr;
};

struct Fixture {
    Fixture() {
        envelope().SetLock(&lock);
        for (auto [x, y] : {std::pair{0.0, 0.2}, {0.1, 0.4}, {0.5, 0.9}, {1.0, 0.6}})
            envelope().AddPoint(x, y);
        envelope().GetPoint(0).flags |= pf::kFixedX | pf::kFixedY;
        envelope().GetPoint(3).flags |= pf::kFixedX | pf::kFixedY;
        envelope().Update();
        frame.graph = &graph;
        frame.lock = &lock;
        // Connected last, so nothing announced while the envelope is built reaches the log and
        // indices starts out empty.
        envelope().OnPointChanged.ConnectMethod(&frame, &Frame::On);
    }
    YEnvelope& envelope() { return *graph.GetEnvelope(); }
    // The selection holds pointers into the envelope and is good only while those points exist, so
    // it is built anew for each command.
    commands::Selection All() {
        commands::Selection all;
        for (int32_t i = 0; i < envelope().GetPointCount(); ++i) all.push_back(&envelope().GetPoint(i));
        return all;
    }
    // Declared before the graph and so destroyed after it, because the envelope keeps the lock's
    // address.
    YRWLock lock;
    YEnvelopeGraph graph;
    Frame frame;
};

} // namespace YEnvelopePointCommandsTestsDetail

using namespace YEnvelopePointCommandsTestsDetail;

TEST(YEnvelopePointCommandsTests, EveryCommandRunsInTheCommitFrame) {
    struct Case {
        const char* what;
        std::function<void(Fixture&)> run;
        std::function<void(Fixture&)> check;
    };
    const Case cases[] = {
        {"distribute", [](Fixture& f) { commands::Distribute(f.graph, nullptr, f.All()); },
         [](Fixture& f) {
             // The ends stay at 0 and 1 and the two points between are spaced evenly, a third
             // apart; before, they stood at 0.1 and 0.5.
             EXPECT_NEAR(f.envelope().GetPoint(1).x, 1.0 / 3, 1e-12);
             EXPECT_NEAR(f.envelope().GetPoint(2).x, 2.0 / 3, 1e-12);
         }},
        {"mirror x",
         [](Fixture& f) {
             commands::Selection inner{&f.envelope().GetPoint(1), &f.envelope().GetPoint(2)};
             commands::MirrorX(f.graph, nullptr, inner);
         },
         [](Fixture& f) {
             // Each x becomes 1 - x, even with just the inner points chosen: 0.5 stays and 0.1
             // goes to 0.9. The order by x then changes, so index 1 is now the point of height
             // 0.9.
             EXPECT_NEAR(f.envelope().GetPoint(1).x, 0.5, 1e-12);
             EXPECT_NEAR(f.envelope().GetPoint(1).y, 0.9, 1e-12);
             EXPECT_NEAR(f.envelope().GetPoint(2).x, 0.9, 1e-12);
         }},
        {"mirror x with fixed ends", [](Fixture& f) { commands::MirrorX(f.graph, nullptr, f.All()); },
         [](Fixture& f) {
             // Seen by index the ends trade heights, 0.2 for 0.6, although both carry kFixedY.
             EXPECT_DOUBLE_EQ(f.envelope().GetPoint(0).y, 0.6);
             EXPECT_DOUBLE_EQ(f.envelope().GetPoint(3).y, 0.2);
         }},
        {"mirror y", [](Fixture& f) { commands::MirrorY(f.graph, nullptr, f.All()); },
         [](Fixture& f) {
             EXPECT_DOUBLE_EQ(f.envelope().GetPoint(0).y, 0.2) << "fixed y stays";
             // A free point goes to 1 - y, here 0.9 to 0.1.
             EXPECT_NEAR(f.envelope().GetPoint(2).y, 0.1, 1e-12);
         }},
        {"locked", [](Fixture& f) { commands::SetFlag(f.graph, nullptr, f.All(), pf::kLocked, true); },
         [](Fixture& f) {
             // Flags reach the pinned ends too, since those flags only hold the position.
             for (int32_t i = 0; i < 4; ++i) EXPECT_TRUE(f.envelope().GetPoint(i).flags & pf::kLocked);
         }},
        {"lock sides off",
         [](Fixture& f) { commands::SetFlag(f.graph, nullptr, f.All(), pf::kLockSides, false); },
         [](Fixture& f) {
             for (int32_t i = 0; i < 4; ++i) EXPECT_FALSE(f.envelope().GetPoint(i).flags & pf::kLockSides);
         }},
        {"type", [](Fixture& f) { commands::SetType(f.graph, nullptr, f.All(), 8); },
         [](Fixture& f) { EXPECT_EQ(f.envelope().GetPoint(2).type, 8); }},
        {"faster smoothing",
         [](Fixture& f) { commands::SetFasterSmoothing(f.graph, nullptr, f.All(), true); },
         [](Fixture& f) { EXPECT_EQ(f.envelope().GetPoint(1).smoothingType, 1); }},
        {"clear curvature",
         [](Fixture& f) {
             // Given a value first, so that the check for 0 can't pass without the command doing
             // its work.
             f.envelope().GetPoint(1).c = 0.5;
             commands::ClearCurvature(f.graph, nullptr, f.All());
         },
         [](Fixture& f) { EXPECT_EQ(f.envelope().GetPoint(1).c, 0); }},
        {"clear points", [](Fixture& f) { commands::ClearPoints(f.graph, nullptr, f.All()); },
         [](Fixture& f) {
             // ASSERT leaves only this lambda, before GetPoint(1) is read; the checks on the frame
             // still run. Index 1 is then the former point 3.
             ASSERT_EQ(f.envelope().GetPointCount(), 2) << "the fixed end points stay";
             EXPECT_DOUBLE_EQ(f.envelope().GetPoint(1).x, 1.0);
         }},
        {"clear smoothing",
         [](Fixture& f) {
             f.envelope().GetPoint(1).smoothX2 = 0.5;
             commands::ClearSmoothing(f.graph, nullptr, f.All());
         },
         [](Fixture& f) { EXPECT_EQ(f.envelope().GetPoint(1).smoothX2, 0); }},
    };
    for (const Case& c : cases) {
        Fixture f;
        const uint32_t before = f.envelope().GetChangeCounter();
        c.run(f);
        c.check(f);
        // Comparing the whole list makes a missing announcement fail as well as a second one.
        EXPECT_EQ(f.frame.indices, std::vector<int32_t>{-1}) << c.what;
        EXPECT_TRUE(f.frame.fromGraph) << c.what;
        EXPECT_TRUE(f.frame.lockFree) << c.what;
        // Only a difference is asked for, so a command may raise the counter by more than one.
        EXPECT_NE(f.envelope().GetChangeCounter(), before) << c.what;
    }
}

// Randomize from a known generator state: each free point moves by the
// drawn fraction of a tenth of the range; fixed-y points keep their y.
TEST(YEnvelopePointCommandsTests, RandomizeFollowsTheSharedGenerator) {
    Fixture f;
    // The generator is shared by the process, so its state is kept here and handed back right
    // after the command, before any check.
    const uint64_t saved = GlobalRandom.GetState();
    GlobalRandom.Seed(12345);
    YRandom expected(12345);
    // The first draw belongs to point 1: the pinned point 0 must not use one up, or both expected
    // heights would be off.
    const double y1 = expected.NextSigned() * 0.1 + 0.4, y2 = expected.NextSigned() * 0.1 + 0.9;
    commands::Randomize(f.graph, nullptr);
    GlobalRandom.Seed(saved);
    EXPECT_DOUBLE_EQ(f.envelope().GetPoint(0).y, 0.2);
    EXPECT_DOUBLE_EQ(f.envelope().GetPoint(1).y, y1);
    // 0.9 plus up to a tenth can reach the top of the range, hence the limit; point 1 starts at
    // 0.4 and can't get there.
    EXPECT_DOUBLE_EQ(f.envelope().GetPoint(2).y, std::min(1.0, y2));
    EXPECT_DOUBLE_EQ(f.envelope().GetPoint(3).y, 0.6);
    // Distribute with two points and an out-of-range type change nothing.
    Fixture g;
    // Two chosen points have none between them to space out, so x stays 0.1; type 13 leaves the
    // type 1 that the point already had.
    commands::Distribute(g.graph, nullptr, {&g.envelope().GetPoint(1), &g.envelope().GetPoint(2)});
    EXPECT_DOUBLE_EQ(g.envelope().GetPoint(1).x, 0.1);
    commands::SetType(g.graph, nullptr, g.All(), 13);
    EXPECT_EQ(g.envelope().GetPoint(1).type, 1);
}

// Clearing points validates the envelope again: an automated envelope's
// curve is built from its cache of the first points, which must follow the
// removal, or the curve would still pass through the removed points.
TEST(YEnvelopePointCommandsTests, ClearedPointsLeaveTheAutomatedCurve) {
    Fixture f;
    YEnvelope& e = f.envelope();
    // The option is set before Update, so that the first evaluator already works on an automated
    // envelope.
    e.options |= YEnvelope::kAutomatedPoints;
    e.Update();
    YEnvelopeEvaluator before;
    before.Prepare(e);
    EXPECT_NEAR(before.GetValue(0.5), 0.9, 1e-9);
    commands::ClearPoints(f.graph, nullptr, f.All());
    ASSERT_EQ(e.GetPointCount(), 2) << "the fixed ends stay";
    YEnvelopeEvaluator after;
    after.Prepare(e);
    // From 0.2 at x 0 to 0.6 at x 1 the line is at 0.2 + 0.75 * 0.4 = 0.5. A straight line from
    // the removed point (0.5, 0.9) to the end would give 0.75 here, so this x tells the two curves
    // apart.
    EXPECT_NEAR(after.GetValue(0.75), 0.5, 1e-9) << "the line between the ends";
}

namespace YEnvelopePointCommandsTestsDetail {

// Record is a plain function with no object to write to, so its texts go into this shared vector,
// which the test empties before use.
std::vector<std::string> reported;
void Record(const YString& text) {
    reported.push_back(text.ToUtf8());
}

} // namespace YEnvelopePointCommandsTestsDetail

// A failure that is no YException is reported with the handler's context,
// in the edit (no announcement then) and in the announcement; Mirror X runs
// its after-edit step before anyone hears of the change.
TEST(YEnvelopePointCommandsTests, OtherFailuresAreReportedAndMirrorXCollectsBeforeTheAnnouncement) {
    const YSystemExceptionHook previous = SetSystemExceptionHook(&Record);
    reported.clear();
    Fixture f;
    // The exception must not leave Run: it is caught there and turned into a single report
    // carrying the context string.
    commands::Run(
        f.graph, nullptr, commands::Order::kNone, [](YEnvelope&) { throw std::runtime_error("broken"); },
        "YEnvelopeGraphMenu::OnInvertY");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_NE(reported[0].find("SYSTEM EXCEPTION!"), std::string::npos);
    EXPECT_NE(reported[0].find("YEnvelopeGraphMenu::OnInvertY"), std::string::npos) << reported[0];
    EXPECT_TRUE(f.frame.indices.empty()) << "a failed edit is not announced";
    // Here the edit succeeds and the last callable throws, so the second report must carry this
    // call's context.
    commands::Run(
        f.graph, nullptr, commands::Order::kNone, [](YEnvelope&) {}, "YEnvelopeGraphMenu::OnDistribute",
        [] { throw std::logic_error("late"); });
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_NE(reported[1].find("YEnvelopeGraphMenu::OnDistribute"), std::string::npos) << reported[1];

    // Starts at -1, so a step that is never called can't be mistaken for one that saw no
    // announcement.
    int32_t announcedBefore = -1;
    commands::MirrorX(f.graph, nullptr, f.All(), [&] { announcedBefore = int32_t(f.frame.indices.size()); });
    // The count covers the whole test: neither Run above got a record through to the frame, and
    // Mirror X has not yet sent its own.
    EXPECT_EQ(announcedBefore, 0);
    EXPECT_EQ(f.frame.indices, std::vector<int32_t>{-1});
    SetSystemExceptionHook(previous);
}
