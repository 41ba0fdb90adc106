#include "io/xml/YXMLReader.h"

#include <algorithm>
#include <array>
#include <climits>
#include <new>

#include "core/YException.h"
#include "core/YFormatter.h"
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

// True for the bytes that end a run of plain ASCII: line feeds and zero
// bytes end the line, carriage returns and bytes from 0x80 up are the decoder's.
constexpr uint8_t IsAsciiStop(uint8_t byte) noexcept {
    return uint8_t(uint8_t(byte - 1) >= 0x7F) | uint8_t(byte == '\r') | uint8_t(byte == '\n');
}

// The first byte from start that IsAsciiStop, or end. Chunks of kScanChunk
// bytes are tested without an early exit, so that the test runs over whole
// vectors, and the search ends with the chunk that holds the stop: a line
// costs work in proportion to its length, whatever follows it in the buffer.
// Adds the bytes examined to scanned.
constexpr size_t kScanChunk = 64;

const uint8_t* FindAsciiStop(const uint8_t* start, const uint8_t* end, int64_t& scanned) noexcept {
    const uint8_t* at = start;
    const uint8_t* chunkEnd = start;
    while (chunkEnd < end) {
        chunkEnd = at + std::min(kScanChunk, size_t(end - at));
        uint8_t stop = 0;
        for (const uint8_t* p = at; p < chunkEnd; ++p) stop |= IsAsciiStop(*p);
        scanned += chunkEnd - at;
        if (stop) break;
        at = chunkEnd;
    }
    const uint8_t* first = at;
    while (at < chunkEnd && !IsAsciiStop(*at)) ++at;
    scanned += at - first + (at < chunkEnd ? 1 : 0);
    return at;
}

[[noreturn]] void ThrowNoEndingDelimiter() {
    ThrowInvalid("No ending delimiter found.");
}

// Whole names without regard to case or accents.
bool SameName(const YString& first, const YString& second) noexcept {
    return first.Length() == second.Length() && CompareTextNoCase(first, second) == 0;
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

bool HoldsOnlyWhitespace(std::u16string_view text) noexcept {
    for (char16_t c : text)
        if (c > 32) return false;
    return true;
}

// The text of a view with its entities decoded.
YString DecodedText(std::u16string_view text) {
    YString result(text);
    if (text.find(u'&') == std::u16string_view::npos) return result;
    return XMLEntityTable::Decode(result);
}

bool ParseEndTag(XMLHandler& handler, XMLTokenizer& tokenizer, YXMLAttributeList& attributes) {
    const YString name = tokenizer.ReadToken();
    if (tokenizer.ReadMarkupChar() != u'>') ThrowInvalid("Invalid closing element syntax. '{0}'", name);
    return handler.OnElement(name, attributes, true);
}

// After "<!": a CDATA section, a comment or a declaration.
void ParseSpecial(XMLHandler& handler, XMLTokenizer& tokenizer, YXMLLoadBudget& budget) {
    if (!tokenizer.SkipWhitespace()) return; // an empty declaration at the end of the input
    const char16_t kind = tokenizer.Peek();
    tokenizer.Skip();
    if (kind == u'[') {
        const YString keyword = tokenizer.ReadTextUntil(u'[');
        const YString content = tokenizer.ReadUntilSequence(u"]]>");
        if (IsKeyword(keyword, "CDATA")) {
            const YString text = Trimmed(content);
            if (!text.IsEmpty()) handler.OnText(text);
            budget.AddText(text.Length());
        }
    } else if (kind == u'-') {
        tokenizer.ReadUntilSequence(u"-->");
    } else if (kind != u'>') {
        // A declaration ends at its first '>'; "<!>" has already ended.
        tokenizer.ReadDelimited(u'>', true);
    }
}

// The keys of recently read attribute names, so that the names a document
// repeats on every item are hashed once.
class AttributeKeyCache {
public:
    const YHashedString& Get(std::u16string_view name) {
        const size_t mix = name.empty() ? 0 : name.size() * 7 + name.front() + name.back();
        YHashedString& slot = slots[mix % kSlots];
        const YShortString& text = slot.Text();
        if (!(text.Length() == int32_t(name.size()) && text.Units() &&
              std::equal(name.begin(), name.end(), text.Units())))
            slot.Assign(YShortString(name));
        return slot;
    }

private:
    static constexpr size_t kSlots = 32;
    YHashedString slots[kSlots];
};

// Reads one attribute, from the '=' after its name on, into a new node of attributes.
void ParseAttribute(XMLTokenizer& tokenizer, std::u16string_view attributeName, YXMLAttributeList& attributes,
                    AttributeKeyCache& keys, YXMLLoadBudget& budget) {
    budget.AddNode();
    budget.AddText(int64_t(attributeName.size()));
    // The name is a view into the current line: it is copied before the value is read.
    YXMLAttribute* node = AllocateXMLAttribute(keys.Get(attributeName));
    attributes.Append(node);
    const char16_t equals = tokenizer.ReadMarkupChar();
    if (equals != u'=')
        ThrowInvalid("Invalid character found where attribute was expected. '{0}'",
                     CharacterArgument(equals));
    std::u16string_view value;
    if (tokenizer.SkipWhitespace()) {
        const char16_t c = tokenizer.Peek();
        if (c == u'"') {
            tokenizer.Skip();
            value = tokenizer.ReadDelimitedView(u'"', false);
        } else {
            // A markup character other than the quote is skipped; single quotes are word characters.
            if (XMLTokenizer::ClassOf(c) == XMLTokenizer::kMarkup) tokenizer.Skip();
            value = tokenizer.ReadTokenView();
        }
    }
    budget.AddText(int64_t(value.size()));
    node->value.SetText(DecodedText(value));
}

void ApplyEncoding(XMLTokenizer& tokenizer, const YXMLAttributeList& attributes) {
    for (YXMLAttribute* node = attributes.GetFirst(); node; node = node->next) {
        if (IsKeyword(node->name.Text(), "encoding")) {
            tokenizer.GetSource().SetEncoding(YTextEncoding::Find(node->value.GetString()));
            return;
        }
    }
}

// After "<" and a word character (or the end of the input): a start tag, an
// empty-element tag or a processing instruction. True when the handler ends
// the parse.
bool ParseStartTag(XMLHandler& handler, XMLTokenizer& tokenizer, YXMLAttributeList& attributes,
                   AttributeKeyCache& keys, YXMLLoadBudget& budget) {
    const YString name = tokenizer.ReadToken();
    if (name.IsEmpty()) ThrowInvalid("No element name found. '{0}'", YString(" "));
    const bool instruction = name[0] == u'?';
    if (!instruction) budget.AddNode();
    budget.AddText(name.Length());
    bool closedAtOnce = false, opened = false;
    char16_t closer = 0;
    for (;;) {
        if (!tokenizer.SkipWhitespace())
            ThrowInvalid("Invalid character found where attribute was expected. '{0}'", YString(" "));
        const char16_t c = tokenizer.Peek();
        if (XMLTokenizer::ClassOf(c) == XMLTokenizer::kMarkup) {
            tokenizer.Skip();
            closer = c;
            break;
        }
        const std::u16string_view attributeName = tokenizer.ReadTokenView();
        if (attributeName == u"?") {
            const char16_t end = tokenizer.ReadMarkupChar();
            if (end != u'>') ThrowInvalid("Invalid special element sequence. '{0}'", CharacterArgument(end));
            closedAtOnce = true;
            break;
        }
        ParseAttribute(tokenizer, attributeName, attributes, keys, budget);
    }
    if (closer == u'/') {
        const char16_t end = tokenizer.ReadMarkupChar();
        if (end != u'>') ThrowInvalid("Invalid element finishing sequence. '{0}'", CharacterArgument(end));
        if (!instruction) {
            if (handler.OnElement(name, attributes, false)) return true;
            opened = true;
        }
        closedAtOnce = true;
    } else if (closer != 0 && closer != u'>') {
        ThrowInvalid("Special character found where attribute was expected. '{0}'",
                     CharacterArgument(closer));
    }
    if (instruction) {
        // Never reaches the handler, however it ends.
        ApplyEncoding(tokenizer, attributes);
    } else {
        // "?>" closing an ordinary tag makes it an empty element, as "/>" does.
        if (closedAtOnce && !opened && handler.OnElement(name, attributes, false)) return true;
        if (handler.OnElement(name, attributes, closedAtOnce)) return true;
    }
    attributes.Clear();
    return false;
}

} // namespace YXMLReaderDetail

// ---------------------------------------------------------------------------
// Line source

XMLLineSource::XMLLineSource(YStream& source)
    : stream(source), data(new uint8_t[kBufferSize]), utf8(YTextEncoding::Find(YString("utf-8"))),
      encoding(utf8) {
    input.stream = &stream;
    input.data = data.get();
    input.capacity = kBufferSize;
    encoding->ReadHeader(stream);
}

bool XMLLineSource::ReadAsciiLine(std::u16string& line) {
    for (;;) {
        const uint8_t* start = input.data + input.position;
        const uint8_t* end = input.data + input.filled;
        const uint8_t* stop = YXMLReaderDetail::FindAsciiStop(start, end, scanned);
        const size_t count = size_t(stop - start);
        const size_t old = line.size();
        YXMLReaderDetail::CheckTextLength(old + count);
        line.resize(old + count);
        char16_t* units = line.data() + old;
        for (size_t i = 0; i < count; ++i) units[i] = start[i];
        input.position += int32_t(count);
        if (stop < end) {
            // A zero byte ends the line as the decoder would end it.
            if (*stop != '\n' && *stop != 0) return false;
            ++input.position;
            return true;
        }
        const int64_t read = stream.Read(input.data, input.capacity);
        if (read <= 0) return false;
        input.filled = int32_t(read);
        input.position = 0;
    }
}

bool XMLLineSource::ReadLine(std::u16string& line) {
    line.clear();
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
        if (ReadAsciiLine(line)) return true;
    }
    if (!encoding->ReadLine(input, decoded)) return !line.empty();
    YXMLReaderDetail::CheckTextLength(line.size() + size_t(decoded.Length()));
    if (const char* bytes = decoded.StaticText())
        line.append(bytes, bytes + decoded.Length());
    else
        line.append(decoded.Units(), size_t(decoded.Length()));
    return true;
}

int64_t XMLLineSource::EndOnErrorStream::Read(void* buffer, int64_t size) {
    if (failed) return 0;
    try {
        return inner.Read(buffer, size);
    } catch (const YException&) {
        // A stream that fails part-way ends the input there.
        failed = true;
        return 0;
    }
}

// ---------------------------------------------------------------------------
// Tokenizer

XMLTokenizer::CharClass XMLTokenizer::ClassOf(char16_t c) noexcept {
    return c < 256 ? CharClass(YXMLReaderDetail::kClassTable[c]) : kWord;
}

bool XMLTokenizer::FetchLine() {
    if (atEnd) return false;
    position = 0;
    if (!source.ReadLine(line)) {
        atEnd = true;
        line.clear();
        length = 0;
        return false;
    }
    anyLine = true;
    length = int32_t(line.size());
    return true;
}

bool XMLTokenizer::HasInput() {
    while (position >= length)
        if (!FetchLine()) return false;
    return true;
}

bool XMLTokenizer::SkipWhitespace() {
    for (;;) {
        while (position < length && ClassOf(line[size_t(position)]) == kWhitespace) ++position;
        if (position < length) return true;
        if (!FetchLine()) return false;
    }
}

std::u16string_view XMLTokenizer::ReadTokenView() {
    if (!SkipWhitespace()) return {};
    const int32_t start = position;
    if (ClassOf(line[size_t(position)]) == kMarkup) return std::u16string_view(line).substr(size_t(start), 1);
    while (position < length && ClassOf(line[size_t(position)]) == kWord) ++position;
    return std::u16string_view(line).substr(size_t(start), size_t(position - start));
}

char16_t XMLTokenizer::ReadMarkupChar() {
    if (!SkipWhitespace()) return 0;
    const char16_t c = line[size_t(position)];
    if (ClassOf(c) != kMarkup) return 0;
    ++position;
    return c;
}

std::u16string_view XMLTokenizer::CollectWords(char16_t stop, bool requireStop) {
    scratch.clear();
    bool space = false;
    for (;;) {
        const char16_t* units = line.data();
        while (position < length) {
            const char16_t c = units[position];
            if (c == stop) {
                ++position;
                if (space) scratch.push_back(u' ');
                return scratch;
            }
            if (ClassOf(c) == kWhitespace) {
                space = true;
                ++position;
                continue;
            }
            if (space) scratch.push_back(u' ');
            space = false;
            const int32_t start = position;
            while (position < length && units[position] != stop && ClassOf(units[position]) != kWhitespace)
                ++position;
            scratch.append(units + start, units + position);
        }
        YXMLReaderDetail::CheckTextLength(scratch.size() + 1);
        const bool lineEnd = anyLine;
        if (!FetchLine()) {
            if (requireStop) YXMLReaderDetail::ThrowNoEndingDelimiter();
            return scratch;
        }
        space = space || lineEnd;
    }
}

std::u16string_view XMLTokenizer::ReadDelimitedView(char16_t stop, bool collapse) {
    if (!HasInput()) return {};
    if (collapse) return CollectWords(stop, true);
    // Usually the value ends on its own line and is returned in place.
    const size_t start = size_t(position);
    const size_t found = line.find(stop, start);
    if (found != std::u16string::npos) {
        position = int32_t(found + 1);
        return std::u16string_view(line).substr(start, found - start);
    }
    scratch.assign(line, start);
    for (;;) {
        if (!FetchLine()) YXMLReaderDetail::ThrowNoEndingDelimiter();
        const size_t end = line.find(stop);
        if (end != std::u16string::npos) {
            scratch.append(line, 0, end);
            position = int32_t(end + 1);
            YXMLReaderDetail::CheckTextLength(scratch.size());
            return scratch;
        }
        scratch.append(line);
        YXMLReaderDetail::CheckTextLength(scratch.size());
    }
}

YString XMLTokenizer::ReadUntilSequence(std::u16string_view terminator) {
    scratch.clear();
    for (;;) {
        if (!SkipWhitespace()) YXMLReaderDetail::ThrowNoEndingDelimiter();
        const int32_t start = position;
        while (position < length && ClassOf(line[size_t(position)]) != kWhitespace) ++position;
        const std::u16string_view word =
            std::u16string_view(line).substr(size_t(start), size_t(position - start));
        const size_t found = word.find(terminator);
        const std::u16string_view piece = found == std::u16string_view::npos ? word : word.substr(0, found);
        if (!piece.empty()) {
            if (!scratch.empty()) scratch.push_back(u' ');
            scratch.append(piece);
            YXMLReaderDetail::CheckTextLength(scratch.size());
        }
        if (found != std::u16string_view::npos) {
            position = start + int32_t(found + terminator.size());
            return YString(std::u16string_view(scratch));
        }
    }
}

// ---------------------------------------------------------------------------
// Tree builder

bool XMLTreeBuilder::OnElement(const YString& name, YXMLAttributeList& attributes, bool closing) {
    if (closing) {
        // An end tag without an open element is as wrong as one with another name.
        if (!current || !YXMLReaderDetail::SameName(current->GetName(), name))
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
        root.SetName(name);
        current = &root;
        started = true;
    } else {
        if (depth >= kMaxXMLDepth) YXMLReaderDetail::ThrowInvalid("Elements are nested too deeply.");
        current = &current->AddSubItem(name);
        ++depth;
    }
    current->TakeAttributes(attributes);
    return false;
}

bool XMLTreeBuilder::OnText(const YString& text) {
    const YString trimmed = YXMLReaderDetail::Trimmed(text);
    if (trimmed.IsEmpty()) return false;
    if (!current) {
        YFormatter formatter(YString("Text outside of any element. '{0}'"));
        formatter.AddText(trimmed.Mid(0, 32));
        throw YException::FromFormatter(YString(), formatter);
    }
    YVariant& value = current->Value();
    if (!value.IsEmptyText()) value.SetText(YString(" "));
    value.SetText(trimmed);
    return false;
}

// ---------------------------------------------------------------------------
// Parser

bool ParseXMLText(XMLHandler& handler, XMLTokenizer& tokenizer) {
    YXMLLoadBudget budget;
    return ParseXMLText(handler, tokenizer, budget);
}

bool ParseXMLText(XMLHandler& handler, XMLTokenizer& tokenizer, YXMLLoadBudget& budget) {
    using namespace YXMLReaderDetail;
    budget.Restart();
    // The attributes of the tag being read; emptied after each tag.
    YXMLAttributeList attributes;
    AttributeKeyCache keys;
    int64_t markupCount = 0;
    for (;;) {
        const std::u16string_view text = tokenizer.ReadTextUntilView(u'<');
        if (!HoldsOnlyWhitespace(text)) {
            // Counted once the handler took it: text outside of any element,
            // as a "$" line read as XML text has, is damage, not size.
            const bool end = handler.OnText(DecodedText(text));
            budget.AddText(int64_t(text.size()));
            if (end) break;
        }
        if (tokenizer.IsAtEnd()) break;
        switch (tokenizer.ReadMarkupChar()) {
        case u'/':
            if (ParseEndTag(handler, tokenizer, attributes)) return true;
            break;
        case u'!':
            ParseSpecial(handler, tokenizer, budget);
            break;
        case 0:
            if (ParseStartTag(handler, tokenizer, attributes, keys, budget)) return true;
            break;
        default:
            break; // a stray markup character, consumed
        }
        ++markupCount;
    }
    return markupCount > 0;
}

void ReadXMLTextTree(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    item.Clear();
    // A document without elements must not leave the old name behind.
    item.SetName(YString());
    XMLTreeBuilder builder(item);
    XMLLineSource source(stream);
    XMLTokenizer tokenizer(source);
    if (!ParseXMLText(builder, tokenizer, budget)) ThrowYException(YString("Error parsing a XML file."));
    if (!builder.HasRoot()) ThrowYException(YString("The XML does not contain any elements."));
}

void YXMLItem::ReadXMLText(YStream& stream) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YXMLLoadBudget budget;
        ReadXMLTextTree(*this, stream, budget);
    });
}
