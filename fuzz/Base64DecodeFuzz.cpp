// Decodes hostile texts as base64 or hexadecimal pairs: decoding must never
// crash or read outside the text, the count must match the bytes written,
// and the input bytes must survive encoding and decoding.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte chooses the dollar flag and whether the rest is 8-bit or UTF-16 text.
    const bool dollar = data[0] & 1;
    const bool wide = data[0] & 2;
    const uint8_t* bytes = data + 1;
    const size_t count = size - 1;
    YString text;
    if (wide) {
        std::u16string units(count / 2, u'\0');
        std::memcpy(units.data(), bytes, units.size() * 2);
        text = YString(std::u16string_view(units));
    } else {
        text = YString::ConstructAnsi(std::string(reinterpret_cast<const char*>(bytes), count).c_str());
    }
    try {
        YMemoryStream out;
        const uint64_t written = Base64DecodeText(out, text, dollar);
        if (written != uint64_t(out.GetSize())) std::abort();
    } catch (const YException&) {
        // Only hexadecimal text may fail.
        if (!dollar || text.At(0) == u'$') std::abort();
    }

    YMemoryStream source(const_cast<uint8_t*>(bytes), int64_t(count));
    const YString encoded = Base64EncodeStream(source, false, dollar);
    YMemoryStream decoded;
    Base64DecodeText(decoded, encoded, dollar);
    if (decoded.GetSize() != int64_t(count) ||
        (count > 0 && std::memcmp(decoded.GetData(), bytes, count) != 0))
        std::abort();
    return 0;
}
