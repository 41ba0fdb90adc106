/*
 * Runs the XML item tree through its operations under gtest: lookups, edits, copies, comparison,
 * sorting, iteration, swapping and the return of nodes to their pools. Small helpers turn C
 * strings and integers into the names, keys and variants that the tree takes, and two more read a
 * subitem list back as text or check its links. A lookup such as HasAttribute or HasSubItem leaves
 * its hit in a cache that the argument-less getters read, so many tests are about when that cache
 * must be empty. The node pools outlive a single test, which is why block counts are compared with
 * a count taken at the start of the test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"

namespace YXMLItemTestsDetail {

// A fresh variant is needed for each value, because SetText on a variant that already holds text
// appends to it.
YVariant Text(const char* text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    return value;
}

YVariant Int(int32_t number) {
    YVariant value;
    value.SetInt(number);
    return value;
}

// The result is returned by value, so it outlives the temporary that Assign is called on.
YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::FromUtf8(name));
}

YString Name(const char* name) {
    return YString::FromUtf8(name);
}

// The names of an item's subitems, joined with commas.
std::string SubItemNames(const YXMLItem& item) {
    std::string names;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        // The comma depends on the text so far being non-empty, so an unnamed subitem at the front
        // of the list would leave no trace in the result.
        if (!names.empty()) names += ',';
        names += sub->GetName().ToUtf8();
    }
    return names;
}

// Checks every link of an item's subitem list against the count.
void ExpectListConsistent(const YXMLItem& item) {
    int32_t forward = 0;
    const YXMLItem* previous = nullptr;
    for (YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
        // previous starts as null, so the first subitem must have no predecessor; after that each
        // back link must name the node visited just before.
        EXPECT_EQ(sub->GetPrevious(), previous);
        EXPECT_EQ(sub->GetParent(), &item);
        previous = sub;
        forward++;
    }
    // After the loop previous is the last node visited, or still null for an empty list, so one
    // comparison covers both cases.
    EXPECT_EQ(item.GetSubItems().GetLast(), previous);
    EXPECT_EQ(forward, item.GetSubItemCount());
}

// Makes deletion visible by adding one to the caller's counter in its destructor. The counter is
// held by reference and must outlive the object.
class CountedObject : public YXMLItemObject {
public:
    explicit CountedObject(int& counter) : counter(counter) {}
    ~CountedObject() override { counter++; }
    int& counter;
};

TEST(YXMLItemTests, AttributesAreFoundWithoutCaseAndKeepTheirPlace) {
    YXMLItem item(Name("band"));
    item.SetAttribute(Key("Gain"), Int(3));
    item.SetAttribute(Key("freq"), Int(1000));
    item.SetAttribute(Key("Q"), Text("0.7"));

    // An ASSERT rather than an EXPECT, since the getter on the next line throws when the lookup
    // has left nothing in the cache.
    ASSERT_TRUE(item.HasAttribute(Key("GAIN")));
    EXPECT_EQ(item.GetAttribute().GetInt(), 3);

    // Setting an existing name changes the value in place.
    item.SetAttribute(Key("GAIN"), Int(-6));
    // Still three attributes, not four: "GAIN" matched "Gain", which keeps its first spelling and
    // its place at the head and takes only the new value.
    EXPECT_EQ(item.GetAttributeCount(), 3);
    const YXMLAttribute* first = item.GetAttributes().GetFirst();
    EXPECT_EQ(first->GetName().Text().ToUtf8(), "Gain");
    EXPECT_EQ(first->GetValue().GetInt(), -6);

    EXPECT_EQ(item.GetAttributeText(Key("q"), Name("x")).ToUtf8(), "0.7");
    EXPECT_EQ(item.GetAttributeText(Key("missing"), Name("x")).ToUtf8(), "x");
    EXPECT_EQ(item.GetRequiredAttribute(Key("FREQ")).GetInt(), 1000);

    // A failed lookup has to empty the cache. If the earlier hit on "GAIN" stayed there,
    // GetAttribute would return the wrong attribute instead of throwing.
    EXPECT_FALSE(item.HasAttribute(Key("missing")));
    ExpectThrows(
        [&] { item.GetAttribute(); },
        "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.", 0);
    ExpectThrows([&] { item.GetRequiredAttribute(Key("Mix")); }, "Could not find required attribute (Mix).",
                 0);
}

TEST(YXMLItemTests, RemovingTheCachedAttributeEmptiesTheCache) {
    YXMLItem item;
    item.SetAttribute(Key("a"), Int(1));
    item.SetAttribute(Key("b"), Int(2));
    ASSERT_TRUE(item.HasAttribute(Key("a")));
    // Removal matches without case as well, so "A" takes out the very node that the cache points
    // to. The getter must then throw rather than hand out a released node.
    item.RemoveAttribute(Key("A"));
    EXPECT_EQ(item.GetAttributeCount(), 1);
    EXPECT_THROW(item.GetAttribute(), YException);
    // Removing a name that is not there changes nothing and does not throw.
    item.RemoveAttribute(Key("absent"));
    EXPECT_EQ(item.GetAttributeCount(), 1);
    // With one attribute left, both ends of the list must be the same node, which shows that
    // taking out the head also moved the first pointer.
    EXPECT_EQ(item.GetAttributes().GetFirst(), item.GetAttributes().GetLast());
}

TEST(YXMLItemTests, ReadersAppendAttributesWithoutLookingForTheirNames) {
    YXMLItem item;
    item.SetAttribute(Key("a"), Int(1));
    // Stands in for the attributes of one tag: nodes are taken from the pool, filled and linked
    // here before an item owns them.
    YXMLAttributeList tag;
    for (const char* name : {"b", "a"}) {
        YXMLAttribute* node = AllocateXMLAttribute();
        node->SetName(Key(name));
        node->Value() = Text(name);
        tag.Append(node);
    }
    // The nodes move to the end of the item's list and the source list is left empty, so no node
    // belongs to two lists. The second "a" is kept beside the first.
    item.TakeAttributes(tag);
    EXPECT_EQ(tag.GetCount(), 0);
    EXPECT_EQ(tag.GetFirst(), nullptr);
    // AddAttribute appends even though a "b" exists, whereas SetAttribute would have changed that
    // one in place.
    item.AddAttribute(Key("b"))->Value() = Int(3);
    std::string order;
    for (const YXMLAttribute* node = item.GetAttributes().GetFirst(); node; node = node->next)
        order += node->GetName().Text().ToUtf8() + "=" + node->GetValue().GetString().ToUtf8() + " ";
    EXPECT_EQ(order, "a=1 b=b a=a b=3 ");
    EXPECT_EQ(item.GetAttributeCount(), 4);
    // The first of a repeated name wins.
    EXPECT_EQ(item.GetRequiredAttribute(Key("b")).GetString().ToUtf8(), "b");
}

TEST(YXMLItemTests, SubItemsAreFoundByWholeNameWithoutCaseOrAccents) {
    YXMLItem root(Name("root"));
    YXMLItem& first = root.GetOrAddSubItem(Name("Élan"));
    // Comparing addresses proves that the existing subitem came back; comparing names would not
    // tell it from a new one.
    EXPECT_EQ(&root.GetOrAddSubItem(Name("elan")), &first);
    EXPECT_EQ(&root.GetOrAddSubItem(Name("ELAN")), &first);
    // "elan2" starts with an existing name but is a different one, so it is added and the count
    // becomes 2.
    root.GetOrAddSubItem(Name("elan2"));
    EXPECT_EQ(root.GetSubItemCount(), 2);
    // A name is never matched by a prefix of it.
    EXPECT_EQ(root.FindSubItem(Name("ela")), nullptr);

    EXPECT_TRUE(root.HasSubItem(Name("ELAN2")));
    EXPECT_EQ(root.GetSubItem().GetName().ToUtf8(), "elan2");
    // As with attributes, a miss empties the cache that the hit on "ELAN2" filled, so the getter
    // below must throw.
    EXPECT_FALSE(root.HasSubItem(Name("other")));
    ExpectThrows([&] { root.GetSubItem(); },
                 "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.",
                 0);
    ExpectThrows([&] { root.GetRequiredSubItem(Name("layout")); },
                 "Could not find required subitem (layout).", 0);
}

TEST(YXMLItemTests, DeepLookupsAndCountsSeeEveryDepth) {
    YXMLItem root(Name("presets"));
    YXMLItem& bank = root.AddSubItem(Name("bank"));
    bank.AddSubItem(Name("preset")).AddSubItem(Name("preset")).SetAttribute(Key("id"), Int(2));
    root.AddSubItem(Name("preset")).SetAttribute(Key("id"), Int(3));
    // Two nested presets inside the bank and one directly under the root make 3. A match does not
    // stop the search from going on below it.
    EXPECT_EQ(root.CountSubItems(Name("preset")), 3);
    EXPECT_EQ(bank.CountSubItems(Name("PRESET")), 2);
    // The root is itself named "presets" but is not counted: the count covers what lies below the
    // item, not the item.
    EXPECT_EQ(root.CountSubItems(Name("presets")), 0);

    // Document order: the bank's preset comes before the root's own one.
    ASSERT_TRUE(root.HasSubItemDeep(Name("preset")));
    // The cached hit is the outer preset of the bank. The one nested in it comes later, since a
    // parent precedes its subitems.
    EXPECT_EQ(&root.GetSubItem(), bank.GetFirstSubItem());
    EXPECT_FALSE(root.HasSubItemDeep(Name("none")));
}

// The root's cache points to "leaf", two levels down, while the removals act on its parent, on the
// parent's list or on the whole tree. Each of them has to reach the cache of an ancestor, or
// GetSubItem would return a node that has left the tree.
TEST(YXMLItemTests, RemovalsNeverLeaveACachedSubItemBehind) {
    YXMLItem root(Name("root"));
    YXMLItem& child = root.AddSubItem(Name("child"));
    child.AddSubItem(Name("leaf"));
    root.AddSubItem(Name("other"));

    struct Case {
        const char* what;
        void (*remove)(YXMLItem& root);
    };
    const Case cases[] = {
        {"RemoveSubItems", [](YXMLItem& r) { r.RemoveSubItems(Name("child")); }},
        {"Delete", [](YXMLItem& r) { r.FindSubItem(Name("child"))->Delete(); }},
        {"Unlink", [](YXMLItem& r) { r.SubItems().Unlink(r.FindSubItem(Name("child")), false); }},
        {"ClearSubItems of the child", [](YXMLItem& r) { r.FindSubItem(Name("child"))->ClearSubItems(); }},
        {"Clear", [](YXMLItem& r) { r.Clear(); }},
    };
    for (const Case& c : cases) {
        // Each case changes its tree, so it works on a new copy, and the lookup that fills the
        // cache is made on that copy.
        YXMLItem copy;
        copy.Assign(root);
        ASSERT_TRUE(copy.HasSubItemDeep(Name("leaf"))) << c.what;
        c.remove(copy);
        EXPECT_THROW(copy.GetSubItem(), YException) << c.what;
    }
}

TEST(YXMLItemTests, DeletingFixesNeighboursFirstLastAndCount) {
    struct Case {
        const char* victim;
        const char* left;
    };
    // The victims are the head, the middle and the tail of the list, as each needs different links
    // mended: the first pointer, two neighbours, or the last pointer.
    for (const Case& c : {Case{"a", "b,c"}, Case{"b", "a,c"}, Case{"c", "a,b"}}) {
        YXMLItem root;
        for (const char* name : {"a", "b", "c"}) root.AddSubItem(Name(name));
        root.FindSubItem(Name(c.victim))->Delete();
        EXPECT_EQ(SubItemNames(root), c.left) << c.victim;
        ExpectListConsistent(root);
    }
    YXMLItem root;
    // The deleted subitem is both first and last and has a subitem of its own, so the list must
    // end up empty at both ends with a count of 0.
    root.AddSubItem(Name("only")).AddSubItem(Name("below"));
    root.GetFirstSubItem()->Delete();
    EXPECT_EQ(root.GetSubItemCount(), 0);
    EXPECT_EQ(root.GetFirstSubItem(), nullptr);
    EXPECT_EQ(root.GetSubItems().GetLast(), nullptr);
}

// Releasing first and then second puts second on top, so the next allocation must return second.
TEST(YXMLItemTests, ReleasedNodesAreReusedLastInFirstOut) {
    YXMLItem* first = AllocateXMLItem();
    YXMLItem* second = AllocateXMLItem();
    ReleaseXMLItem(first);
    ReleaseXMLItem(second);
    YXMLItem* again = AllocateXMLItem();
    EXPECT_EQ(again, second);
    // A reused node has to look like a new one: no name and no subitems left from its earlier use.
    EXPECT_TRUE(again->GetName().IsEmpty());
    EXPECT_EQ(again->GetSubItemCount(), 0);
    // An item from AllocateXMLItem without a parent can be given back through Delete too.
    again->Delete();

    YXMLAttribute* node = AllocateXMLAttribute();
    ReleaseXMLAttribute(node);
    YXMLAttribute* node2 = AllocateXMLAttribute();
    EXPECT_EQ(node2, node);
    ReleaseXMLAttribute(node2);
}

TEST(YXMLItemTests, AFreedTreeGivesItsPoolBlocksBack) {
    // Earlier tests may have left blocks in the pools, so the limits below are relative to these
    // counts.
    const size_t itemBlocks = GetXMLItemPool().GetBlockCount();
    const size_t attributeBlocks = GetXMLAttributePool().GetBlockCount();
    // Every node of the tree is in use, so the pools hold at least the blocks
    // that so many nodes fill.
    constexpr size_t kNodes = 100000;
    {
        YXMLItem root;
        for (size_t i = 0; i < kNodes; i++)
            root.AddSubItem(Name("p")).SetAttribute(Key("i"), Int(int32_t(i)));
        // The product is formed before the division, so the bound is the number of whole blocks
        // that the nodes fill, rounded down.
        EXPECT_GE(GetXMLItemPool().GetBlockCount(),
                  itemBlocks + kNodes * kXMLItemNodeSize / kXMLNodePoolBlockSize);
        EXPECT_GE(GetXMLAttributePool().GetBlockCount(),
                  attributeBlocks + kNodes * kXMLAttributeNodeSize / kXMLNodePoolBlockSize);
    }
    // Free blocks short of a trim stay.
    EXPECT_LE(GetXMLItemPool().GetBlockCount(), itemBlocks + YNodePool::kTrimBlocks + 1);
    // Measured after the scope above has destroyed the root and with it the 100000 subitems and
    // their attributes.
    EXPECT_LE(GetXMLAttributePool().GetBlockCount(), attributeBlocks + YNodePool::kTrimBlocks + 1);
}

TEST(YXMLItemTests, AttributesSpreadOverSeveralBlocksGoBackWithTheirTree) {
    // Items' attributes go back to the pool as the chains they form; one
    // item here gets an attribute in each of a dozen blocks, so its chain
    // crosses them and must go back node by node: a block credited with
    // another's node would never count as free again and stay mapped.
    const size_t attributeBlocks = GetXMLAttributePool().GetBlockCount();
    // How many attribute nodes fit in one block, rounded down.
    constexpr int32_t kPerBlock = int32_t(kXMLNodePoolBlockSize / kXMLAttributeNodeSize);
    {
        YXMLItem root;
        YXMLItem& spread = root.AddSubItem(Name("spread"));
        // Two attributes per item over 6 * kPerBlock items use 12 * kPerBlock nodes, which is
        // about twelve blocks.
        for (int32_t i = 0; i < 6 * kPerBlock; i++) {
            YXMLItem& item = root.AddSubItem(Name("p"));
            item.SetAttribute(Key("a"), Int(i));
            item.SetAttribute(Key("b"), Int(-i));
            // kPerBlock / 2 items use one block's worth of attributes, so spread gets a node once
            // per block: at i = 0, kPerBlock / 2, kPerBlock and so on, 12 times in all. That count
            // needs an even kPerBlock; with an odd one the half is rounded down and the condition
            // holds more often.
            if (i % (kPerBlock / 2) == 0) spread.AddAttribute(Key("s"))->Value() = Int(i);
        }
        EXPECT_EQ(spread.GetAttributeCount(), 12);
        // The last i is 6 * kPerBlock - 1, and its negative is 1 - 6 * kPerBlock. The integer is
        // read back as text here.
        EXPECT_EQ(root.GetSubItems().GetLast()->GetAttributeText(Key("b"), YString()),
                  YString::FromInteger(1 - 6 * kPerBlock));
    }
    EXPECT_LE(GetXMLAttributePool().GetBlockCount(), attributeBlocks + YNodePool::kTrimBlocks + 1);
    // The blocks' counts stayed right: a new tree of the same size fills them again.
    YXMLItem again;
    for (int32_t i = 0; i < 2 * kPerBlock; i++) again.AddSubItem(Name("q")).SetAttribute(Key("c"), Int(i));
    EXPECT_EQ(again.GetSubItemCount(), 2 * kPerBlock);
}

TEST(YXMLItemTests, ThreadsBuildAndFreeTreesAtTheSameTime) {
    constexpr int kThreads = 4;
    // Sized before the threads start and never resized, so each thread can add to its own element
    // without a lock.
    std::vector<int32_t> counts(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([t, &counts] {
            for (int round = 0; round < 50; round++) {
                YXMLItem* root = AllocateXMLItem();
                for (int i = 0; i < 100; i++) root->AddSubItem(Name("p")).SetAttribute(Key("i"), Int(i + t));
                counts[size_t(t)] += root->CountSubItems(Name("p"));
                root->Delete();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // 50 rounds of 100 subitems give 5000 per thread. A node handed to two threads at once could
    // break a list and so change a count.
    for (int32_t count : counts) EXPECT_EQ(count, 5000);
}

TEST(YXMLItemTests, ThreadsReadAndFreeWholeTreesAtTheSameTime) {
    // Readers take nodes in runs and chains and trees go back by the block,
    // on every thread at once, from the same pools.
    YXMLItem source;
    source.SetName(Name("state"));
    for (int i = 0; i < 3000; i++) {
        // Every third item is a "group" and the rest are "p", so runs of one name are short and
        // the reader keeps switching between two names.
        YXMLItem& item = source.AddSubItem(Name(i % 3 ? "p" : "group"));
        item.SetAttribute(Key("i"), Int(i));
        item.SetAttribute(Key("name"), Text("parameter"));
    }
    YMemoryStream saved;
    YXMLDocument::Save(source, saved, false);
    constexpr int kThreads = 4;
    std::vector<int32_t> equal(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; round++) {
                // Each round opens its own stream over the shared bytes, so the threads do not
                // share a read position. The const_cast is there because the stream takes a
                // mutable pointer, although the bytes are only read.
                YMemoryStream stream(const_cast<uint8_t*>(saved.GetData()), saved.GetSize());
                YXMLItem tree;
                YXMLDocument::ReadYBX(tree, stream);
                // Counts the rounds whose tree equals the source; the main thread checks the
                // totals after the joins, so no expectation runs inside a thread.
                if (tree.Compare(source) == 0) equal[size_t(t)]++;
                // Half the rounds free the subitems first, the rest with the whole tree.
                if (round % 2) tree.ClearSubItems();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int32_t count : equal) EXPECT_EQ(count, 20);
}

TEST(YXMLItemTests, SubItemIteratorYieldsMatchesAndSurvivesDeletingTheCurrentOne) {
    YXMLItem root;
    for (const char* name : {"a", "b", "A", "c", "a"}) root.AddSubItem(Name(name));
    std::vector<YXMLItem*> subs;
    // The nodes are noted in list order so that the iterator's results can be compared by address.
    // After the deletion below, subs[2] must not be followed any more.
    for (YXMLItem* sub = root.GetFirstSubItem(); sub; sub = sub->GetNext()) subs.push_back(sub);

    // The iterator starts before the first match, so Next has to be called before Current. "a"
    // matches "A" too, giving positions 0, 2 and 4.
    YXMLSubItemIterator iterator(root, Name("a"));
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.Current(), subs[0]);
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.Current(), subs[2]);
    // The current node leaves the list between two calls of Next, which must still go on to
    // position 4 instead of stopping or starting over.
    iterator.Current()->Delete();
    ASSERT_TRUE(iterator.Next());
    EXPECT_EQ(iterator.Current(), subs[4]);
    // Running out returns false and sets Current to null, so the last match is not left behind.
    EXPECT_FALSE(iterator.Next());
    EXPECT_EQ(iterator.Current(), nullptr);
    EXPECT_EQ(SubItemNames(root), "a,b,c,a");

    YXMLItem empty;
    YXMLSubItemIterator none(empty, Name("a"));
    EXPECT_FALSE(none.Next());
}

TEST(YXMLItemTests, TreeIteratorWalksInDocumentOrderRootFirst) {
    YXMLItem root(Name("R"));
    YXMLItem& a = root.AddSubItem(Name("A"));
    a.AddSubItem(Name("A1")).AddSubItem(Name("A11"));
    a.AddSubItem(Name("A2"));
    root.AddSubItem(Name("B"));
    // One iterator serves several walks: Start sets it to a new root, and the first Next yields
    // that root itself.
    YXMLTreeIterator iterator;
    iterator.Start(root);
    std::string order;
    while (iterator.Next()) order += iterator.Current()->GetName().ToUtf8() + " ";
    EXPECT_EQ(order, "R A A1 A11 A2 B ");
    EXPECT_EQ(iterator.Current(), nullptr);

    YXMLItem lone(Name("L"));
    // Restarting after a finished walk must work, and a root without subitems gives exactly one
    // step.
    iterator.Start(lone);
    EXPECT_TRUE(iterator.Next());
    EXPECT_FALSE(iterator.Next());
}

TEST(YXMLItemTests, SortingByAttributeIsStableAndPutsMissingFirst) {
    YXMLItem root;
    struct Entry {
        const char* name;
        const char* key; // null: no attribute
    };
    for (const Entry& e : {Entry{"b", "b"}, Entry{"A", "A"}, Entry{"none", nullptr}, Entry{"a", "a"},
                           Entry{"e", "é"}, Entry{"empty", ""}}) {
        YXMLItem& sub = root.AddSubItem(Name(e.name));
        // A null key leaves the attribute out, while "" sets it to an empty text. The two have to
        // sort as equal, so "none" stays before "empty" as they were added.
        if (e.key) sub.SetAttribute(Key("name"), Text(e.key));
    }
    // The key is "Name" while the attributes are "name", so the sort finds them without case. "A"
    // and "a" tie and keep the order they were added in, and the item with the key "é" ends up
    // behind "b".
    root.SortSubItems(Key("Name"));
    // Equal keys (missing and empty; A and a; a and é) keep their order.
    EXPECT_EQ(SubItemNames(root), "none,empty,A,a,b,e");
    ExpectListConsistent(root);
}

TEST(YXMLItemTests, CompareIgnoresAttributeOrderButNotValues) {
    // Builds the same small tree each time, apart from the order of two attributes, one attribute
    // value and the name of the deepest item, so a case differs from the reference just where its
    // arguments do.
    auto build = [](YXMLItem& item, bool swapped, int32_t gain, const char* leafName) {
        item.SetName(Name("state"));
        if (swapped) {
            item.SetAttribute(Key("b"), Int(2));
            item.SetAttribute(Key("a"), Int(1));
        } else {
            item.SetAttribute(Key("a"), Int(1));
            item.SetAttribute(Key("b"), Int(2));
        }
        YXMLItem& band = item.AddSubItem(Name("band"));
        band.SetAttribute(Key("gain"), Int(gain));
        band.AddSubItem(Name(leafName)).Value().SetText(Name("x"));
        item.AddSubItem(Name("tail"));
    };
    YXMLItem reference;
    build(reference, false, 3, "leaf");
    struct Case {
        bool swapped;
        int32_t gain;
        const char* leaf;
        bool equal;
    };
    for (const Case& c : {Case{true, 3, "leaf", true}, Case{false, 3, "LEAF", true},
                          Case{false, 4, "leaf", false}, Case{false, 3, "leaf2", false}}) {
        YXMLItem other;
        build(other, c.swapped, c.gain, c.leaf);
        EXPECT_EQ(reference.Compare(other) == 0, c.equal) << c.gain << c.leaf;
        // Compared in both directions, since equality must not depend on which item is asked.
        EXPECT_EQ(other.Compare(reference) == 0, c.equal) << c.gain << c.leaf;
    }
    YXMLItem extra;
    build(extra, false, 3, "leaf");
    extra.AddSubItem(Name("more"));
    EXPECT_NE(reference.Compare(extra), 0);
    // Takes the extra subitem out again, so that the value set on the next line is the one
    // difference left.
    extra.GetSubItems().GetLast()->Delete();
    extra.FindSubItem(Name("band"))->Value().SetText(Name("v"));
    EXPECT_NE(reference.Compare(extra), 0);
}

TEST(YXMLItemTests, AssignMakesAnIndependentDeepCopy) {
    YXMLItem source(Name("src"));
    source.Value().SetText(Name("value"));
    source.SetAttribute(Key("k"), Int(7));
    YXMLItem& a = source.AddSubItem(Name("a"));
    a.AddSubItem(Name("a1")).SetAttribute(Key("deep"), Text("yes"));
    a.AddSubItem(Name("a2"));
    source.AddSubItem(Name("b"));

    YXMLItem target(Name("old"));
    // Sets every bit to show which ones Assign keeps: 0xFF becomes 0xFC, so the two lowest bits
    // are cleared and the upper six stay with the target.
    target.SetFlags(0xFF);
    target.AddSubItem(Name("gone"));
    target.Assign(source);
    EXPECT_EQ(target.Compare(source), 0);
    EXPECT_EQ(target.GetFlags(), 0xFC);
    ExpectListConsistent(target);
    // Links are checked one level down as well, because the copy must point its inner nodes at
    // their new parents.
    ExpectListConsistent(*target.GetFirstSubItem());

    // The copy shares nothing with the source.
    source.GetFirstSubItem()->GetFirstSubItem()->SetAttribute(Key("deep"), Text("no"));
    EXPECT_EQ(target.GetFirstSubItem()->GetFirstSubItem()->GetAttributeText(Key("deep"), YString()).ToUtf8(),
              "yes");

    // An item can take a copy of its own subitem, and a subitem of its parent.
    YXMLItem expected;
    // Taken before the next line, which replaces the tree that this subitem lives in.
    expected.Assign(*target.GetFirstSubItem());
    // The source lies inside the content being replaced, so it must not be freed before it has
    // been copied.
    target.Assign(*target.GetFirstSubItem());
    EXPECT_EQ(target.Compare(expected), 0);
    YXMLItem holder;
    holder.Assign(source);
    // The receiver is part of what is copied. Its own a1 and a2 stay, and one copy each of the
    // holder's a and b is appended; the subitems being added must not be copied again in turn.
    holder.GetFirstSubItem()->CopySubItemsFrom(holder);
    EXPECT_EQ(SubItemNames(*holder.GetFirstSubItem()), "a1,a2,a,b");
}

// The readers hand one name to every node of that name, and copies share it:
// renaming one node must leave the others, and the source of a copy, alone.
TEST(YXMLItemTests, RenamingANodeLeavesTheOthersOfItsNameAlone) {
    YXMLItem source;
    {
        // A mutable array, as the stream takes a non-const pointer. strlen leaves the terminating
        // zero out, and the array and stream end with this block, so the tree must not depend on
        // their memory.
        char document[] = "<r><p k=\"1\"/><p k=\"2\"/></r>";
        YMemoryStream text(document, int64_t(std::strlen(document)));
        YXMLDocument::ReadXMLText(source, text);
    }
    YXMLItem fromYBX;
    {
        YMemoryStream saved;
        YXMLDocument::Save(source, saved, false);
        // Saving leaves the position behind the written data, so the stream goes back to the start
        // before it is read.
        saved.Seek(0, 0);
        YXMLDocument::ReadYBX(fromYBX, saved);
    }
    YXMLItem copy;
    copy.Assign(source);
    // The source is renamed before the copy is looked at, so a name wrongly shared between the two
    // trees would show up in the copy.
    for (YXMLItem* tree : {&source, &fromYBX, &copy}) {
        YXMLItem* first = tree->GetFirstSubItem();
        YXMLItem* second = first->GetNext();
        first->SetName(Name("q"));
        first->GetAttributes().GetFirst()->SetName(Key("j"));
        EXPECT_EQ(SubItemNames(*tree), "q,p");
        EXPECT_EQ(second->GetAttributes().GetFirst()->GetName().Text().ToUtf8(), "k");
        EXPECT_EQ(second->GetAttributeText(Key("k"), YString()).ToUtf8(), "2");
    }
}

TEST(YXMLItemTests, CopyAttributesAndSubItemsMergesIntoExistingContent) {
    YXMLItem target;
    target.SetAttribute(Key("a"), Int(1));
    target.SetAttribute(Key("b"), Int(2));
    target.AddSubItem(Name("x"));
    YXMLItem other;
    other.SetAttribute(Key("B"), Int(20));
    other.SetAttribute(Key("c"), Int(30));
    other.AddSubItem(Name("y")).AddSubItem(Name("z"));
    target.CopyAttributesAndSubItems(other);
    // "B" overwrites the existing "b" with 20 and "c" is added, hence 3 rather than 4. Subitems
    // are appended after the ones already there, along with what is below them.
    EXPECT_EQ(target.GetAttributeCount(), 3);
    EXPECT_EQ(target.GetRequiredAttribute(Key("b")).GetInt(), 20);
    EXPECT_EQ(target.GetRequiredAttribute(Key("c")).GetInt(), 30);
    EXPECT_EQ(SubItemNames(target), "x,y");
    EXPECT_EQ(target.GetRequiredSubItem(Name("y")).GetSubItemCount(), 1);

    // Unlike the merge above, this replaces the whole attribute list: "a" is gone and the name is
    // now spelled "B" as in the source.
    target.CopyAttributesFrom(other);
    EXPECT_EQ(target.GetAttributeCount(), 2);
    EXPECT_EQ(target.GetAttributes().GetFirst()->GetName().Text().ToUtf8(), "B");
}

TEST(YXMLItemTests, ClearKeepsTheNameAndTheUsersFlagBits) {
    YXMLItem item(Name("keep"));
    item.Value().SetInt(5);
    item.SetAttribute(Key("a"), Int(1));
    item.AddSubItem(Name("s"));
    item.SetFlags(0x87);
    item.Clear();
    EXPECT_EQ(item.GetName().ToUtf8(), "keep");
    EXPECT_TRUE(item.GetValue().IsEmptyText());
    EXPECT_EQ(item.GetAttributeCount(), 0);
    EXPECT_EQ(item.GetSubItemCount(), 0);
    // 0x87 becomes 0x84: Clear resets the two lowest bits and keeps the others, the same split as
    // in Assign.
    EXPECT_EQ(item.GetFlags(), 0x84);
    // ClearContents goes further than Clear and drops the name too.
    item.ClearContents();
    EXPECT_TRUE(item.GetName().IsEmpty());
}

TEST(YXMLItemTests, OwnedObjectsAreDeletedWithTheItem) {
    int deleted = 0;
    {
        YXMLItem root;
        YXMLItem& sub = root.AddSubItem(Name("s"));
        CountedObject borrowed(deleted);
        sub.Objects().Set(0, new CountedObject(deleted), YXMLItemObjects::kOwned);
        // This object lives on the stack and is not passed as owned, so the item must not delete
        // it.
        sub.Objects().Set(1, &borrowed, 1);
        sub.Objects().Set(2, new CountedObject(deleted), YXMLItemObjects::kOwned);
        sub.Objects().Set(2, nullptr, 0); // replacing an owned object deletes it
        EXPECT_EQ(deleted, 1);
        // Frees the item and with it the owned object in slot 0, which brings the count to 2. The
        // root then no longer refers to borrowed, which is destroyed before the root at the end of
        // the scope.
        root.ClearSubItems();
        EXPECT_EQ(deleted, 2);
    }
    EXPECT_EQ(deleted, 3); // the borrowed one, at the end of its own scope
}

TEST(YXMLItemTests, AFreedListReleasesTheTextsAndBlocksOfItsNodes) {
    // Names and values too long for their strings' own storage, in blocks
    // that copies kept here share; freeing the subitems must drop exactly the
    // tree's references (binary values are the sanitizer build's to check).
    const YString longName = YString::FromUtf8(std::string(70, 'n'));
    const YShortString longKey = YShortString(YString::FromUtf8(std::string(30, 'k')));
    std::vector<YString> values;
    {
        YXMLItem root;
        for (int i = 0; i < 3; ++i) {
            YXMLItem& sub = root.AddSubItem(longName);
            sub.Value().SetText(YString::FromUtf8(std::string(80, 'v')));
            sub.SetAttribute(YHashedString().Assign(longKey), Text(std::string(70, 'a').c_str()));
            // The copy shares its text block with the node, so the reference count tells whether
            // the node has let go of it.
            values.push_back(sub.GetValue().GetString());
            values.push_back(sub.FindAttribute(YHashedString().Assign(longKey))->GetValue().GetString());
            const uint8_t bytes[] = {1, 2, 3};
            YXMLBinaryValue::Set(sub.AddSubItem(Name("block")), bytes, sizeof bytes, false);
        }
        // One reference here and one in each of the three items or attributes make 4. Each value
        // has 2: the node's and the one in the vector.
        EXPECT_EQ(longName.ReferenceCount(), 4);
        EXPECT_EQ(longKey.ReferenceCount(), 4);
        for (const YString& value : values) EXPECT_EQ(value.ReferenceCount(), 2);
        root.ClearSubItems();
        EXPECT_EQ(root.GetSubItemCount(), 0);
    }
    // Back to 1 means that each node dropped its reference once: a higher count would be a leak, a
    // lower one a double release.
    EXPECT_EQ(longName.ReferenceCount(), 1);
    EXPECT_EQ(longKey.ReferenceCount(), 1);
    for (const YString& value : values) EXPECT_EQ(value.ReferenceCount(), 1);
}

TEST(YXMLItemTests, LookupsWithAttributesAndValues) {
    YXMLItem root;
    root.AddSubItem(Name("param")).SetAttribute(Key("id"), Int(1));
    root.AddSubItem(Name("param")).SetAttribute(Key("id"), Int(2));
    root.AddSubItem(Name("param")).Value().SetText(Name("text"));

    // The attribute was set as the integer 2 and is looked up as the text "2", so the match must
    // not depend on the variant's type.
    YXMLItem* found = root.FindSubItemWithAttribute(Name("PARAM"), Key("ID"), Text("2"));
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, root.GetFirstSubItem()->GetNext());
    EXPECT_EQ(found->GetAttribute().GetInt(), 2); // its attribute cache was filled

    // No subitem has the id 3 yet, so one is added with that attribute. The second call finds it
    // and returns the same node.
    YXMLItem& added = root.GetOrAddSubItemWithAttribute(Name("param"), Key("id"), Int(3));
    EXPECT_EQ(root.GetSubItemCount(), 4);
    EXPECT_EQ(&root.GetOrAddSubItemWithAttribute(Name("param"), Key("id"), Int(3)), &added);

    EXPECT_EQ(root.FindSubItemWithValue(Name("param"), Name("text")),
              root.GetFirstSubItem()->GetNext()->GetNext());
    EXPECT_EQ(root.FindSubItemWithValue(Name("param"), Name("TEXT")), nullptr); // values keep their case
}

TEST(YXMLItemTests, SwapContentsMovesWholeTreesAndTheirParents) {
    YXMLItem live(Name("live"));
    live.AddSubItem(Name("old"));
    live.SetFlags(0x81);
    YXMLItem scratch(Name("new"));
    scratch.AddSubItem(Name("a")).AddSubItem(Name("b"));
    scratch.SetAttribute(Key("k"), Int(1));
    live.SwapContents(scratch);
    EXPECT_EQ(live.GetName().ToUtf8(), "new");
    EXPECT_EQ(SubItemNames(live), "a");
    EXPECT_EQ(live.GetAttributeCount(), 1);
    // The flags are not swapped along with the rest: live keeps its own high bit, and the lowest
    // bit is cleared, so 0x81 becomes 0x80.
    EXPECT_EQ(live.GetFlags(), 0x80);
    // Checks the parent links too: the moved subitems must now point to the item that holds them.
    ExpectListConsistent(live);
    EXPECT_EQ(SubItemNames(scratch), "old");
    ExpectListConsistent(scratch);
    // Swapping an item with one below it would make the tree contain itself, so it is refused with
    // an exception.
    EXPECT_THROW(live.SwapContents(*live.GetFirstSubItem()), YException);
}

TEST(YXMLItemTests, VeryDeepTreesAreCopiedComparedAndFreedWithoutRecursion) {
    // Far deeper than any recursion over the stack could go.
    constexpr int kDepth = 100000;
    YXMLItem root(Name("root"));
    YXMLItem* item = &root;
    // Steps down into each new subitem, which gives a single chain of 100000 levels.
    for (int i = 0; i < kDepth; i++) item = &item->AddSubItem(Name("n"));
    item->Value().SetInt(1);
    EXPECT_EQ(root.CountSubItems(Name("n")), kDepth);

    YXMLItem copy;
    copy.Assign(root);
    EXPECT_EQ(copy.Compare(root), 0);
    YXMLItem* deepest = &copy;
    while (deepest->GetFirstSubItem()) deepest = deepest->GetFirstSubItem();
    // The only difference sits at the very bottom, so the comparison has to walk the whole depth
    // to see it.
    deepest->Value().SetInt(2);
    EXPECT_NE(copy.Compare(root), 0);
    EXPECT_TRUE(copy.HasSubItemDeep(Name("absent")) == false);

    YXMLItem* pooled = AllocateXMLItem();
    // Moves the deep chain into a pooled item, so that releasing that item has to free it; the
    // root's chain is freed through ClearSubItems instead.
    pooled->SwapContents(copy);
    ReleaseXMLItem(pooled);
    root.ClearSubItems();
    EXPECT_EQ(root.GetSubItemCount(), 0);
}

TEST(YXMLItemTests, AnAttributeKeepsItsValueWhileTheVariantItCameFromAppends) {
    // One variant reused for two attributes: the first keeps its text, the
    // second gets the variant's appended text (a text variant appends).
    const std::string longText(70, 'a'), wideText = "\xD0\x96\xC3\xA9";
    for (const std::string& first : {std::string("ab"), longText, wideText}) {
        // Crosses short, long and non-ASCII texts for both the first and the appended part, as a
        // string may store or grow each of them differently.
        for (const std::string& second : {std::string("cd"), longText + "z", wideText + "w"}) {
            YXMLItem item(Name("font"));
            YVariant value;
            value.SetText(YString::FromUtf8(first.c_str()));
            item.SetAttribute(Key("Name"), value);
            // Appends to the text already in the variant: "ab" followed by "cd" gives "abcd" for
            // Style, while Name must still read "ab".
            value.SetText(YString::FromUtf8(second.c_str()));
            item.SetAttribute(Key("Style"), value);
            // One more append after both attributes are set. If Style shared its text with the
            // variant without being protected from the change, it would end in "!".
            value.SetText(YString::FromUtf8("!"));
            EXPECT_EQ(item.GetAttributeText(Key("Name"), Name("")).ToUtf8(), first) << first << " " << second;
            EXPECT_EQ(item.GetAttributeText(Key("Style"), Name("")).ToUtf8(), first + second)
                << first << " " << second;
        }
    }
}

} // namespace YXMLItemTestsDetail
