#include "io/xml/YBX.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <emmintrin.h>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>

#include "core/YException.h"
#include "core/YKeptForReuse.h"
#include "core/YLibraryGlobal.h"
#include "core/YString.h"
#include "io/streams/YStream.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"

namespace YBXDetail {

std::atomic<bool> disableYBX{false};

// The input is read into the document block in chunks of at most
// kReadChunk bytes; the block starts at kFirstBlock bytes and doubles.
constexpr int64_t kReadChunk = 65536;
constexpr int64_t kFirstBlock = 8192;
// Largest block taken at once from the size a stream tells (which a
// network stream takes from its peer); a larger stream's block grows with
// what is really read.
constexpr int64_t kMaxSizedBlock = int64_t(64) << 20;
// Longest name the reader turns into a text; a longer one can only come
// from damaged or hostile data and would exhaust the text's storage.
constexpr int64_t kMaxNameLength = int64_t(1) << 26;
// Names up to this many bytes are assembled on the stack.
constexpr int32_t kLocalName = 256;

// A zero byte would end the name early and turn its rest into commands;
// such characters are written as '?' instead.
constexpr uint8_t kSubstitute = '?';

// 'X', the name in UTF-8 and its zero byte.
void AppendElementName(ByteWriteBuffer& output, const YString& name) {
    const int32_t length = name.Length();
    if (length <= kLocalName - 2) {
        uint8_t record[kLocalName];
        record[0] = 'X';
        bool ascii = true;
        for (int32_t i = 0; i < length && ascii; ++i) {
            const char16_t c = name[i];
            ascii = c < 0x80;
            record[i + 1] = c == 0 ? kSubstitute : uint8_t(c);
        }
        if (ascii) {
            record[length + 1] = 0;
            output.Append(record, int64_t(length) + 2);
            return;
        }
    }
    std::string utf8 = name.ToUtf8();
    std::replace(utf8.begin(), utf8.end(), '\0', char(kSubstitute));
    const uint8_t command = 'X';
    output.Append(&command, 1);
    output.Append(utf8.c_str(), int64_t(utf8.size()) + 1);
}

// One byte per character: the character below 256, else its accent-folded
// base letter's low byte.
uint8_t AttributeNameByte(char16_t c) noexcept {
    const uint8_t byte = c < 256 ? uint8_t(c) : uint8_t(FoldAccent(c));
    return byte == 0 ? kSubstitute : byte;
}

// 'A', the 8-bit name and its zero byte.
void AppendAttributeName(ByteWriteBuffer& output, const YShortString& name) {
    const int32_t length = name.Length();
    uint8_t local[kLocalName];
    std::string large;
    uint8_t* record = local;
    if (length > kLocalName - 2) {
        large.resize(size_t(length) + 2);
        record = reinterpret_cast<uint8_t*>(large.data());
    }
    record[0] = 'A';
    for (int32_t i = 0; i < length; ++i) record[i + 1] = AttributeNameByte(name[i]);
    record[length + 1] = 0;
    output.Append(record, int64_t(length) + 2);
}

void AppendOwnRecords(ByteWriteBuffer& output, const YXMLItem& item) {
    AppendElementName(output, item.GetName());
    for (const YXMLAttribute* node = item.GetAttributes().GetFirst(); node; node = node->next) {
        AppendAttributeName(output, node->GetName().Text());
        node->GetValue().SerializeBinary(output);
    }
    if (!item.GetValue().IsEmptyText()) {
        const uint8_t command = 'V';
        output.Append(&command, 1);
        item.GetValue().SerializeBinary(output);
    }
}

void AppendEnd(ByteWriteBuffer& output, int32_t depth) {
    const uint8_t command = depth == 0 ? '~' : '/';
    output.Append(&command, 1);
}

// True when the bytes are well-formed UTF-8: no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(const uint8_t* bytes, int64_t length) noexcept {
    for (int64_t i = 0; i < length;) {
        const uint8_t lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t c;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            c = lead & 0x1Fu;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            c = lead & 0x0Fu;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            c = lead & 0x07u;
        } else {
            return false;
        }
        if (extra > length - i - 1) return false;
        for (int k = 1; k <= extra; ++k) {
            const uint8_t next = bytes[i + k];
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3Fu);
        }
        static constexpr uint32_t kMinimum[4] = {0, 0x80, 0x800, 0x10000};
        if (c < kMinimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

// The zero-terminated name at offset; its length (terminator not counted)
// goes to length. Bounded by the block (GetStringLength).
const char* NameAt(const YBuffer& document, int64_t offset, int64_t& length) {
    length = document.GetStringLength(offset);
    if (length > kMaxNameLength) ThrowYException("YBX name is too long.");
    return reinterpret_cast<const char*>(document.GetData() + offset);
}

YString ElementName(const char* bytes, int64_t length) {
    const auto* units = reinterpret_cast<const uint8_t*>(bytes);
    bool ascii = true;
    for (int64_t i = 0; i < length && ascii; ++i) ascii = units[i] < 0x80;
    // Bytes that are not UTF-8 come from writers that stored 8-bit names as they were.
    if (ascii || !IsValidUtf8(units, length)) return YString::ConstructAnsi(bytes);
    return YString::FromUtf8(std::string_view(bytes, size_t(length)));
}

YXMLSharedName<YString> SharedElementName(const char* bytes, int64_t length) {
    return YXMLSharedName<YString>(ElementName(bytes, length));
}

YXMLSharedName<YHashedString> AttributeName(const char* bytes, int64_t length) {
    YShortString name = YShortString::ConstructAnsi(bytes);
    if (std::memchr(bytes, ' ', size_t(length))) name.RemoveWhitespace();
    return YXMLSharedName<YHashedString>(YHashedString().Assign(name));
}

// The names met last: a settings tree repeats a few element and attribute
// names many times, and a remembered name is lent instead of being decoded
// and hashed again. A name shorter than 16 bytes, with 16 bytes of the
// document from its start, is known by its key: its bytes and terminator,
// zeros after them, in one 16-byte vector (no name holds a zero byte, so the
// key tells every short name apart). The names of an element come in the
// same order in every element of its kind, so each slot remembers the slot
// of the name that came after it, which is tried first by one masked
// compare of the document's next 16 bytes. Else the key is found in sets of
// two slots, so that two names of one element that share a set do not push
// each other out on every item; a new name replaces the one of the two not
// found last. Longer names are compared byte by byte in a few slots of their own.
template <typename Name> class NameCache {
public:
    NameCache() noexcept {
        for (KeyedSlot& slot : keyed) slot.successor = &slot;
    }
    NameCache(const NameCache&) = delete;
    NameCache& operator=(const NameCache&) = delete;

    // Long names are known by where they lie in the document: they are
    // forgotten, texts and all, when the document's load ends.
    void ForgetLongNames() noexcept {
        for (LongSlot& slot : longNames) {
            slot.bytes = nullptr;
            slot.length = -1;
            slot.name = std::remove_cvref_t<decltype(slot.name.Shared())>();
        }
    }

    // The name at offset (after a command byte); its length, terminator not
    // counted, goes to length. count(length) runs once the name's end is
    // known and before it is decoded, as the load budget wants it.
    template <typename Count, typename Decode>
    Name& Get(const YBuffer& document, int64_t offset, int64_t& length, Count&& count, Decode&& decode) {
        if (document.GetSize() - offset >= 16) {
            const uint8_t* at = document.GetData() + offset;
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            KeyedSlot* guess = last->successor;
            if (Matches(*guess, bytes)) {
                last = guess;
                length = guess->length;
                count(length);
                return guess->name;
            }
            const uint32_t zeros = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
            if (zeros != 0) {
                const int32_t found = __builtin_ctz(zeros);
                length = found;
                count(length);
                // The name and its terminator; the bytes after them are cleared.
                const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
                const __m128i mask = _mm_cmpgt_epi8(_mm_set1_epi8(char(found + 1)), index);
                KeyedSlot* slot =
                    Find(reinterpret_cast<const char*>(at), found, _mm_and_si128(bytes, mask), mask, decode);
                last->successor = slot;
                last = slot;
                return slot->name;
            }
        }
        const char* bytes = NameAt(document, offset, length);
        count(length);
        return GetLong(bytes, length, decode);
    }

private:
    static constexpr size_t kSets = 16;
    static constexpr size_t kLongSlots = 4;

    // An empty slot's zero mask and non-zero key match no bytes.
    struct KeyedSlot {
        __m128i key = _mm_set1_epi8(1);
        __m128i mask = _mm_setzero_si128();
        KeyedSlot* successor = nullptr;
        int32_t length = 0;
        Name name;
    };
    struct LongSlot {
        const char* bytes = nullptr;
        int64_t length = -1;
        Name name;
    };

    static bool Matches(const KeyedSlot& slot, __m128i bytes) noexcept {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(bytes, slot.mask), slot.key)) == 0xFFFF;
    }
    // Two independent multiplies of the key's halves.
    static size_t SetOf(__m128i key) noexcept {
        const uint64_t low = uint64_t(_mm_cvtsi128_si64(key));
        const uint64_t high = uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(key, key)));
        return size_t((low * 0x9E3779B97F4A7C15u ^ high * 0xC2B2AE3D27D4EB4Fu) >> 60);
    }

    // The slot that holds the short name, filled first when none does.
    template <typename Decode>
    KeyedSlot* Find(const char* bytes, int32_t length, __m128i key, __m128i mask, Decode&& decode) {
        const size_t set = SetOf(key);
        for (const size_t index : {2 * set, 2 * set + 1}) {
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(keyed[index].key, key)) == 0xFFFF) {
                lastFound[set] = uint8_t(index & 1);
                return &keyed[index];
            }
        }
        const size_t index = 2 * set + (lastFound[set] ^ 1u);
        KeyedSlot& slot = keyed[index];
        slot.name = decode(bytes, int64_t(length));
        slot.key = key;
        slot.mask = mask;
        slot.length = length;
        lastFound[set] = uint8_t(index & 1);
        return &slot;
    }

    template <typename Decode> Name& GetLong(const char* bytes, int64_t length, Decode&& decode) {
        for (LongSlot& slot : longNames)
            if (slot.length == length && std::memcmp(slot.bytes, bytes, size_t(length)) == 0)
                return slot.name;
        LongSlot& slot = longNames[nextLong];
        nextLong = (nextLong + 1) % kLongSlots;
        slot.name = decode(bytes, length);
        slot.bytes = bytes;
        slot.length = length;
        return slot.name;
    }

    KeyedSlot keyed[2 * kSets];
    // The slot of the short name met last.
    KeyedSlot* last = &keyed[0];
    // Per set, which of its two slots was found or filled last.
    uint8_t lastFound[kSets] = {};
    LongSlot longNames[kLongSlots];
    size_t nextLong = 0;
};

// The name caches of one load. The last load's short names are kept for the
// next one: a plug-in's states and presets repeat the same names, which are
// then neither decoded nor hashed again.
struct NameCaches {
    NameCache<YXMLSharedName<YString>::Lender> elements;
    NameCache<YXMLSharedName<YHashedString>::Lender> attributes;

    // Forgets the long names of a document when its load ends.
    struct DocumentScope {
        NameCaches& caches;
        ~DocumentScope() {
            caches.elements.ForgetLongNames();
            caches.attributes.ForgetLongNames();
        }
    };
};

YKeptForReuse<NameCaches>& KeptNameCaches() {
    static YLibraryGlobal<YKeptForReuse<NameCaches>> kept;
    return kept.Get();
}

[[noreturn]] void ThrowOutsideElement() {
    ThrowYException("YBX record outside of any element.");
}

} // namespace YBXDetail

void SetDisableYBX(bool disable) noexcept {
    YBXDetail::disableYBX.store(disable, std::memory_order_relaxed);
}

bool GetDisableYBX() noexcept {
    return YBXDetail::disableYBX.load(std::memory_order_relaxed);
}

// ---------------------------------------------------------------------------
// Writer

void YBXWriter::WriteDocument(const YXMLItem& root) {
    output.Append(kYBXSignature, sizeof kYBXSignature);
    WriteElement(output, root, 0);
    output.Flush();
}

void YBXWriter::WriteElement(ByteWriteBuffer& output, const YXMLItem& item, int32_t depth) {
    using namespace YBXDetail;
    // Document order without recursion: open an element, descend into its
    // first subitem, and on the way back close each element before moving
    // to its next sibling.
    const YXMLItem* current = &item;
    int32_t level = depth;
    for (;;) {
        AppendOwnRecords(output, *current);
        if (const YXMLItem* first = current->GetFirstSubItem()) {
            current = first;
            ++level;
            continue;
        }
        for (;;) {
            AppendEnd(output, level);
            if (current == &item) return;
            if (current->GetNext()) {
                current = current->GetNext();
                break;
            }
            current = current->GetParent();
            --level;
        }
    }
}

// ---------------------------------------------------------------------------
// Reader

void YBXReader::Read(YStream& stream, YXMLItem& root) {
    YXMLLoadBudget budget;
    Read(stream, root, budget);
}

void YBXReader::Read(YStream& stream, YXMLItem& root, YXMLLoadBudget& budget) {
    using YBXDetail::kFirstBlock;
    using YBXDetail::kMaxSizedBlock;
    using YBXDetail::kReadChunk;
    root.Clear();
    uint8_t signature[sizeof kYBXSignature];
    int64_t got = 0;
    while (got < int64_t(sizeof signature)) {
        const int64_t count = stream.Read(signature + got, int64_t(sizeof signature) - got);
        if (count <= 0) break;
        got += count;
    }
    if (got < int64_t(sizeof signature) || std::memcmp(signature, kYBXSignature, sizeof signature) != 0)
        ThrowYException("Not an YBX file.");

    // The rest of the stream into one block that grows geometrically; its
    // size ends up exactly the count read, which bounds every later read.
    // A stream that knows its size gets a block one byte larger than the
    // rest at once, so that the read that finds the end needs no growth.
    // No more is held than a compressed document may inflate to: a larger
    // rest is refused before it is read, one that does not tell its size as
    // soon as it passes that.
    document.Free();
    const int64_t most = budget.GetLimits().inflated;
    int64_t rest = 0;
    try {
        rest = stream.GetSize() - stream.GetPosition();
    } catch (const YException&) {
    }
    if (rest > most) budget.ExceedSize();
    if (rest > 0 && rest < kMaxSizedBlock) document.Resize(rest + 1);
    int64_t filled = 0;
    for (;;) {
        if (filled == document.GetSize()) document.Resize(std::max(filled * 2, kFirstBlock));
        const int64_t asked = std::min(document.GetSize() - filled, kReadChunk);
        const int64_t count = stream.Read(document.GetData() + filled, asked);
        if (count <= 0) break;
        filled += std::min(count, asked);
        if (filled > most) {
            document.Free();
            budget.ExceedSize();
        }
    }
    document.Resize(filled);
    Parse(root, document, budget);
}

void YBXReader::Parse(YXMLItem& root, const YBuffer& document) {
    YXMLLoadBudget budget;
    Parse(root, document, budget);
}

void YBXReader::Parse(YXMLItem& root, const YBuffer& document, YXMLLoadBudget& budget) {
    using namespace YBXDetail;
    budget.Restart();
    YXMLLoadTally tally(budget);
    const uint8_t* data = document.GetData();
    const int64_t size = document.GetSize();
    int64_t offset = 0;
    // A node's record takes two bytes or more (its command and its name's
    // terminator) and each byte counts as text once at most, so a document
    // within the limits' size cannot pass them and is not counted.
    const bool counting = !tally.Bounds(size, 2);
    YXMLItem* current = nullptr;
    int32_t depth = 0;
    YKeptForReuse<NameCaches>::Lease lease(KeptNameCaches());
    NameCaches& caches = *lease;
    const NameCaches::DocumentScope scope{caches};
    auto& elementNames = caches.elements;
    auto& attributeNames = caches.attributes;
    // The nodes of the tree, taken a few hundred at a time.
    YNodeSupply itemNodes(GetXMLItemPool());
    YNodeSupply attributeNodes(GetXMLAttributePool());
    // The attributes of the current element, handed over when its next
    // record that is not an attribute comes.
    YXMLAttributeList attributes;
    for (;;) {
        if (offset >= size) ThrowYException("Incomplete YBX file.");
        const uint8_t command = data[offset++];
        if (command == 'A') {
            // Most records are attributes: checked before the others.
            if (!current) ThrowOutsideElement();
            int64_t length;
            YXMLSharedName<YHashedString>::Lender& name = attributeNames.Get(
                document, offset, length,
                [&](int64_t) {
                    if (counting) tally.AddNode();
                },
                AttributeName);
            YXMLAttribute* node = new (attributeNodes.Take()) YXMLAttribute(name.Lend());
            attributes.Append(node);
            const int64_t end = node->Value().DeserializeIntoEmpty(document, offset + length + 1);
            if (counting) tally.AddText(end - offset);
            offset = end;
            continue;
        }
        if (attributes.GetCount() > 0) current->TakeAttributes(attributes);
        switch (command) {
        case 'X': {
            int64_t length;
            YXMLSharedName<YString>::Lender& name = elementNames.Get(
                document, offset, length,
                [&](int64_t counted) {
                    if (!counting) return;
                    tally.AddNode();
                    tally.AddText(counted);
                },
                SharedElementName);
            offset += length + 1;
            if (!current) {
                root.SetName(name.Lend());
                current = &root;
            } else {
                if (depth >= kMaxXMLDepth) ThrowYException("YBX nesting is too deep.");
                current = &current->AddSubItem(name.Lend(), itemNodes);
                ++depth;
            }
            break;
        }
        case 'V': {
            if (!current) ThrowOutsideElement();
            const int64_t end = current->Value().DeserializeBinary(document, offset);
            if (counting) tally.AddText(end - offset);
            offset = end;
            break;
        }
        case '/':
            if (!current) ThrowOutsideElement();
            // Depth, not the parent link: the root may be a subitem of the caller's tree.
            if (depth == 0) ThrowYException("Incorrect YBX ending.");
            current = current->GetParent();
            --depth;
            break;
        case '~':
            if (!current) ThrowOutsideElement();
            if (depth != 0) ThrowYException("Unexpected YBX end.");
            return;
        default:
            ThrowYException("Incorrect YBX command identifier.");
        }
    }
}
