// Decodes hostile bytes with one of the text encodings, line by line through
// a small input buffer and as a whole buffer: never a crash or a hang, and
// every line read must come back unchanged through the same encoding.
// The first byte chooses: bits 0-4 the encoding (ascii, utf8, utf16, then
// the 28 code pages), bits 5-6 the input buffer's size, bit 7 whether the
// header is read first.
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/text/YTextEncoding.h"

namespace TextDecodeFuzzDetail {

const char* const kEncodingNames[] = {"",
                                      "utf8",
                                      "utf16",
                                      "KOI8-R",
                                      "KOI8-U",
                                      "ISO-8859-2",
                                      "ISO-8859-3",
                                      "ISO-8859-4",
                                      "ISO-8859-5",
                                      "ISO-8859-6",
                                      "ISO-8859-7",
                                      "ISO-8859-8",
                                      "ISO-8859-9",
                                      "ISO-8859-10",
                                      "ISO-8859-13",
                                      "ISO-8859-14",
                                      "ISO-8859-16",
                                      "IBM850",
                                      "IBM874",
                                      "IBM866",
                                      "windows-1250",
                                      "windows-1251",
                                      "windows-1252",
                                      "windows-1253",
                                      "windows-1254",
                                      "windows-1255",
                                      "windows-1256",
                                      "windows-1257",
                                      "windows-1258",
                                      "Apple Roman",
                                      "roman8"};
constexpr int64_t kCapacities[] = {1, 3, 16, 1024};

// UTF-8 carries the code points U+10FE01 to U+10FEFF as raw bytes, so a line
// holding one does not come back as it was.
bool HasRawByte(const YString& line) {
    for (int32_t i = 0; i + 1 < line.Length(); ++i)
        if (line[i] == 0xDBFF && line[i + 1] >= 0xDE01 && line[i + 1] <= 0xDEFF) return true;
    return false;
}

} // namespace TextDecodeFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace TextDecodeFuzzDetail;
    if (size == 0) return 0;
    const int32_t index = (data[0] & 0x1F) % int32_t(std::size(kEncodingNames));
    const YTextEncoding& encoding = *YTextEncoding::Find(YString::Static(kEncodingNames[index]));
    const bool utf8 = index == 1;

    YBuffer whole;
    whole.AttachExternal(const_cast<uint8_t*>(data + 1), int64_t(size - 1));
    const YString decoded = encoding.Decode(whole);
    if (decoded.Length() > int32_t(size)) std::abort();

    YMemoryStream source(const_cast<uint8_t*>(data + 1), int64_t(size - 1));
    if (data[0] & 0x80) {
        try {
            encoding.ReadHeader(source);
        } catch (const YException&) {
            // A missing or wrong mark; the lines after it are still read.
        }
    }
    uint8_t block[1024];
    YTextInputBuffer input{&source, block, kCapacities[(data[0] >> 5) & 3], 0, 0};
    YString line;
    size_t lines = 0;
    while (encoding.ReadLine(input, line)) {
        // Each line consumes at least one byte.
        if (++lines > size) std::abort();
        if (utf8 && HasRawByte(line)) continue;
        if (!(encoding.Decode(encoding.Encode(line, false)) == line)) std::abort();
    }
    if (!line.IsEmpty()) std::abort();
    return 0;
}
