// Reads YBX documents from hostile bytes, under load limits that small
// inputs reach: each must either read or throw YException. A document that
// reads must write and read again to the very same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/YException.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"

namespace YBXReaderFuzzDetail {

// Load limits that an input of a few kilobytes passes.
constexpr YXMLLoadLimits kSmallLimits{4096, 16384};

void Write(const YXMLItem& item, YMemoryStream& stream) {
    YBXWriter writer(stream);
    writer.WriteDocument(item);
}

} // namespace YBXReaderFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace YBXReaderFuzzDetail;
    YMemoryStream input(const_cast<uint8_t*>(data), int64_t(size));
    YXMLItem item;
    try {
        YXMLLoadLimitsScope limits(kSmallLimits);
        YXMLDocument::ReadYBX(item, input);
    } catch (const YException&) {
        return 0;
    }
    // Names and values as read are what the writer reproduces exactly.
    YMemoryStream first;
    Write(item, first);
    YXMLItem again;
    first.Seek(0, 0);
    YXMLDocument::ReadYBX(again, first); // a YException here is a fault, and libFuzzer reports it
    YMemoryStream second;
    Write(again, second);
    if (first.GetSize() != second.GetSize() ||
        std::memcmp(first.GetData(), second.GetData(), size_t(first.GetSize())) != 0)
        std::abort();
    return 0;
}
