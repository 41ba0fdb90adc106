// Decompresses hostile bytes through YBzip2Stream: reading must end with the
// data, 0 at the end, or a YException, never a crash, a hang or unbounded
// output. The same bytes then go through a compressor and must read back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/YException.h"
#include "io/streams/YBzip2Stream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

// The quality that gives bzip2's smallest block size.
constexpr int32_t kSmallestBlock = 20;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // Keeps each run short; the limit itself is under test as well.
    SetInflateLimit(int64_t(1) << 20);
    // The first byte chooses the size of the reads.
    static const int64_t pieces[4] = {1, 100, 16384, 1 << 20};
    const int64_t piece = pieces[data[0] & 3];
    const uint8_t* bytes = data + 1;
    const int64_t count = int64_t(size - 1);

    static std::vector<uint8_t> buffer(1 << 20);
    try {
        YMemoryStream source(const_cast<uint8_t*>(bytes), count);
        YBzip2Stream bzip2;
        bzip2.Init(&source, false, 100);
        int64_t total = 0;
        for (;;) {
            const int64_t n = bzip2.Read(buffer.data(), piece);
            if (n < 0 || n > piece) std::abort();
            if (n == 0) break;
            total += n;
        }
        if (!bzip2.IsEnd() || total != bzip2.GetPosition() || total > GetInflateLimit()) std::abort();
    } catch (const YException&) {
    }

    if ((data[0] & 4) && count <= GetInflateLimit()) {
        YMemoryStream compressed;
        {
            // The smallest block (100 KB) holds any input whole and costs
            // the compressor about 1 MB instead of the largest block's 8.
            YBzip2Stream writer;
            writer.Init(&compressed, true, kSmallestBlock);
            writer.Write(bytes, count);
            writer.Finish();
        }
        compressed.Seek(0, 0);
        YBzip2Stream reader;
        reader.Init(&compressed, false, kSmallestBlock);
        std::vector<uint8_t> back(size_t(count) + 1);
        int64_t got = 0;
        for (int64_t n; (n = reader.Read(back.data() + got, int64_t(back.size()) - got)) > 0;) got += n;
        if (got != count || (count > 0 && std::memcmp(back.data(), bytes, size_t(count)) != 0)) std::abort();
    }
    return 0;
}
