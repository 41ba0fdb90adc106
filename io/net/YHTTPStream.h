#pragma once
#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/YString.h"
#include "io/net/YSocketStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/xml/YXMLItem.h"

// A growable array of attribute nodes (a name key and a value, from the
// process-wide attribute pool): HTTP request headers, reply headers and form
// fields. Owns its nodes.
// Threads: one thread at a time; the pool has its own lock.
class YAttributeArray {
public:
    YAttributeArray() = default;
    YAttributeArray(const YAttributeArray&) = delete;
    YAttributeArray& operator=(const YAttributeArray&) = delete;
    ~YAttributeArray() { Clear(false, true); }

    // Appends a node with the name and the value as text; returns it.
    YXMLAttribute* Add(const YString& name, const YString& value);
    // Appends a node taken from the pool; the array owns it from now on.
    void Append(YXMLAttribute* node);
    // detachOnly: forget the nodes (their holder keeps them); otherwise
    // release them to the pool. freeArray: free the pointer storage too.
    void Clear(bool detachOnly, bool freeArray) noexcept;

    int32_t GetCount() const noexcept { return int32_t(nodes.size()); }
    YXMLAttribute* operator[](int32_t index) const noexcept { return nodes[size_t(index)]; }
    YXMLAttribute** GetData() noexcept { return nodes.data(); }
    YXMLAttribute* const* GetData() const noexcept { return nodes.data(); }

private:
    std::vector<YXMLAttribute*> nodes;
};

// The framework's HTTP/1.0 client over a TCP client stream: one request
// (form-encoded POST, or GET) per stream, "Connection: Close", lines ended
// with CR LF; the reply's status line and header are read one byte at a time,
// so the body stays in the socket for Read. No proxy, cookie, chunked
// transfer, compression or TLS. Reply bytes are only ever data.
// Outside input is bounded: redirects are followed only to http on the same
// host and port and at most kMaxRedirects times (so a POST body never goes to
// another host); each reply's headers replace the previous reply's; header
// lines and their number are limited; Content-Length must be a plain number
// up to kMaxContentLength. Control characters in the host, path, query and
// request header fields are refused before anything is sent. Besides the
// per-receive time-out, the whole reply header and the body each have a
// deadline, so that a server trickling bytes cannot hold the caller for long.
// Threads: one thread from opening to destruction; every call blocks.
class YHTTPStream : public YTCPClientStream {
public:
    static constexpr int32_t kMaxRedirects = 10;
    // Bytes of one status or header line, line end excluded; the carriage
    // returns that the reader drops count too.
    static constexpr int32_t kMaxHeaderLineBytes = 8192;
    static constexpr int32_t kMaxHeaderLines = 100;
    static constexpr int64_t kMaxContentLength = int64_t(1) << 30;
    // Milliseconds for the whole reply header, from the request sent: a
    // real header comes in one round trip, so this is far above its needs.
    static constexpr int32_t kDefaultHeaderDeadline = 30000;
    // The body may take this many milliseconds after the header plus one
    // second for every kDefaultBodyMinimumRate bytes: any real link keeps
    // ahead of that rate (a modem's 5 KiB/s too), so a body is never cut for
    // its size, while a server trickling slower is cut off after about the
    // fixed part.
    static constexpr int32_t kDefaultBodyDeadline = 30000;
    static constexpr int32_t kDefaultBodyMinimumRate = 1024;

    YHTTPStream() = default;

    // The reply's content length (0 without a Content-Length header).
    int64_t GetSize() override { return contentLength; }
    // Called for every reply header line; appends the name and value to the
    // reply headers.
    virtual void OnReplyHeader(const YString& name, const YString& value);

    // Prepares a POST request to host (a leading "scheme//" is dropped) and
    // connects. The body is the fields as "name=value" pairs joined by "&",
    // names and values percent-encoded (EncodeFormValue).
    void OpenPost(const YString& newHost, const YString& newPath, const YAttributeArray* fields,
                  uint16_t newPort);
    // Prepares a GET request (query appended after "?" unless empty) and connects.
    void OpenGet(const YString& newHost, const YString& newPath, const YString& newQuery, uint16_t newPort);
    // Sends the request and reads the reply header, following up to
    // min(redirects, kMaxRedirects) "Location" redirects of 3xx replies.
    // True when the final status is 200 to 299; a redirect that is not
    // followed leaves its 3xx reply as the result. Throws the 512 errors of
    // the socket, "Timed out before the whole HTTP reply header arrived."
    // (code 512), "HTTP request field holds a control character." (code 0),
    // and the 513 reply errors of ReadReplyHeader and GetReplyHeader. From
    // its return on, Read throws "Timed out before the whole HTTP reply body
    // arrived." (code 512) past the body deadline.
    bool SendRequest(int32_t redirects);
    // Milliseconds that each reply header may take from its request sent; at least 1.
    void SetHeaderDeadline(int32_t milliseconds) noexcept { headerDeadline = std::max(milliseconds, 1); }
    // Milliseconds that the body may take after the header, plus one second
    // for every minimumBytesPerSecond bytes read (no such part with 0).
    void SetBodyDeadline(int32_t milliseconds, int32_t minimumBytesPerSecond) noexcept {
        bodyDeadline = std::max(milliseconds, 1);
        bodyMinimumRate = std::max(minimumBytesPerSecond, 0);
    }
    // The value of the last reply's first header with that name (compared
    // without case or accents). Throws "Requested HTTP header not found." (code 513).
    YString GetReplyHeader(const YString& name) const;

    // Reads one reply's status line and header lines from source (the stream
    // itself when talking to a server) up to the empty line, replacing the
    // status, status line, content length and reply headers. Throws (code
    // 513) "Invalid HTTP reply header." without a status line, "Invalid HTTP
    // reply header line." when it has no space, "YHTTPStream reading HTTP
    // reply header." when the data end before the empty line, "YHTTPStream
    // invalid HTTP reply header line." for a line without ':', "HTTP reply
    // header line is too long.", "HTTP reply has too many header lines." and
    // "Invalid HTTP content length.".
    void ReadReplyHeader(YStream& source);

    YAttributeArray& RequestHeaders() noexcept { return requestHeaders; }
    const YAttributeArray& GetReplyHeaders() const noexcept { return replyHeaders; }
    // -1 before a reply.
    int32_t GetStatus() const noexcept { return status; }
    const YString& GetStatusLine() const noexcept { return statusLine; }
    const YString& GetHost() const noexcept { return host; }
    const YString& GetPath() const noexcept { return path; }

private:
    enum Method : int32_t { kGet = 0, kPost = 1 };

    // Takes host (without a leading "scheme//"), path, port; refuses
    // control characters; resolves and connects.
    void Open(const YString& newHost, const YString& newPath, uint16_t newPort);
    // Closes any socket, resolves the host and connects to the port.
    void ConnectToHost();
    void WriteRequest();
    // Takes a redirect's location as the next target; false when it is not
    // followed (another scheme, host or port).
    bool TakeRedirect(const YString& location);

    YAttributeArray requestHeaders;
    YAttributeArray replyHeaders;
    YString host;
    YString path;
    YString query;
    YMemoryStream body;
    int64_t contentLength = 0;
    int32_t status = -1;
    YString statusLine;
    int32_t method = kGet;
    int32_t headerDeadline = kDefaultHeaderDeadline;
    int32_t bodyDeadline = kDefaultBodyDeadline;
    int32_t bodyMinimumRate = kDefaultBodyMinimumRate;
};

// Splits an absolute URL: anything up to "://" is dropped; host = the text
// before the first '/', path = the rest ("/" when there is none); a ':' in
// the host ends it and gives the port (80 when absent or 0). Throws "Invalid
// port in URL." (code 0) for a port that is negative or above 65535.
void ParseURL(const YString& url, YString& host, YString& path, uint16_t& port);
// The relative path taken against the directory of the base path; a path
// that starts with '/' or '\' is returned as it is.
YString ResolveRelativePath(const YString& basePath, const YString& relativePath);
// Every character other than an ASCII letter or digit becomes "%" and two
// upper-case hexadecimal digits of its low 8 bits.
YString EncodeFormValue(const YString& text);
// Characters whose low 8 bits are 0x00-0x20 or 0x80-0xFF become "%" and two
// upper-case hexadecimal digits of those bits; the others stay.
YString EncodePath(const YString& text);
