// Reads hostile resource libraries of both forms: loading and reading every
// entry must end with the data or a YException, never a crash, a hang or a
// read outside the input. The first byte chooses the way in:
//   0: YResourceLibrary::Load from a stream, then Save and Load again, which
//      must give the same data area;
//   1: YResourceLibrary::LoadInPlace;
//   2: YLargeResourceLibrary::ReadDefinitions of the bytes as they are;
//   3: the same after the trailer is made valid (digest, length, flags taken
//      from the input), so that mutations get past the digest check and reach
//      the definitions and the entries. Layout: flags byte, 4-byte length,
//      then the library's bytes without a trailer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YBzip2Stream.h"
#include "io/streams/YHashStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

namespace ResourceLibraryFuzzDetail {

// Entries opened per input, to keep each run short.
constexpr int kMaxEntries = 16;

// Reads the stream to its end, into target when one is given.
void Drain(YStream& stream, YStream* target = nullptr) {
    static std::vector<uint8_t> buffer(65536);
    for (int64_t n; (n = stream.Read(buffer.data(), int64_t(buffer.size()))) > 0;) {
        if (n > int64_t(buffer.size())) std::abort();
        if (target) target->Write(buffer.data(), n);
    }
}

void ReadSmallEntries(YResourceLibrary& library) {
    YXMLItem* resources = library.FindSubItem(YString::Static("resources"));
    if (!resources) return;
    int opened = 0;
    for (YXMLItem* item = resources->GetFirstSubItem(); item && opened < kMaxEntries;
         item = item->GetNext()) {
        const YString name = item->GetAttributeText(YHashedString("id"), YString());
        if (!library.HasResource(name)) continue;
        ++opened;
        try {
            Drain(library.FindResource(name).OpenStream());
        } catch (const YException&) {
        }
    }
}

void LoadSmall(const uint8_t* data, int64_t size, bool inPlace) {
    YMemoryStream stream(const_cast<uint8_t*>(data), size);
    YResourceLibrary library;
    if (inPlace) {
        library.LoadInPlace(stream);
    } else {
        library.Load(stream);
    }
    const YBuffer& area = library.GetData();
    if (area.GetSize() < 0 || (inPlace && area.GetSize() > 0 &&
                               (area.GetData() < data || area.GetData() + area.GetSize() > data + size)))
        std::abort();
    ReadSmallEntries(library);
    if (inPlace) return;
    // What was loaded saves and loads again with the same data area.
    YMemoryStream saved;
    library.Save(saved);
    saved.Seek(0, 0);
    YResourceLibrary again;
    again.Load(saved);
    if (again.GetData().GetSize() != area.GetSize() ||
        (area.GetSize() > 0 &&
         std::memcmp(again.GetData().GetData(), area.GetData(), size_t(area.GetSize())) != 0))
        std::abort();
}

void ReadLarge(const uint8_t* data, int64_t size) {
    YMemoryStream stream(const_cast<uint8_t*>(data), size);
    YLargeResourceLibrary library;
    library.ReadDefinitions(stream);
    const int32_t flags = library.GetFlags();
    const int32_t kind = !(flags & kLargeLibraryEntriesCompressed) ? YLargeResourceReader::kStored
                         : (flags & kLargeLibraryBzip2)            ? YLargeResourceReader::kBzip2
                                                                   : YLargeResourceReader::kZlib;
    // As YLargeResourceLibrary::OpenEntry does over a mapped file, with the
    // input as the view.
    int opened = 0;
    YXMLTreeIterator walk;
    walk.Start(library);
    while (walk.Next() && opened < kMaxEntries) {
        YXMLItem& item = *walk.Current();
        const YXMLAttribute* start = item.FindAttribute(YHashedString("filestart"));
        const YXMLAttribute* length = item.FindAttribute(YHashedString("filesize"));
        if (!start || !length) continue;
        ++opened;
        try {
            YLargeResourceReader reader;
            reader.Attach(data, stream, start->GetValue().GetInt64(), length->GetValue().GetInt64(), size,
                          kind, (flags & kLargeLibraryScrambled) != 0);
            Drain(reader.GetStream());
            if (reader.GetStream().GetPosition() > length->GetValue().GetInt64()) std::abort();
        } catch (const YException&) {
        }
    }
}

// The definitions as the digest covers them: unpacked when the flags say so.
std::string Unpacked(const uint8_t* bytes, int64_t length, int32_t flags) {
    YMemoryStream source(const_cast<uint8_t*>(bytes), length);
    if (!(flags & kLargeLibraryDefinitionsCompressed))
        return std::string(reinterpret_cast<const char*>(bytes), size_t(length));
    YMemoryStream out;
    try {
        if (flags & kLargeLibraryBzip2) {
            YBzip2Stream bzip2;
            bzip2.Init(&source, false, 100);
            Drain(bzip2, &out);
        } else {
            YZlibStream zlib;
            zlib.Init(&source, false, 100);
            zlib.SetScramble((flags & kLargeLibraryScrambled) != 0);
            Drain(zlib, &out);
        }
    } catch (const YException&) {
    }
    return std::string(reinterpret_cast<const char*>(out.GetData()), size_t(out.GetSize()));
}

void ReadLargeWithValidTrailer(const uint8_t* data, int64_t size) {
    if (size < 5) return;
    const int32_t flags = data[0];
    uint32_t length =
        uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    const uint8_t* body = data + 5;
    const int64_t bodySize = size - 5;
    if (length > bodySize) length = uint32_t(bodySize);
    const std::string definitions = Unpacked(body + bodySize - length, length, flags);
    YMD5Stream md5;
    md5.Write(definitions.data(), int64_t(definitions.size()));
    md5.Finish();
    YMemoryStream file;
    file.Write(body, bodySize);
    md5.WriteDigest(file);
    const uint8_t trailer[12] = {uint8_t(length),
                                 uint8_t(length >> 8),
                                 uint8_t(length >> 16),
                                 uint8_t(length >> 24),
                                 0,
                                 0,
                                 0,
                                 0,
                                 uint8_t(flags),
                                 0,
                                 0,
                                 0};
    file.Write(trailer, 12);
    ReadLarge(file.GetData(), file.GetSize());
}

} // namespace ResourceLibraryFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ResourceLibraryFuzzDetail;
    if (size == 0) return 0;
    // Keeps each run short; hostile compressed entries stop at the limit.
    SetInflateLimit(int64_t(1) << 20);
    const uint8_t* bytes = data + 1;
    const int64_t count = int64_t(size - 1);
    try {
        switch (data[0] & 3) {
        case 0:
            LoadSmall(bytes, count, false);
            break;
        case 1:
            LoadSmall(bytes, count, true);
            break;
        case 2:
            ReadLarge(bytes, count);
            break;
        default:
            ReadLargeWithValidTrailer(bytes, count);
            break;
        }
    } catch (const YException&) {
    }
    return 0;
}
