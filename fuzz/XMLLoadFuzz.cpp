// Loads item trees from hostile bytes in every form (compressed or plain
// YBX, compressed or plain XML text, "$" lines), leniently and strictly,
// under load limits that small inputs reach. The lenient load may throw only
// YException; a failed strict load must leave the old tree exactly as it
// was, and a tree that loaded strictly must save and load strictly again.
#include <cstdint>
#include <cstdlib>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"

namespace XMLLoadFuzzDetail {

// Keeps inflated output small, so that a hostile zlib stream cannot slow the run down.
constexpr int64_t kInflateLimit = 1 << 20;
// Load limits that a compressed input of a few kilobytes passes.
constexpr YXMLLoadLimits kSmallLimits{4096, 16384};

void BuildOld(YXMLItem& item) {
    item.SetName(YString("old"));
    YVariant value;
    value.SetInt(42);
    item.SetAttribute(YHashedString("keep"), value);
    item.AddSubItem(YString("child")).Value().SetText(YString("text"));
}

} // namespace XMLLoadFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace XMLLoadFuzzDetail;
    SetInflateLimit(kInflateLimit);
    YXMLItem item, old;
    BuildOld(item);
    BuildOld(old);
    {
        YXMLLoadLimitsScope limits(kSmallLimits);
        {
            YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
            YXMLItem lenient;
            try {
                YXMLDocument::Load(lenient, input);
            } catch (const YException&) {
            }
        }
        YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
        try {
            YXMLDocument::LoadStrict(item, input);
        } catch (const YException& e) {
            if (e.GetCode() != YException::kData || item.Compare(old) != 0) std::abort();
            return 0;
        }
    }
    for (bool compress : {false, true}) {
        YMemoryStream saved;
        YXMLDocument::Save(item, saved, compress);
        saved.Seek(0, 0);
        YXMLItem again;
        YXMLDocument::LoadStrict(again, saved); // a YException here is a fault, and libFuzzer reports it
    }
    return 0;
}
