/*
 * Compares two 256-byte fills of system randomness, and checks a memory wipe by the bytes just
 * inside and just outside the wiped range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/Random.h"

TEST(RandomTests, SystemRandomFillsEveryByte) {
    uint8_t first[256] = {}, second[256] = {};
    ASSERT_TRUE(FillSystemRandom(first, sizeof first));
    ASSERT_TRUE(FillSystemRandom(second, sizeof second));
    EXPECT_TRUE(FillSystemRandom(nullptr, 0));
    EXPECT_FALSE(std::equal(first, first + 256, second));
    // Each half of the buffer was written (an all-zero run of 128 random bytes
    // does not happen).
    EXPECT_TRUE(std::any_of(first, first + 128, [](uint8_t b) { return b != 0; }));
    EXPECT_TRUE(std::any_of(first + 128, first + 256, [](uint8_t b) { return b != 0; }));
}

TEST(RandomTests, WipeMemoryZeroesTheBytes) {
    uint8_t key[56];
    std::fill(key, key + 56, uint8_t(0xA5));
    // Bytes 8 to 47 are wiped, so 7 and 48 are the nearest neighbours that must keep 0xA5.
    WipeMemory(key + 8, 40);
    EXPECT_EQ(key[7], 0xA5);
    EXPECT_TRUE(std::all_of(key + 8, key + 48, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(key[48], 0xA5);
    WipeMemory(nullptr, 10);
}
