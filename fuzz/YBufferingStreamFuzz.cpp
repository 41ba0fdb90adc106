// Reads hostile bytes through the stream kinds that stand between a reader
// and its data: a block-buffering reader in CBC or ECB mode over a size
// window over a memory stream, in chunks of any size, and line reads of the
// memory stream. Nothing may crash, read outside its buffers, or deliver
// more than was asked or than the window holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/YException.h"
#include "io/streams/YBufferingStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YSizeStream.h"

namespace YBufferingStreamFuzzDetail {

// A cipher that XORs with the block index, enough to drive every path.
class XorStream : public YBufferingStream {
public:
    XorStream(YStream* inner, int64_t plain, int64_t cipher, std::unique_ptr<YBlockMode> mode)
        : YBufferingStream(inner, 0) {
        SetUpBlocks(plain, cipher, std::move(mode));
    }
    void EncryptBlock(const uint8_t* plainBlock, uint8_t* cipherBlock) override {
        for (int64_t i = 0; i < GetCipherLength(); ++i)
            cipherBlock[i] = plainBlock[i % GetPlainLength()] ^ uint8_t(i);
    }
    void DecryptBlock(const uint8_t* cipherBlock, uint8_t* plainBlock) override {
        for (int64_t i = 0; i < GetPlainLength(); ++i) plainBlock[i] = cipherBlock[i] ^ uint8_t(i);
    }
};

} // namespace YBufferingStreamFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using YBufferingStreamFuzzDetail::XorStream;
    if (size < 2) return 0;
    // First byte: mode and chunk size; second: window size and line capacity.
    const bool cbc = data[0] & 1;
    const int64_t chunk = 1 + (data[0] >> 1);
    const int64_t windowSize = int64_t(data[1]) * 4 - 64;
    uint8_t* bytes = const_cast<uint8_t*>(data) + 2;
    const int64_t count = int64_t(size) - 2;
    try {
        YMemoryStream source(bytes, count);
        YSizeStream window;
        window.Init(&source, windowSize, data[1] & 1, false);
        std::unique_ptr<YBlockMode> mode;
        if (cbc)
            mode = std::make_unique<YCBCBlockMode>();
        else
            mode = std::make_unique<YECBBlockMode>();
        XorStream reader(&window, cbc ? 8 : 4, 8, std::move(mode));
        std::vector<uint8_t> buffer(static_cast<size_t>(chunk));
        int64_t total = 0;
        for (int64_t read; (read = reader.Read(buffer.data(), chunk)) > 0;) {
            if (read > chunk) std::abort();
            total += read;
        }
        if (total > std::max<int64_t>(windowSize, 0)) std::abort();

        source.Seek(0, 0);
        char line[300];
        const int32_t capacity = 1 + data[1];
        for (int32_t result = 0; result != 2 && capacity > 1;) {
            result = source.ReadLine(line, capacity);
            if (result == 1 && int64_t(std::char_traits<char>::length(line)) > capacity - 1) std::abort();
        }
    } catch (const YException&) {
    }
    return 0;
}
