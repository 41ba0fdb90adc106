/*
 * Checks the YBX writer and reader against hand-written bytes and against each other. A document
 * is the signature followed by records: X opens an element, A adds an attribute, V sets a value,
 * '/' ends a subitem and '~' ends the root. Trees go to bytes through WriteYBX and come back
 * through ReadYBX; round trips compare both the trees and the bytes of a second writing. Damaged
 * input has to end in a particular YException message. The tests share no data but the constant
 * signature, though the readers themselves remember names between loads, which one test aims at.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/YException.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "testing/YExpectThrows.h"

namespace YBXTestsDetail {

using Bytes = std::vector<uint8_t>;

// Bytes from a literal that may hold zero bytes (the terminator is not taken).
template <size_t N> Bytes B(const char (&text)[N]) {
    // N counts the literal's terminator, so N - 1 drops just that one and keeps zero bytes inside:
    // B("Xa\0~") gives four bytes.
    return Bytes(text, text + N - 1);
}

// Takes first by value, so a shared prefix such as kSignature stays unchanged while the copy
// grows.
Bytes operator+(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Four bytes, the first of them zero, so it has to be built by array length and not as a
// zero-terminated string.
const Bytes kSignature = B("\0YBX");

YHashedString Key(const char16_t* name) {
    return YHashedString().Assign(YString(std::u16string_view(name)));
}

// The setter does not decide the stored width: the writer picks the smallest that holds the
// number, so Int64(1) is written as the one-byte record "1\x01".
YVariant Int64(int64_t number) {
    YVariant value;
    value.SetInt64(number);
    return value;
}

YVariant Text(const char16_t* text) {
    YVariant value;
    value.SetText(YString(std::u16string_view(text)));
    return value;
}

Bytes WriteYBX(const YXMLItem& item) {
    YMemoryStream stream;
    YBXWriter writer(stream);
    writer.WriteDocument(item);
    // Copies the bytes out, because the stream ends with this function.
    return Bytes(stream.GetData(), stream.GetData() + stream.GetSize());
}

void ReadYBX(const Bytes& bytes, YXMLItem& item) {
    // The stream takes a writable pointer, hence the cast. Callers pass constant arrays too, so
    // nothing on the reading path may write through this stream.
    YMemoryStream stream(const_cast<uint8_t*>(bytes.data()), int64_t(bytes.size()));
    YXMLDocument::ReadYBX(item, stream);
}

// Comparing hex text instead of vectors makes a failed expectation print bytes that can be read
// against the record letters: {0x58, 0x61} becomes "58 61 ".
std::string Hex(const Bytes& bytes) {
    std::string text;
    // Two digits, a space and the terminator fill these four characters exactly; a longer format
    // would be cut.
    char digits[4];
    for (uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text;
}

// A tree shaped like a plug-in state: parameters with numbers of every
// width, texts, a compressed and a plain block, nested groups.
void BuildState(YXMLItem& root) {
    root.SetName(YString("OstrelCompressor"));
    // 0x10203 is 66051, too large for 16 bits, so it takes a four-byte record.
    root.SetAttribute(Key(u"version"), Int64(0x10203));
    YXMLItem& parameters = root.AddSubItem(YString("Parameters"));
    const char16_t* names[] = {u"Threshold", u"Ratio", u"Attack", u"Release", u"Knee", u"Makeup"};
    for (int i = 0; i < 6; ++i) {
        YXMLItem& parameter = parameters.AddSubItem(YString("Parameter"));
        parameter.SetAttribute(Key(u"id"), Int64(i));
        parameter.SetAttribute(Key(u"name"), Text(names[i]));
        YVariant normalized;
        // 0.3 has no exact binary form, so a double that passed through a float on its way would
        // not come back equal.
        normalized.SetDouble(0.125 * i - 0.3);
        parameter.SetAttribute(Key(u"value"), normalized);
        YVariant shown;
        // Multiples of 1.5 up to 7.5 are exact in a float, so this value checks the float kind and
        // not rounding.
        shown.SetFloat(float(i) * 1.5f);
        parameter.SetAttribute(Key(u"display"), shown);
    }
    YXMLItem& preset = root.AddSubItem(YString("Preset"));
    // The dash U+2013 lies outside Latin-1, which forces the UTF-8 text record with a length.
    preset.Value().SetText(YString(u"Vocal \u2013 gentle"));
    preset.SetAttribute(Key(u"big"), Int64(int64_t(1) << 40));
    preset.SetAttribute(Key(u"negative"), Int64(-40000));
    const uint8_t curve[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    // Both blocks hold the same twelve bytes; the last argument alone makes Curve compressed and
    // Raw plain.
    YXMLBinaryValue::Set(root.AddSubItem(YString("Curve")), curve, sizeof curve, true);
    YXMLBinaryValue::Set(root.AddSubItem(YString("Raw")), curve, sizeof curve, false);
    YXMLItem* deep = &root.AddSubItem(YString("Editor"));
    // deep moves down one item per step, so the attribute set after the loop lands on the
    // innermost of five nested levels.
    for (int level = 0; level < 5; ++level) deep = &deep->AddSubItem(YString("Level"));
    deep->SetAttribute(Key(u"zoom"), Int64(2));
}

TEST(YBXTests, WritesTheDocumentBytes) {
    struct Case {
        const char* label;
        void (*build)(YXMLItem&);
        Bytes expected;
    };
    // The literals are split where an escape would swallow what follows: "\0" directly before "1"
    // would be read as one octal escape, and "\x64" directly before "A" as one longer hex escape.
    // Keep the splits when changing expected bytes.
    const Case cases[] = {
        {"bare root", [](YXMLItem& item) { item.SetName(YString("a")); }, kSignature + B("Xa\0~")},
        {"integers in the smallest width",
         [](YXMLItem& item) {
             // The type character is the width in bytes and the number follows with its low byte
             // first: 1000 is 0x03E8, written E8 03, and -40000 is 0xFFFF63C0, written C0 63 FF
             // FF. For 1 << 40 the sixth of eight bytes is 01.
             item.SetName(YString("n"));
             YVariant small;
             small.SetInt(100);
             item.SetAttribute(Key(u"a"), small);
             YVariant medium;
             medium.SetInt(1000);
             item.SetAttribute(Key(u"b"), medium);
             item.SetAttribute(Key(u"c"), Int64(-40000));
             item.SetAttribute(Key(u"d"), Int64(int64_t(1) << 40));
         },
         kSignature + B("Xn\0Aa\0"
                        "1\x64"
                        "Ab\0"
                        "2\xE8\x03"
                        "Ac\0"
                        "4\xC0\x63\xFF\xFF"
                        "Ad\0"
                        "8\0\0\0\0\0\x01\0\0"
                        "~")},
        {"reals",
         [](YXMLItem& item) {
             item.SetName(YString("r"));
             // The value is set before the attribute here but expected after it: the writer puts
             // attributes first whatever the order of the calls. 1.0f is 0x3F800000, so its bytes
             // are 00 00 80 3F.
             item.Value().SetFloat(1.0f);
             YVariant twice;
             twice.SetDouble(2.0);
             item.SetAttribute(Key(u"x"), twice);
         },
         kSignature + B("Xr\0Ax\0d\0\0\0\0\0\0\0\x40"
                        "Vf\0\0\x80\x3F~")},
        {"texts: Latin-1 with s, anything wider with u",
         [](YXMLItem& item) {
             item.SetName(YString("t"));
             // All characters fit one byte, so the text is stored as Latin-1 and ended by a zero
             // byte.
             item.SetAttribute(Key(u"a"), Text(u"caf\u00e9"));
             // The euro sign takes three UTF-8 bytes and the digit one, which gives the length 4
             // in front; this form has no terminator.
             item.SetAttribute(Key(u"b"), Text(u"\u20ac1"));
         },
         kSignature + B("Xt\0Aa\0scaf\xE9\0"
                        "Ab\0u\x04\0\0\0\xE2\x82\xAC"
                        "1~")},
        {"an empty text value writes no V, a zero does",
         [](YXMLItem& item) {
             item.SetName(YString("e"));
             // Neither e nor f has a text, but f holds the number 0, which counts as a value and
             // must be written.
             item.AddSubItem(YString("f")).Value().SetInt(0);
         },
         kSignature + B("Xe\0Xf\0V1\0/~")},
        {"subitems end with a slash, the root with a tilde",
         [](YXMLItem& item) {
             item.SetName(YString("r"));
             // The two slashes in a row close t and then s; u then opens as a second subitem of
             // the root.
             item.AddSubItem(YString("s")).AddSubItem(YString("t"));
             item.AddSubItem(YString("u"));
         },
         kSignature + B("Xr\0Xs\0Xt\0//Xu\0/~")},
        {"element names in UTF-8, attribute names one byte per character",
         [](YXMLItem& item) {
             item.SetName(YString(u"\u00e9t\u00e9"));
             // Attribute names lose what one byte cannot hold: U+0160 becomes a plain S, U+00E9
             // stays E9 and U+4E00 turns into a question mark. Such a name does not come back as
             // it was.
             item.SetAttribute(Key(u"\u0160\u00e9\u4e00"), Int64(1));
         },
         kSignature + B("X\xC3\xA9t\xC3\xA9\0"
                        "A\x53\xE9?\0"
                        "1\x01~")},
        {"a zero character in a name becomes a question mark",
         [](YXMLItem& item) {
             // The explicit length 3 is needed, since a view made from the bare literal would stop
             // at the zero. Written as it is, that zero would end the name early and leave "b" to
             // be read as a command.
             item.SetName(YString(std::u16string_view(u"a\0b", 3)));
             item.SetAttribute(Key(u"c"), Int64(1));
         },
         kSignature + B("Xa?b\0Ac\0"
                        "1\x01~")},
    };
    for (const Case& c : cases) {
        YXMLItem item;
        c.build(item);
        EXPECT_EQ(Hex(WriteYBX(item)), Hex(c.expected)) << c.label;
    }
}

TEST(YBXTests, ReadsValuesBackWithTheKindOfTheirRecord) {
    const Bytes document = kSignature + B("Xn\0Aa\0"
                                          "1\x64"
                                          "Ab\0"
                                          "2\xE8\x03"
                                          "Ac\0"
                                          "4\xC0\x63\xFF\xFF"
                                          "Ad\0"
                                          "8\0\0\0\0\0\x01\0\0"
                                          "Ae\0scaf\xE9\0"
                                          "Af\0u\x04\0\0\0\xE2\x82\xAC"
                                          "1"
                                          "Vz\x0A\0\0\0"
                                          "0123456789~");
    // The kinds checked below must survive reading, since the document is written again at the end
    // and has to give the same bytes.
    YXMLItem item;
    ReadYBX(document, item);
    struct Case {
        const char16_t* name;
        int32_t kind;
        const char16_t* text;
    };
    for (const Case& c :
         {Case{u"a", YVariant::kInt8, u"100"}, Case{u"b", YVariant::kInt16, u"1000"},
          Case{u"c", YVariant::kInt32, u"-40000"}, Case{u"d", YVariant::kInt64, u"1099511627776"},
          Case{u"e", YVariant::kText, u"caf\u00e9"}, Case{u"f", YVariant::kText, u"\u20ac1"}}) {
        const YXMLAttribute* attribute = item.FindAttribute(Key(c.name));
        // Stops the test on a missing attribute, because the next lines follow the pointer.
        ASSERT_NE(attribute, nullptr) << YString(std::u16string_view(c.name)).ToUtf8();
        EXPECT_EQ(attribute->GetValue().GetType(), c.kind) << YString(std::u16string_view(c.name)).ToUtf8();
        EXPECT_EQ(attribute->GetValue().GetString(), YString(std::u16string_view(c.text)));
    }
    // The compressed block comes back with its flag and its stored bytes, and writes the same record.
    EXPECT_EQ(item.GetValue().GetType(), YVariant::kBytes);
    EXPECT_TRUE(item.GetValue().IsCompressed());
    // Ten is the length given in the record, so the block is held as stored and not expanded on
    // reading.
    EXPECT_EQ(item.GetValue().GetBuffer()->GetSize(), 10);
    EXPECT_EQ(Hex(WriteYBX(item)), Hex(document));
}

TEST(YBXTests, StateTreeSurvivesWritingAndReading) {
    YXMLItem state;
    BuildState(state);
    const Bytes bytes = WriteYBX(state);
    YXMLItem again;
    // The target starts with a name and a subitem of its own; both must be gone after reading, or
    // the comparison with state would fail.
    again.SetName(YString("old"));
    again.AddSubItem(YString("stale"));
    ReadYBX(bytes, again);
    EXPECT_EQ(again.Compare(state), 0);
    EXPECT_EQ(again.GetName(), YString("OstrelCompressor"));
    // Reals and blocks keep their kinds; the block keeps its compressed bytes.
    const YXMLItem& parameter = *again.GetRequiredSubItem(YString("Parameters")).GetFirstSubItem();
    EXPECT_EQ(parameter.FindAttribute(Key(u"value"))->GetValue().GetType(), YVariant::kDouble);
    EXPECT_EQ(parameter.FindAttribute(Key(u"display"))->GetValue().GetType(), YVariant::kFloat);
    EXPECT_TRUE(again.GetRequiredSubItem(YString("Curve")).GetValue().IsCompressed());
    // The second writing also catches changes of kind or stored form that a comparison of trees
    // might let pass.
    EXPECT_EQ(Hex(WriteYBX(again)), Hex(bytes));
}

TEST(YBXTests, NamesAndTextsOfEveryLengthComeBackThroughTheNameCaches) {
    // Element names, attribute names and 8-bit texts of every length around
    // the 16 bytes that the reader looks names up by, each repeated so that
    // the caches and their guesses are used, and attribute names that are
    // prefixes of one another, so that a guess has to see where a name ends.
    const std::u16string letters = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    YXMLItem root;
    root.SetName(YString("r"));
    for (int round = 0; round < 3; ++round) {
        // Starts at 0, so empty element and attribute names are covered as well. The largest cut
        // is 41, within the 52 letters, so substr never shortens a name.
        for (size_t length = 0; length <= 40; ++length) {
            YXMLItem& item = root.AddSubItem(YString(letters.substr(0, length)));
            // For length 20 the attribute names have 20, 10, 21 and again 20 letters: a prefix, a
            // name one letter longer and a repeat within the same item.
            for (const size_t cut : {length, length / 2, length + 1, length}) {
                // The value belongs to the name, so that repeated names compare alike.
                std::u16string text;
                // The characters run from U+00C0 to U+00E7, all in Latin-1, so each text is stored
                // with one byte per character and its stored length equals cut.
                for (size_t i = 0; i < cut; ++i) text.push_back(char16_t(0xC0 + i % 40));
                item.AddAttribute(Key(letters.substr(0, cut).c_str()))->Value().SetText(YString(text));
            }
        }
    }
    const Bytes bytes = WriteYBX(root);
    YXMLItem again;
    ReadYBX(bytes, again);
    EXPECT_EQ(again.Compare(root), 0);
    EXPECT_EQ(Hex(WriteYBX(again)), Hex(bytes));
}

TEST(YBXTests, NamesOfOneDocumentNeverStandForTheNextOnes) {
    // The readers remember short names from one load to the next, and know
    // long ones by where they lie in their document. Documents whose names
    // differ only in their last byte are read in place from one block, so
    // that each name lies where the last document's did.
    Bytes block;
    // Going back to 'a' after 'b' shows that names remembered from the second document do not leak
    // into the third either.
    for (const char16_t last : {u'a', u'b', u'a'}) {
        YXMLItem written;
        written.SetName(YString("r"));
        // One stem gives names below the reader's 16 bytes and the other gives names above it, so
        // both ways of knowing a name are tried.
        for (const std::u16string stem : {u"gai", u"attribute_named_at_length_"}) {
            YXMLItem& item = written.AddSubItem(YString(stem + u"_item" + last));
            item.AddAttribute(Key((stem + last).c_str()))->Value().SetText(YString(u"v"));
        }
        const Bytes bytes = WriteYBX(written);
        // The three documents have equal sizes, so after the first round this does not move the
        // block, and the names keep their addresses.
        block.resize(bytes.size());
        std::memcpy(block.data(), bytes.data(), bytes.size());
        YMemoryStream stream(block.data(), int64_t(block.size()));
        YXMLItem read;
        // The stream lies directly over block; reading from a fresh copy each time would place the
        // names elsewhere and test nothing.
        YXMLDocument::Load(read, stream);
        EXPECT_EQ(read.Compare(written), 0) << char(last);
    }
}

TEST(YBXTests, AStreamsSizeIsOnlyAHintForTheDocumentBlock) {
    // A memory stream that tells another size than it holds, or none.
    class ToldSizeStream : public YMemoryStream {
    public:
        // The base class gets the true byte count, so reads deliver the real data while GetSize
        // tells something else.
        ToldSizeStream(Bytes& bytes, int64_t told)
            : YMemoryStream(bytes.data(), int64_t(bytes.size())), told(told) {}
        int64_t GetSize() override {
            // A negative size stands for a stream that cannot tell its size at all; the reader
            // must cope with the exception and still load.
            if (told < 0) ThrowYException("No size.");
            return told;
        }

    private:
        int64_t told;
    };
    YXMLItem state;
    BuildState(state);
    Bytes bytes = WriteYBX(state);
    const int64_t size = int64_t(bytes.size());
    // In order: the true size, none, too small, one too many, far too large, and a size that
    // throws.
    for (const int64_t told : {size, int64_t(0), size / 2, size + 1, size * 1000, int64_t(-1)}) {
        ToldSizeStream stream(bytes, told);
        YXMLItem again;
        YXMLDocument::ReadYBX(again, stream);
        EXPECT_EQ(again.Compare(state), 0) << told;
        // The position shows that the reader went on to the real end of the data, even when told a
        // smaller size.
        EXPECT_EQ(stream.GetPosition(), size) << told;
    }
}

TEST(YBXTests, NamesComeBackAsTheyWereWritten) {
    // Element names travel as UTF-8, also outside Latin-1; 8-bit bytes that
    // are not UTF-8 (older writers) read one character per byte.
    YXMLItem item;
    // The name mixes UTF-8 sequences of two, three and four bytes; the last character is also a
    // surrogate pair in UTF-16.
    item.SetName(YString(u"\u00e9l\u00e9ment\u4e2d\U0001F600"));
    item.AddSubItem(YString(u"Gr\u00fc\u00dfe"));
    YXMLItem again;
    ReadYBX(WriteYBX(item), again);
    EXPECT_EQ(again.GetName(), item.GetName());
    EXPECT_EQ(again.GetFirstSubItem()->GetName(), YString(u"Gr\u00fc\u00dfe"));

    // E9 would start a three-byte UTF-8 sequence, but the "t" after it cannot continue one, so the
    // name falls back to one character per byte.
    ReadYBX(kSignature + B("X\xE9t\xE9\0~"), again);
    EXPECT_EQ(again.GetName(), YString(u"\u00e9t\u00e9"));
}

TEST(YBXTests, AttributeNamesWithASpaceLoseAllWhitespace) {
    YXMLItem item;
    ReadYBX(kSignature + B("Xa\0Ag a\tin\0"
                           "1\x01"
                           "Ab\tc\0"
                           "1\x02"
                           "Ag a\tin\0"
                           "1\x03~"),
            item);
    // Has to stop the test on a wrong count, because the lines below follow next twice without a
    // check.
    ASSERT_EQ(item.GetAttributeCount(), 3);
    const YXMLAttribute* first = item.GetAttributes().GetFirst();
    EXPECT_EQ(first->GetName().Text(), YShortString("gain"));
    // Without a space the name is kept; a repeated name is kept as a second attribute.
    EXPECT_EQ(first->next->GetName().Text(), YShortString(u"b\tc"));
    EXPECT_EQ(first->next->next->GetValue().GetInt(), 3);
    // The search ignores case and returns the first of the two attributes named gain, hence 1 and
    // not 3.
    EXPECT_EQ(item.FindAttribute(Key(u"GAIN"))->GetValue().GetInt(), 1);
}

TEST(YBXTests, TextWithAZeroCharacterKeepsTheDocumentIntact) {
    YXMLItem item;
    item.SetName(YString("z"));
    YVariant zero;
    // An s text ends at its first zero byte, so a zero written raw would leave "y" to be read as a
    // command. The checks cover the count and the attribute after this one; they do not fix what
    // text "a" reads back as.
    zero.SetText(YString(std::u16string_view(u"x\0y", 3)));
    item.SetAttribute(Key(u"a"), zero);
    item.SetAttribute(Key(u"b"), Int64(7));
    YXMLItem again;
    ReadYBX(WriteYBX(item), again);
    EXPECT_EQ(again.GetAttributeCount(), 2);
    EXPECT_EQ(again.FindAttribute(Key(u"b"))->GetValue().GetInt(), 7);
}

TEST(YBXTests, DataAfterTheRootIsIgnored) {
    YXMLItem item;
    // The tilde ends the reading: "g" is no command and would throw if the reader looked at it.
    ReadYBX(kSignature + B("Xa\0~garbage\xFF"), item);
    EXPECT_EQ(item.GetName(), YString("a"));
}

TEST(YBXTests, DamagedDocumentsThrow) {
    // A root that is open but not ended; cases built on it reach the checks that apply inside an
    // element.
    const Bytes nested = kSignature + B("Xa\0");
    struct Case {
        const char* label;
        Bytes bytes;
        const char* message;
    };
    // Lengths are stored low byte first, so FF FF FF 7F is 2147483647 and FE FF FF FF is -2. Both
    // must be refused just like the block that asks for 5 bytes when 4 are left.
    const Case cases[] = {
        {"empty", Bytes(), "Not an YBX file."},
        {"short signature", B("\0YB"), "Not an YBX file."},
        {"XML text", B("<?xml version=\"1.0\"?><a/>"), "Not an YBX file."},
        {"nothing after the signature", kSignature, "Incomplete YBX file."},
        {"no root end", nested, "Incomplete YBX file."},
        {"unterminated name", kSignature + B("Xab"), "Not a terminated string for GetStringLength."},
        {"name at the end", kSignature + B("X"), "Invalid buffer GetStringLength call."},
        {"root ended with a slash", nested + B("/"), "Incorrect YBX ending."},
        {"subitem ended with a tilde", nested + B("Xb\0~"), "Unexpected YBX end."},
        {"unknown command", nested + B("Q"), "Incorrect YBX command identifier."},
        {"attribute before the root",
         kSignature + B("Aa\0"
                        "1\x01"),
         "YBX record outside of any element."},
        {"value before the root", kSignature + B("V1\x01"), "YBX record outside of any element."},
        {"end before the root", kSignature + B("/"), "YBX record outside of any element."},
        {"tilde before the root", kSignature + B("~"), "YBX record outside of any element."},
        {"unknown value type", nested + B("Vq"), "Unknown variant type."},
        {"value type missing", nested + B("V"), "Data range not available."},
        {"truncated integer", nested + B("V4\x01\x02"), "Data range not available."},
        {"truncated double", nested + B("Vd\0\0\0"), "Data range not available."},
        {"unterminated s text", nested + B("Vsabc"), "Not a terminated string for GetStringLength."},
        {"huge u text",
         nested + B("Vu\xFF\xFF\xFF\x7F"
                    "abc~"),
         "Data range not available."},
        {"negative u text",
         nested + B("Vu\xFE\xFF\xFF\xFF"
                    "abc~"),
         "Data range not available."},
        {"block past the end",
         nested + B("Vb\x05\0\0\0"
                    "abc~"),
         "Data range not available."},
        {"negative block", nested + B("Vz\xFF\xFF\xFF\xFF~"), "Data range not available."},
        {"huge wide block", nested + B("VB\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x7F~"), "Data range not available."},
        {"negative wide block", nested + B("VZ\0\0\0\0\0\0\0\x80~"), "Data range not available."},
        {"attribute value missing", nested + B("Ab\0"), "Data range not available."},
        // The same faults with more than 16 bytes after them, where names
        // and texts are read a word at a time.
        {"long unterminated name", kSignature + B("Xabcdefghijklmnopqrstuvwxyz"),
         "Not a terminated string for GetStringLength."},
        {"long unterminated s text", nested + B("Vsabcdefghijklmnopqrstuvwxyz"),
         "Not a terminated string for GetStringLength."},
        {"unknown value type with bytes after it", nested + B("Aa\0qabcdefghijklmnop~"),
         "Unknown variant type."},
        {"unknown command after a long name", kSignature + B("Xabcdefghijklmnopqrst\0Q0123456789abcdef"),
         "Incorrect YBX command identifier."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new item per case keeps whatever a failed read left behind out of the next one.
        YXMLItem item;
        // Comparing the message shows which check refused the document; a case stopped by another
        // check would still throw but fail here.
        ExpectThrows([&] { ReadYBX(c.bytes, item); }, c.message, 0);
    }
}

TEST(YBXTests, NestingIsLimited) {
    // Root plus kMaxXMLDepth levels reads; one more level is refused, and a
    // hostile depth is refused without exhausting the stack.
    for (int32_t levels : {kMaxXMLDepth, kMaxXMLDepth + 1, 1000000}) {
        Bytes bytes = kSignature;
        // Opens levels + 1 elements, the root among them. For levels = 2 the document is three
        // openings, two slashes and the tilde.
        for (int32_t i = 0; i <= levels; ++i) bytes.insert(bytes.end(), {'X', 'a', 0});
        bytes.insert(bytes.end(), size_t(levels), '/');
        bytes.push_back('~');
        YXMLItem item;
        if (levels <= kMaxXMLDepth) {
            ReadYBX(bytes, item);
            // Each item has at most one direct subitem, so this count has to take in all depths;
            // the root itself is not counted.
            EXPECT_EQ(item.CountSubItems(YString("a")), levels);
        } else {
            SCOPED_TRACE(levels);
            ExpectThrows([&] { ReadYBX(bytes, item); }, "YBX nesting is too deep.", 0);
        }
    }
}

TEST(YBXTests, DeepTreesAreWrittenWithoutRecursion) {
    YXMLItem root;
    root.SetName(YString("a"));
    YXMLItem* deep = &root;
    constexpr int32_t kLevels = 200000;
    for (int32_t i = 0; i < kLevels; ++i) deep = &deep->AddSubItem(YString("a"));
    const Bytes bytes = WriteYBX(root);
    // Each element takes three bytes to open ('X', 'a' and zero), each subitem one slash and the
    // root one tilde: 4 + 600003 + 200000 + 1 = 800008.
    EXPECT_EQ(bytes.size(), kSignature.size() + size_t(kLevels + 1) * 3 + size_t(kLevels) + 1);
    EXPECT_EQ(bytes.back(), '~');
    // A subtree written at depth 1 ends with a slash.
    YMemoryStream stream;
    {
        // The inner scope ends the buffer before the stream is checked, and the bytes are certain
        // to be in the stream only after Flush.
        uint8_t block[64];
        ByteWriteBuffer output(stream, block, sizeof block, true);
        YBXWriter::WriteElement(output, *deep, 1);
        output.Flush();
    }
    // Four bytes for 'X', 'a', zero and the slash: WriteElement puts no signature in front.
    EXPECT_EQ(stream.GetSize(), 4);
    EXPECT_EQ(stream.GetData()[3], '/');
}

TEST(YBXTests, ARootInsideAnotherTreeNeverClimbsOut) {
    YXMLItem outer;
    outer.SetName(YString("outer"));
    YXMLItem& inner = outer.AddSubItem(YString("inner"));
    // The first slash already stands where the root should end. A reader that followed the parent
    // link there would arrive at outer and add b to it.
    ExpectThrows([&] { ReadYBX(kSignature + B("Xa\0//Xb\0~"), inner); }, "Incorrect YBX ending.", 0);
    EXPECT_EQ(outer.GetSubItemCount(), 1);
    // The same item is read into again after the failure, so a refused document must leave it
    // usable.
    ReadYBX(kSignature + B("Xa\0Xb\0/~"), inner);
    EXPECT_EQ(inner.GetName(), YString("a"));
    // Reading replaces the content of inner but must keep its place in the outer tree.
    EXPECT_EQ(inner.GetParent(), &outer);
    EXPECT_EQ(inner.GetSubItemCount(), 1);
}

TEST(YBXTests, GarbageGivesOnlyYExceptions) {
    // Random documents built from the command and type bytes, so that most
    // get past the first record; each must read or throw YException.
    std::mt19937 random(12345);
    const uint8_t alphabet[] = {'X', 'A', 'V', '/', '~', 0,   'a', '1',  '2',  '4',  '8', 'f',
                                'd', 's', 'u', 'b', 'z', 'B', 'Z', 0xFF, 0x7F, 0x80, ' '};
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = kSignature;
        // Lengths run from 0 to 63; 0 leaves the bare signature, which is refused as incomplete.
        const size_t length = random() % 64;
        for (size_t i = 0; i < length; ++i) bytes.push_back(alphabet[random() % sizeof alphabet]);
        YXMLItem item;
        try {
            // Another kind of exception is not caught below and fails the test, which is the real
            // check of this loop.
            ReadYBX(bytes, item);
            ++read;
        } catch (const YException&) {
        }
    }
    // Some documents have to be refused; if all were read, the loop would not have reached the
    // error paths.
    EXPECT_LT(read, 3000);
}

} // namespace YBXTestsDetail
