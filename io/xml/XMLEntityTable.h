#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/YString.h"

// The six entities that the XML text reader decodes and the writer escapes,
// in this order: "amp", "lt", "gt", "apos", "quot" and "#10" (the line feed).
// The entries themselves are one constant process-wide table; a table object
// refers to them and may own a 256-entry lookup that the writer builds once
// per document so that each value is escaped in one pass.
// Threads: the shared entries are constant; a table object belongs to the
// call that made it.
class XMLEntityTable {
public:
    static constexpr int32_t kEntityCount = 6;

    struct Entry {
        char16_t character;
        // The name between '&' and ';'.
        const char16_t* name;
        int32_t nameLength;
        // "&" + name + ";".
        const char16_t* replacement;
        int32_t replacementLength;
    };

    static const Entry& GetEntry(int32_t index) noexcept;

    // Builds the lookup of the character codes below 256; Escape then uses it.
    void BuildLookup();
    void FreeLookup() noexcept { lookup.reset(); }
    bool HasLookup() const noexcept { return lookup != nullptr; }
    // Per character code below 256: 0 when it stands for itself, else its
    // entry index plus one. Null without a lookup.
    const uint8_t* GetLookup() const noexcept { return lookup.get(); }

    // A copy of text with each entity character replaced by its entity (the
    // ampersand is escaped exactly once, never the '&' of an inserted
    // entity); through the lookup when there is one. A text without such
    // characters comes back unchanged.
    YString Escape(const YString& text) const;
    YString EscapeWithLookup(const YString& text) const;

    // A copy of text with "&name;" replaced by the entity's character. Names
    // match without regard to case or accents; the scan goes on after each
    // replaced or unmatched '&', so nothing is decoded twice. An '&' and a
    // name without the ';' after it stay as they are, together with the
    // characters that follow: "&#100;" is not "&#10;" followed by "0;".
    static YString Decode(const YString& text);
    // Appends text to out with its entities decoded as Decode does.
    static void DecodeInto(std::u16string_view text, std::u16string& out);
    // The same for ASCII text, whose decoded text is ASCII too.
    static void DecodeAsciiInto(std::string_view text, std::string& out);
    // Bytes that DecodeAscii may write past the decoded text: a vector step.
    static constexpr size_t kDecodeRoom = 16;
    // Writes ASCII text decoded to out, which has room for the text's size
    // plus kDecodeRoom bytes, and returns the count of decoded bytes.
    static size_t DecodeAscii(std::string_view text, char* out) noexcept;
    // The same for text followed by at least kDecodeRoom readable bytes.
    static size_t DecodeAsciiPadded(std::string_view text, char* out) noexcept;

private:
    std::unique_ptr<uint8_t[]> lookup;
};
