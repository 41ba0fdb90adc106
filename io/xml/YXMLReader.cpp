#include "io/xml/YXMLReader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <emmintrin.h>
#include <new>
#include <type_traits>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YKeptForReuse.h"
#include "core/YTextCompare.h"
#include "io/streams/YStream.h"
#include "io/xml/XMLEntityTable.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"

namespace YXMLReaderDetail {

constexpr std::array<uint8_t, 256> kClassTable = [] {
    std::array<uint8_t, 256> table{};
    for (int32_t c = 0; c <= 32; ++c) table[size_t(c)] = XMLTokenizer::kWhitespace;
    for (char c : {'!', '"', '/', '<', '=', '>'}) table[uint8_t(c)] = XMLTokenizer::kMarkup;
    return table;
}();

// The class of a line's byte: a byte from 0x80 up belongs to a unit beyond
// ASCII, a word character.
[[gnu::always_inline]] inline XMLTokenizer::CharClass ByteClass(uint8_t c) noexcept {
    return XMLTokenizer::CharClass(kClassTable[c]);
}

// Throws the markup error "Invalid file contents. " + message (code 256),
// with argument as {0} when the message has one.
[[noreturn]] void ThrowInvalid(const char* message, const YString& argument = YString()) {
    YString format("Invalid file contents. ");
    format.Append(YString::Static(message));
    YFormatter formatter(format);
    formatter.AddText(argument);
    throw YException::FromFormatter(YString(), formatter, YException::kData);
}

// The argument of the markup errors: the character found, or a space for none.
YString CharacterArgument(char16_t c) {
    const char16_t shown = c == 0 ? u' ' : c;
    return YString(std::u16string_view(&shown, 1));
}

// A line or text run holds at most this many characters. The reader keeps
// several copies of a run while it works, so without a bound a small
// compressed document of one huge text would cost gigabytes and seconds; the
// bound still leaves room for large base64 values.
constexpr size_t kMaxTextLength = size_t(16) << 20;

void CheckTextLength(size_t length) {
    if (length > kMaxTextLength) ThrowInvalid("Text is too long.");
}

// The units that a line's bytes stand for: one per byte that starts a form.
size_t UnitCount(std::string_view bytes) noexcept {
    size_t count = 0;
    for (const char c : bytes) count += (uint8_t(c) & 0xC0) != 0x80;
    return count;
}

// CheckTextLength for a run of a line's bytes and extra units; the bytes
// are never fewer than their units, so they are counted only past the bound.
void CheckBytesLength(std::string_view bytes, size_t extra = 0) {
    if (bytes.size() + extra > kMaxTextLength) CheckTextLength(UnitCount(bytes) + extra);
}

bool IsAscii(std::string_view bytes) noexcept {
    const char* at = bytes.data();
    const char* end = at + bytes.size();
    __m128i high = _mm_setzero_si128();
    for (; end - at >= 16; at += 16)
        high = _mm_or_si128(high, _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
    uint8_t rest = 0;
    for (; at < end; ++at) rest |= uint8_t(*at);
    return _mm_movemask_epi8(high) == 0 && rest < 0x80;
}

// Appends the units that a line's bytes stand for to out.
void AppendUnits(std::string_view bytes, std::u16string& out) {
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* end = at + bytes.size();
    const size_t old = out.size();
    out.resize(old + bytes.size());
    char16_t* written = out.data() + old;
    while (at < end) {
        const uint8_t lead = *at;
        if (lead < 0x80) {
            *written++ = lead;
            ++at;
        } else if (lead < 0xE0) {
            *written++ = char16_t((lead & 0x1F) << 6 | (at[1] & 0x3F));
            at += 2;
        } else {
            *written++ = char16_t((lead & 0x0F) << 12 | (at[1] & 0x3F) << 6 | (at[2] & 0x3F));
            at += 3;
        }
    }
    out.resize(size_t(written - out.data()));
}

// The string that a line's bytes stand for.
YString Latin1Text(std::string_view bytes) {
    YString text;
    text.AssignLatin1(bytes.data(), int32_t(bytes.size()));
    return text;
}

YString TextOf(std::string_view bytes) {
    if (IsAscii(bytes)) return Latin1Text(bytes);
    std::u16string units;
    AppendUnits(bytes, units);
    return YString(std::u16string_view(units));
}

// Bytes looked at per step when searching a line's end: a vector's width.
// The search ends with the step that holds the end, so a line costs work in
// proportion to its length, whatever follows it in the buffer.
constexpr size_t kScanStep = 16;
static_assert(XMLLineSource::kPadding >= int32_t(kScanStep), "a step from inside a line stays in its buffer");

// Copies the bytes from start up to the first byte that ends a run of plain
// ASCII, or up to end, to out and returns that byte's address (or end):
// line feeds and zero bytes end the line, carriage returns and bytes from
// 0x80 up are the decoder's. Works a step at a time: out needs room for
// kScanStep bytes more than the bytes before the stop, and the bytes from
// start up to kScanStep beyond end must be readable (they are not used).
// Adds the bytes examined to scanned.
const uint8_t* CopyAsciiRun(const uint8_t* start, const uint8_t* end, uint8_t* out,
                            int64_t& scanned) noexcept {
    const uint8_t* at = start;
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    // Copies one step at `at` to out; the mask of the bytes that stop the
    // run: the sign bit of each byte, set from 0x80 up and by the compares.
    const auto step = [&]() noexcept {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
        const __m128i stops = _mm_or_si128(
            _mm_or_si128(bytes, _mm_cmpeq_epi8(bytes, zero)),
            _mm_or_si128(_mm_cmpeq_epi8(bytes, lineFeed), _mm_cmpeq_epi8(bytes, carriageReturn)));
        return uint32_t(_mm_movemask_epi8(stops));
    };
    // Whole steps while a whole step remains, then the last one masked;
    // the count of bytes examined is added once, at the stop.
    while (end - at > std::ptrdiff_t(kScanStep)) {
        if (const uint32_t mask = step(); mask != 0) {
            const uint32_t offset = uint32_t(__builtin_ctz(mask));
            scanned += int64_t(at - start) + offset + 1;
            return at + offset;
        }
        at += kScanStep;
        out += kScanStep;
    }
    if (at < end) {
        const size_t available = size_t(end - at);
        const uint32_t offset = uint32_t(__builtin_ctz(step() | 1u << available));
        scanned += int64_t(at - start) + std::min<int64_t>(offset + 1, int64_t(available));
        return at + offset;
    }
    scanned += int64_t(at - start);
    return end;
}

// The first byte from at on that equals stop, or end; sets ampersand when
// an '&' comes before it. Bytes up to a vector's width beyond end must be
// readable (a line of the source has them); they are not used.
// With lineEnds, a line feed stops the search as well.
template <bool lineEnds = false>
[[gnu::always_inline]] inline const uint8_t* FindStop(const uint8_t* at, const uint8_t* end, char stop,
                                                      bool& ampersand) noexcept {
    const __m128i stops = _mm_set1_epi8(stop);
    const __m128i ampersands = _mm_set1_epi8('&');
    uint32_t seen = 0;
    for (; at < end; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        __m128i hits = _mm_cmpeq_epi8(bytes, stops);
        if constexpr (lineEnds) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
        uint32_t found = uint32_t(_mm_movemask_epi8(hits));
        const uint32_t marks = uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, ampersands)));
        const size_t available = size_t(end - at);
        if (available < 16) found |= 1u << available;
        if (found != 0) {
            const uint32_t offset = uint32_t(__builtin_ctz(found));
            ampersand = ampersand || (seen | (marks & ((1u << offset) - 1))) != 0;
            return at + offset;
        }
        seen |= marks;
    }
    ampersand = ampersand || seen != 0;
    return end;
}

// The first byte from at on that is above code 32 (words = false) or that
// is no word character (words = true), or end. Reads as FindStop does.
template <bool words>
[[gnu::always_inline]] inline const uint8_t* SkipBytes(const uint8_t* at, const uint8_t* end) noexcept {
    const __m128i zero = _mm_setzero_si128();
    for (; at < end; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        uint32_t stops;
        if constexpr (words) {
            // Codes up to 32, '!' and '"' (up to 0x22), '/', and '<' '=' '>' (0x3C to 0x3E).
            const __m128i low = _mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(0x22)), zero);
            const __m128i slash = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x2F));
            const __m128i angles = _mm_cmpeq_epi8(
                _mm_subs_epu8(_mm_sub_epi8(bytes, _mm_set1_epi8(0x3C)), _mm_set1_epi8(2)), zero);
            stops = uint32_t(_mm_movemask_epi8(_mm_or_si128(low, _mm_or_si128(slash, angles))));
        } else {
            stops =
                uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, _mm_set1_epi8(32)), zero))) ^
                0xFFFFu;
        }
        const size_t available = size_t(end - at);
        if (available < 16) stops |= 1u << available;
        if (stops != 0) return at + uint32_t(__builtin_ctz(stops));
    }
    return end;
}

// The first byte from at on that is neither a line feed nor a zero byte,
// or end; a step at a time as CopyAsciiRun reads. Adds the bytes examined
// to scanned.
const uint8_t* SkipLineEnds(const uint8_t* at, const uint8_t* end, int64_t& scanned) noexcept {
    const __m128i zero = _mm_setzero_si128();
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; at < end; at += kScanStep) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, zero), _mm_cmpeq_epi8(bytes, lineFeed));
        uint32_t others = uint32_t(_mm_movemask_epi8(ends)) ^ 0xFFFFu;
        const size_t available = size_t(end - at);
        if (available < kScanStep) others |= 1u << available;
        if (others != 0) {
            const uint32_t offset = uint32_t(__builtin_ctz(others));
            scanned += std::min<int64_t>(offset + 1, int64_t(available));
            return at + offset;
        }
        scanned += int64_t(kScanStep);
    }
    return end;
}

// Writes the bytes from at to end to out with each run of whitespace as
// one space before the word that follows it; space tells whether a run is
// pending, before and after. Returns the end of what was written: at most
// one byte more than the input (a pending space). Mostly words are
// separated by single spaces, which a step copies as they are.
char* CollapseWhitespace(const uint8_t* at, const uint8_t* end, char* out, bool& space) noexcept {
    const __m128i spaces = _mm_set1_epi8(' ');
    const __m128i low = _mm_set1_epi8(32);
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const uint32_t blanks =
            uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(bytes, low), _mm_setzero_si128())));
        // Single spaces, none at the step's end (a run may go on there): the
        // step comes out as it is, after the pending space unless it starts
        // with the space that ends that run.
        if ((blanks & 0x8000u) == 0 && (blanks & blanks << 1) == 0 &&
            uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, spaces))) == blanks) {
            if (space && (blanks & 1u) == 0) *out++ = ' ';
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), bytes);
            out += 16;
            space = false;
            continue;
        }
        for (int32_t i = 0; i < 16; ++i) {
            const uint8_t c = at[i];
            if (c <= 32) {
                space = true;
                continue;
            }
            if (space) *out++ = ' ';
            space = false;
            *out++ = char(c);
        }
    }
    for (; at < end; ++at) {
        const uint8_t c = *at;
        if (c <= 32) {
            space = true;
            continue;
        }
        if (space) *out++ = ' ';
        space = false;
        *out++ = char(c);
    }
    return out;
}

[[noreturn]] void ThrowNoEndingDelimiter() {
    ThrowInvalid("No ending delimiter found.");
}

// Names are short: up to kShortName bytes are compared in two vector
// steps. Both sides need that many readable bytes (a name cache's slot
// holds them, a line has its padding after its end).
constexpr size_t kShortName = 32;
static_assert(XMLLineSource::kPadding >= int32_t(kShortName),
              "a compare from inside a line stays in its buffer");

[[gnu::always_inline]] inline bool SameShortBytes(const uint8_t* first, const char* second,
                                                  size_t count) noexcept {
    const auto* a = reinterpret_cast<const __m128i*>(first);
    const auto* b = reinterpret_cast<const __m128i*>(second);
    // The bytes that differ; only the first count of them matter.
    uint32_t differ =
        uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(a), _mm_loadu_si128(b)))) ^ 0xFFFFu;
    if (count > 16)
        differ |=
            (uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(a + 1), _mm_loadu_si128(b + 1)))) ^
             0xFFFFu)
            << 16;
    return (uint64_t(differ) << (64 - count)) == 0;
}

// Whole names without regard to case or accents; equal units first, as end
// tags mostly repeat their start tag's name.
bool SameName(const YString& first, const YString& second) noexcept {
    // An end tag's name is mostly the very text its start tag shares.
    if (&first == &second) return true;
    if (first.Length() != second.Length()) return false;
    if (first.Units() && second.Units() &&
        std::memcmp(first.Units(), second.Units(), size_t(first.Length()) * sizeof(char16_t)) == 0)
        return true;
    return CompareTextNoCase(first, second) == 0;
}

bool IsKeyword(const YString& text, const char* keyword) noexcept {
    return SameName(text, YString::Static(keyword));
}

// The text without the characters up to code 32 at both ends.
YString Trimmed(const YString& text) {
    int32_t first = 0, end = text.Length();
    while (first < end && text[first] <= 32) ++first;
    while (end > first && text[end - 1] <= 32) --end;
    if (first == 0 && end == text.Length()) return text;
    return text.Mid(first, end - first);
}

bool HoldsOnlyWhitespace(std::string_view text) noexcept {
    for (char c : text)
        if (uint8_t(c) > 32) return false;
    return true;
}

// Keeps the last name read for each of a few slots, so that the names a
// document repeats are made once and then only compared. Each slot also
// notes which slot was asked for right after it: the attributes of a tag
// mostly follow one another as in the tag of that name before, so the next
// key is first compared with that one's bytes, without finding its end or
// its slot.
template <typename Name> class RecentNames {
public:
    static constexpr uint32_t kSlots = 32;

    struct Slot {
        size_t length = 0;
        std::array<uint8_t, kShortName> bytes{};
        std::string longBytes;
        Name name;
        // The slot asked for after this one (kSlots for none).
        uint32_t following = kSlots;
        // Element names only: the slot of the next start tag's name after
        // this one's.
        uint32_t nextElement = kSlots;
        uint32_t index = 0;
        // Attribute names only: how the name starts an attribute.
        XMLTokenizer::AttributeStart start;
    };

    RecentNames() noexcept {
        for (uint32_t i = 0; i <= kSlots; ++i) slots[i].index = i;
    }

    // The slot of the name for text, a view into a line of the source: a
    // kept one with the same bytes, or a new one kept. Valid until the next
    // call. The empty text has a slot of its own.
    [[gnu::always_inline]] Slot& GetSlot(std::string_view text) {
        if (text.empty()) return slots[kSlots];
        Slot& slot = slots[SlotIndex(text)];
        if (slot.length != text.size() || !Same(slot, text)) Keep(slot, text);
        return slot;
    }
    [[gnu::always_inline]] Name& Get(std::string_view text) { return GetSlot(text).name; }
    // Slot index (kSlots for none, whose length is 0): its short name's
    // bytes; length 0 for a long one. Bytes up to kShortName are readable.
    [[gnu::always_inline]] const XMLTokenizer::AttributeStart& StartAt(uint32_t index) const noexcept {
        return slots[index].start;
    }
    [[gnu::always_inline]] std::string_view ShortBytes(uint32_t index) const noexcept {
        const Slot& slot = slots[index];
        return std::string_view(reinterpret_cast<const char*>(slot.bytes.data()),
                                slot.length <= kShortName ? slot.length : 0);
    }
    // The slot at index; for an index whose bytes were just found in the
    // input, the slot GetSlot would give for them (a slot holds only names
    // that lead to it).
    [[gnu::always_inline]] Slot& At(uint32_t index) noexcept { return slots[index]; }
    [[gnu::always_inline]] static uint32_t IndexOf(const Slot& slot) noexcept { return slot.index; }
    // Empties the slots of names longer than kShortName, which are not kept
    // from one parse to the next; an empty slot is no one's guess.
    void ForgetLongNames() noexcept {
        for (Slot& slot : slots) {
            if (slot.length <= kShortName) continue;
            slot.length = 0;
            slot.start.mask = 0;
            std::string().swap(slot.longBytes);
            slot.name = std::remove_cvref_t<decltype(slot.name.Shared())>();
        }
    }

private:
    static size_t SlotIndex(std::string_view text) noexcept {
        return (text.size() * 7 + uint8_t(text.front()) + uint8_t(text.back())) % kSlots;
    }
    static bool Same(const Slot& slot, std::string_view text) noexcept {
        if (text.size() <= kShortName) return SameShortBytes(slot.bytes.data(), text.data(), text.size());
        return std::memcmp(slot.longBytes.data(), text.data(), text.size()) == 0;
    }
    static void Assign(YXMLSharedName<YHashedString>::Lender& name, std::string_view text) {
        YShortString made;
        if (IsAscii(text))
            made.AssignLatin1(text.data(), int32_t(text.size()));
        else
            made = YShortString(TextOf(text));
        name = YXMLSharedName<YHashedString>(YHashedString().Assign(made));
    }
    static void Assign(YXMLSharedName<YString>::Lender& name, std::string_view text) {
        name = YXMLSharedName<YString>(TextOf(text));
    }
    void Keep(Slot& slot, std::string_view text) {
        slot.length = 0;
        slot.start.mask = 0;
        Assign(slot.name, text);
        if (text.size() + 2 <= slot.start.bytes.size()) {
            std::memcpy(slot.start.bytes.data(), text.data(), text.size());
            slot.start.bytes[text.size()] = '=';
            slot.start.bytes[text.size() + 1] = '"';
            slot.start.nameLength = uint32_t(text.size());
            slot.start.mask = (1u << (text.size() + 2)) - 1;
        }
        if (text.size() <= kShortName)
            std::memcpy(slot.bytes.data(), text.data(), text.size());
        else
            slot.longBytes.assign(text);
        slot.length = text.size();
    }

    // One more, never kept into: the empty text's and none's.
    Slot slots[kSlots + 1];
};

// The names of one parse. The last parse's short names are kept for the next
// one: the documents a plug-in reads repeat the same names, which are then
// neither decoded nor hashed again.
struct ParserNames {
    RecentNames<YXMLSharedName<YHashedString>::Lender> keys;
    RecentNames<YXMLSharedName<YString>::Lender> elements;

    // Forgets the long names of a parse when it ends.
    struct ParseScope {
        ParserNames& names;
        ~ParseScope() {
            names.keys.ForgetLongNames();
            names.elements.ForgetLongNames();
        }
    };
};

YKeptForReuse<ParserNames>& KeptParserNames() {
    static YKeptForReuse<ParserNames> kept;
    return kept;
}

// The load budget's counts of one parse, as what is left below its limits:
// the parser keeps them in its own frame while it reads a start tag, where
// the stores into the new nodes cannot change them as far as the compiler
// can tell, and refuses through the budget as the budget's counts would.
struct BudgetLeft {
    int64_t nodes;
    int64_t text;

    [[gnu::always_inline]] void AddNode(YXMLLoadBudget& budget) {
        if (--nodes < 0) budget.Exceed(false);
    }
    [[gnu::always_inline]] void AddText(YXMLLoadBudget& budget, int64_t length) {
        text -= length;
        if (text < 0) budget.Exceed(true);
    }
};

// One parse: the tokenizer, the handler, the load budget and what the reads
// reuse from tag to tag. Handler is XMLHandler, or the tree builder itself
// so that its calls are direct.
template <typename Handler> class TextParser {
public:
    TextParser(Handler& handler, XMLTokenizer& tokenizer, YXMLLoadBudget& budget,
               ParserNames& parserNames) noexcept
        : handler(handler), tokenizer(tokenizer), budget(budget), keys(parserNames.keys),
          names(parserNames.elements) {}

    bool Parse();

private:
    bool ParseEndTag();
    void ParseSpecial();
    bool ParseStartTag();
    using KeySlot = typename RecentNames<YXMLSharedName<YHashedString>::Lender>::Slot;
    // ascii: the name's line is plain ASCII. known: the name's slot when
    // the name was found as expected, else null (looked up).
    YXMLAttribute* AddAttribute(std::string_view attributeName, bool ascii, BudgetLeft& counts,
                                KeySlot* known = nullptr);
    // padded: value lies in a line, with the line's padding after it.
    void SetAttributeValue(YXMLAttribute* node, std::string_view value, bool ampersand, bool ascii,
                           bool padded, BudgetLeft& counts);
    // An ASCII value with entities, decoded into target (an empty text);
    // padded as for SetAttributeValue.
    void SetDecodedValue(YVariant& target, std::string_view value, bool padded);
    // Takes and gives back the counts by value, so that the start tag's
    // own copy never leaves its frame.
    BudgetLeft ParseAttribute(std::string_view attributeName, BudgetLeft counts);
    void ApplyEncoding();
    // The text of a line's bytes with its entities decoded; units gets the
    // count of units before decoding.
    YString DecodedText(std::string_view text, int64_t& units);

    Handler& handler;
    XMLTokenizer& tokenizer;
    YXMLLoadBudget& budget;
    BudgetLeft left{budget.GetLimits().nodes, budget.GetLimits().text};
    // The attributes of the tag being read; emptied after each tag.
    YXMLAttributeList attributes;
    RecentNames<YXMLSharedName<YHashedString>::Lender>& keys;
    RecentNames<YXMLSharedName<YString>::Lender>& names;
    // Where the slot of the next attribute's key is noted: in the slot of
    // the tag's name, then in that of each key read.
    uint32_t* lastFollowing = nullptr;
    // The slot of the last start tag's name (none at first).
    uint32_t lastElement = RecentNames<YXMLSharedName<YString>::Lender>::kSlots;
    // The attributes' nodes, taken a few hundred at a time.
    YNodeSupply attributeNodes{GetXMLAttributePool()};
    // ASCII values and texts up to this size are decoded on the stack.
    static constexpr size_t kShortDecoded = 240;
    // Scratch texts for decoding values: ASCII, and units beyond it.
    std::string narrow;
    std::u16string wide;
    std::u16string decoded;
};

} // namespace YXMLReaderDetail

// ---------------------------------------------------------------------------
// Line source

XMLLineSource::XMLLineSource(YStream& source, YXMLLoadBudget* budget)
    : stream(source, budget), data(new uint8_t[size_t(kBufferSize) + size_t(kPadding)]()),
      utf8(YTextEncoding::Find(YString("utf-8"))), encoding(utf8) {
    input.stream = &stream;
    input.data = data.get();
    input.capacity = kBufferSize;
    encoding->ReadHeader(stream);
}

uint8_t* XMLLineSource::RoomFor(size_t count) {
    const size_t needed = size_t(length) + count + size_t(kPadding);
    if (needed > capacity) {
        const size_t grown = std::max(needed, 2 * capacity + 128);
        // Grown in place where the allocator can (a large block's pages are
        // remapped, not copied) and not zeroed beyond the line: a long line,
        // such as a whole compact document, costs about its own length
        // rather than the copies of its earlier sizes.
        void* larger = std::realloc(bytes.get(), grown);
        if (!larger) throw std::bad_alloc();
        static_cast<void>(bytes.release());
        bytes.reset(static_cast<uint8_t*>(larger));
        capacity = grown;
    }
    // Zeroed up to the padding's end, so that vector reads past the line's
    // end see known bytes.
    if (needed > known) {
        std::memset(bytes.get() + known, 0, needed - known);
        known = needed;
    }
    return bytes.get() + length;
}

bool XMLLineSource::ReadAsciiLine() {
    // Copied 256 bytes at a time, so that the line's buffer grows with the
    // line rather than with the input that follows it.
    constexpr std::ptrdiff_t kCopyStep = 256;
    for (;;) {
        const uint8_t* start = input.data + input.position;
        const uint8_t* end = input.data + input.filled;
        const uint8_t* stepEnd = end - start > kCopyStep ? start + kCopyStep : end;
        uint8_t* out = RoomFor(size_t(stepEnd - start));
        const uint8_t* stop = YXMLReaderDetail::CopyAsciiRun(start, stepEnd, out, scanned);
        const int32_t count = int32_t(stop - start);
        YXMLReaderDetail::CheckTextLength(size_t(length) + size_t(count));
        length += count;
        input.position += count;
        if (stop < stepEnd) {
            // A zero byte ends the line as the decoder would end it.
            if (*stop != '\n' && *stop != 0) return false;
            ++input.position;
            return true;
        }
        if (stepEnd < end) continue;
        const int64_t read = stream.Read(input.data, input.capacity);
        if (read <= 0) return false;
        input.filled = int32_t(read);
        input.position = 0;
    }
}

void XMLLineSource::AppendDecoded(const YString& text) {
    const int32_t count = text.Length();
    // At most three bytes a unit.
    uint8_t* out = RoomFor(3 * size_t(count));
    uint8_t* const first = out;
    uint32_t high = 0;
    const char* latin1 = text.StaticText();
    const char16_t* units = text.Units();
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t c = latin1 ? uint8_t(latin1[i]) : units[i];
        high |= c;
        if (c < 0x80) {
            *out++ = uint8_t(c);
        } else if (c < 0x800) {
            *out++ = uint8_t(0xC0 | c >> 6);
            *out++ = uint8_t(0x80 | (c & 0x3F));
        } else {
            *out++ = uint8_t(0xE0 | c >> 12);
            *out++ = uint8_t(0x80 | (c >> 6 & 0x3F));
            *out++ = uint8_t(0x80 | (c & 0x3F));
        }
    }
    length += int32_t(out - first);
    ascii = ascii && high < 0x80;
}

bool XMLLineSource::ReadAsciiLines() {
    const uint8_t* const start = input.data + input.position;
    const uint8_t* const end = input.data + input.filled;
    // The first byte that ends the lines: a zero byte (a line end after
    // which they stay as they lie, so that what follows can be read again
    // in another encoding) or a byte that is the decoder's (a carriage
    // return or a byte from 0x80 up); else the fill's end.
    const __m128i zero = _mm_setzero_si128();
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    // The sign bit of each byte that stops the lines.
    const auto marksAt = [&](const uint8_t* at) noexcept {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        return _mm_or_si128(bytes,
                            _mm_or_si128(_mm_cmpeq_epi8(bytes, zero), _mm_cmpeq_epi8(bytes, carriageReturn)));
    };
    const uint8_t* at = start;
    // Mostly the whole fill is plain: four steps are tested at once.
    constexpr size_t kWideStep = 4 * YXMLReaderDetail::kScanStep;
    while (size_t(end - at) >= kWideStep &&
           _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(marksAt(at), marksAt(at + 16)),
                                          _mm_or_si128(marksAt(at + 32), marksAt(at + 48)))) == 0)
        at += kWideStep;
    const uint8_t* stop = end;
    for (; at < end; at += YXMLReaderDetail::kScanStep) {
        if (const uint32_t found = uint32_t(_mm_movemask_epi8(marksAt(at))); found != 0) {
            stop = std::min(at + __builtin_ctz(found), end);
            break;
        }
    }
    scanned += std::min<int64_t>(stop - start + 1, end - start);
    // The lines end at the zero byte, or at the last line feed before the stop.
    const uint8_t* lastEnd = stop;
    if (stop == end || *stop != 0) {
        lastEnd = static_cast<const uint8_t*>(memrchr(start, '\n', size_t(stop - start)));
        if (!lastEnd) return false;
        scanned += stop - lastEnd;
    }
    const int32_t count = int32_t(lastEnd - start);
    inPlace = start;
    length = count;
    ascii = true;
    input.position += count + 1;
    return true;
}

bool XMLLineSource::NextLines() {
    if (encoding == utf8) {
        if (input.position >= input.filled) {
            const int64_t read = stream.Read(input.data, input.capacity);
            if (read > 0) {
                input.filled = int32_t(read);
                input.position = 0;
            }
        }
        if (input.position < input.filled && ReadAsciiLines()) return true;
    }
    return NextLine();
}

void XMLLineSource::EndLinesAt(int32_t end) noexcept {
    if (!inPlace) return;
    input.position = int32_t(inPlace - input.data) + end + 1;
    length = end;
}

bool XMLLineSource::NextLine() {
    length = 0;
    ascii = true;
    inPlace = nullptr;
    if (encoding == utf8) {
        // An empty line costs one step: a run of zero bytes is a run of them.
        if (input.position < input.filled) {
            const uint8_t next = input.data[input.position];
            if (next == '\n' || next == 0) {
                ++input.position;
                ++scanned;
                return true;
            }
        }
        // Plain ASCII lines, the usual ones, skip the decoder; the decoder
        // reads on from the first byte that needs it, so the result is the same.
        if (ReadAsciiLine()) return true;
    }
    if (!encoding->ReadLine(input, decoded)) return length > 0;
    // The bytes so far are ASCII, one unit each.
    YXMLReaderDetail::CheckTextLength(size_t(length) + size_t(decoded.Length()));
    AppendDecoded(decoded);
    return true;
}

bool XMLLineSource::SkipLineEnds() {
    for (;;) {
        const uint8_t* end = input.data + input.filled;
        const uint8_t* next = YXMLReaderDetail::SkipLineEnds(input.data + input.position, end, scanned);
        input.position = int32_t(next - input.data);
        if (next < end) return true;
        // The refill that reading the next line would make.
        const int64_t read = stream.Read(input.data, input.capacity);
        if (read <= 0) return true;
        input.filled = int32_t(read);
        input.position = 0;
    }
}

bool XMLLineSource::ReadLine(std::u16string& line) {
    line.clear();
    if (!NextLine()) return false;
    YXMLReaderDetail::AppendUnits(
        std::string_view(reinterpret_cast<const char*>(bytes.get()), size_t(length)), line);
    return true;
}

int64_t XMLLineSource::EndOnErrorStream::Read(void* buffer, int64_t size) {
    if (failed) return 0;
    int64_t read;
    try {
        read = inner.Read(buffer, size);
    } catch (const YException&) {
        // A stream that fails part-way ends the input there.
        failed = true;
        return 0;
    }
    if (budget && read > 0) {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        zeroBytes += std::count(bytes, bytes + read, uint8_t(0));
        if (zeroBytes > budget->GetLimits().text) budget->Exceed(true);
    }
    return read;
}

// ---------------------------------------------------------------------------
// Tokenizer

XMLTokenizer::CharClass XMLTokenizer::ClassOf(char16_t c) noexcept {
    return c < 256 ? CharClass(YXMLReaderDetail::kClassTable[c]) : kWord;
}

bool XMLTokenizer::FetchLine() {
    if (atEnd) return false;
    position = 0;
    passedEmpty = source.SkipEmptyLines();
    if (!source.NextLines()) {
        atEnd = true;
        length = 0;
        return false;
    }
    anyLine = true;
    line = source.GetBytes();
    length = source.GetLength();
    lineAscii = source.IsAscii();
    return true;
}

void XMLTokenizer::SetEncoding(const YTextEncoding* encoding) noexcept {
    // The rest of the current line is read as it was; the lines after it,
    // which this fetch may hold already, are read again.
    if (position < length)
        if (const void* lineEnd = std::memchr(line + position, '\n', size_t(length - position))) {
            length = int32_t(static_cast<const uint8_t*>(lineEnd) - line);
            source.EndLinesAt(length);
        }
    source.SetEncoding(encoding);
}

bool XMLTokenizer::HasInput() {
    while (position >= length)
        if (!FetchLine()) return false;
    return true;
}

bool XMLTokenizer::SkipWhitespaceRun() {
    for (;;) {
        if (position < length && line[position] > 32) return true;
        position = int32_t(YXMLReaderDetail::SkipBytes<false>(line + position, line + length) - line);
        if (position < length) return true;
        if (!FetchLine()) return false;
    }
}

YString XMLTokenizer::ReadToken() {
    return YXMLReaderDetail::TextOf(ReadTokenView());
}

std::string_view XMLTokenizer::ReadTokenView() {
    return ReadNameView();
}

// Inlined into the parser's tag reads, its only callers.
[[gnu::always_inline]] inline std::string_view XMLTokenizer::ReadNameView() {
    if (!SkipWhitespace()) return {};
    const int32_t start = position;
    if (YXMLReaderDetail::ByteClass(line[position]) == kMarkup) return View(line + start, 1);
    position = int32_t(YXMLReaderDetail::SkipBytes<true>(line + position, line + length) - line);
    return View(line + start, size_t(position - start));
}

char16_t XMLTokenizer::ReadMarkupChar() {
    if (!SkipWhitespace()) return 0;
    const uint8_t c = line[position];
    if (YXMLReaderDetail::ByteClass(c) != kMarkup) return 0;
    ++position;
    return c;
}

// Inlined into the start tag's read, its only caller.
[[gnu::always_inline]] inline bool XMLTokenizer::ReadExpectedWord(std::string_view expected) noexcept {
    const size_t count = expected.size();
    if (count == 0 || size_t(length - position) <= count) return false;
    const uint8_t* at = line + position;
    if (YXMLReaderDetail::ByteClass(at[count]) == kWord ||
        !YXMLReaderDetail::SameShortBytes(at, expected.data(), count))
        return false;
    position += int32_t(count);
    return true;
}

// Inlined into the parser's loop, its only caller.
[[gnu::always_inline]] inline bool XMLTokenizer::SkipToTagOnLine() noexcept {
    const uint8_t* const end = line + length;
    const uint8_t* at = line + position;
    if (at < end && *at <= 32) at = YXMLReaderDetail::SkipBytes<false>(at, end);
    if (at == end || *at != '<') return false;
    position = int32_t(at + 1 - line);
    return true;
}

YString XMLTokenizer::ReadTextUntil(char stop) {
    return YXMLReaderDetail::TextOf(CollectWords(stop, false));
}

YString XMLTokenizer::ReadDelimited(char stop, bool collapse) {
    return YXMLReaderDetail::TextOf(ReadDelimitedView(stop, collapse));
}

std::string_view XMLTokenizer::CollectWords(char stop, bool requireStop) {
    static constexpr char kSpace[] = " ";
    // Mostly only whitespace and line ends come before stop: they give at
    // most one space, and nothing needs collecting.
    bool space = false;
    for (;;) {
        const uint8_t* end = line + length;
        const uint8_t* at = YXMLReaderDetail::SkipBytes<false>(line + position, end);
        space = space || at != line + position;
        position = int32_t(at - line);
        if (at < end) {
            if (*at != uint8_t(stop)) break;
            ++position;
            return std::string_view(kSpace, space ? 1 : 0);
        }
        const bool lineEnd = anyLine;
        if (!FetchLine()) {
            if (requireStop) YXMLReaderDetail::ThrowNoEndingDelimiter();
            return {};
        }
        space = space || lineEnd || passedEmpty;
    }
    scratch.clear();
    for (;;) {
        // The line up to stop, or all of it, with each run of whitespace
        // written as one space before the word that follows it; a space
        // still pending at stop is written too. At most one byte more than
        // the line's come out: the space pending from before it.
        bool ampersand = false;
        const uint8_t* end = line + length;
        const uint8_t* found = YXMLReaderDetail::FindStop(line + position, end, stop, ampersand);
        const size_t old = scratch.size();
        scratch.resize(old + size_t(found - (line + position)) + 2);
        char* out = scratch.data() + old;
        out = YXMLReaderDetail::CollapseWhitespace(line + position, found, out, space);
        if (found != end) {
            if (space) *out++ = ' ';
            scratch.resize(size_t(out - scratch.data()));
            position = int32_t(found - line) + 1;
            return scratch;
        }
        scratch.resize(size_t(out - scratch.data()));
        position = length;
        YXMLReaderDetail::CheckBytesLength(scratch, 1);
        const bool lineEnd = anyLine;
        if (!FetchLine()) {
            if (requireStop) YXMLReaderDetail::ThrowNoEndingDelimiter();
            return scratch;
        }
        space = space || lineEnd || passedEmpty;
    }
}

// Made part of the start tag's attribute loop, its only caller. The line
// is read through locals, which the nodes that take() writes cannot change.
template <typename Expect, typename Take>
[[gnu::always_inline]] inline void XMLTokenizer::ReadPlainAttributes(Expect&& expect, Take&& take) {
    const uint8_t* const end = line + length;
    const uint8_t* at = line + position;
    for (;;) {
        // Mostly one space comes first.
        const uint8_t* start = at;
        if (start < end && *start <= 32 && ++start < end && *start <= 32)
            start = YXMLReaderDetail::SkipBytes<false>(start, end);
        if (start == end || YXMLReaderDetail::ByteClass(*start) != kWord) break;
        // The expected name is a word: followed by '=' it is the whole word.
        const AttributeStart& expected = expect();
        const uint8_t* equals = start + expected.nameLength;
        const bool asExpected =
            expected.mask != 0 && end - equals >= 2 &&
            (uint32_t(_mm_movemask_epi8(
                 _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(start)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(expected.bytes.data()))))) &
             expected.mask) == expected.mask;
        if (!asExpected) {
            equals = YXMLReaderDetail::SkipBytes<true>(start, end);
            if (end - equals < 2 || equals[0] != '=' || equals[1] != '"') break;
            if (equals - start == 1 && *start == '?') break;
        }
        bool ampersand = false;
        const uint8_t* close = YXMLReaderDetail::FindStop<true>(equals + 2, end, '"', ampersand);
        if (close == end || *close != '"') break;
        at = close + 1;
        take(View(start, size_t(equals - start)), View(equals + 2, size_t(close - equals - 2)), ampersand,
             asExpected);
    }
    position = int32_t(at - line);
}

std::string_view XMLTokenizer::ReadDelimitedView(char stop, bool collapse) {
    bool ampersand = false;
    if (!collapse) return ReadRawView(stop, ampersand);
    if (!HasInput()) return {};
    return CollectWords(stop, true);
}

std::string_view XMLTokenizer::ReadRawView(char stop, bool& ampersand) {
    ampersand = false;
    if (!HasInput()) return {};
    // Usually the value ends on its own line and is returned in place.
    const uint8_t* start = line + position;
    const uint8_t* end = line + length;
    const uint8_t* found = YXMLReaderDetail::FindStop<true>(start, end, stop, ampersand);
    if (found != end && *found == uint8_t(stop)) {
        position = int32_t(found - line) + 1;
        return View(start, size_t(found - start));
    }
    // Otherwise its lines are joined without their line ends.
    scratch.assign(View(start, size_t(found - start)));
    for (;;) {
        if (found != end) {
            start = found + 1;
        } else {
            if (!FetchLine()) YXMLReaderDetail::ThrowNoEndingDelimiter();
            start = line;
            end = line + length;
        }
        found = YXMLReaderDetail::FindStop<true>(start, end, stop, ampersand);
        scratch.append(View(start, size_t(found - start)));
        YXMLReaderDetail::CheckBytesLength(scratch);
        if (found != end && *found == uint8_t(stop)) {
            position = int32_t(found - line) + 1;
            return scratch;
        }
    }
}

YString XMLTokenizer::ReadUntilSequence(std::string_view terminator) {
    scratch.clear();
    for (;;) {
        if (!SkipWhitespace()) YXMLReaderDetail::ThrowNoEndingDelimiter();
        const int32_t start = position;
        while (position < length && line[position] > 32) ++position;
        const std::string_view word = View(line + start, size_t(position - start));
        const size_t found = word.find(terminator);
        const std::string_view piece = found == std::string_view::npos ? word : word.substr(0, found);
        if (!piece.empty()) {
            if (!scratch.empty()) scratch.push_back(' ');
            scratch.append(piece);
            YXMLReaderDetail::CheckBytesLength(scratch);
        }
        if (found != std::string_view::npos) {
            position = start + int32_t(found + terminator.size());
            return YXMLReaderDetail::TextOf(scratch);
        }
    }
}

// ---------------------------------------------------------------------------
// Tree builder

XMLTreeBuilder::XMLTreeBuilder(YXMLItem& root) noexcept : root(root), itemNodes(GetXMLItemPool()) {}

bool XMLTreeBuilder::OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes,
                               bool closing) {
    if (closing) {
        // An end tag without an open element is as wrong as one with another name.
        if (!current || !YXMLReaderDetail::SameName(current->GetName(), name.Get()))
            YXMLReaderDetail::ThrowInvalid("Invalid closing element name.");
        if (current == &root) {
            current = nullptr;
            return true;
        }
        current = current->GetParent();
        --depth;
        return false;
    }
    if (!current) {
        if (started) return true; // the root was closed already
        root.SetName(name.Lend());
        current = &root;
        started = true;
    } else {
        if (depth >= kMaxXMLDepth) YXMLReaderDetail::ThrowInvalid("Elements are nested too deeply.");
        current = &current->AddSubItem(name.Lend(), itemNodes);
        ++depth;
    }
    current->TakeAttributes(attributes);
    return false;
}

bool XMLTreeBuilder::OnEmptyElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes) {
    // The root's own tag ends the document.
    if (!current) return OnElement(name, attributes, false) || OnElement(name, attributes, true);
    if (depth >= kMaxXMLDepth) YXMLReaderDetail::ThrowInvalid("Elements are nested too deeply.");
    current->AddSubItem(name.Lend(), itemNodes).TakeAttributes(attributes);
    return false;
}

bool XMLTreeBuilder::OnText(const YString& text) {
    // The text without the characters up to code 32 at both ends, copied once, into the value.
    int32_t first = 0, end = text.Length();
    while (first < end && text[first] <= 32) ++first;
    while (end > first && text[end - 1] <= 32) --end;
    if (first == end) return false;
    if (!current) {
        YFormatter formatter(YString("Text outside of any element. '{0}'"));
        formatter.AddText(text.Mid(first, std::min(end - first, 32)));
        throw YException::FromFormatter(YString(), formatter);
    }
    YVariant& value = current->Value();
    if (!value.IsEmptyText()) value.SetText(YString(" "));
    if (first == 0 && end == text.Length())
        value.SetText(text); // a long text's block is shared, not copied
    else if (const char16_t* units = text.Units())
        value.SetText(std::u16string_view(units + first, size_t(end - first)));
    else
        value.SetText(text.Mid(first, end - first));
    return false;
}

// ---------------------------------------------------------------------------
// Parser

namespace YXMLReaderDetail {

template <typename Handler> YString TextParser<Handler>::DecodedText(std::string_view text, int64_t& units) {
    const bool ampersand = text.find('&') != std::string_view::npos;
    if (IsAscii(text)) {
        units = int64_t(text.size());
        if (ampersand) {
            char shortText[kShortDecoded + XMLEntityTable::kDecodeRoom];
            if (text.size() <= kShortDecoded)
                return Latin1Text(std::string_view(shortText, XMLEntityTable::DecodeAscii(text, shortText)));
            narrow.clear();
            XMLEntityTable::DecodeAsciiInto(text, narrow);
            text = narrow;
        }
        return Latin1Text(text);
    }
    wide.clear();
    AppendUnits(text, wide);
    units = int64_t(wide.size());
    if (!ampersand) return YString(std::u16string_view(wide));
    decoded.clear();
    XMLEntityTable::DecodeInto(wide, decoded);
    return YString(std::u16string_view(decoded));
}

template <typename Handler> bool TextParser<Handler>::ParseEndTag() {
    YXMLSharedName<YString>::Lender& name = names.Get(tokenizer.ReadNameView());
    if (!tokenizer.SkipIfNext('>') && tokenizer.ReadMarkupChar() != u'>')
        ThrowInvalid("Invalid closing element syntax. '{0}'", name.Get());
    return handler.OnElement(name, attributes, true);
}

// After "<!": a CDATA section, a comment or a declaration.
template <typename Handler> void TextParser<Handler>::ParseSpecial() {
    if (!tokenizer.SkipWhitespace()) return; // an empty declaration at the end of the input
    const char16_t kind = tokenizer.Peek();
    tokenizer.Skip();
    if (kind == u'[') {
        const YString keyword = tokenizer.ReadTextUntil('[');
        const YString content = tokenizer.ReadUntilSequence("]]>");
        if (IsKeyword(keyword, "CDATA")) {
            const YString text = Trimmed(content);
            if (!text.IsEmpty()) handler.OnText(text);
            left.AddText(budget, text.Length());
        }
    } else if (kind == u'-') {
        tokenizer.ReadUntilSequence("-->");
    } else if (kind != u'>') {
        // A declaration ends at its first '>'; "<!>" has already ended.
        tokenizer.ReadDelimitedView('>', true);
    }
}

// An attribute's node with the name's key, appended to the attributes,
// after the name is counted; the value comes with SetAttributeValue. Both
// are made part of the start tag's attribute loop.
template <typename Handler>
[[gnu::always_inline]] inline YXMLAttribute* TextParser<Handler>::AddAttribute(std::string_view attributeName,
                                                                               bool ascii, BudgetLeft& counts,
                                                                               KeySlot* known) {
    counts.AddNode(budget);
    counts.AddText(budget, int64_t(ascii ? attributeName.size() : UnitCount(attributeName)));
    void* memory = attributeNodes.Take();
    KeySlot& key = known ? *known : keys.GetSlot(attributeName);
    // The next attribute is expected to be the one that followed this one before.
    *lastFollowing = keys.IndexOf(key);
    lastFollowing = &key.following;
    YXMLAttribute* node = new (memory) YXMLAttribute(key.name.Lend());
    attributes.Append(node);
    return node;
}

// Counts the value and stores it, its entities decoded when it holds an
// '&'; ascii tells that every byte is one unit.
template <typename Handler>
[[gnu::always_inline]] inline void
TextParser<Handler>::SetAttributeValue(YXMLAttribute* node, std::string_view value, bool ampersand,
                                       bool ascii, bool padded, BudgetLeft& counts) {
    if (ascii) {
        counts.AddText(budget, int64_t(value.size()));
        if (!ampersand) {
            if (padded)
                node->Value().SetLatin1TextPadded(value.data(), int32_t(value.size()));
            else
                node->Value().SetLatin1Text(value.data(), int32_t(value.size()));
            return;
        }
        SetDecodedValue(node->Value(), value, padded);
        return;
    }
    wide.clear();
    AppendUnits(value, wide);
    counts.AddText(budget, int64_t(wide.size()));
    if (!ampersand) {
        node->Value().SetText(std::u16string_view(wide));
        return;
    }
    decoded.clear();
    XMLEntityTable::DecodeInto(wide, decoded);
    node->Value().SetText(std::u16string_view(decoded));
}

template <typename Handler>
[[gnu::noinline]] void TextParser<Handler>::SetDecodedValue(YVariant& target, std::string_view value,
                                                            bool padded) {
    // Mostly a short value, decoded on the stack.
    if (value.size() <= kShortDecoded) {
        char shortValue[kShortDecoded + XMLEntityTable::kDecodeRoom];
        const size_t count = padded ? XMLEntityTable::DecodeAsciiPadded(value, shortValue)
                                    : XMLEntityTable::DecodeAscii(value, shortValue);
        target.SetLatin1Text(shortValue, int32_t(count));
        return;
    }
    narrow.clear();
    XMLEntityTable::DecodeAsciiInto(value, narrow);
    target.SetLatin1Text(narrow.data(), int32_t(narrow.size()));
}

// Reads one attribute, from the '=' after its name on, into a new node of the attributes.
template <typename Handler>
BudgetLeft TextParser<Handler>::ParseAttribute(std::string_view attributeName, BudgetLeft counts) {
    // The name is a view into the current line: it is copied before the value is read.
    YXMLAttribute* node = AddAttribute(attributeName, tokenizer.IsLineAscii(), counts);
    const char16_t equals = tokenizer.ReadMarkupChar();
    if (equals != u'=')
        ThrowInvalid("Invalid character found where attribute was expected. '{0}'",
                     CharacterArgument(equals));
    std::string_view value;
    bool ampersand = false;
    if (tokenizer.SkipWhitespace()) {
        const char16_t c = tokenizer.Peek();
        if (c == u'"') {
            tokenizer.Skip();
            value = tokenizer.ReadRawView('"', ampersand);
        } else {
            // A markup character other than the quote is skipped; single quotes are word characters.
            if (XMLTokenizer::ClassOf(c) == XMLTokenizer::kMarkup) tokenizer.Skip();
            value = tokenizer.ReadTokenView();
            ampersand = value.find('&') != std::string_view::npos;
        }
    }
    SetAttributeValue(node, value, ampersand, IsAscii(value), false, counts);
    return counts;
}

template <typename Handler> void TextParser<Handler>::ApplyEncoding() {
    for (YXMLAttribute* node = attributes.GetFirst(); node; node = node->next) {
        if (IsKeyword(node->GetName().Text(), "encoding")) {
            tokenizer.SetEncoding(YTextEncoding::Find(node->GetValue().GetString()));
            return;
        }
    }
}

// After "<" and a word character (or the end of the input): a start tag, an
// empty-element tag or a processing instruction. True when the handler ends
// the parse.
template <typename Handler> bool TextParser<Handler>::ParseStartTag() {
    // Mostly the name that came after the last start tag's name before.
    auto& last = names.At(lastElement);
    auto& element = tokenizer.ReadExpectedWord(names.ShortBytes(last.nextElement))
                        ? names.At(last.nextElement)
                        : names.GetSlot(tokenizer.ReadNameView());
    last.nextElement = element.index;
    lastElement = element.index;
    YXMLSharedName<YString>::Lender& sharedName = element.name;
    const YString& name = sharedName.Get();
    if (name.IsEmpty()) ThrowInvalid("No element name found. '{0}'", YString(" "));
    const bool instruction = name[0] == u'?';
    BudgetLeft counts = left;
    // The first attribute is expected to be the one that came first in the
    // last tag of this name.
    lastFollowing = &element.following;
    if (!instruction) counts.AddNode(budget);
    counts.AddText(budget, name.Length());
    bool closedAtOnce = false, opened = false;
    char16_t closer = 0;
    for (;;) {
        const bool ascii = tokenizer.IsLineAscii();
        tokenizer.ReadPlainAttributes(
            [&]() noexcept -> const XMLTokenizer::AttributeStart& { return keys.StartAt(*lastFollowing); },
            [&](std::string_view attributeName, std::string_view value, bool ampersand, bool asExpected) {
                KeySlot* known = asExpected ? &keys.At(*lastFollowing) : nullptr;
                SetAttributeValue(AddAttribute(attributeName, ascii, counts, known), value, ampersand,
                                  ascii || IsAscii(value), true, counts);
            });
        if (!tokenizer.SkipWhitespace())
            ThrowInvalid("Invalid character found where attribute was expected. '{0}'", YString(" "));
        const char16_t c = tokenizer.Peek();
        if (XMLTokenizer::ClassOf(c) == XMLTokenizer::kMarkup) {
            tokenizer.Skip();
            closer = c;
            break;
        }
        const std::string_view attributeName = tokenizer.ReadTokenView();
        if (attributeName == "?") {
            const char16_t end = tokenizer.ReadMarkupChar();
            if (end != u'>') ThrowInvalid("Invalid special element sequence. '{0}'", CharacterArgument(end));
            closedAtOnce = true;
            break;
        }
        counts = ParseAttribute(attributeName, counts);
    }
    left = counts;
    if (closer == u'/') {
        // Mostly the '>' follows at once.
        const char16_t end = tokenizer.SkipIfNext('>') ? u'>' : tokenizer.ReadMarkupChar();
        if (end != u'>') ThrowInvalid("Invalid element finishing sequence. '{0}'", CharacterArgument(end));
        if (!instruction) {
            if constexpr (std::is_same_v<Handler, XMLTreeBuilder>) {
                if (handler.OnEmptyElement(sharedName, attributes)) return true;
                attributes.Clear();
                return false;
            }
            if (handler.OnElement(sharedName, attributes, false)) return true;
            opened = true;
        }
        closedAtOnce = true;
    } else if (closer != 0 && closer != u'>') {
        ThrowInvalid("Special character found where attribute was expected. '{0}'",
                     CharacterArgument(closer));
    }
    if (instruction) {
        // Never reaches the handler, however it ends.
        ApplyEncoding();
    } else {
        // "?>" closing an ordinary tag makes it an empty element, as "/>" does.
        if (closedAtOnce && !opened && handler.OnElement(sharedName, attributes, false)) return true;
        if (handler.OnElement(sharedName, attributes, closedAtOnce)) return true;
    }
    attributes.Clear();
    return false;
}

template <typename Handler> bool TextParser<Handler>::Parse() {
    budget.Restart();
    left = BudgetLeft{budget.GetLimits().nodes, budget.GetLimits().text};
    int64_t markupCount = 0;
    bool blanks = false;
    if constexpr (!std::is_same_v<Handler, XMLTreeBuilder>) blanks = handler.TakesBlanks();
    for (;;) {
        // Mostly only whitespace comes before the next tag, on the same line.
        if (blanks || !tokenizer.SkipToTagOnLine()) {
            const std::string_view text = tokenizer.ReadTextUntilView('<');
            if (blanks) {
                if (!text.empty()) {
                    int64_t units = 0;
                    const bool end = handler.OnText(DecodedText(text, units));
                    left.AddText(budget, units);
                    if (end) break;
                }
            } else if (!HoldsOnlyWhitespace(text)) {
                // Counted once the handler took it: text outside of any element,
                // as a "$" line read as XML text has, is damage, not size.
                // Handed over without the whitespace at its ends, which the
                // handler drops, so that it can take the text whole.
                size_t first = 0, last = text.size();
                while (uint8_t(text[first]) <= 32) ++first;
                while (uint8_t(text[last - 1]) <= 32) --last;
                int64_t units = 0;
                const bool end = handler.OnText(DecodedText(text.substr(first, last - first), units));
                left.AddText(budget, units + int64_t(first + text.size() - last));
                if (end) break;
            }
            if (tokenizer.IsAtEnd()) break;
        }
        switch (tokenizer.ReadMarkupChar()) {
        case u'/':
            if (ParseEndTag()) return true;
            break;
        case u'!':
            ParseSpecial();
            break;
        case 0:
            if (ParseStartTag()) return true;
            break;
        default:
            break; // a stray markup character, consumed
        }
        ++markupCount;
    }
    return markupCount > 0;
}

} // namespace YXMLReaderDetail

bool ParseXMLText(XMLHandler& handler, XMLTokenizer& tokenizer) {
    YXMLLoadBudget budget;
    return ParseXMLText(handler, tokenizer, budget);
}

bool ParseXMLText(XMLHandler& handler, XMLTokenizer& tokenizer, YXMLLoadBudget& budget) {
    YKeptForReuse<YXMLReaderDetail::ParserNames>::Lease names(YXMLReaderDetail::KeptParserNames());
    const YXMLReaderDetail::ParserNames::ParseScope scope{*names};
    YXMLReaderDetail::TextParser<XMLHandler> parser(handler, tokenizer, budget, *names);
    return parser.Parse();
}

void ReadXMLTextTree(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    item.Clear();
    // A document without elements must not leave the old name behind.
    item.SetName(YString());
    XMLTreeBuilder builder(item);
    XMLLineSource source(stream, &budget);
    XMLTokenizer tokenizer(source);
    YKeptForReuse<YXMLReaderDetail::ParserNames>::Lease names(YXMLReaderDetail::KeptParserNames());
    const YXMLReaderDetail::ParserNames::ParseScope scope{*names};
    YXMLReaderDetail::TextParser<XMLTreeBuilder> parser(builder, tokenizer, budget, *names);
    if (!parser.Parse()) ThrowYException(YString("Error parsing a XML file."));
    if (!builder.HasRoot()) ThrowYException(YString("The XML does not contain any elements."));
}
