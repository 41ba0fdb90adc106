// Feeds hostile reply bytes through the HTTP client's status and header
// parser over a memory stream, as a server's reply would arrive, and looks up
// the headers a client asks for. Nothing may crash, hang or grow without
// bound; bad replies end in YException.
#include <cstddef>
#include <cstdint>

#include "core/YException.h"
#include "io/net/YHTTPStream.h"
#include "io/streams/YMemoryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YHTTPStream stream;
    YMemoryStream source(const_cast<uint8_t*>(data), int64_t(size));
    try {
        stream.ReadReplyHeader(source);
        (void)stream.GetSize();
        (void)stream.GetStatusLine();
        (void)stream.GetReplyHeader(YString("Location"));
    } catch (const YException&) {
    }
    try {
        // A second reply on the same stream replaces the first one's headers.
        stream.ReadReplyHeader(source);
        (void)stream.GetReplyHeader(YString("Content-Length"));
    } catch (const YException&) {
    }
    return 0;
}
