#include <gtest/gtest.h>

#include <string>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/XMLEntityTable.h"
#include "io/xml/YXMLBinaryValue.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLWriter.h"
#include "testing/YExpectThrows.h"

namespace YXMLWriterTestsDetail {

constexpr const char* kProlog = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

YHashedString Key(const char* name) {
    return YHashedString().Assign(YString::FromUtf8(name));
}

YVariant Text(const std::string& text) {
    YVariant value;
    value.SetText(YString::FromUtf8(text));
    return value;
}

YVariant Int(int32_t number) {
    YVariant value;
    value.SetInt(number);
    return value;
}

YVariant Float(float number) {
    YVariant value;
    value.SetFloat(number);
    return value;
}

YVariant Double(double number) {
    YVariant value;
    value.SetDouble(number);
    return value;
}

std::string Written(const YXMLItem& item, bool compress, bool compact) {
    YMemoryStream stream;
    YXMLDocument::WriteXMLText(item, stream, compress, compact);
    return std::string(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

void ReadInto(YXMLItem& item, const std::string& document) {
    YMemoryStream stream(const_cast<char*>(document.data()), int64_t(document.size()));
    YXMLDocument::ReadXMLText(item, stream);
}

std::string Inflated(const std::string& compressed) {
    YMemoryStream in(const_cast<char*>(compressed.data()), int64_t(compressed.size()));
    YZlibStream zlib;
    zlib.Init(&in, false, 100);
    std::string text;
    char piece[4096];
    for (int64_t count; (count = zlib.Read(piece, sizeof piece)) > 0;) text.append(piece, size_t(count));
    return text;
}

// The tree with every value as its text form, as the reader gives it back.
std::string Describe(const YXMLItem& item) {
    std::string text = item.GetName().ToUtf8();
    for (const YXMLAttribute* node = item.GetAttributes().GetFirst(); node; node = node->next)
        text.append(" ")
            .append(YString(node->GetName().Text()).ToUtf8())
            .append("=")
            .append(node->GetValue().GetString().ToUtf8());
    text.append(" '").append(item.GetValue().GetString().ToUtf8()).append("'");
    if (item.GetSubItemCount() > 0) {
        text += " [";
        for (const YXMLItem* sub = item.GetFirstSubItem(); sub; sub = sub->GetNext()) {
            if (sub != item.GetFirstSubItem()) text += ", ";
            text += Describe(*sub);
        }
        text += "]";
    }
    return text;
}

// Settings-shaped: attributes of several kinds, a value, an empty item and nesting.
void BuildSample(YXMLItem& root) {
    root.SetName(YString("Settings"));
    root.SetAttribute(Key("version"), Int(3));
    root.SetAttribute(Key("name"), Text("A&B <x>"));
    root.SetAttribute(Key("gain"), Float(0.5f));
    YXMLItem& band = root.AddSubItem(YString("Band"));
    band.SetAttribute(Key("freq"), Int(1000));
    band.SetAttribute(Key("q"), Double(0.7071));
    band.Value().SetText(YString("low shelf"));
    root.AddSubItem(YString("Empty"));
    root.AddSubItem(YString("Group")).AddSubItem(YString("Leaf")).Value().SetText(YString("x"));
}

TEST(YXMLWriterTests, WritesTheIndentedAndCompactLayouts) {
    YXMLItem root;
    BuildSample(root);
    const std::string start = "<Settings version=\"3\" name=\"A&amp;B &lt;x&gt;\" gain=\"0.500000\">";
    EXPECT_EQ(Written(root, false, false), std::string(kProlog) + start +
                                               "\n"
                                               "\t<Band freq=\"1000\" q=\"0.7071\">\n"
                                               "\t\tlow shelf\n"
                                               "\t</Band>\n"
                                               "\t<Empty/>\n"
                                               "\t<Group>\n"
                                               "\t\t<Leaf>\n"
                                               "\t\t\tx\n"
                                               "\t\t</Leaf>\n"
                                               "\t</Group>\n"
                                               "</Settings>\n");
    EXPECT_EQ(Written(root, false, true), std::string(kProlog) + start +
                                              "<Band freq=\"1000\" q=\"0.7071\">low shelf</Band>\n"
                                              "<Empty/>\n"
                                              "<Group><Leaf>x</Leaf></Group>\n"
                                              "</Settings>\n");
    // A value comes before the subitems; an item without content is one line.
    YXMLItem single(YString("a"));
    EXPECT_EQ(Written(single, false, false), std::string(kProlog) + "<a/>\n");
    EXPECT_EQ(Written(single, false, true), std::string(kProlog) + "<a/>\n");
    single.AddSubItem(YString("b"));
    single.Value().SetText(YString("v"));
    EXPECT_EQ(Written(single, false, false), std::string(kProlog) + "<a>\n\tv\n\t<b/>\n</a>\n");
    EXPECT_EQ(Written(single, false, true), std::string(kProlog) + "<a>v<b/>\n</a>\n");
}

TEST(YXMLWriterTests, CompressedOutputIsTheCompactLayoutInZlib) {
    YXMLItem root;
    BuildSample(root);
    const std::string compressed = Written(root, true, false);
    ASSERT_GE(compressed.size(), 2u);
    EXPECT_EQ(uint8_t(compressed[0]), 0x78);
    EXPECT_EQ(uint8_t(compressed[1]), 0xDA);
    EXPECT_EQ(Inflated(compressed), Written(root, false, true));
}

TEST(YXMLWriterTests, WrapsLongValuesAtSpaces) {
    std::string value = "abcdefghi";
    for (int32_t i = 1; i < 13; ++i) value += " abcdefghi";
    ASSERT_EQ(value.size(), 129u);
    YXMLItem root(YString("r"));
    root.AddSubItem(YString("v")).Value().SetText(YString::FromUtf8(value));
    // The first line ends before the first space at or after index 60 (index 69).
    const std::string written = Written(root, false, false);
    EXPECT_EQ(written, std::string(kProlog) + "<r>\n\t<v>\n\t\t" + value.substr(0, 69) + "\n\t\t" +
                           value.substr(70) + "\n\t</v>\n</r>\n");
    YXMLItem read;
    ReadInto(read, written);
    EXPECT_EQ(read.GetFirstSubItem()->GetValue().GetString().ToUtf8(), value);
    // Without a space after index 60 the rest stays on one line.
    const std::string unbroken = std::string(59, 'x') + " " + std::string(70, 'y');
    root.GetFirstSubItem()->Value().Clear();
    root.GetFirstSubItem()->Value().SetText(YString::FromUtf8(unbroken));
    EXPECT_EQ(Written(root, false, false),
              std::string(kProlog) + "<r>\n\t<v>\n\t\t" + unbroken + "\n\t</v>\n</r>\n");
}

TEST(YXMLWriterTests, EscapesTheSixEntitiesOnce) {
    struct Case {
        const char* text;
        const char* escaped;
    };
    XMLEntityTable withLookup;
    withLookup.BuildLookup();
    const XMLEntityTable withoutLookup;
    for (const Case& c : {
             Case{"&<>'\"\n", "&amp;&lt;&gt;&apos;&quot;&#10;"},
             Case{"&amp;", "&amp;amp;"},
             Case{"a\tb\rc", "a\tb\rc"},
             Case{"Größe 日本 𝄞 <", "Größe 日本 𝄞 &lt;"},
             Case{"", ""},
         }) {
        const YString text = YString::FromUtf8(c.text);
        EXPECT_EQ(XMLEscapeText(text).ToUtf8(), c.escaped) << c.text;
        EXPECT_EQ(withLookup.Escape(text).ToUtf8(), c.escaped) << c.text;
        EXPECT_EQ(withoutLookup.Escape(text).ToUtf8(), c.escaped) << c.text;
        EXPECT_EQ(XMLEntityTable::Decode(XMLEscapeText(text)).ToUtf8(), c.text) << c.text;
    }
    EXPECT_EQ(XMLEscapeText(YString("1 < 2")).ToUtf8(), "1 &lt; 2");
}

TEST(YXMLWriterTests, TextComesBackAsTheReaderNormalisesIt) {
    YXMLItem root(YString("r"));
    root.SetAttribute(Key("a"), Text(" x\t y \r\nz "));
    root.SetAttribute(Key("all"), Text("&<>'\"\n"));
    root.Value().SetText(YString::FromUtf8(" one\ttwo  three\nfour\r "));
    const std::string written = Written(root, false, false);
    EXPECT_EQ(written, std::string(kProlog) +
                           "<r a=\" x\t y \r&#10;z \" all=\"&amp;&lt;&gt;&apos;&quot;&#10;\">\n"
                           "\t one\ttwo  three&#10;four\r \n"
                           "</r>\n");
    YXMLItem read;
    ReadInto(read, written);
    // Attributes keep their spaces and tabs; values collapse and trim them;
    // carriage returns are gone in both.
    EXPECT_EQ(Describe(read), "r a= x\t y \nz  all=&<>'\"\n 'one two three\nfour'");
}

TEST(YXMLWriterTests, NumbersAndBinaryValuesAreWrittenAsTheirText) {
    YXMLItem root(YString("r"));
    root.SetAttribute(Key("f"), Float(0.1f));
    root.SetAttribute(Key("d"), Double(1.0 / 3.0));
    root.SetAttribute(Key("i"), Int(-42));
    const uint8_t bytes[] = {0x00, 0x01, 0x02, 0xFF};
    YXMLBinaryValue::Set(root, bytes, 4, false);
    const std::string expected = "<r f=\"" + YString::FromReal(0.1f, 6).ToUtf8() + "\" d=\"" +
                                 YString::FromReal(1.0 / 3.0, 12).ToUtf8() +
                                 "\" i=\"-42\">\n\t$AAEC-w==\n</r>\n";
    EXPECT_EQ(Written(root, false, false), kProlog + expected);
}

TEST(YXMLWriterTests, TextHoldingAZeroCharacterIsWrittenAsBase64) {
    const char16_t units[] = {u'a', 0, u'b'};
    YVariant zeroText;
    zeroText.SetText(YString(std::u16string_view(units, 3)));
    YXMLItem root(YString("n"));
    root.SetAttribute(Key("v"), zeroText);
    root.Value().Assign(zeroText);
    const std::string written = Written(root, false, false);
    // "a", U+0000, "b" in UTF-8 is 61 00 62.
    EXPECT_EQ(written, std::string(kProlog) + "<n v=\"$YQBi\">\n\t$YQBi\n</n>\n");
    YXMLItem read;
    ReadInto(read, written);
    char value[8] = {};
    EXPECT_EQ(YXMLBinaryValue::ReadBytes(read, value, 8, false, 1), 3);
    EXPECT_EQ(std::string(value, 3), std::string("a\0b", 3));
    YMemoryStream attribute;
    EXPECT_EQ(read.GetRequiredAttribute(Key("v")).WriteToStream(attribute, false, true, 8), 3);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(attribute.GetData()), 3), std::string("a\0b", 3));
}

TEST(YXMLWriterTests, IndentationStopsGrowingAt32Tabs) {
    YXMLItem root(YString("r"));
    YXMLItem* item = &root;
    for (int32_t i = 0; i < 40; ++i) item = &item->AddSubItem(YString("e"));
    item->Value().SetText(YString("deep"));
    const std::string written = Written(root, false, false);
    std::string innermost = "\n";
    innermost.append(32, '\t').append("<e>\n").append(33, '\t').append("deep\n").append(32, '\t').append(
        "</e>\n");
    EXPECT_NE(written.find(innermost), std::string::npos);
    EXPECT_EQ(written.find(std::string(34, '\t')), std::string::npos);
}

TEST(YXMLWriterTests, NamelessElements) {
    YXMLItem root;
    root.SetAttribute(Key("a"), Int(1));
    EXPECT_EQ(Written(root, false, false), std::string(kProlog) + "< a=\"1\"/>\n");
    ExpectThrows([&] { Written(root, false, true); }, "XML entity cannot have empty name.", 0);
}

TEST(YXMLWriterTests, TreesRoundTripThroughText) {
    YXMLItem root;
    BuildSample(root);
    YXMLItem& unicode = root.AddSubItem(YString::FromUtf8("Größe"));
    unicode.SetAttribute(Key("日本"), Text("𝄞 clef"));
    unicode.AddSubItem(YString::FromUtf8("𝄞")).SetAttribute(Key("ключ"), Text("значение"));
    for (int32_t i = 0; i < 50; ++i) {
        YXMLItem& preset = root.AddSubItem(YString("Preset"));
        preset.SetAttribute(Key("index"), Int(i));
        preset.SetAttribute(Key("level"), Double(i * 0.37 - 4.0));
        preset.Value().SetText(YString::FromUtf8("text " + std::to_string(i) + " & more"));
    }
    for (bool compact : {false, true}) {
        for (bool compress : {false, true}) {
            YXMLItem read;
            const std::string written = Written(root, compress, compact);
            ReadInto(read, compress ? Inflated(written) : written);
            EXPECT_EQ(Describe(read), Describe(root)) << compact << compress;
        }
    }
}

TEST(YXMLWriterTests, WritesTreesDeeperThanTheReaderAccepts) {
    YXMLItem root(YString("r"));
    YXMLItem* item = &root;
    for (int32_t i = 0; i < 100000; ++i) item = &item->AddSubItem(YString("e"));
    for (bool compact : {false, true}) {
        const std::string written = Written(root, false, compact);
        EXPECT_EQ(written.substr(written.size() - 5), "</r>\n");
        YXMLItem read;
        ExpectThrows([&] { ReadInto(read, written); }, 256);
    }
}

} // namespace YXMLWriterTestsDetail
