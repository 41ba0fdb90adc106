/*
 * Tests a stream that exposes a window of limited size on another stream, starting where that
 * stream stands when Init is called. Reads and writes go through to the inner stream and advance
 * both positions, so the tests compare the two. Init's third argument allows seeking, and the
 * fourth hands the inner stream over to the window, which then destroys it.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YSizeStream.h"
#include "testing/YExpectThrows.h"

namespace YSizeStreamTestsDetail {

// A memory stream of n bytes 0, 1, 2, ... that records flushes and its own end.
class InnerStream : public YMemoryStream {
public:
    // The value of a byte equals its offset, so a byte read back tells where it came from. This
    // holds up to 256 bytes; the largest stream here has 200.
    explicit InnerStream(int n, bool* destroyed = nullptr) : destroyed(destroyed) {
        for (int i = 0; i < n; ++i) {
            const uint8_t byte = uint8_t(i);
            Write(&byte, 1);
        }
        // The writes left the position at the end.
        Seek(0, 0);
    }
    ~InnerStream() override {
        // The flag lives outside the object, so a test can read it after the stream is gone.
        if (destroyed) *destroyed = true;
    }
    void Flush() override { ++flushes; }

    bool* destroyed;
    int flushes = 0;
};

TEST(YSizeStreamTests, ReadsStopAtTheWindow) {
    InnerStream inner(40);
    inner.Seek(5, 0);
    YSizeStream window;
    window.Init(&inner, 10, false, false);
    uint8_t buffer[32] = {};
    // The window covers inner bytes 5 to 14, so a request for 25 is cut to 10 even though the
    // inner stream has more.
    EXPECT_EQ(window.Read(buffer, 25), 10);
    EXPECT_EQ(buffer[0], 5);
    EXPECT_EQ(buffer[9], 14);
    EXPECT_EQ(window.Read(buffer, 25), 0);
    EXPECT_TRUE(window.IsEnd());
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(inner.GetPosition(), 15);
    ExpectThrows([&] { window.Read(buffer, -1); }, "Trying to read a block of negative size.", 0);
}

TEST(YSizeStreamTests, WritesWhatFitsThenRefusesTheRest) {
    YMemoryStream inner;
    YSizeStream window;
    window.Init(&inner, 10, false, false);
    // The ten bytes that fit are stored before the exception, so the caller finds the window full
    // rather than unchanged.
    ExpectThrows([&] { window.Write("0123456789AB", 12); },
                 "The stream cannot be written, because its size is out of range.", 256);
    EXPECT_EQ(window.GetPosition(), 10);
    EXPECT_EQ(inner.GetSize(), 10);
    ExpectThrows([&] { window.Write("x", 1); },
                 "The stream cannot be written, because its size is out of range.", 256);
    window.Write("x", 0);
    ExpectThrows([&] { window.Write("x", -1); }, "Trying to write a block of negative size.", 0);
    EXPECT_EQ(inner.GetSize(), 10);
}

TEST(YSizeStreamTests, UnseekableWindowOnlyStaysWhereItIs) {
    InnerStream inner(20);
    YSizeStream window;
    window.Init(&inner, 10, false, false);
    uint8_t buffer[4];
    window.Read(buffer, 4);
    // Offset 4 is the current position and is accepted with any of these origins, even the invalid
    // 7. The origin is not applied: 4 from the current position would otherwise be 8.
    for (int32_t origin : {0, 1, 2, 7}) EXPECT_EQ(window.Seek(4, origin), 4) << origin;
    ExpectThrows([&] { window.Seek(0, 0); }, "Seeking operation is forbidden for the size-stream.", 256);
    ExpectThrows([&] { window.Seek(6, 0); }, "Seeking operation is forbidden for the size-stream.", 256);
    EXPECT_EQ(window.GetPosition(), 4);
    EXPECT_EQ(inner.GetPosition(), 4);
}

TEST(YSizeStreamTests, SeekableWindowMovesTheInnerStreamWithinIt) {
    InnerStream inner(200);
    inner.Seek(100, 0);
    YSizeStream window;
    window.Init(&inner, 20, true, false);
    struct Case {
        int64_t offset;
        int32_t origin;
        int64_t position;
    };
    // The cases share one window, so relative seeks build on the case before: from 17, -100 clamps
    // to 0, then +2 gives 2, and the huge offset clamps to the end at 20.
    for (const Case& c : {Case{5, 0, 5}, Case{50, 0, 20}, Case{-3, 2, 17}, Case{-100, 1, 0}, Case{2, 1, 2},
                          Case{std::numeric_limits<int64_t>::max(), 1, 20}}) {
        EXPECT_EQ(window.Seek(c.offset, c.origin), c.position) << c.offset << " from " << c.origin;
        EXPECT_EQ(inner.GetPosition(), 100 + c.position);
    }
    window.Seek(18, 0);
    uint8_t buffer[8];
    EXPECT_EQ(window.Read(buffer, 8), 2);
    // Two bytes remain from window position 18, and the first is inner byte 100 + 18.
    EXPECT_EQ(buffer[0], 118);
    ExpectThrows([&] { window.Seek(0, 3); }, "Invalid seek origin.", 2);
}

TEST(YSizeStreamTests, HugeOrNegativeSizesStayInRange) {
    InnerStream inner(200);
    inner.Seek(100, 0);
    YSizeStream window;
    window.Init(&inner, std::numeric_limits<int64_t>::max(), true, false);
    // The size is cut so that start 100 plus the size still fits in int64_t.
    EXPECT_EQ(window.GetSize(), std::numeric_limits<int64_t>::max() - 100);
    EXPECT_EQ(window.Seek(0, 2), window.GetSize());
    // The window reports its huge end, while the inner memory stream clamps the same seek to its
    // 200 bytes.
    EXPECT_EQ(inner.GetPosition(), 200);

    window.Init(&inner, -5, false, false);
    EXPECT_EQ(window.GetSize(), 0);
    EXPECT_TRUE(window.IsEnd());
    uint8_t byte;
    EXPECT_EQ(window.Read(&byte, 1), 0);
}

TEST(YSizeStreamTests, OwnedInnerStreamGoesWithTheWindow) {
    bool firstGone = false, secondGone = false, borrowedGone = false;
    InnerStream borrowed(4, &borrowedGone);
    {
        YSizeStream window;
        EXPECT_FALSE(window.IsOpen());
        auto* first = new InnerStream(4, &firstGone);
        window.Init(first, 4, false, true);
        EXPECT_TRUE(window.IsOpen());
        EXPECT_EQ(window.GetSubStream(), first);
        window.Flush();
        EXPECT_EQ(first->flushes, 1);
        // Init on an open window destroys the owned stream it held; the new one lasts until the
        // window's scope ends.
        window.Init(new InnerStream(4, &secondGone), 4, true, true);
        EXPECT_TRUE(firstGone);
        EXPECT_FALSE(secondGone);
    }
    EXPECT_TRUE(secondGone);
    {
        YSizeStream window;
        window.Init(&borrowed, 4, false, false);
        // Closes the window and leaves the borrowed stream alive. That stream is a local object,
        // so the window must not delete it.
        window.ReleaseInner();
        EXPECT_FALSE(window.IsOpen());
    }
    EXPECT_FALSE(borrowedGone);
}

} // namespace YSizeStreamTestsDetail
