#pragma once
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/YBuffer.h"
#include "core/YString.h"
#include "io/streams/YStream.h"
#include "io/text/YTextEncoding.h"
#include "io/xml/YXMLSharedName.h"

class YXMLAttributeList;
class YXMLItem;
class YXMLLoadBudget;

// The input side of the XML text reader: the stream, a 4096-byte input
// buffer and the current text encoding, delivering one decoded line at a
// time. It starts with UTF-8; a processing instruction's "encoding"
// attribute switches it for the lines fetched afterwards. A failure of the
// stream counts as the end of the input, so a document damaged part-way
// reads as a shortened one.
//
// A line is delivered as bytes: an ASCII unit as itself, any other unit as
// its two- or three-byte UTF-8 form (a surrogate on its own, so that every
// unit comes back as it was). Every byte of a longer form is from 0x80 up,
// so whitespace, markup and words are found in the bytes where they are in
// the units, and a plain ASCII line, the usual one, is never widened.
// Threads: the reading thread only.
class XMLLineSource {
public:
    static constexpr int32_t kBufferSize = 4096;
    // Bytes readable after a line's end, so that vector reads and name
    // compares starting inside the line stay inside the buffer.
    static constexpr int32_t kPadding = 32;

    // With a budget, the zero bytes of the input count as characters of
    // text: they end lines, which no other count sees, so an input of
    // nothing but zero bytes would otherwise be read without end.
    explicit XMLLineSource(YStream& stream, YXMLLoadBudget* budget = nullptr);
    XMLLineSource(const XMLLineSource&) = delete;
    XMLLineSource& operator=(const XMLLineSource&) = delete;

    // Replaces line by the next line's units without its line end; false at
    // the end of the input.
    bool ReadLine(std::u16string& line);
    // Reads the next line into the source's own buffer (GetBytes,
    // GetLength), valid until the next read; false at the end of the input.
    bool NextLine();
    // NextLine, or in UTF-8 as many whole plain ASCII lines as the input
    // buffer holds, where they lie, joined by their line feeds (up to a zero
    // byte, which ends a line too).
    bool NextLines();
    // After NextLines: the lines end at the line feed at byte end of
    // GetBytes, and the input goes on after it (to read what follows in
    // another encoding).
    void EndLinesAt(int32_t end) noexcept;
    const uint8_t* GetBytes() const noexcept { return inPlace ? inPlace : bytes.get(); }
    // In bytes.
    int32_t GetLength() const noexcept { return length; }
    // Whether every byte of the line is below 0x80: each byte is then one unit.
    bool IsAscii() const noexcept { return ascii; }
    // Passes over the empty lines that come next, as NextLine would read
    // them one by one, but a vector's width of their ends at a step (UTF-8
    // only: runs of line feeds and zero bytes). True when it passed any.
    bool SkipEmptyLines() {
        if (input.position >= input.filled) return false;
        const uint8_t next = input.data[input.position];
        return (next == '\n' || next == 0) && encoding == utf8 && SkipLineEnds();
    }
    void SetEncoding(const YTextEncoding* newEncoding) noexcept { encoding = newEncoding; }
    const YTextEncoding* GetEncoding() const noexcept { return encoding; }
    // Bytes examined while looking for line ends, for tests of the work a
    // line costs.
    int64_t GetScannedBytes() const noexcept { return scanned; }

private:
    // Hands the stream's bytes to the encoding and turns a YException of the
    // stream into the end of the data, so that the encoding still returns the
    // line it was collecting.
    class EndOnErrorStream final : public YStream {
    public:
        EndOnErrorStream(YStream& inner, YXMLLoadBudget* budget) noexcept : inner(inner), budget(budget) {}
        // Refuses through the budget once the zero bytes read pass its text
        // limit.
        int64_t Read(void* buffer, int64_t size) override;

    private:
        YStream& inner;
        YXMLLoadBudget* budget;
        int64_t zeroBytes = 0;
        bool failed = false;
    };

    // UTF-8 only: NextLines' whole lines in the input buffer; false when not
    // one whole plain line is there.
    bool ReadAsciiLines();
    // UTF-8 only: copies the plain ASCII bytes at the start of the line;
    // true when that was the whole line (its line feed or zero byte consumed).
    bool ReadAsciiLine();
    // Room for count more bytes after the line (and the padding beyond them).
    uint8_t* RoomFor(size_t count);
    // Appends decoded text of the line in the line's byte form.
    void AppendDecoded(const YString& text);
    // The rest of SkipEmptyLines once a line end comes next; true.
    bool SkipLineEnds();

    EndOnErrorStream stream;
    std::unique_ptr<uint8_t[]> data;
    YTextInputBuffer input;
    const YTextEncoding* utf8;
    const YTextEncoding* encoding;
    YString decoded;
    struct FreeBytes {
        void operator()(uint8_t* block) const noexcept { std::free(block); }
    };
    std::unique_ptr<uint8_t, FreeBytes> bytes;
    // The lines that NextLines left in the input buffer, else null (bytes holds the line).
    const uint8_t* inPlace = nullptr;
    size_t capacity = 0;
    // The bytes of the line's buffer that hold known values (zero, or what
    // earlier lines left).
    size_t known = 0;
    int32_t length = 0;
    bool ascii = true;
    int64_t scanned = 0;
};

// Splits the lines of a line source into the reader's tokens: words, the
// six markup characters (! " / < = >) and delimited runs of text across line
// boundaries. Codes 0 to 32 are whitespace, and a line end counts as
// whitespace wherever whitespace separates words. Lines are fetched with
// NextLines, so a line feed inside a fetch is a line end as the end of the
// fetch is. The ...View forms return views of the line's bytes (see
// XMLLineSource), in the current fetch or a scratch buffer, valid until the
// next read; stops and terminators are ASCII.
// Threads: the reading thread only.
class XMLTokenizer {
public:
    enum CharClass : uint8_t { kWord = 0, kWhitespace = 1, kMarkup = 2 };

    explicit XMLTokenizer(XMLLineSource& source) noexcept : source(source) {}

    static CharClass ClassOf(char16_t c) noexcept;

    // Skips whitespace; a markup character comes back alone and stays in the
    // input; otherwise the word starting here, consumed. Empty at the end.
    YString ReadToken();
    std::string_view ReadTokenView();
    // ReadTokenView for the parser's element names.
    inline std::string_view ReadNameView();
    // Consumes expected (word characters, up to 32 bytes) when the current
    // line goes on with it as a whole word, what ReadTokenView would read;
    // false, and nothing consumed, otherwise.
    inline bool ReadExpectedWord(std::string_view expected) noexcept;
    // Skips whitespace; a markup character is consumed and returned; 0 when a
    // word character follows (not consumed) or the input has ended.
    char16_t ReadMarkupChar();
    // Consumes c when it comes next on the current line (no whitespace before it).
    bool SkipIfNext(char c) noexcept {
        if (position >= length || line[position] != uint8_t(c)) return false;
        ++position;
        return true;
    }
    // Passes over whitespace and the '<' after it when both are on the
    // current line, the usual way from one tag to the next: true when it did
    // (ReadTextUntilView('<') would have found only whitespace there);
    // otherwise nothing is consumed.
    inline bool SkipToTagOnLine() noexcept;
    // The words up to stop, joined by single spaces, with one space in front
    // when whitespace came first and one behind when whitespace came before
    // stop; stop is consumed. At the end of the input, what was collected.
    YString ReadTextUntil(char stop);
    std::string_view ReadTextUntilView(char stop) { return CollectWords(stop, false); }
    // collapse: as ReadTextUntil; otherwise every character up to stop as it
    // is, the chunks of several lines joined directly. stop is consumed.
    // Empty when no input is left on entry; throws "No ending delimiter
    // found." when the input ends before stop.
    YString ReadDelimited(char stop, bool collapse);
    std::string_view ReadDelimitedView(char stop, bool collapse);
    // ReadDelimitedView without collapse; ampersand tells whether the text
    // holds an '&' (entities to decode).
    std::string_view ReadRawView(char stop, bool& ampersand);
    // The words up to the terminator (sought inside each word), joined by
    // single spaces; everything through the terminator is consumed. Throws
    // "No ending delimiter found." when the input ends first.
    YString ReadUntilSequence(std::string_view terminator);

    // The bytes that start an attribute with a given name: the name, '=' and
    // '"', for names up to 14 bytes; mask has a bit for each of them, or is
    // 0 for none.
    struct AttributeStart {
        std::array<uint8_t, 16> bytes{};
        uint32_t mask = 0;
        uint32_t nameLength = 0;
    };

    // The common attributes on the current line alone, one after the other:
    // whitespace, a word, '=', '"', the value and its closing '"', each
    // consumed and handed to take(name, value, ampersand, asExpected),
    // ampersand telling whether the value holds an '&'. expect() gives the
    // AttributeStart of the name likely to come; asExpected tells that the
    // name is that one. Stops before any other input (the general reads then
    // take it).
    template <typename Expect, typename Take> void ReadPlainAttributes(Expect&& expect, Take&& take);
    // Skips whitespace; false when the input has ended.
    bool SkipWhitespace() {
        // Mostly a word or markup comes next.
        return (position < length && line[position] > 32) || SkipWhitespaceRun();
    }
    // The next byte; only after SkipWhitespace returned true. A unit beyond
    // ASCII shows as the first byte of its form (a word character).
    char16_t Peek() const noexcept { return line[position]; }
    void Skip() noexcept { ++position; }
    bool IsAtEnd() const noexcept { return atEnd; }
    // Whether the current line is plain ASCII (see XMLLineSource::IsAscii).
    bool IsLineAscii() const noexcept { return lineAscii; }
    // Switches the source's encoding for the lines after the current one.
    void SetEncoding(const YTextEncoding* encoding) noexcept;

private:
    // Moves to the next line, first over the runs of empty lines that the
    // source passes at once; false (and at end) when there is none. An empty
    // line is whitespace to every read, so only whether one was passed
    // counts (passedEmpty).
    bool FetchLine();
    // Fetches lines until one has a character left; false at the end.
    bool HasInput();
    // The rest of SkipWhitespace when whitespace or the line's end comes next.
    bool SkipWhitespaceRun();
    // The shared body of ReadTextUntil and ReadDelimited with collapse.
    std::string_view CollectWords(char stop, bool requireStop);
    std::string_view View(const uint8_t* start, size_t count) const noexcept {
        return std::string_view(reinterpret_cast<const char*>(start), count);
    }

    XMLLineSource& source;
    // The current line, owned by the source.
    const uint8_t* line = nullptr;
    int32_t length = 0;
    int32_t position = 0;
    bool atEnd = false;
    bool lineAscii = true;
    // Set by the first fetched line; no line end comes before that one.
    bool anyLine = false;
    // Whether the last FetchLine passed empty lines, and with them a line end.
    bool passedEmpty = false;
    std::string scratch;
};

// The parser's client: called for each start and end tag and each run of
// text that holds more than whitespace. Returning true ends the parse.
class XMLHandler {
public:
    virtual ~XMLHandler() = default;
    // attributes is the parser's temporary list; the handler may move the
    // nodes out, the parser releases whatever remains.
    // name is the entry of the parser's cache of recent names: a node that
    // keeps the name takes a reference with Lend().
    virtual bool OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes,
                           bool closing) = 0;
    virtual bool OnText(const YString& text) = 0;
    // Whether every run of text comes as the reader collected it, with the
    // blank at either end and runs of blanks alone included: markup whose
    // texts meet at blanks ("a <b>bold</b> word") needs them. Otherwise a
    // text comes without blanks at its ends and blank runs are passed over.
    // Asked once per parse.
    virtual bool TakesBlanks() const noexcept { return false; }
};

// Builds an item tree from the parser's calls, starting at root (which it
// does not own). Nesting deeper than kMaxXMLDepth below the root is an error
// (code 256), so deep input cannot exhaust the stack of later recursive users.
class XMLTreeBuilder final : public XMLHandler {
public:
    explicit XMLTreeBuilder(YXMLItem& root) noexcept;

    bool OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes,
                   bool closing) override;
    bool OnText(const YString& text) override;
    // OnElement opening and then closing the element of a tag that ends
    // with "/>", in one step.
    bool OnEmptyElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes);
    // True once the root's start tag was met.
    bool HasRoot() const noexcept { return started; }

private:
    YXMLItem& root;
    // The subitems' nodes, taken a few hundred at a time.
    YNodeSupply itemNodes;
    // The item whose content is being read; null before the root's start tag.
    YXMLItem* current = nullptr;
    // Depth of current below the root.
    int32_t depth = 0;
    bool started = false;
};

// Walks the markup of the tokenizer's input and reports it to the handler
// until the handler ends the parse or the input ends. False when the input
// held no markup at all. Throws YException code 256 with "Invalid file
// contents. " and the fault for malformed markup. Elements, attributes and
// text are counted against a load budget (restarted first), before their
// nodes are taken.
bool ParseXMLText(XMLHandler& handler, XMLTokenizer& tokenizer);
bool ParseXMLText(XMLHandler& handler, XMLTokenizer& tokenizer, YXMLLoadBudget& budget);

// YXMLDocument::ReadXMLText with the tree counted into budget: clears item and
// reads XML text from the stream's position.
void ReadXMLTextTree(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget);
