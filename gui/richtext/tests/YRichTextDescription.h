#pragma once
#include <cstdio>
#include <string>

#include "gui/richtext/YRichTextDocument.h"

// A document's tree as text, for comparing with what a markup should give.
// Blocks are joined by "|". A paragraph: "[1]" when single-line, "^c", "^r"
// or "^j" for its alignment, "~" when inverted, then each non-empty span in
// braces, its text after the marks of its style: b i s n l1-l4 for the
// fonts, d r g u for the colour kinds 0 and 2 to 4 (an explicit colour as
// #AARRGGBB instead of d), aN for an alpha, ~ for inverse; an inline image
// is "{img K V}". A row is "tr(" its cells joined by "," ")", a cell
// "td(" its blocks ")", a line "hline", a rectangle "rect", an indicator
// "ind".
inline std::string DescribeRichText(const YRichTextElement& element);

inline std::string DescribeSpan(const YRichTextSpan& span) {
    std::string text = "{";
    if (span.inlineElement) {
        const auto& image = dynamic_cast<const YRichTextImage&>(*span.inlineElement);
        return "{img " + std::to_string(image.source) + " " + std::to_string(image.value) + "}";
    }
    static const char* const fonts[] = {"n", "b", "i", "s", "l1", "l2", "l3", "l4"};
    if (span.fontIndex >= 0 && span.fontIndex < 8) text += fonts[span.fontIndex];
    if (span.colour >> 24) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "#%08X", unsigned(span.colour));
        text += hex;
    } else if (span.colourKind >= 0) {
        static const char* const kinds[] = {"d", "?", "r", "g", "u"};
        text += kinds[span.colourKind];
    }
    if (span.alpha != 255) text += "a" + std::to_string(span.alpha);
    if (span.inverse) text += "~";
    if (text.size() > 1) text += ':';
    return text + span.text.ToUtf8() + "}";
}

inline std::string DescribeBlocks(const YRichTextContainer& container) {
    std::string text;
    for (size_t i = 0; i < container.children.size(); ++i) {
        if (i > 0) text += '|';
        text += DescribeRichText(*container.children[i]);
    }
    return text;
}

inline std::string DescribeRichText(const YRichTextElement& element) {
    if (const auto* paragraph = dynamic_cast<const YRichTextParagraph*>(&element)) {
        std::string text;
        if (paragraph->flags & YRichTextParagraph::kSingleLine) text += "[1]";
        if (paragraph->flags & 3) text += std::string("^") + "-crj"[paragraph->flags & 3];
        if (paragraph->invert) text += "~";
        for (const YRichTextSpan& span : paragraph->spans)
            if (!span.text.IsEmpty()) text += DescribeSpan(span);
        return text;
    }
    if (const auto* row = dynamic_cast<const YRichTextRow*>(&element)) {
        std::string text = "tr(";
        for (size_t i = 0; i < row->children.size(); ++i) {
            if (i > 0) text += ',';
            text += DescribeRichText(*row->children[i]);
        }
        return text + ")";
    }
    if (const auto* cell = dynamic_cast<const YRichTextCell*>(&element))
        return "td(" + DescribeBlocks(*cell) + ")";
    if (dynamic_cast<const YRichTextLine*>(&element)) return "hline";
    if (dynamic_cast<const YRichTextRectangle*>(&element)) return "rect";
    if (dynamic_cast<const YRichTextIndicator*>(&element)) return "ind";
    if (dynamic_cast<const YRichTextImage*>(&element)) {
        const auto& image = static_cast<const YRichTextImage&>(element);
        return "img " + std::to_string(image.source) + " " + std::to_string(image.value);
    }
    if (const auto* container = dynamic_cast<const YRichTextContainer*>(&element))
        return DescribeBlocks(*container);
    return "?";
}

inline std::string Describe(const YRichTextDocument& document) {
    return DescribeBlocks(document);
}
