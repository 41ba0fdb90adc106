#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"
#include "testing/YPresetTestClient.h"

namespace YPresetRandomizerTestsDetail {

// Keeps a copy of every tree it is asked to load.
class RecordingClient : public YPresetClient {
public:
    bool LoadPreset(YXMLItem& preset) override {
        ++loads;
        last.Assign(preset);
        lastFlags = preset.GetFlags();
        return true;
    }
    void RandomizeSettings() override { ++randomized; }
    int32_t loads = 0, randomized = 0;
    uint8_t lastFlags = 0;
    YXMLItem last;
};

YHashedString Key(const std::string& name) {
    return YHashedString::Of(YString::FromUtf8(name));
}

void SetInt(YXMLItem& item, const std::string& name, int32_t value) {
    YVariant v;
    v.SetInt(value);
    item.SetAttribute(Key(name), v);
}

YXMLItem& Folder(YXMLItem& parent, const char* name) {
    YXMLItem& folder = parent.AddSubItem(YString("Directory"));
    YVariant v;
    v.SetText(YString::FromUtf8(name));
    folder.SetAttribute(YHashedString("Name"), v);
    return folder;
}

// Presets "<prefix>0".. each with its own attribute of that name.
void Presets(YXMLItem& parent, const std::string& prefix, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        YXMLItem& preset = parent.AddSubItem(YString("preset"));
        YVariant v;
        v.SetText(YString::FromUtf8(prefix + std::to_string(i)));
        preset.SetAttribute(YHashedString("name"), v);
        SetInt(preset, prefix + std::to_string(i), 1);
    }
}

struct RandomCollection {
    YPresetTestFolders folders;
    RecordingClient client;
    YPresetManager manager;
    explicit RandomCollection(const std::function<void(YXMLItem&)>& build) {
        manager.SetPresetType(&client, YString("yrandomtest"), YString());
        manager.ChangeIndex([&](YXMLItem& root) {
            build(root);
            return true;
        });
    }
};

// The attributes of the loaded tree whose names start with prefix.
int32_t Count(const YXMLItem& item, const std::string& prefix) {
    int32_t n = 0;
    for (const YXMLAttribute* a = item.GetAttributes().GetFirst(); a; a = a->next)
        if (a->GetName().Text().ToUtf8().rfind(prefix, 0) == 0) ++n;
    return n;
}

TEST(YPresetRandomizerTests, WithoutARandomizerFolderTheWholeIndexIsMixed) {
    RandomCollection c([](YXMLItem& root) { Presets(root, "p", 10); });
    EXPECT_EQ(c.manager.GenerateRandomSettings(), 10);
    EXPECT_EQ(c.client.loads, 1);
    EXPECT_EQ(c.client.randomized, 1);
    EXPECT_GE(Count(c.client.last, "p"), 1);
    EXPECT_EQ(c.client.lastFlags & 0x03, 0x03);
    const YXMLItem* active = c.client.last.FindSubItem(YString("ActivePreset"));
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active->FindAttribute(YHashedString("Edit")));
    EXPECT_TRUE(c.manager.GetCurrentPreset().name.IsEmpty());
}

TEST(YPresetRandomizerTests, MultiModeCountsTheSquare) {
    RandomCollection multi([](YXMLItem& root) {
        Presets(root, "x", 3);
        Presets(Folder(root, "Randomizer Multi"), "m", 10);
    });
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(multi.manager.GenerateRandomSettings(), 100) << i;
    EXPECT_EQ(Count(multi.client.last, "x"), 0);
}

TEST(YPresetRandomizerTests, OnePresetLoadsNothingAndStillRandomizes) {
    RandomCollection single([](YXMLItem& root) { Presets(root, "p", 1); });
    EXPECT_EQ(single.manager.GenerateRandomSettings(), 1);
    EXPECT_EQ(single.client.loads, 0);
    EXPECT_EQ(single.client.randomized, 1);
}

// With "Randomizer" and "Randomizer Multi" a bit chooses; sub-folder
// weights 0 and 100 take the first only for a draw of 0. Predicted from a
// copy of the generator seeded alike.
TEST(YPresetRandomizerTests, FoldersAndWeightsChooseAsTheDrawsSay) {
    RandomCollection c([](YXMLItem& root) {
        YXMLItem& randomizer = Folder(root, "Randomizer");
        YXMLItem& zero = Folder(randomizer, "Zero");
        SetInt(zero, "Probability", 0);
        SetInt(zero, "AllowPostProcessing", 0);
        Presets(zero, "z", 2);
        Presets(Folder(randomizer, "Full"), "f", 3);
        Presets(Folder(root, "Randomizer Multi"), "m", 4);
    });
    int32_t seen[3] = {};
    for (uint64_t seed = 1; seed < 4000; ++seed) {
        YRandom copy(seed);
        GlobalRandom.Seed(seed);
        int32_t expected;
        if (copy.NextBit())
            expected = 16;
        else
            expected = copy.NextBelow(100) == 0 ? 2 : 3;
        const int32_t before = c.client.randomized;
        ASSERT_EQ(c.manager.GenerateRandomSettings(), expected) << seed;
        // The weight-0 folder forbids the post-randomize step.
        EXPECT_EQ(c.client.randomized - before, expected == 2 ? 0 : 1) << seed;
        ++seen[expected == 16 ? 0 : expected == 2 ? 1 : 2];
        if (seen[1] > 0 && seen[0] > 0 && seen[2] > 0) break;
    }
    EXPECT_GT(seen[1], 0) << "no draw of 0 in the seeds tried";
}

TEST(YPresetRandomizerTests, NoIterationsLoadTheFirstPresetWithTheSharedAttributes) {
    RandomCollection c([](YXMLItem& root) {
        YXMLItem& randomizer = Folder(root, "Randomizer");
        SetInt(randomizer, "Iterations", 0);
        SetInt(randomizer, "SharedAttribute0", 5);
        SetInt(randomizer, "SharedAttribute2", 7);
        Presets(randomizer, "p", 6);
    });
    EXPECT_EQ(c.manager.GenerateRandomSettings(), 6);
    // Only the first preset: one of its own attributes, no other preset's.
    EXPECT_EQ(Count(c.client.last, "p"), 1);
    EXPECT_TRUE(c.client.last.FindAttribute(YHashedString("SharedAttribute0")));
    EXPECT_FALSE(c.client.last.FindAttribute(YHashedString("SharedAttribute2")));
}

// A huge "Iterations" ends with the list.
TEST(YPresetRandomizerTests, AHugeIterationCountEndsWithTheList) {
    RandomCollection many([](YXMLItem& root) {
        YXMLItem& randomizer = Folder(root, "Randomizer");
        SetInt(randomizer, "Iterations", 2000000000);
        Presets(randomizer, "p", 3000);
    });
    EXPECT_EQ(many.manager.GenerateRandomSettings(), 3000);
    EXPECT_EQ(many.client.loads, 1);
}

// Negative weights, deep folders and a folder without presets end without
// a choice or a load, never with a crash.
TEST(YPresetRandomizerTests, HostileWeightsAndDepthsEndQuietly) {
    RandomCollection c([](YXMLItem& root) {
        YXMLItem& randomizer = Folder(root, "Randomizer");
        YXMLItem& negative = Folder(randomizer, "Negative");
        SetInt(negative, "Probability", -5);
        YXMLItem* deep = &negative;
        for (int32_t i = 0; i < 200; ++i) deep = &Folder(*deep, "d");
        Presets(*deep, "p", 3);
        for (int32_t i = 0; i < 3; ++i) SetInt(*deep->GetFirstSubItem(), "Probability", -1);
    });
    for (uint64_t seed = 1; seed < 20; ++seed) {
        GlobalRandom.Seed(seed);
        // All sub-folder weights negative: the randomizer folder itself,
        // with every preset below it.
        EXPECT_EQ(c.manager.GenerateRandomSettings(), 3) << seed;
    }
    EXPECT_EQ(c.client.loads, 19);
}

// Two presets, so that every call mixes the second one into the first:
// an attribute of the second comes over with odds 1/3, its value with 1/2,
// the value of a sub-item both hold with 1/8 + 6/8 x 1/2 (a whole copy, or
// the recursive merge), and a sub-item only the second holds is appended
// with 1/2, never with its own sub-items.
TEST(YPresetRandomizerTests, MixingTakesFromTheSecondPresetWithTheMergesOdds) {
    RandomCollection c([](YXMLItem& root) {
        for (int32_t i = 0; i < 2; ++i) {
            YXMLItem& preset = root.AddSubItem(YString("preset"));
            SetInt(preset, "v", i);
            preset.Value().SetInt(i);
            preset.AddSubItem(YString("band")).Value().SetInt(i);
            preset.AddSubItem(YString::FromUtf8("only" + std::to_string(i))).AddSubItem(YString("child"));
        }
    });
    struct Row {
        const char* what;
        double odds;
    };
    const Row rows[] = {{"attribute", 1.0 / 3}, {"value", 0.5}, {"shared sub-item", 0.5}, {"appended", 0.5}};
    constexpr int32_t kTrials = 2000;
    for (const uint64_t seed : {uint64_t(1), uint64_t(0x5DEECE66D), uint64_t(987654321)}) {
        GlobalRandom.Seed(seed);
        int32_t taken[4] = {};
        for (int32_t trial = 0; trial < kTrials; ++trial) {
            ASSERT_EQ(c.manager.GenerateRandomSettings(), 2) << seed;
            YXMLItem& result = c.client.last;
            // The first preset's own sub-item keeps its child.
            const YXMLItem* own0 = result.FindSubItem(YString("only0"));
            const int32_t second = own0 && own0->GetSubItemCount() == 1 ? 1 : 0;
            const YXMLItem* appended = result.FindSubItem(YString::FromUtf8("only" + std::to_string(second)));
            taken[0] += result.GetRequiredAttribute(Key("v")).GetInt() == second;
            taken[1] += result.GetValue().GetInt() == second;
            taken[2] += result.GetRequiredSubItem(YString("band")).GetValue().GetInt() == second;
            taken[3] += appended != nullptr;
            if (appended) {
                ASSERT_EQ(appended->GetSubItemCount(), 0) << seed << " trial " << trial;
            }
        }
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_NEAR(double(taken[i]) / kTrials, rows[i].odds, 0.05) << rows[i].what << ", seed " << seed;
    }
}

} // namespace YPresetRandomizerTestsDetail

// The first preset brings its own content alone: the shared attributes of
// its folder come only with presets mixed into it (or from the chosen
// folder).
TEST(YPresetRandomizerTests, TheFirstPresetsFolderSharesNothingByItself) {
    using namespace YPresetRandomizerTestsDetail;
    for (const int32_t iterations : {0, 3}) {
        RandomCollection c([iterations](YXMLItem& root) {
            YXMLItem& chosen = YPresetRandomizerTestsDetail::Folder(
                YPresetRandomizerTestsDetail::Folder(root, "Randomizer"), "Chosen");
            SetInt(chosen, "Iterations", iterations);
            YXMLItem& inner = YPresetRandomizerTestsDetail::Folder(chosen, "Inner");
            SetInt(inner, "SharedAttribute0", 9);
            YPresetRandomizerTestsDetail::Presets(inner, "p", 4);
        });
        EXPECT_EQ(c.manager.GenerateRandomSettings(), 4);
        EXPECT_EQ(c.client.last.FindAttribute(YHashedString("SharedAttribute0")) != nullptr, iterations > 0)
            << iterations;
    }
}

// Every mix, loaded or not, leaves no current preset and says so, then
// tells the loaded listeners when the client took it.
TEST(YPresetRandomizerTests, EveryMixClearsTheCurrentPresetAndTellsItsListeners) {
    using namespace YPresetRandomizerTestsDetail;
    for (const int32_t count : {1, 5}) {
        RandomCollection c(
            [count](YXMLItem& root) { YPresetRandomizerTestsDetail::Presets(root, "p", count); });
        std::string order;
        c.manager.changed = [&] { order += "c"; };
        c.manager.randomPresetLoaded = [&] { order += "l"; };
        c.manager.GetCurrentPreset().name = YString::FromUtf8("p0");
        EXPECT_EQ(c.manager.GenerateRandomSettings(), count);
        EXPECT_TRUE(c.manager.GetCurrentPreset().name.IsEmpty()) << count;
        EXPECT_EQ(order, "cl") << count;
    }
}
