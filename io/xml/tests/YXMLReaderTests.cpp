#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/XMLEntityTable.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLReader.h"
#include "testing/YExpectThrows.h"
#include "testing/YHostileDocuments.h"

namespace YXMLReaderTestsDetail {

// What a long line's buffer may take while it grows, in lengths of the
// line: the old and the new block at its last step; under the address
// sanitizer also the earlier blocks, which its quarantine keeps, and its
// shadow of them all.
#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kMostLineLengths = 4;
#else
constexpr int64_t kMostLineLengths = 2;
#endif

void ReadInto(YXMLItem& item, const std::string& document) {
    YMemoryStream stream(const_cast<char*>(document.data()), int64_t(document.size()));
    YXMLDocument::ReadXMLText(item, stream);
}

// The tree as one line: name, attributes in parentheses, the value in
// quotes, subitems in brackets.
std::string Describe(const YXMLItem& item) {
    std::string text = item.GetName().ToUtf8();
    if (item.GetAttributeCount() > 0) {
        text += '(';
        for (const YXMLAttribute* node = item.GetAttributes().GetFirst(); node; node = node->next) {
            if (node != item.GetAttributes().GetFirst()) text += ',';
            text += YString(node->GetName().Text()).ToUtf8() + '=' + node->GetValue().GetString().ToUtf8();
        }
        text += ')';
    }
    if (!item.GetValue().IsEmptyText()) text += "'" + item.GetValue().GetString().ToUtf8() + "'";
    if (item.GetSubItemCount() > 0) {
        text += '[';
        for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (sub != item.GetFirstSubItem()) text += ',';
            text += Describe(*sub);
        }
        text += ']';
    }
    return text;
}

std::string ReadAndDescribe(const std::string& document) {
    YXMLItem item;
    ReadInto(item, document);
    return Describe(item);
}

// The tree as ReadAndDescribe gives it, or "error: " and the message of the
// YException that reading throws.
std::string ReadAndDescribeOrError(const std::string& document) {
    try {
        return ReadAndDescribe(document);
    } catch (const YException& e) {
        return "error: " + e.GetMessage().ToUtf8();
    }
}

// Message and code of the YException that reading document throws.
std::pair<std::string, int32_t> ReadError(const std::string& document) {
    YXMLItem item;
    try {
        ReadInto(item, document);
    } catch (const YException& e) {
        return {e.GetMessage().ToUtf8(), e.GetCode()};
    }
    return {"no exception", -1};
}

// Serves its bytes, then fails every further read.
class FailingStream : public YStream {
public:
    explicit FailingStream(std::string bytes) : bytes(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t size) override {
        if (served) ThrowYException(YString("Read failed."), YException::kData);
        served = true;
        const int64_t count = std::min<int64_t>(size, int64_t(bytes.size()));
        std::memcpy(buffer, bytes.data(), size_t(count));
        return count;
    }

private:
    std::string bytes;
    bool served = false;
};

std::string Nested(int32_t levels) {
    std::string document;
    for (int32_t i = 0; i < levels; ++i) document += "<e>";
    for (int32_t i = 0; i < levels; ++i) document += "</e>";
    return document;
}

TEST(YXMLReaderTests, ReadsElementsAttributesAndText) {
    struct Case {
        const char* document;
        const char* tree;
    };
    for (const Case& c : {
             // quoted, unquoted with spaces around '=', and the '/' closer
             Case{"<a b=\"x  y\" c = 5/>", "a(b=x  y,c=5)"},
             // text chunks around a subitem joined by single spaces
             Case{"<a>one\n\ttwo<b/> three </a>", "a'one two three'[b]"},
             Case{"<a><b>1</b><c k=\"v\">2<d/></c></a>", "a[b'1',c(k=v)'2'[d]]"},
             // an end tag differing only in letter case closes the element
             Case{"<Item>x</ITEM>", "Item'x'"},
             // a second top-level element and what follows it are not read
             Case{"<a/><b/>", "a"},
             Case{"<a></a> <<< garbage", "a"},
             // input ending inside elements keeps what was read
             Case{"<a><b>text", "a[b'text']"},
             // a value broken across lines joins without anything between
             Case{"<a b=\"one\ntwo\"/>", "a(b=onetwo)"},
             // a value keeps tabs and spaces; single quotes are ordinary characters
             Case{"<a b=\" \tx \" c='y'/>", "a(b= \tx ,c='y')"},
             Case{"<a b=&amp;/>", "a(b=&)"},
             Case{"<a b==x/>", "a(b=x)"},
             // repeated attribute names give a node each
             Case{"<a b=\"1\" b=\"2\"/>", "a(b=1,b=2)"},
             Case{"<a>x &gt; y &amp;&lt; z &#10;</a>", "a'x > y &< z'"},
             Case{"<a>x > y = \"z\"</a>", "a'x > y = \"z\"'"},
             Case{"<a><![CDATA[  x < y &amp; ]]></a>", "a'x < y &amp;'"},
             Case{"<a>x<![OTHER[ z ]]></a>", "a'x'"},
             Case{"<!DOCTYPE a [x]><!-- <b/> --><!----><!><a/>", "a"},
             Case{"< a >< b / ></ a >", "a[b]"},
             Case{"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<a/>", "a"},
             // a processing instruction never becomes an element, however it ends
             Case{"<?pi x=\"1\"/><a/>", "a"},
             // "?>" closing an ordinary tag makes it empty
             Case{"<r><a x=\"1\" ?><b/></r>", "r[a(x=1),b]"},
             // names and values in UTF-8, beyond Latin-1 and beyond 16 bits
             Case{"<Größe Maß=\"日本\"><𝄞 ключ=\"ü\"/></Größe>", "Größe(Maß=日本)[𝄞(ключ=ü)]"},
             Case{"\xEF\xBB\xBF<a>x\r\ny</a>", "a'x y'"},
         })
        EXPECT_EQ(ReadAndDescribe(c.document), c.tree) << c.document;
}

TEST(YXMLReaderTests, DecodesTheSixEntitiesOnce) {
    struct Case {
        const char* text;
        const char* decoded;
    };
    for (const Case& c : {
             Case{"&amp;lt;", "&lt;"},
             Case{"&AMP;&Lt;&gT;&apos;&QUOT;&#10;", "&<>'\"\n"},
             Case{"&ámp;", "&"},
             Case{"&#100;", "&#100;"},
             Case{"&#9;", "&#9;"},
             // an unterminated entity keeps the characters after it
             Case{"&ampx", "&ampx"},
             Case{"&amp", "&amp"},
             Case{"&lt &gt;", "&lt >"},
             Case{"a & b &", "a & b &"},
             Case{"&&amp;;", "&&;"},
             Case{"plain", "plain"},
         }) {
        const YString decoded = XMLEntityTable::Decode(YString::FromUtf8(c.text));
        EXPECT_EQ(decoded.ToUtf8(), c.decoded) << c.text;
        // The 8-bit form of an ASCII text decodes alike.
        const std::string bytes = c.text;
        if (std::all_of(bytes.begin(), bytes.end(), [](char b) { return uint8_t(b) < 128; })) {
            EXPECT_EQ(XMLEntityTable::Decode(YString::Static(c.text)).ToUtf8(), decoded.ToUtf8()) << c.text;
            // And so does the reader's ASCII form, the text at every place of a step.
            for (size_t place = 0; place < 20; ++place) {
                const std::string padding(place, 'p');
                std::string out = "kept";
                XMLEntityTable::DecodeAsciiInto(padding + bytes + padding, out);
                EXPECT_EQ(out, "kept" + padding + c.decoded + padding) << c.text << ' ' << place;
                // The bytes read past a padded text's end are never decoded.
                const std::string text = padding + bytes + padding;
                const std::string line = text + ";&amp;&lt;&gt;&#10;";
                std::string padded(text.size() + XMLEntityTable::kDecodeRoom, '\0');
                padded.resize(XMLEntityTable::DecodeAsciiPadded(std::string_view(line).substr(0, text.size()),
                                                                padded.data()));
                EXPECT_EQ(padded, padding + c.decoded + padding) << c.text << ' ' << place;
            }
        }
    }
}

TEST(YXMLReaderTests, ReportsMalformedDocuments) {
    struct Case {
        const char* document;
        const char* message;
        int32_t code;
    };
    for (const Case& c : {
             Case{"plain text", "Text outside of any element. 'plain text'", 0},
             Case{"0123456789012345678901234567890123456789<a/>",
                  "Text outside of any element. '01234567890123456789012345678901'", 0},
             Case{"", "Error parsing a XML file.", 0},
             Case{" \n\t \n", "Error parsing a XML file.", 0},
             Case{"<?xml version=\"1.0\"?>", "The XML does not contain any elements.", 0},
             Case{"<!-- only a comment -->", "The XML does not contain any elements.", 0},
             Case{"<?xml encoding=\"bogus\"?><a/>", "No codec found for encoding bogus.", 0},
             Case{"<", "Invalid file contents. No element name found. ' '", 256},
             Case{"<a b>", "Invalid file contents. Invalid character found where attribute was expected. '>'",
                  256},
             Case{"<a b c>",
                  "Invalid file contents. Invalid character found where attribute was expected. ' '", 256},
             Case{"<a b", "Invalid file contents. Invalid character found where attribute was expected. ' '",
                  256},
             Case{"<a b=\"x", "Invalid file contents. No ending delimiter found.", 256},
             Case{"<a/x>", "Invalid file contents. Invalid element finishing sequence. ' '", 256},
             Case{"<a/=", "Invalid file contents. Invalid element finishing sequence. '='", 256},
             Case{"<a =>", "Invalid file contents. Special character found where attribute was expected. '='",
                  256},
             Case{"<a ? x>", "Invalid file contents. Invalid special element sequence. ' '", 256},
             Case{"<a></a x>", "Invalid file contents. Invalid closing element syntax. 'a'", 256},
             Case{"<a></b>", "Invalid file contents. Invalid closing element name.", 256},
             // an end tag with no element open
             Case{"</a>", "Invalid file contents. Invalid closing element name.", 256},
             Case{"<a><!-- x", "Invalid file contents. No ending delimiter found.", 256},
             Case{"<a><![CDATA[ x ]]", "Invalid file contents. No ending delimiter found.", 256},
             Case{"<!DOCTYPE a", "Invalid file contents. No ending delimiter found.", 256},
         }) {
        const auto [message, code] = ReadError(c.document);
        EXPECT_EQ(message, c.message) << c.document;
        EXPECT_EQ(code, c.code) << c.document;
    }
}

TEST(YXMLReaderTests, ClearsTheItemBeforeReading) {
    YXMLItem item(YString("old"));
    item.AddSubItem(YString("child"));
    item.Value().SetText(YString("value"));
    EXPECT_THROW(ReadInto(item, "<?xml version=\"1.0\"?>"), YException);
    EXPECT_EQ(Describe(item), "");
    ReadInto(item, "<new a=\"1\"/>");
    EXPECT_EQ(Describe(item), "new(a=1)");
}

TEST(YXMLReaderTests, LimitsTheNestingDepth) {
    EXPECT_EQ(ReadError(Nested(kMaxXMLDepth + 1)).first, "no exception");
    for (int32_t levels : {kMaxXMLDepth + 2, 200000}) {
        const auto [message, code] = ReadError(Nested(levels));
        EXPECT_EQ(message, "Invalid file contents. Elements are nested too deeply.") << levels;
        EXPECT_EQ(code, 256) << levels;
    }
    // An empty-element tag nests as a start tag does: inside the deepest
    // elements allowed it is one level too deep.
    const auto withEmpty = [](int32_t levels) {
        const std::string document = Nested(levels);
        const size_t inside = size_t(levels) * 3;
        return document.substr(0, inside) + "<e/>" + document.substr(inside);
    };
    EXPECT_EQ(ReadError(withEmpty(kMaxXMLDepth)).first, "no exception");
    EXPECT_EQ(ReadError(withEmpty(kMaxXMLDepth + 1)).first,
              "Invalid file contents. Elements are nested too deeply.");
    EXPECT_EQ(ReadAndDescribe("<e/><f/>"), "e");
}

TEST(YXMLReaderTests, MarkupReadsTheSameWhereverTheInputBufferEnds) {
    using namespace std::string_literals;
    // Lines are taken as many as the input buffer holds; a value,
    // a text or a tag that runs over line ends reads the same at every place
    // of the buffer's end, and so do the bytes that end a run of plain lines
    // (a carriage return, a zero byte, a byte beyond ASCII).
    struct Case {
        std::string tail;
        const char* tree;
    };
    for (const Case& c :
         {Case{"<a v=\"x\ny\" w=\n\"1&amp;2\"\n>t\n\n u &lt;</a>", "a(v=xy,w=1&2)'t u <'"},
          Case{"<a v=\"x\r\ny\">\r\n<b/></a>", "a(v=xy)[b]"}, Case{"<a v=\"x\0y\">t\0u</a>"s, "a(v=xy)'t u'"},
          Case{"<a v=\"\xC3\xA9\n1\"><b\nw=\"2\"/></a>", "a(v=\xC3\xA9"
                                                         "1)[b(w=2)]"}}) {
        constexpr int32_t kEnd = XMLLineSource::kBufferSize;
        for (int32_t place = kEnd - 34; place < kEnd + 6; ++place) {
            const std::string document = std::string(size_t(place), ' ') + "\n" + c.tail;
            EXPECT_EQ(ReadAndDescribe(document), c.tree) << place << ' ' << c.tail;
        }
    }
}

TEST(YXMLReaderTests, PrologEncodingDecodesTheFollowingLines) {
    // 0xE9 is e with acute accent in windows-1252, 0xC4 is A with diaeresis.
    EXPECT_EQ(ReadAndDescribe("<?xml encoding=\"windows-1252\"?>\n<caf\xE9 n=\"\xC4\"/>"), "café(n=Ä)");
    // The rest of the prolog's own line was decoded before the switch.
    EXPECT_EQ(ReadAndDescribe("<?xml encoding=\"windows-1252\"?><a n=\"\xC3\xA9\"/>"), "a(n=é)");
    // Lines after the prolog that were read with it are read again: here
    // UTF-16, whose zero bytes would end lines of 8-bit text.
    std::string wide = "<?xml encoding=\"utf-16\"?>\n";
    for (char c : std::string("<a n=\"x\">\n<b/>\n</a>\n")) wide += {c, '\0'};
    EXPECT_EQ(ReadAndDescribe(wide), "a(n=x)[b]");
}

TEST(YXMLReaderTests, AFailingStreamEndsTheInput) {
    FailingStream stream("<a x=\"1\"><b>text</b><c>more");
    YXMLItem item;
    YXMLDocument::ReadXMLText(item, stream);
    EXPECT_EQ(Describe(item), "a(x=1)[b'text',c'more']");
}

TEST(YXMLReaderTests, ReadsAcrossTheInputBuffer) {
    // Long lines and many lines cross the input buffer in every place.
    std::string document = "<root>\n";
    std::string expected = "root[";
    for (int32_t i = 0; i < 300 * XMLLineSource::kBufferSize / 1024; ++i) {
        const std::string name = "item" + std::to_string(i);
        const std::string value(size_t(i % 37), char('a' + i % 26));
        document += "\t<" + name + " v=\"" + value + "\" n=\"" + std::to_string(i) + "\">" + value + "</" +
                    name + ">";
        if (i % 3 == 0) document += '\n';
        if (i > 0) expected += ',';
        expected +=
            name + "(v=" + value + ",n=" + std::to_string(i) + ")" + (value.empty() ? "" : "'" + value + "'");
    }
    document += "</root>\n";
    expected += ']';
    EXPECT_EQ(ReadAndDescribe(document), expected);
}

TEST(YXMLReaderTests, NamesAndValuesOfEveryLengthAndPlaceReadWhole) {
    // Names, values and their ends fall at every place of the line and of
    // the reader's vector steps; an entity sits anywhere in the value.
    for (int32_t indent = 0; indent < 9; ++indent) {
        for (int32_t length = 0; length < 34; ++length) {
            const std::string name(size_t(length % 19 + 1), char('a' + length % 26));
            std::string value, decoded;
            for (int32_t i = 0; i < length; ++i) value += char('0' + i % 10);
            decoded = value;
            const size_t at = size_t((length * 7 + indent) % (length + 1));
            if (indent % 2 == 1) {
                value.insert(at, "&amp;");
                decoded.insert(at, "&");
            }
            const std::string document = std::string(size_t(indent), ' ') + "<" + name + " " + name + "=\"" +
                                         value + "\" q=\"" + value + "\"></" + name + ">";
            EXPECT_EQ(ReadAndDescribe(document), name + "(" + name + "=" + decoded + ",q=" + decoded + ")")
                << document;
        }
    }
}

TEST(YXMLReaderTests, AttributeNamesReadTheSameWhateverTheLastTagOfTheirElementHeld) {
    // The first tag of each document sets which names the second one's are
    // expected to be; the second's differ from them in every way a name can.
    const std::string name14(14, 'k'), name15(15, 'l'), name20(20, 'n'), name40(40, 'm');
    struct Case {
        std::string document;
        std::string tree;
    };
    for (const Case& c : {
             Case{"<r><a id=\"1\" name=\"x\"/><a id=\"2\" idx=\"3\" nam=\"4\" name2=\"5\"/></r>",
                  "r[a(id=1,name=x),a(id=2,idx=3,nam=4,name2=5)]"},
             Case{"<r><a k=\"1\" j=\"2\"/><a j=\"3\" k=\"4\" k=\"5\"/></r>", "r[a(k=1,j=2),a(j=3,k=4,k=5)]"},
             // the expected name followed by anything but '="'
             Case{"<r><a k=\"1\"/><a k =\"2\"/><a k=3/></r>", "r[a(k=1),a(k=2),a(k=3)]"},
             Case{"<r><a Name=\"1\"/><a name=\"2\"/></r>", "r[a(Name=1),a(name=2)]"},
             Case{"<r><a " + name20 + "a=\"1\"/><a " + name20 + "b=\"2\"/><a " + name20 + "=\"3\"/></r>",
                  "r[a(" + name20 + "a=1),a(" + name20 + "b=2),a(" + name20 + "=3)]"},
             Case{"<r><a " + name14 + "=\"1\" " + name15 + "=\"2\"/><a " + name14 + "=\"3\" " + name15 +
                      "=\"4\"/><a " + name14 + "x=\"5\" " + name14 + "=6/></r>",
                  "r[a(" + name14 + "=1," + name15 + "=2),a(" + name14 + "=3," + name15 + "=4),a(" + name14 +
                      "x=5," + name14 + "=6)]"},
             Case{"<r><a " + name40 + "=\"1\"/><a " + name40 + "=\"2\" " + name40 + "x=\"3\"/></r>",
                  "r[a(" + name40 + "=1),a(" + name40 + "=2," + name40 + "x=3)]"},
             Case{"<r><a ключ=\"1\"/><a ключи=\"2\" клю=\"3\"/></r>", "r[a(ключ=1),a(ключи=2,клю=3)]"},
             // the same names on another element, and across lines
             Case{"<r><a k=\"1\" j=\"2\"/><b k=\"3\"\n j=\"4\"/></r>", "r[a(k=1,j=2),b(k=3,j=4)]"},
             Case{"<r><a k=\"1\"/><a k=\"2/></r>",
                  "error: Invalid file contents. No ending delimiter found."},
         }) {
        EXPECT_EQ(ReadAndDescribeOrError(c.document), c.tree) << c.document;
    }
}

TEST(YXMLReaderTests, ElementNamesReadTheSameWhateverTheStartTagsBeforeThem) {
    // Each start tag's name is first compared with the one that followed the
    // name before it last time; these differ from that one in every way.
    const std::string long40(40, 'x');
    struct Case {
        std::string document;
        std::string tree;
    };
    for (const Case& c : {
             Case{"<r><a/><a/><ab/><a/><a\tb=\"1\"/><a\n/><a>t</a></r>", "r[a,a,ab,a,a(b=1),a,a't']"},
             Case{"<r><ab/><a/><ab/><abc/><a\xC3\xA9/><a/></r>", "r[ab,a,ab,abc,a\xC3\xA9,a]"},
             Case{"<r><a/><r/><a/><A/><a/></r>", "r[a,r,a,A,a]"},
             Case{"<r><" + long40 + "/><" + long40 + "/><" + long40 + "y/></r>",
                  "r[" + long40 + "," + long40 + "," + long40 + "y]"},
             // the expected name at the end of the input
             Case{"<r><a/><a/><a",
                  "error: Invalid file contents. Invalid character found where attribute was "
                  "expected. ' '"},
         }) {
        EXPECT_EQ(ReadAndDescribeOrError(c.document), c.tree) << c.document;
    }
}

TEST(YXMLReaderTests, NamesOfOneDocumentNeverStandForTheNextOnes) {
    // The reader keeps the names of one document for the next: documents
    // whose element and attribute names, short and long, differ only in
    // their last byte, one after another.
    const std::string stem(40, 'n');
    for (const char last : {'a', 'b', 'a', 'c'}) {
        const std::string shortName = std::string("ga") + last, longName = stem + last;
        const std::string document = "<r><" + shortName + " " + shortName + "=\"1\" " + longName +
                                     "=\"2\"/><" + longName + " " + shortName + "=\"3\"/></r>";
        EXPECT_EQ(ReadAndDescribe(document), "r[" + shortName + "(" + shortName + "=1," + longName + "=2)," +
                                                 longName + "(" + shortName + "=3)]")
            << document;
    }
}

TEST(YXMLReaderTests, WordsEndOnlyAtWhitespaceAndMarkup) {
    struct Case {
        const char* document;
        const char* tree;
    };
    for (const Case& c : {
             // the codes beside the markup characters belong to words, and names keep their entities
             Case{"<a #$%&amp;'()*+,-.:;?@[\\]^_`{|}~=\"1\"/>", "a(#$%&amp;'()*+,-.:;?@[\\]^_`{|}~=1)"},
             // codes from 0x7F up, spaces beyond ASCII among them, are word characters
             Case{"<a \xE8\xA8\x80\xEF\xBC\xA1\xE2\x80\x83x=\"\xEF\xBF\xBD\"/>",
                  "a(\xE8\xA8\x80\xEF\xBC\xA1\xE2\x80\x83x=\xEF\xBF\xBD)"},
             Case{"<a\tb\x01=\x1F\"1\"\x7F=\"2\"/>", "a(b=1,\x7F=2)"},
             Case{"<a b!c=\"1\"/>",
                  "error: Invalid file contents. Invalid character found where attribute was "
                  "expected. '!'"},
             // '?' alone is no attribute name, even before '='
             Case{"<a ?=\"1\"/>", "error: Invalid file contents. Invalid special element sequence. '='"},
             Case{"<a b=\"1\"c=\"2\"/>", "a(b=1,c=2)"},
         }) {
        EXPECT_EQ(ReadAndDescribeOrError(c.document), c.tree) << c.document;
    }
}

TEST(YXMLReaderTests, TokenizerFindsATerminatorInsideAWord) {
    std::string input = "  one\ttwo-->three";
    YMemoryStream stream(input.data(), int64_t(input.size()));
    XMLLineSource source(stream);
    XMLTokenizer tokenizer(source);
    EXPECT_EQ(tokenizer.ReadUntilSequence("-->").ToUtf8(), "one two");
    EXPECT_EQ(tokenizer.ReadToken().ToUtf8(), "three");
    EXPECT_EQ(tokenizer.ReadToken().ToUtf8(), "");
    EXPECT_TRUE(tokenizer.IsAtEnd());
}

TEST(YXMLReaderTests, LinesKeepTheirUnitsWhereverTheDecoderTakesOver) {
    // A byte that the plain ASCII path leaves to the decoder, at every place
    // of a line; carriage returns are dropped and zero bytes end lines.
    for (int32_t place = 0; place < 40; ++place) {
        const std::string head(size_t(place), 'a'), tail(size_t(place % 7), 'b');
        struct Case {
            std::string bytes;
            std::vector<std::u16string> lines;
        };
        const std::u16string wideHead(head.begin(), head.end()), wideTail(tail.begin(), tail.end());
        for (const Case& c :
             {Case{head + "\xC3\xA9" + tail + "\n" + tail, {wideHead + u"\u00E9" + wideTail, wideTail}},
              Case{head + "\r" + tail + "\r\n" + head, {wideHead + wideTail, wideHead}},
              Case{head + std::string(1, '\0') + tail, {wideHead, wideTail}}}) {
            YMemoryStream stream(const_cast<char*>(c.bytes.data()), int64_t(c.bytes.size()));
            XMLLineSource source(stream);
            std::vector<std::u16string> lines;
            std::u16string line;
            while (source.ReadLine(line)) lines.push_back(line);
            // A last line without its end counts only when it holds something.
            std::vector<std::u16string> expected = c.lines;
            if (expected.back().empty()) expected.pop_back();
            EXPECT_EQ(lines, expected) << place;
        }
    }
}

TEST(YXMLReaderTests, TokenizerTextHasASpaceForEachRunOfWhitespaceAndLineEnds) {
    // Empty lines (zero bytes end lines too) are whitespace, also before
    // the first line that holds something.
    struct Case {
        std::string input;
        const char* text;
    };
    for (const Case& c : {Case{"foo<", "foo"}, Case{"\n\nfoo<", " foo"},
                          Case{std::string("\0foo<", 5), " foo"}, Case{"\r\nfoo<", " foo"},
                          Case{" \n foo \n\n bar <", " foo bar "}, Case{std::string("\n\n\0", 3), ""}}) {
        std::string input = c.input;
        YMemoryStream stream(input.data(), int64_t(input.size()));
        XMLLineSource source(stream);
        XMLTokenizer tokenizer(source);
        EXPECT_EQ(tokenizer.ReadTextUntil(u'<').ToUtf8(), c.text) << c.input;
    }
}

// Records what a markup parse reports, tags in angle brackets and texts in
// quotes.
class EventRecorder final : public XMLHandler {
public:
    explicit EventRecorder(bool blanks) noexcept : blanks(blanks) {}
    bool OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList&, bool closing) override {
        events += (closing ? "</" : "<") + name.Get().ToUtf8() + ">";
        return false;
    }
    bool OnText(const YString& text) override {
        events += "'" + text.ToUtf8() + "'";
        return false;
    }
    bool TakesBlanks() const noexcept override { return blanks; }

    std::string events;

private:
    bool blanks;
};

TEST(YXMLReaderTests, AHandlerThatTakesBlanksGetsTheBlanksBetweenTags) {
    // Runs of text that meet at a blank keep it; otherwise the blank is lost.
    struct Case {
        std::string input;
        const char* withBlanks;
        const char* without;
    };
    for (const Case& c :
         {Case{"a <b>bold</b> word", "'a '<b>'bold'</b>' word'", "'a'<b>'bold'</b>'word'"},
          Case{"<b>x</b> <i>y</i>", "<b>'x'</b>' '<i>'y'</i>", "<b>'x'</b><i>'y'</i>"},
          Case{"one\n  two <p>&amp; ", "'one two '<p>'&'", "'one two'<p>'&'"}, Case{"<p>", "<p>", "<p>"}}) {
        for (const bool blanks : {true, false}) {
            std::string input = c.input;
            YMemoryStream stream(input.data(), int64_t(input.size()));
            XMLLineSource source(stream);
            XMLTokenizer tokenizer(source);
            EventRecorder recorder(blanks);
            EXPECT_TRUE(ParseXMLText(recorder, tokenizer));
            EXPECT_EQ(recorder.events, blanks ? c.withBlanks : c.without) << c.input << blanks;
        }
    }
}

TEST(YXMLReaderTests, ALineCostsWorkForItsOwnBytesOnly) {
    // Zero bytes and line feeds end lines; finding a line's end must not
    // look through the rest of the input buffer each time.
    struct Case {
        const char* label;
        std::string piece;
        int32_t repeats;
        std::u16string line;
    };
    for (const Case& c : {Case{"zero bytes", std::string(1, '\0'), 1 << 20, u""},
                          Case{"words and zero bytes", std::string("word\0", 5), 1 << 18, u"word"},
                          Case{"short lines", "<a b=\"1\"/>\n", 1 << 16, u"<a b=\"1\"/>"}}) {
        std::string input;
        for (int32_t i = 0; i < c.repeats; ++i) input += c.piece;
        YMemoryStream stream(input.data(), int64_t(input.size()));
        XMLLineSource source(stream);
        std::u16string line;
        int32_t lines = 0;
        while (source.ReadLine(line)) {
            if (line != c.line) break;
            ++lines;
        }
        EXPECT_EQ(lines, c.repeats) << c.label;
        EXPECT_LE(source.GetScannedBytes(), 32 * int64_t(input.size())) << c.label;
        // The tokenizer passes over runs of empty lines at once, for the same bound.
        YMemoryStream again(input.data(), int64_t(input.size()));
        XMLLineSource passed(again);
        XMLTokenizer tokenizer(passed);
        while (tokenizer.SkipWhitespace()) tokenizer.Skip();
        EXPECT_LE(passed.GetScannedBytes(), 32 * int64_t(input.size())) << c.label;
    }
}

TEST(YXMLReaderTests, ALongLineCostsAtMostTwiceItsLength) {
    // A compact document is one line, held whole before its markup is read.
    // Its buffer grows as the line does: at most the old and the new block
    // at the last step, never zeroed room beyond the line nor the copies of
    // its earlier sizes.
    constexpr int64_t kLineKB = 16 << 10;
    std::string input;
    input.reserve(size_t(kLineKB << 10) + 1);
    input.assign(size_t(kLineKB << 10), 'a');
    input += '\n';
    YMemoryStream stream(input.data(), int64_t(input.size()));
    XMLLineSource source(stream);
    bool read = false;
    const int64_t rise = YHostileDocuments::PeakRiseKB([&] { read = source.NextLine(); });
    ASSERT_TRUE(read);
    EXPECT_EQ(source.GetLength(), int32_t(kLineKB << 10));
    EXPECT_LT(rise, kLineKB * kMostLineLengths + kLineKB / 4)
        << "a line of " << kLineKB << " kB took " << rise << " kB";
}

} // namespace YXMLReaderTestsDetail

namespace YXMLReaderTestsLimits {

TEST(YXMLReaderTests, AHugeTextRunIsRefusedInsteadOfExhaustingMemory) {
    // 20 Mi characters of text in one line, compressed to a few kilobytes.
    std::string document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Root v=\"";
    document.append(size_t(20) << 20, 'a');
    document += "\"/>\n";
    YMemoryStream packed;
    {
        YZlibStream deflater;
        deflater.Init(&packed, true, 100);
        deflater.Write(document.data(), int64_t(document.size()));
        deflater.Finish();
    }
    packed.Seek(0, 0);
    YXMLItem root;
    // A 20 Mi character value is refused.
    ExpectThrows([&] { YXMLDocument::LoadStrict(root, packed); }, 256);
}

} // namespace YXMLReaderTestsLimits
