/*
 * Takes blocks through reserve, resize and free on real pages, then checks the error path. A
 * reserved block is only address space until a resize, given the old and new byte counts, commits
 * pages for it.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "core/YException.h"
#include "platform/Memory.h"
#include "runtime/YVirtualMemory.h"

TEST(YVirtualMemoryTests, ReservesWholePagesAndRefusesEmptySizes) {
    EXPECT_EQ(VirtualReserveBlock(0), nullptr);
    EXPECT_EQ(VirtualReserveBlock(-5), nullptr);
    void* block = VirtualReserveBlock(1);
    ASSERT_NE(block, nullptr);
    VirtualResizeBlock(block, 0, 1);
    std::memset(block, 0xAB, PageSize()); // the whole page is usable
    VirtualFreeBlock(block);
    VirtualFreeBlock(nullptr);
}

TEST(YVirtualMemoryTests, GrowingKeepsTheDataInPlace) {
    const auto page = int64_t(PageSize());
    char* block = static_cast<char*>(VirtualReserveBlock(64 * page));
    ASSERT_NE(block, nullptr);
    VirtualResizeBlock(block, 0, 100);
    block[99] = 7;
    // With 4096-byte pages this goes from 100 to 4000 bytes, still one page; the next call reaches
    // 4097 and needs a second.
    VirtualResizeBlock(block, 100, page - 96); // same page: nothing changes
    VirtualResizeBlock(block, page - 96, page + 1);
    block[page] = 9;
    VirtualResizeBlock(block, page + 1, 10 * page);
    block[10 * page - 1] = 1;
    EXPECT_EQ(block[99], 7);
    EXPECT_EQ(block[page], 9);
    VirtualResizeBlock(block, 10 * page, 0);
    // The shrink to 0 gave up the pages but not the address range, so the same pointer can grow
    // again.
    VirtualResizeBlock(block, 0, page);
    EXPECT_EQ(block[99], 0); // decommitted pages come back zeroed
    VirtualFreeBlock(block);
}

TEST(YVirtualMemoryTests, FailedResizeThrowsWithTheSystemText) {
    try {
        // Address space that was never reserved cannot be committed.
        VirtualResizeBlock(reinterpret_cast<void*>(uintptr_t(PageSize())), 0, int64_t(PageSize()));
        FAIL();
    } catch (const YException& e) {
        EXPECT_EQ(e.GetMessage().Mid(0, 35), "Error reallocating virtual memory: ");
        // The prefix alone is 35 characters, so a longer message must carry the system's text.
        EXPECT_GT(e.GetMessage().Length(), 35);
        EXPECT_EQ(e.GetCode(), 0);
    }
}

TEST(YVirtualMemoryTests, SystemErrorTextReadsTheLastError) {
    // Set directly before the call, because other library calls may overwrite errno.
    errno = ENOENT;
    EXPECT_EQ(GetSystemErrorText(), "No such file or directory");
    errno = 0;
    EXPECT_EQ(GetSystemErrorText(), "Success");
}
