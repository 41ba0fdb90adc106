/*
 * Checks YHTTPStream and its URL and encoding helpers, partly on replies held in memory and partly
 * against a small server on the loopback interface. A networked test gives the server its canned
 * replies, points a stream at the server's port, and then compares the recorded requests byte for
 * byte. The server works on its own thread without a lock; asking for its requests joins that
 * thread, so this has to come after the client has done its part. Time-outs and deadlines are
 * tested with replies that stay silent or trickle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/net/YHTTPStream.h"
#include "io/streams/YMemoryStream.h"
#include "platform/Sockets.h"
#include "testing/YExpectThrows.h"

namespace YHTTPStreamTestsDetail {

// Reply text that makes the server keep the connection open without
// answering until the client has gone.
const std::string kSilent = "<silent>";
// In a reply, the text after this mark is sent one byte every 20 ms.
const std::string kTrickle = "<trickle>";

// A small HTTP server on 127.0.0.1 at a port the system chooses: for each
// canned reply it accepts one connection on its thread, reads the request
// whole (the header, then Content-Length bytes of body), records its bytes,
// sends the reply ("{port}" replaced by the server's port; what follows
// kTrickle slowly, until the client has gone) and closes.
// Declare it before the client streams, so that they close first.
class LoopbackHTTPServer {
public:
    explicit LoopbackHTTPServer(std::vector<std::string> replies) : replies(std::move(replies)) {
        // Listening starts before the thread does, so the port is known and a client may connect
        // as soon as the constructor returns.
        listener = ListenOnLoopback(port);
        EXPECT_NE(listener, kInvalidSocket);
        thread = std::thread([this] { Run(); });
    }
    ~LoopbackHTTPServer() {
        // The thread uses listener until Run returns, so the join has to come before the close. It
        // is skipped when Requests has already joined.
        if (thread.joinable()) thread.join();
        CloseSocket(listener);
    }
    uint16_t Port() const { return port; }
    std::string PortText() const { return std::to_string(port); }
    // The requests received, in order; joins the server thread.
    const std::vector<std::string>& Requests() {
        // After the join Run can no longer append, so the caller can read the vector without a
        // lock. The call blocks until the replies are served or an accept fails; a second call
        // returns at once.
        if (thread.joinable()) thread.join();
        return requests;
    }

private:
    void Run() {
        // A copy, because the port and the trickle mark are edited in the text before it is sent.
        for (std::string reply : replies) {
            const SocketHandle client = AcceptConnection(listener, 5000);
            // A failed accept ends the whole run, so the replies after it are not served.
            if (client == kInvalidSocket) return;
            requests.push_back(ReadRequest(client));
            if (reply == kSilent) {
                char buffer[256];
                // Discards whatever arrives and leaves when the client closes, or when the
                // server's own receive limit passes without data.
                while (ReceiveSocket(client, buffer, sizeof buffer, 5000) > 0) {
                }
            } else {
                // Replaces each occurrence in turn; the mark is 6 characters long, and digits
                // can't form a new one, so the loop ends.
                for (size_t at = reply.find("{port}"); at != std::string::npos; at = reply.find("{port}"))
                    reply.replace(at, 6, PortText());
                // Searched after the port has been filled in, since that shifts later positions.
                // Once the mark is erased, this is the index of the first slow byte. Without a
                // mark it stays npos, which sent never reaches, so the whole reply goes out at
                // full speed.
                const size_t trickle = reply.find(kTrickle);
                if (trickle != std::string::npos) reply.erase(trickle, kTrickle.size());
                size_t sent = 0;
                while (sent < reply.size()) {
                    size_t chunk = reply.size() - sent;
                    if (sent >= trickle) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(20));
                        chunk = 1;
                    } else {
                        // Stops the fast part exactly at the first slow byte, so that none of the
                        // slow text goes out with it.
                        chunk = std::min(chunk, trickle - sent);
                    }
                    const int64_t result = SendSocket(client, reply.data() + sent, chunk, 5000);
                    // A failed send means that the client has gone, which is how a trickled reply
                    // ends early.
                    if (result <= 0) break;
                    sent += size_t(result);
                }
            }
            CloseSocket(client);
        }
    }

    static std::string ReadRequest(SocketHandle client) {
        std::string request;
        // While the end of the header has not been seen, npos keeps the size check below false, so
        // reading goes on.
        size_t needed = std::string::npos;
        char buffer[4096];
        while (request.size() < 1000000) {
            if (needed == std::string::npos) {
                const size_t end = request.find("\r\n\r\n");
                if (end != std::string::npos) {
                    needed = end + 4;
                    // The name and its blank are 16 characters, hence the offset below. A match
                    // after the end of the header belongs to the body and is ignored. For a body
                    // of 24 bytes, needed becomes end + 4 + 24.
                    const size_t length = request.find("Content-Length: ");
                    if (length != std::string::npos && length < end)
                        needed += std::stoul(request.substr(length + 16));
                }
            }
            if (request.size() >= needed) break;
            const int64_t got = ReceiveSocket(client, buffer, sizeof buffer, 5000);
            // A client that closes early leaves what it sent so far, which is an empty string if
            // it sent nothing.
            if (got <= 0) break;
            request.append(buffer, size_t(got));
        }
        return request;
    }

    std::vector<std::string> replies;
    std::vector<std::string> requests;
    SocketHandle listener = kInvalidSocket;
    uint16_t port = 0;
    std::thread thread;
};

std::string ReadBody(YHTTPStream& stream) {
    std::string body;
    char buffer[256];
    for (;;) {
        const int64_t got = stream.Read(buffer, sizeof buffer);
        if (got > 0) body.append(buffer, size_t(got));
        // Read fills the buffer unless the data ends, so a count below 256, including -1, finishes
        // the body. A body of exactly 256 bytes takes one more Read to find its end.
        if (got < int64_t(sizeof buffer)) return body;
    }
}

YString Text(const char* utf8) {
    return YString::FromUtf8(utf8);
}

TEST(YHTTPStreamTests, ParseURLSplitsHostPathAndPort) {
    struct Case {
        const char* url;
        const char* host;
        const char* path;
        uint16_t port;
    };
    for (const Case& c :
         {Case{"http://name:8080/a/b", "name", "/a/b", 8080}, Case{"HTTP://name/a", "name", "/a", 80},
          Case{"name", "name", "/", 80}, Case{"name:0/x", "name", "/x", 80},
          Case{"name:/x", "name", "/x", 80}, Case{"x://h:65535", "h", "/", 65535}}) {
        YString host, path;
        // Starts at neither the default nor an expected port, so the cases that expect 80 prove
        // that ParseURL writes it.
        uint16_t port = 1;
        ParseURL(Text(c.url), host, path, port);
        EXPECT_EQ(host, c.host) << c.url;
        EXPECT_EQ(path, c.path) << c.url;
        EXPECT_EQ(port, c.port) << c.url;
    }
    // 65536 is one above the highest port, and the long run of nines overflows 64 bits; both must
    // be refused and not wrap round to some valid port.
    for (const char* url : {"http://h:65536/", "http://h:-1/", "h:99999999999999999999"}) {
        YString host, path;
        uint16_t port = 0;
        ExpectThrows([&] { ParseURL(Text(url), host, path, port); }, "Invalid port in URL.", 0);
    }
}

TEST(YHTTPStreamTests, PathsAndFormValuesArePercentEncoded) {
    EXPECT_EQ(ResolveRelativePath(Text("/dir/page"), Text("next")), "/dir/next");
    EXPECT_EQ(ResolveRelativePath(Text("/dir/page"), Text("/top")), "/top");
    EXPECT_EQ(EncodeFormValue(Text("a b&c")), "a%20b%26c");
    // The character U+00E9 becomes the single byte %E9, not its two UTF-8 bytes. The marks - _ . ~
    // are encoded too, while the digits and letters stay.
    EXPECT_EQ(EncodeFormValue(Text("\xC3\xA9-_.~0Az")), "%E9%2D%5F%2E%7E0Az");
    // Unlike a form value, a path keeps ? = and &, so a query in it still works.
    EXPECT_EQ(EncodePath(Text("/a b?c=d&e")), "/a%20b?c=d&e");
    EXPECT_EQ(EncodePath(Text("/\xC3\xA9\x7F")), "/%E9\x7F");
    // A character above U+00FF whose low 8 bits are above 32 stays.
    EXPECT_EQ(EncodePath(Text("/\xC5\x81")), Text("/\xC5\x81"));
}

// The reply header parser over memory, as the fuzz target drives it.
TEST(YHTTPStreamTests, ReplyHeadersAreParsedAndBounded) {
    struct Case {
        std::string reply;
        const char* error;
    };
    const std::string longLine = "X: " + std::string(YHTTPStream::kMaxHeaderLineBytes, 'a') + "\r\n";
    std::string manyLines;
    // Running up to and including the limit makes one header line too many.
    for (int i = 0; i <= YHTTPStream::kMaxHeaderLines; ++i) {
        manyLines += 'H';
        manyLines += std::to_string(i);
        manyLines += ": v\r\n";
    }
    // Each reply breaks one rule and must fail with its own message. The last content length,
    // 1073741825, is one above the largest accepted value, which the reply at the end of this test
    // uses.
    for (const Case& c :
         {Case{"", "Invalid HTTP reply header."},
          Case{"HTTP/1.0200OK\r\n\r\n", "Invalid HTTP reply header line."},
          Case{"HTTP/1.0 200 OK\r\nNo colon\r\n\r\n", "YHTTPStream invalid HTTP reply header line."},
          Case{"HTTP/1.0 200 OK\r\nA: b\r\n", "YHTTPStream reading HTTP reply header."},
          Case{"HTTP/1.0 200 OK\r\n" + longLine + "\r\n", "HTTP reply header line is too long."},
          // Dropped carriage returns count, so a server cannot stall the reader with them.
          Case{"HTTP/1.0 200 OK\r\n" + std::string(YHTTPStream::kMaxHeaderLineBytes + 2, '\r') + "\n\r\n",
               "HTTP reply header line is too long."},
          Case{"HTTP/1.0 200 OK\r\n" + manyLines + "\r\n", "HTTP reply has too many header lines."},
          Case{"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", "Invalid HTTP content length."},
          Case{"HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\n", "Invalid HTTP content length."},
          Case{"HTTP/1.0 200 OK\r\nContent-Length:\r\n\r\n", "Invalid HTTP content length."},
          Case{"HTTP/1.0 200 OK\r\ncontent-length: 99999999999999999999\r\n\r\n",
               "Invalid HTTP content length."},
          Case{"HTTP/1.0 200 OK\r\nContent-Length: 1073741825\r\n\r\n", "Invalid HTTP content length."}}) {
        // The stream is never opened here: ReadReplyHeader takes its bytes from the source it is
        // given, so the parser runs without a socket.
        YHTTPStream stream;
        YMemoryStream source(const_cast<char*>(c.reply.data()), int64_t(c.reply.size()));
        ExpectThrows([&] { stream.ReadReplyHeader(source); }, c.error, 513);
    }

    // A line of the longest length still reads with its CR LF.
    const std::string longest = "X: " + std::string(YHTTPStream::kMaxHeaderLineBytes - 3, 'a');
    // The prefix of 3 and the kMaxHeaderLineBytes - 3 letters make exactly the limit, so the line
    // end must not count against it.
    const std::string full = "HTTP/1.0 200 OK\r\n" + longest + "\r\n\r\n";
    YHTTPStream longReply;
    YMemoryStream longSource(const_cast<char*>(full.data()), int64_t(full.size()));
    longReply.ReadReplyHeader(longSource);
    EXPECT_EQ(longReply.GetReplyHeader(Text("X")).Length(), YHTTPStream::kMaxHeaderLineBytes - 3);

    // Packs the tolerated oddities into one reply: a UTF-8 byte order mark, a blank after the
    // status text, names in mixed case, blanks around a value, a line ending in a bare line feed,
    // and a repeated header. The checks below expect x-A to be "1", so the first of two equal
    // names wins.
    const std::string reply =
        "\xEF\xBB\xBFHTTP/1.1 404 Not Found \r\nCONTENT-LENGTH: 1073741824\r\nx-a:  1 \r\n"
        "X-A: 2\nServer: test\r\n\r\nbody";
    YHTTPStream stream;
    YMemoryStream source(const_cast<char*>(reply.data()), int64_t(reply.size()));
    stream.ReadReplyHeader(source);
    EXPECT_EQ(stream.GetStatus(), 404);
    EXPECT_EQ(stream.GetStatusLine(), "HTTP/1.1 404 Not Found");
    EXPECT_EQ(stream.GetSize(), YHTTPStream::kMaxContentLength);
    EXPECT_EQ(stream.GetReplyHeader(Text("x-A")), "1");
    EXPECT_EQ(stream.GetReplyHeader(Text("server")), "test");
    ExpectThrows([&] { stream.GetReplyHeader(Text("Location")); }, "Requested HTTP header not found.", 513);
    // The body stays in the source.
    EXPECT_EQ(source.GetPosition(), int64_t(reply.size()) - 4);
}

TEST(YHTTPStreamTests, GetSendsTheExactRequestAndLeavesTheBody) {
    LoopbackHTTPServer server({"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello"});
    // Lives outside the inner scope because the stream is closed there before the recorded
    // requests are examined.
    std::string body;
    {
        YHTTPStream stream;
        // The path is given unencoded and gets encoded, while the query is joined on with a
        // question mark and keeps its = and & as they are.
        stream.OpenGet(Text("127.0.0.1"), Text("/a b/\xC3\xA9"), Text("x=1&y=2"), server.Port());
        // Extra headers go in between opening and sending; the status stays -1 until a reply has
        // been read.
        stream.RequestHeaders().Add(Text("X-Test"), Text("yes"));
        EXPECT_EQ(stream.GetStatus(), -1);
        EXPECT_TRUE(stream.SendRequest(0));
        EXPECT_EQ(stream.GetStatus(), 200);
        EXPECT_EQ(stream.GetStatusLine(), "HTTP/1.0 200 OK");
        EXPECT_EQ(stream.GetSize(), 5);
        EXPECT_EQ(stream.GetReplyHeader(Text("content-length")), "5");
        body = ReadBody(stream);
        // ReadBody asks for 256 bytes and gets 5, so the read runs on into the server's close,
        // which sets the flag.
        EXPECT_TRUE(stream.IsDisconnected());
    }
    EXPECT_EQ(body, "hello");
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0], "GET /a%20b/%E9?x=1&y=2 HTTP/1.0\r\nHost: 127.0.0.1:" +
                                        server.PortText() + "\r\nConnection: Close\r\nX-Test: yes\r\n\r\n");
}

TEST(YHTTPStreamTests, PostSendsEncodedFormFields) {
    LoopbackHTTPServer server({"HTTP/1.0 201 Created\r\n\r\n"});
    {
        YAttributeArray fields;
        fields.Add(Text("x"), Text("1"));
        fields.Add(Text("y"), Text("a b"));
        // Both the name and the value hold characters that would otherwise split the form. This
        // field becomes n%20m=%26%3D, 12 characters; with x=1, y=a%20b and two separators the body
        // is 3 + 7 + 12 + 2 = 24 bytes, the Content-Length expected below.
        fields.Add(Text("n m"), Text("&="));
        YHTTPStream stream;
        stream.OpenPost(Text("http://127.0.0.1"), Text("/form"), &fields, server.Port());
        EXPECT_EQ(stream.GetHost(), "127.0.0.1");
        EXPECT_TRUE(stream.SendRequest(3));
        // The reply names no length, and the size is then 0.
        EXPECT_EQ(stream.GetSize(), 0);
    }
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(
        server.Requests()[0],
        "POST /form HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 24\r\n"
        "Host: 127.0.0.1:" +
            server.PortText() + "\r\nConnection: Close\r\n\r\nx=1&y=a%20b&n%20m=%26%3D");
}

TEST(YHTTPStreamTests, RedirectsOnTheSameHostAreFollowed) {
    // The first target is relative and resolves against /dir/page to /dir/next; the second is a
    // full URL that names the same host and port.
    LoopbackHTTPServer server({"HTTP/1.0 301 Moved\r\nLocation: next\r\nX-Old: 1\r\n\r\n",
                               "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:{port}/final?q\r\n\r\n",
                               "HTTP/1.0 200 OK\r\n\r\ndone"});
    {
        YAttributeArray fields;
        fields.Add(Text("k"), Text("v"));
        YHTTPStream stream;
        stream.OpenPost(Text("127.0.0.1"), Text("/dir/page"), &fields, server.Port());
        // The limit of 2 is exactly the number of redirects served, so the last permitted one must
        // still be followed.
        EXPECT_TRUE(stream.SendRequest(2));
        EXPECT_EQ(stream.GetPath(), "/final?q");
        EXPECT_EQ(ReadBody(stream), "done");
        // Each reply's headers replace the last one's.
        ExpectThrows([&] { stream.GetReplyHeader(Text("X-Old")); }, "Requested HTTP header not found.", 513);
        ExpectThrows([&] { stream.GetReplyHeader(Text("Location")); }, "Requested HTTP header not found.",
                     513);
    }
    const std::vector<std::string>& requests = server.Requests();
    ASSERT_EQ(requests.size(), 3u);
    // The method stays POST through both the 301 and the 302. The 30 characters are the request
    // line with its line end, 25, and the first 5 of the next header.
    EXPECT_EQ(requests[1].substr(0, 30), "POST /dir/next HTTP/1.0\r\nConte");
    EXPECT_EQ(requests[2].substr(0, 27), "POST /final?q HTTP/1.0\r\nCon");
    // The same body goes to the same host each time.
    for (const std::string& request : requests) EXPECT_EQ(request.substr(request.size() - 7), "\r\n\r\nk=v");
}

TEST(YHTTPStreamTests, RedirectsAreBoundedAndStayOnTheHost) {
    struct Case {
        const char* location;
        int32_t allowed;
        size_t requests;
    };
    // A redirect is not followed when none is allowed, or when the target differs in host name,
    // scheme or port; localhost counts as another host although it is the same machine. The last
    // case allows 1000, but the stream's own limit wins: the first request plus kMaxRedirects
    // more.
    for (const Case& c :
         {Case{"/loop", 0, 1}, Case{"http://localhost:{port}/x", 5, 1},
          Case{"https://127.0.0.1:{port}/x", 5, 1}, Case{"ftp://127.0.0.1:{port}/x", 5, 1},
          Case{"http://127.0.0.1:1/x", 5, 1}, Case{"/loop", 1000, YHTTPStream::kMaxRedirects + 1}}) {
        const std::string reply = std::string("HTTP/1.0 302 Found\r\nLocation: ") + c.location + "\r\n\r\n";
        // One reply for each expected request, so the server thread finishes by itself once they
        // have been made.
        LoopbackHTTPServer server(std::vector<std::string>(c.requests, reply));
        {
            YHTTPStream stream;
            stream.OpenGet(Text("127.0.0.1"), Text("/start"), YString(), server.Port());
            // A redirect that is not followed is no error: the call returns false and the
            // redirect's status can still be read.
            EXPECT_FALSE(stream.SendRequest(c.allowed)) << c.location;
            EXPECT_EQ(stream.GetStatus(), 302) << c.location;
        }
        EXPECT_EQ(server.Requests().size(), c.requests) << c.location;
    }
}

TEST(YHTTPStreamTests, ReplyErrorsComeThroughTheSocket) {
    struct Case {
        std::string reply;
        const char* error;
    };
    // The same parser errors must come out of SendRequest. An empty reply makes the server close
    // without sending a byte, and a 301 without a Location fails when that header is looked up.
    for (const Case& c :
         {Case{"", "Invalid HTTP reply header."},
          Case{"HTTP/1.0 200 OK\r\nbroken\r\n\r\n", "YHTTPStream invalid HTTP reply header line."},
          Case{"HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\n", "Invalid HTTP content length."},
          Case{"HTTP/1.0 301 Moved\r\n\r\n", "Requested HTTP header not found."}}) {
        // Declared before the stream, so the stream is destroyed first and its connection is
        // closed before the server is joined.
        LoopbackHTTPServer server({c.reply});
        YHTTPStream stream;
        stream.OpenGet(Text("127.0.0.1"), Text("/"), YString(), server.Port());
        ExpectThrows([&] { stream.SendRequest(1); }, c.error, 513);
    }
}

TEST(YHTTPStreamTests, ControlCharactersInRequestFieldsAreRefused) {
    const char* message = "HTTP request field holds a control character.";
    YHTTPStream stream;
    // A line break in a host, path or query could end the request line and add headers of its own,
    // so opening already refuses it.
    ExpectThrows([&] { stream.OpenGet(Text("127.0.0.1\r\nX: 1"), Text("/"), YString(), 80); }, message, 0);
    ExpectThrows([&] { stream.OpenGet(Text("127.0.0.1"), Text("/a\nb"), YString(), 80); }, message, 0);
    ExpectThrows([&] { stream.OpenGet(Text("127.0.0.1"), Text("/"), Text("a\rb"), 80); }, message, 0);
    ExpectThrows([&] { stream.OpenPost(Text("127.0.0.1"), Text("/\x7F"), nullptr, 80); }, message, 0);

    // Header fields are checked before anything is sent.
    LoopbackHTTPServer server({"HTTP/1.0 200 OK\r\n\r\n", "HTTP/1.0 200 OK\r\n\r\n"});
    for (const char* name : {"X-Evil", "X-Evil\n"}) {
        YHTTPStream headerStream;
        headerStream.OpenGet(Text("127.0.0.1"), Text("/"), YString(), server.Port());
        // Each pass spoils one part. "X-Evil" has 6 characters, so name[6] is its terminator and
        // the value gets the line break; for "X-Evil\n" it is the line feed, and the value is a
        // plain "v".
        headerStream.RequestHeaders().Add(Text(name), Text(name[6] ? "v" : "v\r\nInjected: 1"));
        ExpectThrows([&] { headerStream.SendRequest(0); }, message, 0);
    }
    // A connection closed before any byte was sent is recorded as an empty string; anything else
    // would mean that part of the request got out.
    for (const std::string& request : server.Requests()) EXPECT_EQ(request, "");
}

TEST(YHTTPStreamTests, ASilentServerTimesOut) {
    LoopbackHTTPServer server({kSilent});
    YHTTPStream stream;
    stream.SetTimeout(100);
    // The host is given by name here, and the request's Host header must carry that name and not
    // the address it resolves to.
    stream.OpenGet(Text("localhost"), Text("/"), YString(), server.Port());
    ExpectThrows([&] { stream.SendRequest(0); }, "Timed out receiving from the network peer.", 512);
    // The server keeps receiving until the client goes, so without this close the join in Requests
    // would last until the server's own limit ran out.
    stream.Close();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(server.Requests()[0],
              "GET / HTTP/1.0\r\nHost: localhost:" + server.PortText() + "\r\nConnection: Close\r\n\r\n");
}

TEST(YHTTPStreamTests, ATricklingServerRunsIntoTheReplyDeadlines) {
    // Each byte comes well within the per-receive time-out; only the
    // deadlines for the whole header and the body end the wait.
    struct Case {
        std::string reply;
        const char* error;
    };
    // A byte every 20 ms uses up the header's 100 ms after about 5 bytes. The body gains 1 ms for
    // each byte, so after n bytes it may take 100 + n ms but has taken about 20n, and it fails
    // after some 6 bytes.
    for (const Case& c :
         {Case{kTrickle + "HTTP/1.0 200 OK\r\nX-Slow: " + std::string(40, 'a') + "\r\n\r\n",
               "Timed out before the whole HTTP reply header arrived."},
          Case{"HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n" + kTrickle + std::string(100, 'b'),
               "Timed out before the whole HTTP reply body arrived."}}) {
        LoopbackHTTPServer server({c.reply});
        YHTTPStream stream;
        // Far above the 20 ms between bytes, so the ordinary time-out can't be what ends the read.
        stream.SetTimeout(2000);
        stream.SetHeaderDeadline(100);
        // 50 bytes a second come in; 1000 are asked for.
        stream.SetBodyDeadline(100, 1000);
        stream.OpenGet(Text("127.0.0.1"), Text("/"), YString(), server.Port());
        ExpectThrows(
            [&] {
                // The slow header throws inside SendRequest, and ReadBody is not reached; with the
                // slow body SendRequest succeeds and ReadBody throws.
                EXPECT_TRUE(stream.SendRequest(0));
                ReadBody(stream);
            },
            c.error, 512);
    }

    // A reply that has arrived whole is read after the deadlines as well.
    LoopbackHTTPServer server({"HTTP/1.0 200 OK\r\n\r\nall here"});
    YHTTPStream stream;
    // Allows 1 ms and, with a rate of 0, nothing more for the bytes received.
    stream.SetBodyDeadline(1, 0);
    stream.OpenGet(Text("127.0.0.1"), Text("/"), YString(), server.Port());
    EXPECT_TRUE(stream.SendRequest(0));
    // Called for its join: when it returns, the server has sent the whole reply and closed. The
    // sleep then outlasts the deadline, so each receive gets a wait of 0 and must still deliver
    // the waiting bytes and see the close.
    server.Requests();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(ReadBody(stream), "all here");
}

} // namespace YHTTPStreamTestsDetail
