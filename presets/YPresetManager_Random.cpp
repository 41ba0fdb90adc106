/*
 * Mixes a random preset out of the preset index and gives it to the client. A weighted draw picks
 * one sub-folder of a randomizer folder, and a second draw picks the preset to start from. Further
 * presets are drawn without repeats and merged into it in a scratch item, so the stored presets
 * are read but not written. The helpers in the namespace supply the weighted draw and the draw
 * without repeats.
 */
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <vector>

#include "core/YException.h"
#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLRandomMerge.h"
#include "presets/YPresetClient.h"
#include "presets/YPresetManager.h"

namespace YPresetRandomDetail {

YXMLItem* FindTopFolder(YXMLItem& root, const char* name) {
    for (YXMLItem* item = root.GetFirstSubItem(); item; item = item->GetNext())
        if (YPresetManager::IsTreeItem(*item, "Directory") &&
            item->GetAttributeText(YHashedString("Name"), YString()) == name)
            return item;
    return nullptr;
}

// The fallback stands in for a missing attribute, not for a zero: a stored weight of 0 stays 0.
int32_t IntAttribute(const YXMLItem& item, const YHashedString& key, int32_t fallback) {
    const YXMLAttribute* found = item.FindAttribute(key);
    return found ? found->GetValue().GetInt() : fallback;
}

// The first index whose weight brings a draw below the sum to 0 or less; -1
// when none does (weights that are all negative).
int32_t ChooseByWeight(const std::vector<int64_t>& weights) {
    int64_t sum = 0;
    for (int64_t w : weights) sum += w;
    // A sum of zero or less is not drawn from; r then starts at the sum itself, so {0, 0} returns
    // index 0. With {100, 50} the sum is 150, and a draw of 120 leaves 20, then -30, which returns
    // index 1.
    int64_t r = sum > 0 ? int64_t(GlobalRandom.NextBelow(uint32_t(std::min<int64_t>(sum, UINT32_MAX)))) : sum;
    for (size_t i = 0; i < weights.size(); ++i) {
        r -= weights[i];
        if (r <= 0) return int32_t(i);
    }
    // Reached with an empty list: after the last weight r is the start value minus the whole sum,
    // which is 0 or less.
    return -1;
}

// The presets not taken yet, in their order: the i-th is found and removed
// in logarithmic time, so that an index of many presets with a huge
// "Iterations" still mixes in time proportional to what it mixes.
class RemainingList {
public:
    // Builds the tree in linear time by passing each finished node's sum to its parent; n = 4
    // gives 1, 2, 1, 4 in slots 1 to 4.
    explicit RemainingList(int32_t n) : tree(size_t(n) + 1, 0), count(n) {
        for (int32_t i = 1; i <= n; ++i) {
            tree[size_t(i)] += 1;
            const int32_t up = i + (i & -i);
            if (up <= n) tree[size_t(up)] += tree[size_t(i)];
        }
    }
    int32_t Count() const noexcept { return count; }
    // The original index of the i-th remaining entry (0-based), which leaves the list.
    int32_t Take(int32_t i) {
        // Needs 0 <= i < Count(). With entries 0, 2, 3 left of four, Take(1) skips the block of
        // slots 1 and 2, which holds one entry, and returns 2.
        int32_t position = 0, rest = i + 1;
        for (int32_t step = int32_t(std::bit_floor(tree.size() - 1)); step > 0; step >>= 1) {
            const int32_t next = position + step;
            // The bound matters when n is no power of two: for n = 5, position 4 plus step 2 would
            // read past the end.
            if (next < int32_t(tree.size()) && tree[size_t(next)] < rest) {
                position = next;
                rest -= tree[size_t(next)];
            }
        }
        // Lowers the nodes that cover the taken entry, so later ranks skip it.
        for (int32_t j = position + 1; j < int32_t(tree.size()); j += j & -j) tree[size_t(j)] -= 1;
        --count;
        return position;
    }

private:
    // Binary indexed tree from slot 1 on; slot i counts the entries left among the i & -i that end
    // at i.
    std::vector<int32_t> tree;
    int32_t count;
};

} // namespace YPresetRandomDetail

int32_t YPresetManager::GenerateRandomSettings() {
    using namespace YPresetRandomDetail;
    LoadPresetIndex();
    YXMLItem& root = indexRoot;
    YString probabilityName("Probability");
    probabilityName.Append(probabilitySuffix);
    const YHashedString probability = YHashedString::Of(probabilityName);

    YXMLItem* folder = FindTopFolder(root, "Randomizer");
    bool multi = false;
    // The coin is tossed only if "Randomizer" exists; otherwise "Randomizer Multi" is tried
    // directly.
    if (!folder || GlobalRandom.NextBit()) {
        if (YXMLItem* multiFolder = FindTopFolder(root, "Randomizer Multi")) {
            folder = multiFolder;
            multi = true;
        }
    }
    YXMLItem* chosen = folder;
    bool postProcessing = true;
    if (folder) {
        std::vector<YXMLItem*> subFolders;
        std::vector<int64_t> weights;
        for (YXMLItem* item = folder->GetFirstSubItem(); item; item = item->GetNext())
            if (IsTreeItem(*item, "Directory")) {
                subFolders.push_back(item);
                weights.push_back(IntAttribute(*item, probability, 100));
            }
        if (!subFolders.empty()) {
            const int32_t index = ChooseByWeight(weights);
            if (index >= 0) {
                chosen = subFolders[size_t(index)];
                postProcessing = IntAttribute(*chosen, YHashedString("AllowPostProcessing"), 1) != 0;
            }
        }
    }
    // Without a randomizer folder the whole index is the material.
    YXMLItem& source = chosen ? *chosen : root;
    std::vector<YXMLItem*> presets;
    ListPresets(source, presets, false);
    const int64_t n = int64_t(presets.size());

    bool loaded = true;
    // With fewer than two presets nothing is loaded, yet the callbacks below still run and n is
    // returned.
    if (n >= 2) {
        int32_t first;
        // The first preset decides for the list: without the attribute there, the draw is uniform.
        if (presets[0]->FindAttribute(probability)) {
            std::vector<int64_t> weights;
            for (YXMLItem* preset : presets) weights.push_back(IntAttribute(*preset, probability, 100));
            first = std::max(ChooseByWeight(weights), 0);
        } else {
            first = int32_t(GlobalRandom.NextBelow(uint32_t(n)));
        }
        YXMLItem result;
        // The first preset's own shared attributes stay out: only mixed-in
        // presets and the chosen folder bring theirs.
        ExpandPresetItem(*presets[size_t(first)], result);
        RemainingList remaining{int32_t(n)};
        remaining.Take(first);
        if (IntAttribute(source, YHashedString("Merge"), 1) != 0) {
            const int64_t left = remaining.Count();
            // For 20 left, multi mixes in max(min(10, 8), 3) = 8 presets and the other mode
            // int(20^0.4) = 3.
            int64_t k;
            if (const YXMLAttribute* iterations = source.FindAttribute(YHashedString("Iterations")))
                k = iterations->GetValue().GetInt();
            else if (multi)
                k = std::max(std::min<int64_t>(left / 2, 8), std::min<int64_t>(left, 3));
            else
                k = std::max<int64_t>(std::min<int64_t>(int64_t(std::pow(double(left), 0.4)), 7), 1);
            // A huge "Iterations" ends with the list.
            while (remaining.Count() > 0 && k > 0) {
                const int32_t index =
                    remaining.Take(int32_t(GlobalRandom.NextBelow(uint32_t(remaining.Count()))));
                YXMLItem mixed;
                ExpandPresetItem(*presets[size_t(index)], mixed);
                CopySharedAttributes(*presets[size_t(index)], mixed);
                RandomMerge(result, mixed, true);
                CopySharedAttributes(mixed, result);
                --k;
            }
        }
        // Copied last, so the folder's values replace those of the presets under the same number.
        CopySharedAttributes(source, result);
        YVariant edit;
        edit.SetInt(1);
        result.GetOrAddSubItem(YString("ActivePreset")).SetAttribute(YHashedString("Edit"), edit);
        result.SetFlags(uint8_t(result.GetFlags() | 0x03));
        try {
            // Without a client loaded becomes false and the result is 0.
            loaded = client && client->LoadPreset(result);
        } catch (const YException&) {
            loaded = true;
        }
        result.SetFlags(uint8_t(result.GetFlags() & ~0x02));
    }
    currentPreset->name = YString();
    if (postProcessing && client) client->RandomizeSettings();
    if (changed) changed();
    if (loaded && randomPresetLoaded) randomPresetLoaded();
    if (!loaded) return 0;
    // N x N passes the 32-bit range beyond 46340 presets.
    const int64_t count = multi ? n * n : n;
    return int32_t(std::min<int64_t>(count, INT32_MAX));
}
