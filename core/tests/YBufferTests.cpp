#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/YBuffer.h"
#include "core/YException.h"

namespace YBufferTestsDetail {

// No node sits in two of the threads' lists at once.
void ExpectNoNodeTwice(const std::vector<std::vector<void*>>& kept) {
    std::set<void*> distinct;
    size_t total = 0;
    for (const auto& list : kept) {
        distinct.insert(list.begin(), list.end());
        total += list.size();
    }
    EXPECT_EQ(distinct.size(), total);
}

// Runs body and returns the message of the YException it throws ("" when none).
template <typename Body> std::string ThrownMessage(Body&& body) {
    try {
        body();
    } catch (const YException& e) {
        return e.GetMessage().ToUtf8();
    }
    return "";
}

TEST(YBufferTests, CopyOfExternalMemoryOwnsItsBytes) {
    uint8_t external[4] = {1, 2, 3, 4};
    YBuffer source;
    source.AttachExternal(external, 4);
    {
        YBuffer copy(source);
        EXPECT_FALSE(copy.IsExternal());
        ASSERT_EQ(copy.GetSize(), 4);
        EXPECT_NE(copy.GetData(), external);
        EXPECT_EQ(std::memcmp(copy.GetData(), external, 4), 0);
        copy.GetData()[0] = 9;
    }
    EXPECT_EQ(external[0], 1);
    source.Free();
    EXPECT_EQ(source.GetData(), nullptr);
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_FALSE(source.IsExternal());
    EXPECT_EQ(external[3], 4); // forgotten, not freed
}

TEST(YBufferTests, ResizeKeepsThePrefixAndNeverReallocatesExternalMemory) {
    YBuffer buffer;
    buffer.Resize(3);
    std::memcpy(buffer.GetData(), "abc", 3);
    buffer.Resize(1000);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "abc", 3), 0);
    buffer.Resize(2);
    EXPECT_EQ(buffer.GetSize(), 2);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "ab", 2), 0);

    // An owned block is freed when external memory is attached (the sanitizer build checks the leak).
    char external[] = "xyz";
    buffer.AttachExternal(external, 3);
    EXPECT_TRUE(buffer.IsExternal());
    buffer.Resize(5);
    EXPECT_FALSE(buffer.IsExternal());
    EXPECT_NE(buffer.GetData(), reinterpret_cast<uint8_t*>(external));
    EXPECT_EQ(std::memcmp(buffer.GetData(), "xyz", 3), 0);

    EXPECT_EQ(ThrownMessage([&] { buffer.Resize(-1); }), "Invalid buffer size.");
    EXPECT_EQ(buffer.GetSize(), 5);
}

TEST(YBufferTests, GetStringLengthStaysInsideTheBlock) {
    struct Case {
        const char* bytes;
        int64_t size, offset, length;
        const char* error;
    };
    for (const Case& c : {Case{"ab\0", 3, 0, 2, ""}, Case{"ab\0", 3, 1, 1, ""}, Case{"ab\0", 3, 2, 0, ""},
                          Case{"ab\0", 3, 3, 0, "Invalid buffer GetStringLength call."},
                          Case{"ab\0", 3, -1, 0, "Invalid buffer GetStringLength call."},
                          Case{"abc", 3, 0, 0, "Not a terminated string for GetStringLength."},
                          Case{"", 0, 0, 0, "Invalid buffer GetStringLength call."}}) {
        YBuffer buffer;
        buffer.AttachExternal(const_cast<char*>(c.bytes), c.size);
        int64_t length = -1;
        EXPECT_EQ(ThrownMessage([&] { length = buffer.GetStringLength(c.offset); }), c.error) << c.offset;
        if (*c.error == 0) {
            EXPECT_EQ(length, c.length) << c.offset;
        }
    }
}

TEST(YBufferTests, GetStringLengthFindsEveryEndNearAndFarFromTheBlockEnd) {
    // One zero byte at every place of a 40-byte block, read from every offset
    // up to it: ends inside and past the first two words, with 16 bytes or
    // fewer left in the block.
    constexpr int64_t kSize = 40;
    for (int64_t zero = 0; zero < kSize; ++zero) {
        std::vector<uint8_t> bytes(size_t(kSize), uint8_t(0xA0));
        bytes[size_t(zero)] = 0;
        YBuffer buffer;
        buffer.AttachExternal(bytes.data(), kSize);
        for (int64_t offset = 0; offset < kSize; ++offset) {
            int64_t length = -1;
            const std::string error = ThrownMessage([&] { length = buffer.GetStringLength(offset); });
            if (offset <= zero) {
                EXPECT_EQ(error, "") << zero << " from " << offset;
                EXPECT_EQ(length, zero - offset) << zero << " from " << offset;
            } else {
                EXPECT_EQ(error, "Not a terminated string for GetStringLength.")
                    << zero << " from " << offset;
            }
        }
    }
}

TEST(YBufferTests, CheckRangeRejectsEverythingOutsideTheBlock) {
    struct Case {
        int64_t offset, length;
        bool passes;
    };
    YBuffer buffer;
    buffer.Resize(8);
    for (const Case& c :
         {Case{0, 8, true}, Case{8, 0, true}, Case{3, 5, true}, Case{-1, 0, false}, Case{0, 9, false},
          Case{9, 0, false}, Case{4, -1, false}, Case{1, INT64_MAX, false}, Case{INT64_MAX, 1, false}}) {
        const std::string message = ThrownMessage([&] { buffer.CheckRange(c.offset, c.length); });
        EXPECT_EQ(message, c.passes ? "" : "Data range not available.") << c.offset << ' ' << c.length;
    }
}

TEST(YBufferTests, WideBufferRefersToTheStringsOwnUnits) {
    const YString inlineText(std::u16string_view(u"abc"));
    YBuffer wide = ToWideBuffer(inlineText, true);
    EXPECT_TRUE(wide.IsExternal());
    EXPECT_EQ(wide.GetData(), reinterpret_cast<const uint8_t*>(inlineText.Units()));
    ASSERT_EQ(wide.GetSize(), 8);
    EXPECT_EQ(wide.GetData()[6], 0);
    EXPECT_EQ(wide.GetData()[7], 0);
    EXPECT_EQ(ToWideBuffer(inlineText, false).GetSize(), 6);

    // A static 8-bit text is widened into owned bytes.
    const YString literal("\xC4x");
    YBuffer widened = ToWideBuffer(literal, true);
    EXPECT_FALSE(widened.IsExternal());
    ASSERT_EQ(widened.GetSize(), 6);
    const uint8_t expected[6] = {0xC4, 0, 'x', 0, 0, 0};
    EXPECT_EQ(std::memcmp(widened.GetData(), expected, 6), 0);
}

TEST(YBufferTests, AnsiBufferFoldsWideCharactersToTheirBaseLetters) {
    struct Case {
        std::u16string_view text;
        const char* bytes;
    };
    for (const Case& c : {Case{u"\u00C4rger", "\xC4rger"}, Case{u"\u014Ctake", "Otake"}, Case{u"\u0100", "A"},
                          Case{u"\u20AC", "\xAC"}}) {
        const YString text(c.text);
        YBuffer ansi = ToAnsiBuffer(text, true);
        const int64_t length = int64_t(std::strlen(c.bytes));
        ASSERT_EQ(ansi.GetSize(), length + 1) << c.bytes;
        EXPECT_EQ(std::memcmp(ansi.GetData(), c.bytes, size_t(length) + 1), 0) << c.bytes;
    }
    // A static text is referred to in place, its own zero byte included.
    static const char kName[] = "Gain";
    const YString literal(kName);
    YBuffer ansi = ToAnsiBuffer(literal, true);
    EXPECT_EQ(ansi.GetData(), reinterpret_cast<const uint8_t*>(kName));
    EXPECT_EQ(ansi.GetSize(), 5);
    EXPECT_EQ(ToAnsiBuffer(literal, false).GetSize(), 4);
}

TEST(YBufferTests, PoolCarvesAscendingAlignedNodesUntilTheBlockIsFull) {
    struct Case {
        size_t nodeSize, alignment, blockSize;
        int perBlock;
        size_t distance;
    };
    for (const Case& c : {Case{16, 8, 64, 3, 16}, Case{20, 16, 100, 2, 32}, Case{1, 8, 32, 3, 8},
                          Case{sizeof(YBuffer), alignof(YBuffer), YBufferPool::kBlockSize,
                               int((YBufferPool::kBlockSize - 8) / sizeof(YBuffer)), sizeof(YBuffer)}}) {
        YNodePool pool(c.nodeSize, c.alignment, c.blockSize);
        EXPECT_EQ(pool.NodeSize(), c.distance);
        std::vector<uintptr_t> nodes;
        for (int i = 0; i < c.perBlock + 1; ++i)
            nodes.push_back(reinterpret_cast<uintptr_t>(pool.Allocate()));
        for (int i = 0; i < c.perBlock; ++i) EXPECT_EQ(nodes[size_t(i)] % c.alignment, 0u) << c.nodeSize;
        for (int i = 1; i < c.perBlock; ++i)
            EXPECT_EQ(nodes[size_t(i)], nodes[size_t(i - 1)] + c.distance) << c.nodeSize << " node " << i;
        // The node after a full block comes from a new block.
        const uintptr_t first = nodes[0], last = nodes[size_t(c.perBlock)];
        EXPECT_TRUE(last < first || last >= first + c.blockSize) << c.nodeSize;
    }
}

TEST(YBufferTests, PoolReusesReleasedNodesLastInFirstOut) {
    YNodePool pool(24, 8, 4096);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* fresh = pool.Allocate();
    pool.Release(a);
    pool.Release(b);
    EXPECT_EQ(pool.Allocate(), b);
    EXPECT_EQ(pool.Allocate(), a);
    EXPECT_EQ(pool.Allocate(), static_cast<char*>(fresh) + 24);
}

TEST(YBufferTests, GlobalBufferHeadersStartEmptyAndFreeTheirBytes) {
    YBuffer* header = AllocateBuffer();
    EXPECT_EQ(header->GetData(), nullptr);
    EXPECT_EQ(header->GetSize(), 0);
    EXPECT_FALSE(header->IsExternal());
    header->Resize(100); // freed by ReleaseBuffer (the sanitizer build checks the leak)
    ReleaseBuffer(header);
    YBuffer* again = AllocateBuffer();
    EXPECT_EQ(again, header);
    EXPECT_EQ(again->GetSize(), 0);
    ReleaseBuffer(again);
    ReleaseBuffer(nullptr);
}

TEST(YBufferTests, PoolHandsEachNodeToOneThreadAtATime) {
    YNodePool pool(32, 8, 4096);
    constexpr int kThreads = 4, kRounds = 2000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &kept, t] {
            for (int i = 0; i < kRounds; ++i) {
                void* node = pool.Allocate();
                std::memset(node, t, 32);
                if (i % 2)
                    kept[size_t(t)].push_back(node);
                else
                    pool.Release(node);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    ExpectNoNodeTwice(kept);
}

TEST(YBufferTests, APoolThatReturnsBlocksUnmapsEachBlockOnceAllItsNodesAreFree) {
    constexpr size_t kBlock = 65536;
    YNodePool pool(48, 16, kBlock, false, true);
    std::vector<void*> nodes;
    while (pool.GetBlockCount() < 21) {
        nodes.push_back(pool.Allocate());
        std::memset(nodes.back(), 0x5A, 48);
    }
    // The node that needed the 21st block opened it; the 20 before are full.
    const size_t perBlock = (nodes.size() - 1) / 20;
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        EXPECT_EQ(reinterpret_cast<uintptr_t>(nodes[i]) / kBlock,
                  reinterpret_cast<uintptr_t>(nodes[i / perBlock * perBlock]) / kBlock)
            << i;
    // One node stays in blocks 3 and 12; every other node goes back.
    void* keptA = nodes[3 * perBlock + 7];
    void* keptB = nodes[12 * perBlock];
    for (void* node : nodes)
        if (node != keptA && node != keptB) pool.Release(node);
    // The two blocks in use, and free ones short of a trim.
    EXPECT_GE(pool.GetBlockCount(), 2u);
    EXPECT_LE(pool.GetBlockCount(), 2 + YNodePool::kTrimBlocks + 1);
    EXPECT_EQ(static_cast<uint8_t*>(keptA)[40], 0x5A);
    EXPECT_EQ(static_cast<uint8_t*>(keptB)[40], 0x5A);
    // Once every node is free, less than kTrimBlocks blocks' worth may wait for a trim.
    pool.Release(keptA);
    pool.Release(keptB);
    EXPECT_LE(pool.GetBlockCount(), YNodePool::kTrimBlocks);

    // The pool goes on handing out whole, distinct nodes.
    std::set<void*> again;
    for (size_t i = 0; i < 3 * perBlock; ++i) {
        void* node = pool.Allocate();
        std::memset(node, 0x3C, 48);
        again.insert(node);
    }
    EXPECT_EQ(again.size(), 3 * perBlock);
    for (void* node : again) pool.Release(node);
}

TEST(YBufferTests, APoolThatReturnsBlocksHandsEachNodeToOneThreadAtATime) {
    YNodePool pool(64, 16, 65536, true, true);
    constexpr int kThreads = 4, kRounds = 20, kNodes = 5000;
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&pool, &kept, t] {
            std::vector<void*> held;
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kNodes; ++i) {
                    held.push_back(pool.Allocate());
                    std::memset(held.back(), t, 64);
                }
                // Every eighth node of every other round stays to the end,
                // so that trims meet blocks in use.
                for (size_t i = 0; i < held.size(); ++i) {
                    if (i % 8 == 0 && round % 2 == 0)
                        kept[size_t(t)].push_back(held[i]);
                    else
                        pool.Release(held[i]);
                }
                held.clear();
            }
            for (void* node : kept[size_t(t)])
                for (int b = 0; b < 64; ++b) ASSERT_EQ(static_cast<uint8_t*>(node)[b], uint8_t(t));
        });
    }
    for (std::thread& thread : threads) thread.join();
    ExpectNoNodeTwice(kept);
    // Released on a thread that then ends, so that no cache keeps a node.
    std::thread([&] {
        for (const auto& list : kept)
            for (void* node : list) pool.Release(node);
    }).join();
    EXPECT_LE(pool.GetBlockCount(), YNodePool::kTrimBlocks);
}

TEST(YBufferTests, ASupplyHandsOutFreeAndFreshNodesAndGivesTheRestBack) {
    constexpr size_t kBlock = 65536;
    constexpr size_t kNode = 48;
    YNodePool pool(kNode, 16, kBlock, false, true);
    // Ten full blocks in use, then every other node of the first one free.
    std::vector<void*> inUse;
    while (pool.GetBlockCount() < 11) {
        inUse.push_back(pool.Allocate());
        std::memset(inUse.back(), 0x5A, kNode);
    }
    const size_t perBlock = (inUse.size() - 1) / 10;
    std::vector<void*> kept;
    for (size_t i = 0; i < inUse.size(); ++i) {
        if (i < perBlock && i % 2 == 0)
            pool.Release(inUse[i]);
        else
            kept.push_back(inUse[i]);
    }
    const std::set<void*> keptSet(kept.begin(), kept.end());
    std::vector<void*> taken;
    {
        YNodeSupply supply(pool);
        // A node given back is the next one handed out, from a chain of free
        // nodes (here) and from a run of fresh ones (below).
        void* first = supply.Take();
        supply.Give(first);
        EXPECT_EQ(supply.Take(), first);
        taken.push_back(first);
        std::set<void*> distinct{first};
        // Enough for the freed nodes and several runs of fresh ones.
        for (size_t i = 0; i < perBlock / 2 + 3 * YNodeSupply::kSupplyBatch + 7; ++i) {
            void* node = supply.Take();
            ASSERT_TRUE(distinct.insert(node).second) << i;
            ASSERT_EQ(keptSet.count(node), 0u) << i;
            std::memset(node, 0x3C, kNode);
            taken.push_back(node);
        }
        void* last = supply.Take();
        supply.Give(last);
        EXPECT_EQ(supply.Take(), last);
        taken.push_back(last);
    }
    for (void* node : kept) ASSERT_EQ(static_cast<uint8_t*>(node)[kNode - 1], 0x5A);
    // Everything back through a batch, in an order that jumps between more
    // blocks than a batch has groups; then no block holds a node in use.
    std::vector<void*> all = kept;
    all.insert(all.end(), taken.begin(), taken.end());
    std::sort(all.begin(), all.end(), [](void* a, void* b) {
        return reinterpret_cast<uintptr_t>(a) % kBlock < reinterpret_cast<uintptr_t>(b) % kBlock;
    });
    {
        YNodeReleaseBatch batch(pool);
        for (void* node : all) batch.Add(node);
    }
    EXPECT_LE(pool.GetBlockCount(), YNodePool::kTrimBlocks);
    // The nodes handed out again are whole and distinct.
    std::set<void*> again;
    for (size_t i = 0; i < 2 * perBlock; ++i) {
        void* node = pool.Allocate();
        std::memset(node, 0x11, kNode);
        again.insert(node);
    }
    EXPECT_EQ(again.size(), 2 * perBlock);
    for (void* node : again) pool.Release(node);
}

TEST(YBufferTests, APoolWithAReserveKeepsFreedBlocksUpToItsLimitAndReusesThem) {
    constexpr size_t kBlock = 65536, kNode = 48, kReserve = 3;
    // Nodes taken one by one and through a supply (which prefaults a reserve block).
    for (const bool supplied : {false, true}) {
        YNodePool pool(kNode, 16, kBlock, false, true, kReserve);
        const auto take = [&](std::vector<void*>& nodes, size_t count, uint8_t fill) {
            YNodeSupply supply(pool);
            for (size_t i = 0; i < count; ++i) {
                nodes.push_back(supplied ? supply.Take() : pool.Allocate());
                std::memset(nodes.back(), fill, kNode);
            }
        };
        std::vector<void*> first;
        take(first, 1, 0x77);
        void* kept = first.front();
        const size_t perBlock = kBlock / kNode;
        take(first, 12 * perBlock, 0x5A);
        for (size_t i = 1; i < first.size(); ++i) pool.Release(first[i]);
        // The block of the node in use and the kept empty ones hold memory;
        // of the others, kReserve wait in the reserve, keeping their pages
        // for a tree as large, and the rest are unmapped.
        EXPECT_LE(pool.GetBlockCount(), 1 + YNodePool::kTrimBlocks) << supplied;
        EXPECT_EQ(pool.GetReserveCount(), kReserve) << supplied;
        EXPECT_EQ(pool.GetOfferedCount(), 0u) << supplied;

        std::vector<void*> again;
        take(again, 12 * perBlock, 0x3C);
        EXPECT_EQ(pool.GetReserveCount(), 0u) << supplied;
        EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), again.size()) << supplied;
        for (void* node : again) {
            ASSERT_NE(node, kept) << supplied;
            ASSERT_EQ(static_cast<uint8_t*>(node)[kNode - 1], 0x3C) << supplied;
        }
        EXPECT_EQ(static_cast<uint8_t*>(kept)[kNode - 1], 0x77) << supplied;
        for (void* node : again) pool.Release(node);
        EXPECT_EQ(pool.GetReserveCount(), kReserve) << supplied;
        EXPECT_EQ(pool.GetOfferedCount(), 0u) << supplied;

        // A tree that needs one block past the kept ones leaves one reserve
        // block its pages; the others offer theirs, and are still taken again.
        std::vector<void*> small;
        take(small, (YNodePool::kTrimBlocks + 1) * perBlock, 0x21);
        for (void* node : small) pool.Release(node);
        EXPECT_EQ(pool.GetReserveCount(), kReserve) << supplied;
        EXPECT_GE(pool.GetOfferedCount(), kReserve - 2) << supplied;
        std::vector<void*> third;
        take(third, 12 * perBlock, 0x4B);
        EXPECT_EQ(pool.GetReserveCount(), 0u) << supplied;
        EXPECT_EQ(pool.GetOfferedCount(), 0u) << supplied;
        for (void* node : third) ASSERT_EQ(static_cast<uint8_t*>(node)[0], 0x4B) << supplied;
        for (void* node : third) pool.Release(node);
        pool.Release(kept);
        EXPECT_LE(pool.GetReserveCount(), kReserve) << supplied;
    }
}

TEST(YBufferTests, AnOfferedReserveGivesUpItsPagesAndIsStillTakenAgain) {
    constexpr size_t kBlock = 65536, kNode = 48, kReserve = 3;
    YNodePool pool(kNode, 16, kBlock, false, true, kReserve);
    const size_t perBlock = kBlock / kNode;
    std::vector<void*> nodes;
    for (size_t i = 0; i < 12 * perBlock; ++i) nodes.push_back(pool.Allocate());
    for (void* node : nodes) pool.Release(node);
    ASSERT_EQ(pool.GetReserveCount(), kReserve);
    ASSERT_EQ(pool.GetOfferedCount(), 0u);
    pool.OfferReserve();
    EXPECT_EQ(pool.GetReserveCount(), kReserve);
    EXPECT_EQ(pool.GetOfferedCount(), kReserve);
    nodes.clear();
    for (size_t i = 0; i < 12 * perBlock; ++i) {
        nodes.push_back(pool.Allocate());
        std::memset(nodes.back(), 0x42, kNode);
    }
    EXPECT_EQ(pool.GetReserveCount(), 0u);
    EXPECT_EQ(pool.GetOfferedCount(), 0u);
    for (void* node : nodes) pool.Release(node);
}

TEST(YBufferTests, APoolThatKeepsItsBlocksTakesBatchesToo) {
    YNodePool pool(24, 8, 4096);
    std::vector<void*> first;
    for (int i = 0; i < 500; ++i) first.push_back(pool.Allocate());
    {
        YNodeReleaseBatch batch(pool);
        for (size_t i = 0; i < first.size(); i += 2) batch.Add(first[i]);
    }
    std::set<void*> distinct;
    {
        YNodeSupply supply(pool);
        for (int i = 0; i < 1000; ++i) {
            void* node = supply.Take();
            std::memset(node, 0x42, 24);
            EXPECT_TRUE(distinct.insert(node).second) << i;
        }
    }
    for (size_t i = 1; i < first.size(); i += 2) EXPECT_EQ(distinct.count(first[i]), 0u) << i;
}

} // namespace YBufferTestsDetail
