#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/module/YGlobalRegistry.h"
#include "io/module/YModule.h"
#include "io/resources/YResourceLibrary.h"
#include "runtime/YThread.h"
#include "testing/YExpectThrows.h"

namespace YGlobalRegistryTestsDetail {

using GlobalsBytes = std::string;

GlobalsBytes GlobalsWord32(uint32_t value) {
    return GlobalsBytes{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

// A resource library blob: the header words, definitions as XML text, data.
GlobalsBytes GlobalsLibraryBlob(const GlobalsBytes& definitions, const GlobalsBytes& data) {
    return GlobalsWord32(0) + GlobalsWord32(uint32_t(definitions.size())) +
           GlobalsWord32(uint32_t(data.size())) + definitions + data;
}

const GlobalsBytes kGlobalsHelloBlob = GlobalsLibraryBlob(
    "<r><resources><resource id=\"hello\" offset=\"0\" size=\"5\"/></resources></r>", "hello");

GlobalsBytes ReadGlobalResource(YResourceLibrary& library, const char* name) {
    YStream& stream = library.FindResource(YString::Static(name)).OpenStream();
    GlobalsBytes result;
    char chunk[64];
    for (int64_t n; (n = stream.Read(chunk, sizeof chunk)) > 0;) result.append(chunk, size_t(n));
    return result;
}

// Counts its live instances, so a test sees when the globals delete one.
struct CountedGlobalObject : YGlobalObject {
    static inline std::atomic<int32_t> alive{0};
    CountedGlobalObject() { ++alive; }
    ~CountedGlobalObject() override { --alive; }
};

struct GlobalsPoolTask : YThreadPoolTask {
    std::atomic<int32_t> runs{0};
    void Run(YThreadPool&, YThreadPoolWorker&) override { ++runs; }
};

// Direct calls on the globals, which no module may use meanwhile: registers
// embedded data for one test and releases everything afterwards.
class YGlobalRegistryTests : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(YModuleRegistry::Count(), 0);
        saved = GetEmbeddedData();
        GetEmbeddedData() = YEmbeddedData();
    }
    void TearDown() override {
        globals.ReleaseAll();
        GetEmbeddedData() = saved;
    }

    void SetBlob(const GlobalsBytes& blob) {
        GetEmbeddedData().resourceLibrary = blob.data();
        GetEmbeddedData().resourceLibrarySize = int32_t(blob.size());
    }
    void Load(const YNamedTextPair* texts) {
        GetEmbeddedData().namedTexts = texts;
        globals.LoadEmbeddedResources();
    }
    std::string Expand(const char* name) const {
        return globals.GetExpandedText(YString::FromUtf8(name)).ToUtf8();
    }

    YGlobalRegistry& globals = YGlobalRegistry::Get();
    YEmbeddedData saved;
};

} // namespace YGlobalRegistryTestsDetail

using namespace YGlobalRegistryTestsDetail;

TEST_F(YGlobalRegistryTests, ExpandsNestedReferences) {
    static const YNamedTextPair texts[] = {
        {"A", "x{{{B}}}y"},           {"B", "1{{{C}}}2"},    {"Open", "a{{{B"},
        {"Twice", "{{{b}}}-{{{B}}}"}, {"Replaced", "first"}, {"Replaced", "second"},
        {"Spans", "{{{Half}}}C}}}"},  {"Half", "<{{{"},      {nullptr, nullptr}};
    Load(texts);
    struct Case {
        const char* name;
        const char* expanded;
    };
    for (const Case& c : {Case{"A", "x12y"}, Case{"Open", "a{{{B"}, Case{"Twice", "12-12"}, Case{"C", ""},
                          Case{"Replaced", "second"}, Case{"Spans", "<"}})
        EXPECT_EQ(Expand(c.name), c.expanded) << c.name;
}

TEST_F(YGlobalRegistryTests, WithoutATableEveryExpansionIsEmpty) {
    Load(nullptr);
    EXPECT_TRUE(globals.IsEventLockSwitchedOn());
    EXPECT_EQ(Expand("F_Expressions"), "");
    EXPECT_EQ(globals.GetNamedTexts().Count(), 0);
}

TEST_F(YGlobalRegistryTests, CyclesAndDeepChainsEndInsteadOfRecursingForever) {
    // Self = <Self>, P = p<Q>, Q = q<P>; Chain0 refers to Chain1 and so on, 40
    // deep; Fan0 refers twice to Fan1 and so on, 30 deep (2^30 references).
    std::vector<std::string> storage = {"Self", "<{{{self}}}>", "P", "p{{{Q}}}", "Q", "q{{{P}}}"};
    for (int i = 0; i < 40; ++i)
        storage.insert(storage.end(),
                       {"Chain" + std::to_string(i), "c{{{Chain" + std::to_string(i + 1) + "}}}"});
    for (int i = 0; i < 30; ++i)
        storage.insert(storage.end(),
                       {"Fan" + std::to_string(i),
                        "{{{Fan" + std::to_string(i + 1) + "}}}{{{Fan" + std::to_string(i + 1) + "}}}"});
    storage.insert(storage.end(), {"Fan30", "f"});
    std::vector<YNamedTextPair> texts;
    for (size_t i = 0; i < storage.size(); i += 2)
        texts.push_back({storage[i].c_str(), storage[i + 1].c_str()});
    texts.push_back({nullptr, nullptr});
    Load(texts.data());

    EXPECT_EQ(Expand("Self"), "<>");
    EXPECT_EQ(Expand("P"), "pq");
    EXPECT_EQ(Expand("Q"), "qp");
    EXPECT_EQ(Expand("Chain0"), std::string(YGlobalRegistry::kMaxExpansionDepth, 'c'));
    EXPECT_EQ(Expand("Chain30"), std::string(10, 'c'));
    const std::string fan = Expand("Fan0");
    EXPECT_LE(fan.size(), size_t(YGlobalRegistry::kMaxExpansions));
    EXPECT_EQ(fan.find_first_not_of('f'), std::string::npos);
}

TEST_F(YGlobalRegistryTests, LoadsOnceUntilReleasedAndReloadsAfterwards) {
    static const YNamedTextPair first[] = {{"T", "one"}, {nullptr, nullptr}};
    static const YNamedTextPair second[] = {{"T", "two"}, {nullptr, nullptr}};
    SetBlob(kGlobalsHelloBlob);
    const GlobalsBytes data = "data blob";
    GetEmbeddedData().dataBlob = data.data();
    GetEmbeddedData().dataBlobSize = int32_t(data.size());
    EXPECT_FALSE(globals.IsEventLockSwitchedOn());
    Load(first);
    Load(second); // the switch is on: nothing happens
    EXPECT_TRUE(globals.IsEventLockSwitchedOn());
    EXPECT_EQ(Expand("T"), "one");
    EXPECT_EQ(ReadGlobalResource(globals.GetResourceLibrary(), "hello"), "hello");
    EXPECT_EQ(globals.GetWorkerPool(1).GetPriority(), YThreadPriority::Highest);
    YMemoryStream& blob = globals.GetDataBlobStream();
    EXPECT_TRUE(blob.IsExternal());
    EXPECT_EQ(GlobalsBytes(reinterpret_cast<const char*>(blob.GetData()), size_t(blob.GetSize())), data);

    globals.ReleaseAll();
    EXPECT_FALSE(globals.IsEventLockSwitchedOn());
    EXPECT_EQ(globals.GetResourceLibrary().GetResourceCount(), 0);
    EXPECT_EQ(globals.GetResourceLibrary().GetSubItemCount(), 0);
    EXPECT_EQ(globals.GetDataBlobStream().GetSize(), 0);
    EXPECT_EQ(Expand("T"), "");

    Load(second);
    EXPECT_EQ(Expand("T"), "two");
    EXPECT_EQ(ReadGlobalResource(globals.GetResourceLibrary(), "hello"), "hello");
}

TEST_F(YGlobalRegistryTests, ABlobShorterThanItsHeaderFailsAndLeavesTheSwitchOff) {
    // Two words and a half, two words and three bytes of the third.
    const std::vector<GlobalsBytes> blobs = {GlobalsBytes(6, '\0'),
                                             GlobalsWord32(0) + GlobalsWord32(4) + "ab"};
    for (const GlobalsBytes& blob : blobs) {
        SetBlob(blob);
        SCOPED_TRACE(testing::Message() << blob.size() << " bytes");
        ExpectThrows([&] { Load(nullptr); }, "Could not read the required data from stream.", 256);
        EXPECT_FALSE(globals.IsEventLockSwitchedOn());
    }
}

TEST_F(YGlobalRegistryTests, ReleaseAllStopsThePoolsAndFreesTheSharedTablesButKeepsTheImages) {
    Load(nullptr);
    YThreadPool& pool = globals.GetWorkerPool(0);
    pool.SetWorkerCount(2);
    GlobalsPoolTask task;
    ASSERT_TRUE(pool.AddTask(&task, 2, false));
    task.WaitUntilIdle();
    EXPECT_EQ(task.runs.load(), 1);

    globals.GetFontList().push_back(std::make_unique<CountedGlobalObject>());
    globals.GetNamedObjects().Set(YString("object"), new CountedGlobalObject);
    globals.GetElementRegistrySlot() = std::make_unique<CountedGlobalObject>();
    globals.GetImageMap().Set(YString("image"), new CountedGlobalObject);
    globals.GetTextureDeleteQueue().push_back(7);
    EXPECT_EQ(CountedGlobalObject::alive.load(), 4);

    globals.ReleaseAll();
    EXPECT_EQ(pool.GetWorkerCount(), 0);
    EXPECT_EQ(CountedGlobalObject::alive.load(), 1);
    EXPECT_EQ(globals.GetNamedObjects().Count(), 0);
    EXPECT_EQ(globals.GetElementRegistrySlot(), nullptr);
    EXPECT_TRUE(globals.GetFontList().empty());
    EXPECT_TRUE(globals.GetTextureDeleteQueue().empty());
    ASSERT_NE(globals.GetImageMap().Find(YString("image")), nullptr);
    globals.GetImageMap().Remove(YString("image"));
    EXPECT_EQ(CountedGlobalObject::alive.load(), 0);
}

TEST_F(YGlobalRegistryTests, FrequencyScaleBoundsAreTheLogarithmsOfTheAxisEnds) {
    EXPECT_EQ(kFrequencyScaleLow, std::log10(20.0));
    EXPECT_EQ(kFrequencyScaleHigh, std::log10(20000.0));
}
