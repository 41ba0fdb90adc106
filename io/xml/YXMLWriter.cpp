#include "io/xml/YXMLWriter.h"

#include <algorithm>
#include <string>

#include "core/YException.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/streams/YStream.h"
#include "io/text/YTextEncoding.h"
#include "io/xml/XMLEntityTable.h"
#include "io/xml/YXMLItem.h"

namespace YXMLWriterDetail {

constexpr int32_t kBufferSize = 1024;
// The indentation stops growing at this many tabs.
constexpr int32_t kMaxIndent = 32;
// Value lines of the indented layout break at the first space from this many characters on.
constexpr int32_t kLineLength = 60;

bool HoldsZeroCharacter(const YString& text) noexcept {
    const int32_t length = text.Length();
    if (const char* bytes = text.StaticText())
        return std::find(bytes, bytes + length, '\0') != bytes + length;
    const char16_t* units = text.Units();
    return std::find(units, units + length, u'\0') != units + length;
}

// "$" and the base64 of the text's UTF-8 bytes: the form in which a text that
// holds U+0000 survives a document whose line reader ends lines at a zero
// byte. Readers get the bytes back as they do for a binary value.
YString DollarBase64Text(const YString& text) {
    const YBuffer bytes = ToUTF8(text, false);
    const uint8_t* data = bytes.GetData();
    const int64_t size = bytes.GetSize();
    std::u16string result(1, u'$');
    result.reserve(size_t(1 + (size + 2) / 3 * 4));
    constexpr int32_t kPiece = 3 * 1024;
    char encoded[kPiece / 3 * 4];
    for (int64_t done = 0; done < size; done += kPiece) {
        const int32_t piece = int32_t(std::min<int64_t>(kPiece, size - done));
        const int32_t count = Base64EncodeBlock(data + done, piece, encoded);
        result.append(encoded, encoded + count);
    }
    return YString(std::u16string_view(result));
}

// Writes one document: the elements of a tree in the indented or the compact
// layout, markup and text through the UTF-8 encoding into the output buffer.
// The tree is walked with its parent links, so its depth costs no stack.
class XMLTextWriter {
public:
    XMLTextWriter(ByteWriteBuffer& output, const YTextEncoding& encoding, const XMLEntityTable& entities,
                  bool compact) noexcept
        : output(output), encoding(encoding), entities(entities), compact(compact) {}

    void WriteTree(const YXMLItem& root) {
        const YXMLItem* item = &root;
        int32_t depth = 0;
        for (;;) {
            if (Open(*item, depth)) {
                item = item->GetFirstSubItem();
                ++depth;
                continue;
            }
            for (;;) {
                if (item == &root) return;
                if (item->GetNext()) {
                    item = item->GetNext();
                    break;
                }
                item = item->GetParent();
                --depth;
                Close(*item, depth);
            }
        }
    }

private:
    // Markup is ASCII, whose UTF-8 bytes are the characters themselves.
    template <size_t N> void Put(const char (&ascii)[N]) { output.Append(ascii, int64_t(N - 1)); }

    template <int C> void PutText(const YBasicString<C>& text) {
        if (!PutAscii(text, false, -1)) encoding.WriteText(output, YString(text));
    }

    // Escapes text and writes it, on one line when at most lineLimit
    // characters long (no limit when negative); false when it does not fit
    // and nothing was written.
    bool PutEscaped(const YString& text, int32_t lineLimit) {
        if (PutAscii(text, true, lineLimit)) return true;
        const YString escaped = entities.Escape(text);
        if (lineLimit >= 0 && escaped.Length() > lineLimit) return false;
        PutText(escaped);
        return true;
    }

    // The usual ASCII text is written here, escaped when asked; its UTF-8
    // bytes are its characters. False, with nothing written, for any other
    // text or an escaped length above a non-negative lineLimit.
    template <int C> bool PutAscii(const YBasicString<C>& text, bool escape, int32_t lineLimit) {
        if (const char* bytes = text.StaticText())
            return PutAsciiUnits(reinterpret_cast<const uint8_t*>(bytes), text.Length(), escape, lineLimit);
        return PutAsciiUnits(text.Units(), text.Length(), escape, lineLimit);
    }

    template <typename Unit>
    bool PutAsciiUnits(const Unit* units, int32_t length, bool escape, int32_t lineLimit) {
        uint32_t bits = 0;
        for (int32_t i = 0; i < length; ++i) bits |= units[i];
        if (bits >= 0x80) return false;
        const uint8_t* lookup = escape ? entities.GetLookup() : nullptr;
        if (escape && !lookup) return false;
        if (lineLimit >= 0) {
            int64_t escapedLength = length;
            if (lookup)
                for (int32_t i = 0; i < length; ++i)
                    if (const uint8_t entity = lookup[units[i]])
                        escapedLength += XMLEntityTable::GetEntry(entity - 1).replacementLength - 1;
            if (escapedLength > lineLimit) return false;
        }
        char block[256];
        int32_t count = 0;
        for (int32_t i = 0; i < length; ++i) {
            // Room for the longest replacement.
            if (count > int32_t(sizeof block) - 8) {
                output.Append(block, count);
                count = 0;
            }
            const uint8_t entity = lookup ? lookup[units[i]] : 0;
            if (entity == 0) {
                block[count++] = char(units[i]);
                continue;
            }
            const XMLEntityTable::Entry& entry = XMLEntityTable::GetEntry(entity - 1);
            for (int32_t k = 0; k < entry.replacementLength; ++k) block[count++] = char(entry.replacement[k]);
        }
        output.Append(block, count);
        return true;
    }

    void PutTabs(int32_t count) {
        static constexpr char kTabs[kMaxIndent + 1] = {'\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                                       '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t', '\t',
                                                       '\t', '\t', '\t', '\t', '\t', '\t'};
        output.Append(kTabs, count);
    }

    static int32_t Indent(int32_t depth) noexcept { return std::min(depth, kMaxIndent); }

    // The text form of a value, before escaping.
    static YString ValueText(const YVariant& value) {
        YString text = value.GetString();
        if (value.GetType() == YVariant::kText && HoldsZeroCharacter(text)) return DollarBase64Text(text);
        return text;
    }

    void PutLineEnd() { Put("\n"); }

    // Writes the start of an element and its value; true when its subitems
    // follow, false when the element is complete.
    bool Open(const YXMLItem& item, int32_t depth) {
        if (compact) {
            if (item.GetName().IsEmpty()) ThrowYException(YString("XML entity cannot have empty name."));
        } else {
            PutTabs(Indent(depth));
        }
        Put("<");
        PutText(item.GetName());
        for (const YXMLAttribute* node = item.GetAttributes().GetFirst(); node; node = node->next) {
            Put(" ");
            PutText(node->GetName().Text());
            Put("=\"");
            PutEscaped(ValueText(node->GetValue()), -1);
            Put("\"");
        }
        const bool hasSubItems = item.GetSubItemCount() > 0;
        if (!hasSubItems && item.GetValue().IsEmptyText()) {
            Put("/>");
            if (!compact || depth <= 1) PutLineEnd();
            return false;
        }
        Put(">");
        if (!compact) PutLineEnd();
        if (!item.GetValue().IsEmptyText()) {
            const YString value = ValueText(item.GetValue());
            if (compact) {
                PutEscaped(value, -1);
            } else {
                // A value that fits one line is written without building its escaped copy.
                const int32_t indent = Indent(depth) + 1;
                PutTabs(indent);
                if (PutEscaped(value, kLineLength))
                    PutLineEnd();
                else
                    PutValueLines(entities.Escape(value), indent);
            }
        }
        if (hasSubItems) return true;
        Close(item, depth);
        return false;
    }

    void Close(const YXMLItem& item, int32_t depth) {
        if (!compact) PutTabs(Indent(depth));
        Put("</");
        PutText(item.GetName());
        Put(">");
        if (!compact || depth <= 1) PutLineEnd();
    }

    // The indented layout's value: lines broken at the first space from
    // kLineLength characters on, the space itself left out. The first line's
    // tabs are written already.
    void PutValueLines(const YString& value, int32_t indent) {
        const int32_t length = value.Length();
        int32_t index = 0;
        for (;;) {
            if (index > 0) PutTabs(indent);
            int32_t space = -1;
            if (length - index > kLineLength) {
                for (int32_t i = index + kLineLength; i < length; ++i) {
                    if (value[i] == u' ') {
                        space = i;
                        break;
                    }
                }
            }
            if (space < 0) {
                PutText(index == 0 ? value : value.Mid(index, length - index));
                PutLineEnd();
                return;
            }
            PutText(value.Mid(index, space - index));
            PutLineEnd();
            index = space + 1;
        }
    }

    ByteWriteBuffer& output;
    const YTextEncoding& encoding;
    const XMLEntityTable& entities;
    bool compact;
};

} // namespace YXMLWriterDetail

YString XMLEscapeText(const YString& text) {
    static const XMLEntityTable table;
    return table.Escape(text);
}

void WriteXMLTextTree(const YXMLItem& root, YStream& stream, bool compact) {
    const YTextEncoding* encoding = YTextEncoding::Find(YString("utf-8"));
    uint8_t block[YXMLWriterDetail::kBufferSize];
    ByteWriteBuffer output(stream, block, YXMLWriterDetail::kBufferSize, true);
    encoding->WriteHeader(stream);
    encoding->WriteLine(output, YString("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    XMLEntityTable entities;
    entities.BuildLookup();
    YXMLWriterDetail::XMLTextWriter(output, *encoding, entities, compact).WriteTree(root);
    entities.FreeLookup();
    output.Flush();
}
