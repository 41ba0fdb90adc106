/*
 * Sends an HTTP/1.0 request over a TCP stream, reads the reply header and follows redirects.
 * Opening a request sets the target and connects; SendRequest then writes the request, reads the
 * status and header lines, and either returns or takes the redirect's target, reconnects and goes
 * round again. The body bytes stay in the socket for the caller's Read. Reply headers are
 * collected through OnReplyHeader and sorted once the header is complete, and the binary search in
 * GetReplyHeader depends on that order. Request headers have to be added before SendRequest and
 * are sent again after a redirect.
 */
#include "io/net/YHTTPStream.h"

#include <algorithm>
#include <string>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "io/streams/ByteWriteBuffer.h"
#include "io/text/YTextEncoding.h"
#include "runtime/YFile.h"

namespace YHTTPStreamDetail {

constexpr char kHexDigits[] = "0123456789ABCDEF";

[[noreturn]] void ThrowReply(const char* message) {
    ThrowYException(YString::Static(message), YException::kHTTP);
}

// A carriage return or line feed in a field would let its text add lines to the request. The test
// refuses everything below 32, so a tab as well, and 127.
void CheckField(const YString& text) {
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (c < 32 || c == 127)
            ThrowYException(YString::Static("HTTP request field holds a control character."),
                            YException::kGeneral);
    }
}

// The predicate sees the whole character, but an escape holds just its low 8 bits: a space becomes
// "%20" and U+00E9 becomes "%E9".
YString PercentEncode(const YString& text, bool (*keep)(char16_t)) {
    YString result;
    result.Reserve(text.Length());
    for (int32_t i = 0; i < text.Length(); ++i) {
        const char16_t c = text[i];
        if (keep(c)) {
            result.Append(c);
        } else {
            result.Append(u'%');
            result.Append(char16_t(kHexDigits[(c >> 4) & 15]));
            result.Append(char16_t(kHexDigits[c & 15]));
        }
    }
    return result;
}

// An optional '-' and the decimal digits after it, up to the first other
// character; false when the value leaves [minimum, maximum].
bool ParseInteger(const YString& text, int64_t minimum, int64_t maximum, int64_t& value) {
    int32_t i = 0;
    const bool negative = text.At(0) == u'-';
    if (negative) ++i;
    value = 0;
    for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i] - u'0');
        // Testing at each digit stops a long number before it can overflow with the limits used in
        // this file. One past the maximum is let through for the final test to judge: with 65535,
        // "65537" stops here and "65536" fails below.
        if (value > maximum + 1) return false;
    }
    if (negative) value = -value;
    return value >= minimum && value <= maximum;
}

// Hash first (as unsigned numbers), then the names without case or accents:
// a total order, so sorting and binary search agree.
int32_t CompareKeys(const YHashedString& a, const YHashedString& b) noexcept {
    if (a.Hash() != b.Hash()) return a.Hash() < b.Hash() ? -1 : 1;
    return CompareTextNoCase(a.Text(), b.Text());
}

class NotByteOrderMark final : public YCharPredicate {
public:
    bool Test(char16_t c) const override { return c != 0xFEFF; }
};

// Reads one line through one-byte reads, so that no byte after the header
// leaves the source. A line ends at a line feed or a zero byte; carriage
// returns and byte-order marks are dropped. False when the data ended before
// the line's first byte.
bool ReadHeaderLine(YStream& source, YString& line) {
    std::string bytes;
    bool any = false;
    // Dropped carriage returns count as well (one more for the CR of CR LF),
    // so that a server sending nothing else cannot keep the reader busy.
    int32_t taken = 0;
    for (;;) {
        uint8_t byte = 0;
        if (source.Read(&byte, 1) < 1) break;
        // Set by a line end too, so a lone line feed returns true with an empty line, which marks
        // the end of the header for the caller. A line cut off by the end of the data is also
        // returned.
        any = true;
        if (byte == 10 || byte == 0) break;
        // The limit of 8192 plus 1 leaves room for a full line and its carriage return; an 8193rd
        // text byte fails at the second test instead.
        if (++taken > YHTTPStream::kMaxHeaderLineBytes + 1) ThrowReply("HTTP reply header line is too long.");
        if (byte == 13) continue;
        if (int32_t(bytes.size()) >= YHTTPStream::kMaxHeaderLineBytes)
            ThrowReply("HTTP reply header line is too long.");
        bytes.push_back(char(byte));
    }
    if (!any) return false;
    line = YString::FromUtf8(bytes);
    line.Filter(NotByteOrderMark());
    return true;
}

} // namespace YHTTPStreamDetail

// --- YAttributeArray ---

YXMLAttribute* YAttributeArray::Add(const YString& name, const YString& value) {
    YXMLAttribute* node = AllocateXMLAttribute();
    try {
        node->SetName(YHashedString().Assign(name));
        node->Value().SetText(value);
        Append(node);
    } catch (...) {
        // If the vector cannot grow, push_back leaves it unchanged, so the node is not in the
        // array and is released once, here, and not again by Clear.
        ReleaseXMLAttribute(node);
        throw;
    }
    return node;
}

void YAttributeArray::Append(YXMLAttribute* node) {
    nodes.push_back(node);
}

void YAttributeArray::Clear(bool detachOnly, bool freeArray) noexcept {
    if (!detachOnly)
        for (YXMLAttribute* node : nodes) ReleaseXMLAttribute(node);
    nodes.clear();
    if (freeArray) nodes.shrink_to_fit();
}

// --- Free functions ---

void ParseURL(const YString& url, YString& host, YString& path, uint16_t& port) {
    YString rest = url;
    const int32_t scheme = rest.FindNoCase(YString("://"), 0);
    if (scheme >= 0) rest = rest.Mid(scheme + 3, rest.Length());
    int32_t slash = -1;
    for (int32_t i = 0; i < rest.Length() && slash < 0; ++i)
        if (rest[i] == u'/') slash = i;
    if (slash >= 0) {
        host = rest.Mid(0, slash);
        path = rest.Mid(slash, rest.Length());
    } else {
        host = rest;
        path = YString("/");
    }
    port = 80;
    for (int32_t i = 0; i < host.Length(); ++i) {
        if (host[i] != u':') continue;
        // "h:" has no digits, which gives 0 and so port 80; "h:65536" and "h:-1" throw.
        int64_t value = 0;
        if (!YHTTPStreamDetail::ParseInteger(host.Mid(i + 1, host.Length()), 0, 65535, value))
            ThrowYException(YString::Static("Invalid port in URL."), YException::kGeneral);
        port = value == 0 ? 80 : uint16_t(value);
        host = host.Mid(0, i);
        break;
    }
}

YString ResolveRelativePath(const YString& basePath, const YString& relativePath) {
    // A location that starts at the root replaces the path (the framework's
    // CombinePath would append it to the base's directory).
    if (relativePath.At(0) == u'/' || relativePath.At(0) == u'\\') return relativePath;
    return YFile::CombinePath(YFile::GetDirectory(basePath), relativePath);
}

YString EncodeFormValue(const YString& text) {
    return YHTTPStreamDetail::PercentEncode(text, [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

YString EncodePath(const YString& text) {
    // As a signed byte 0x80-0xFF is negative, so one comparison rules out both ranges. '%', '/'
    // and '?' pass, so an already encoded path is not encoded twice and a query inside a
    // redirect's location survives.
    return YHTTPStreamDetail::PercentEncode(text, [](char16_t c) { return int8_t(uint8_t(c)) > 32; });
}

// --- YHTTPStream ---

void YHTTPStream::OnReplyHeader(const YString& name, const YString& value) {
    // An override that does not call this keeps the header from GetReplyHeader, and SendRequest
    // looks up "Location" there.
    replyHeaders.Add(name, value);
}

void YHTTPStream::Open(const YString& newHost, const YString& newPath, uint16_t newPort) {
    status = -1;
    host = newHost;
    const int32_t slashes = host.FindNoCase(YString("//"), 0);
    if (slashes > 0) host = host.Mid(slashes + 2, host.Length());
    path = newPath;
    port = newPort;
    YHTTPStreamDetail::CheckField(host);
    YHTTPStreamDetail::CheckField(path);
    YHTTPStreamDetail::CheckField(query);
    ConnectToHost();
}

void YHTTPStream::ConnectToHost() {
    Create();
    uint32_t address = 0;
    if (ParseDottedAddress(address, host))
        remote.FromName(host);
    else
        remote.FromAddress(address, 0);
    Connect(port);
}

void YHTTPStream::OpenPost(const YString& newHost, const YString& newPath, const YAttributeArray* fields,
                           uint16_t newPort) {
    method = kPost;
    query = YString();
    Open(newHost, newPath, newPort);
    body.FreeStorage();
    // Without fields the POST goes out with an empty body and "Content-Length: 0".
    if (!fields) return;
    // Fields a = "1 2" and b = "x&y" give "a=1%202&b=x%26y"; the encoding keeps separators
    // distinct from the same characters inside a value.
    YString text;
    for (int32_t i = 0; i < fields->GetCount(); ++i) {
        const YXMLAttribute* field = (*fields)[i];
        if (i > 0) text.Append(u'&');
        text.Append(EncodeFormValue(YString(field->GetName().Text())));
        text.Append(u'=');
        text.Append(EncodeFormValue(field->GetValue().GetString()));
    }
    // Only ASCII remains after the encoding.
    const std::string bytes = text.ToUtf8();
    body.Write(bytes.data(), int64_t(bytes.size()));
}

void YHTTPStream::OpenGet(const YString& newHost, const YString& newPath, const YString& newQuery,
                          uint16_t newPort) {
    method = kGet;
    query = newQuery;
    body.FreeStorage();
    Open(newHost, newPath, newPort);
}

void YHTTPStream::WriteRequest() {
    // Open has checked these three, but a redirect replaces the path with text from the reply, and
    // request headers may be added after opening. Doing it before the first line is written means
    // that a refused field leaves nothing half sent.
    YHTTPStreamDetail::CheckField(host);
    YHTTPStreamDetail::CheckField(path);
    YHTTPStreamDetail::CheckField(query);
    for (int32_t i = 0; i < requestHeaders.GetCount(); ++i) {
        YHTTPStreamDetail::CheckField(YString(requestHeaders[i]->GetName().Text()));
        YHTTPStreamDetail::CheckField(requestHeaders[i]->GetValue().GetString());
    }
    const YTextEncoding* utf8 = YTextEncoding::Find(YString("utf-8"));
    uint8_t block[1024];
    ByteWriteBuffer writer(*this, block, sizeof block, true);
    auto line = [&](const char* format, const YString& first, const YString& second = YString()) {
        YFormatter formatter{YString::ConstructAnsi(format)};
        formatter.AddText(first).AddText(second);
        utf8->WriteText(writer, formatter.GetResult());
        writer.Append("\r\n", 2);
    };
    if (method == kPost) {
        line("POST {0} HTTP/1.0", EncodePath(path));
        line("Content-Type: application/x-www-form-urlencoded", YString());
        line("Content-Length: {0}", YString::FromInteger(body.GetSize()));
    } else {
        YString target = EncodePath(path);
        if (!query.IsEmpty()) {
            target.Append(u'?');
            // The query is sent as given, without percent-encoding. Path "/a b" with query "q=1"
            // gives "GET /a%20b?q=1 HTTP/1.0".
            target.Append(query);
        }
        line("GET {0} HTTP/1.0", target);
    }
    line("Host: {0}:{1}", host, YString::FromInteger(port));
    line("Connection: Close", YString());
    for (int32_t i = 0; i < requestHeaders.GetCount(); ++i)
        line("{0}: {1}", YString(requestHeaders[i]->GetName().Text()),
             requestHeaders[i]->GetValue().GetString());
    writer.Append("\r\n", 2);
    // The body goes straight to the stream, past this writer, so the buffered header has to be out
    // first.
    writer.Flush();
    if (body.GetSize() > 0) {
        // Writing the body moved its position, and a redirected POST sends the same body again, so
        // each send starts from the first byte.
        body.Seek(0, 0);
        body.CopyTo(*this, body.GetSize());
    }
}

void YHTTPStream::ReadReplyHeader(YStream& source) {
    replyHeaders.Clear(false, false);
    status = -1;
    statusLine = YString();
    contentLength = 0;
    YString line;
    if (!YHTTPStreamDetail::ReadHeaderLine(source, line))
        YHTTPStreamDetail::ThrowReply("Invalid HTTP reply header.");
    int32_t space = -1;
    for (int32_t i = 0; i < line.Length() && space < 0; ++i)
        if (line[i] == u' ') space = i;
    if (space < 0) YHTTPStreamDetail::ThrowReply("Invalid HTTP reply header line.");
    int64_t code = 0;
    // "HTTP/1.0 200 OK" has its first space at index 8, so the three characters from index 9 give
    // 200. Three characters cannot leave the range -99 to 999, so the result is not tested; text
    // without digits gives 0.
    YHTTPStreamDetail::ParseInteger(line.Mid(space + 1, 3), -99, 999, code);
    status = int32_t(code);
    statusLine = line;
    statusLine.TrimLeft();
    statusLine.TrimRight();

    for (int32_t lines = 0;; ++lines) {
        if (!YHTTPStreamDetail::ReadHeaderLine(source, line))
            YHTTPStreamDetail::ThrowReply("YHTTPStream reading HTTP reply header.");
        if (line.IsEmpty()) break;
        // Tested after the empty line, so 100 headers and the closing line pass while a 101st
        // header throws.
        if (lines >= kMaxHeaderLines) YHTTPStreamDetail::ThrowReply("HTTP reply has too many header lines.");
        int32_t colon = -1;
        for (int32_t i = 0; i < line.Length() && colon < 0; ++i)
            if (line[i] == u':') colon = i;
        if (colon < 0) YHTTPStreamDetail::ThrowReply("YHTTPStream invalid HTTP reply header line.");
        YString name = line.Mid(0, colon), value = line.Mid(colon + 1, line.Length());
        name.TrimLeft();
        name.TrimRight();
        value.TrimLeft();
        value.TrimRight();
        OnReplyHeader(name, value);
        if (CompareTextNoCase(name, YString("Content-length")) == 0) {
            // Only a plain decimal number is a length; a sign, other
            // characters or a size past the limit make the reply invalid.
            bool digits = !value.IsEmpty();
            for (int32_t i = 0; i < value.Length(); ++i)
                digits = digits && value[i] >= u'0' && value[i] <= u'9';
            int64_t length = 0;
            if (!digits || !YHTTPStreamDetail::ParseInteger(value, 0, kMaxContentLength, length))
                YHTTPStreamDetail::ThrowReply("Invalid HTTP content length.");
            contentLength = length;
        }
    }
    // Stable, so headers of the same name keep their order of arrival and GetReplyHeader finds the
    // one that came first. Both must compare with CompareKeys, or the search would miss entries.
    std::stable_sort(replyHeaders.GetData(), replyHeaders.GetData() + replyHeaders.GetCount(),
                     [](const YXMLAttribute* a, const YXMLAttribute* b) {
                         return YHTTPStreamDetail::CompareKeys(a->GetName(), b->GetName()) < 0;
                     });
}

YString YHTTPStream::GetReplyHeader(const YString& name) const {
    YHashedString key;
    key.Assign(name);
    YXMLAttribute* const* first = replyHeaders.GetData();
    YXMLAttribute* const* last = first + replyHeaders.GetCount();
    YXMLAttribute* const* found =
        std::lower_bound(first, last, key, [](const YXMLAttribute* node, const YHashedString& k) {
            return YHTTPStreamDetail::CompareKeys(node->GetName(), k) < 0;
        });
    // lower_bound stops at the first key not below the wanted one, which may be a different name,
    // hence the second comparison.
    if (found == last || YHTTPStreamDetail::CompareKeys((*found)->GetName(), key) != 0)
        YHTTPStreamDetail::ThrowReply("Requested HTTP header not found.");
    return (*found)->GetValue().GetString();
}

bool YHTTPStream::TakeRedirect(const YString& location) {
    const int32_t scheme = location.FindNoCase(YString("://"), 0);
    if (scheme < 0) {
        path = ResolveRelativePath(path, location);
    } else {
        YString newHost, newPath;
        uint16_t newPort = 80;
        ParseURL(location, newHost, newPath, newPort);
        if (CompareTextNoCase(location.Mid(0, scheme), YString("http")) != 0 ||
            CompareTextNoCase(newHost, host) != 0 || newPort != port)
            return false;
        path = newPath;
    }
    // The old query belonged to the old target; a query in the new location is already part of the
    // path.
    query = YString();
    ConnectToHost();
    return true;
}

bool YHTTPStream::SendRequest(int32_t redirects) {
    if (method != kGet && method != kPost) return false;
    redirects = std::clamp(redirects, 0, kMaxRedirects);
    for (;;) {
        WriteRequest();
        // Set anew in each round, so the reply after a redirect gets the full time again.
        SetReceiveDeadline(headerDeadline, 0, "Timed out before the whole HTTP reply header arrived.");
        ReadReplyHeader(*this);
        // The order of the tests matters, since TakeRedirect reconnects. With no redirects left,
        // "Location" is not looked up and the 3xx reply makes the result false; with some left, a
        // 3xx reply without that header throws from GetReplyHeader.
        if (redirects > 0 && status >= 300 && status <= 399 &&
            TakeRedirect(GetReplyHeader(YString("Location")))) {
            --redirects;
            continue;
        }
        // Replaces the header deadline before the caller reads the body, also when the status is
        // an error, as such replies can have a body too.
        SetReceiveDeadline(bodyDeadline, bodyMinimumRate,
                           "Timed out before the whole HTTP reply body arrived.");
        return status >= 200 && status <= 299;
    }
}
