// Reads YBX value records from hostile bytes: every record must either read
// or throw YException, and what was read must survive writing and reading
// again. The byte value of each record is written out too (base64, zlib).
#include <cstdint>
#include <cstdlib>

#include "core/YBuffer.h"
#include "core/YException.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YVariant.h"

namespace YVariantRecordFuzzDetail {

// Keeps inflated output small, so that a hostile zlib stream cannot slow the run down.
constexpr int64_t kInflateLimit = 1 << 20;

void CheckRewrite(const YVariant& value) {
    YMemoryStream stream;
    {
        uint8_t block[1024];
        ByteWriteBuffer output(stream, block, 1024, true);
        value.SerializeBinary(output);
        output.Flush();
    }
    YBuffer document;
    document.AttachExternal(const_cast<uint8_t*>(stream.GetData()), stream.GetSize());
    YVariant again;
    if (again.DeserializeBinary(document, 0) != stream.GetSize()) std::abort();
    if (!(again.GetString() == value.GetString())) std::abort();
}

void WriteOut(const YVariant& value) {
    if (value.GetType() != YVariant::kText && value.GetType() != YVariant::kBytes) return;
    try {
        YMemoryStream sink;
        value.WriteToStream(sink, true, true, kInflateLimit);
    } catch (const YException&) {
        // Damaged compressed bytes and bad hexadecimal digits are expected.
    }
}

} // namespace YVariantRecordFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace YVariantRecordFuzzDetail;
    SetInflateLimit(kInflateLimit);
    YBuffer document;
    document.AttachExternal(const_cast<uint8_t*>(data), int64_t(size));
    int64_t offset = 0;
    try {
        while (offset < int64_t(size)) {
            YVariant value;
            const int64_t next = value.DeserializeBinary(document, offset);
            if (next <= offset || next > int64_t(size)) std::abort();
            offset = next;
            CheckRewrite(value);
            WriteOut(value);
        }
    } catch (const YException&) {
    }
    return 0;
}
