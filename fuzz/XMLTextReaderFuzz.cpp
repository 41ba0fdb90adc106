// Reads hostile bytes as XML text, under load limits that small inputs
// reach: every input must either read or throw YException. A tree that was
// read must survive writing in both layouts and reading again unchanged.
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"

namespace XMLTextReaderFuzzDetail {

// Load limits that an input of a few kilobytes passes.
constexpr YXMLLoadLimits kSmallLimits{4096, 16384};

// A prolog may switch to UTF-16, whose lone surrogates have no UTF-8 form
// (they are written as '?') and whose U+FEFF the UTF-8 line reader drops;
// trees holding them cannot come back unchanged.
bool HasUnwritable(const YString& text) noexcept {
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c == 0xFEFF) return true;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.Length() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            return true;
    }
    return false;
}

bool CanRoundTrip(YXMLItem& root) {
    YXMLTreeIterator walk;
    walk.Start(root);
    while (walk.Next()) {
        const YXMLItem& item = *walk.Current();
        if (HasUnwritable(item.GetName()) || HasUnwritable(item.GetValue().GetString())) return false;
        for (const YXMLAttribute* node = item.GetAttributes().GetFirst(); node; node = node->next)
            if (HasUnwritable(YString(node->GetName().Text())) || HasUnwritable(node->GetValue().GetString()))
                return false;
    }
    return true;
}

// Names, attributes in order and values as texts, compared exactly.
bool SameTree(const YXMLItem& first, const YXMLItem& second) {
    if (!(first.GetName() == second.GetName()) ||
        !(first.GetValue().GetString() == second.GetValue().GetString()) ||
        first.GetAttributeCount() != second.GetAttributeCount() ||
        first.GetSubItemCount() != second.GetSubItemCount())
        return false;
    const YXMLAttribute* a = first.GetAttributes().GetFirst();
    const YXMLAttribute* b = second.GetAttributes().GetFirst();
    for (; a && b; a = a->next, b = b->next)
        if (!(a->GetName().Text() == b->GetName().Text()) ||
            !(a->GetValue().GetString() == b->GetValue().GetString()))
            return false;
    const YXMLItem* x = first.GetFirstSubItem();
    const YXMLItem* y = second.GetFirstSubItem();
    for (; x && y; x = x->GetNext(), y = y->GetNext())
        if (!SameTree(*x, *y)) return false;
    return true;
}

void CheckRewrite(YXMLItem& tree) {
    if (!CanRoundTrip(tree)) return;
    for (bool compact : {false, true}) {
        YMemoryStream text;
        YXMLDocument::WriteXMLText(tree, text, false, compact);
        text.Seek(0, 0);
        YXMLItem again;
        YXMLDocument::ReadXMLText(again, text);
        if (!SameTree(tree, again)) std::abort();
    }
}

} // namespace XMLTextReaderFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YMemoryStream stream(const_cast<uint8_t*>(data), int64_t(size));
    YXMLItem tree;
    try {
        YXMLLoadLimitsScope limits(XMLTextReaderFuzzDetail::kSmallLimits);
        YXMLDocument::ReadXMLText(tree, stream);
    } catch (const YException&) {
        return 0;
    }
    // A tree that was read without an error must write and read back alike.
    XMLTextReaderFuzzDetail::CheckRewrite(tree);
    return 0;
}
