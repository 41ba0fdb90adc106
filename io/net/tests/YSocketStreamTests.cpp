/*
 * Runs the TCP client stream and the address helpers against real loopback sockets and checks
 * results, message texts and error code 512. Tests that need a server build a LoopbackPeer, whose
 * thread runs a small function for an accepted client while the test drives the stream on its own
 * thread. Data comes back through captured variables, read after the peer's thread is joined. The
 * stream closes first, which lets a server waiting for that close end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "io/net/YSocketStream.h"
#include "platform/Sockets.h"
#include "testing/YExpectThrows.h"

namespace YSocketStreamTestsDetail {

// A server on 127.0.0.1 at a port the system chooses: a thread accepts up to
// connections clients and runs serve on each. Declare it before the client
// streams, so that they close first and the server's waits end.
class LoopbackPeer {
public:
    // The socket listens before the thread starts, so Port() is valid when the constructor returns
    // and a client may connect even before the thread reaches its accept.
    explicit LoopbackPeer(std::function<void(SocketHandle)> serve, int connections = 1) {
        listener = ListenOnLoopback(port);
        EXPECT_NE(listener, kInvalidSocket);
        thread = std::thread([this, serve, connections] {
            for (int i = 0; i < connections; ++i) {
                const SocketHandle client = AcceptConnection(listener, 5000);
                if (client == kInvalidSocket) return;
                // A plain int suffices: the server thread writes it and Accepted() reads it only
                // after the join.
                ++accepted;
                serve(client);
                CloseSocket(client);
            }
        });
    }
    ~LoopbackPeer() {
        if (thread.joinable()) thread.join();
        CloseSocket(listener);
    }
    uint16_t Port() const { return port; }
    // Call after the clients are done; joins the thread.
    int Accepted() {
        if (thread.joinable()) thread.join();
        return accepted;
    }

private:
    SocketHandle listener = kInvalidSocket;
    uint16_t port = 0;
    int accepted = 0;
    std::thread thread;
};

// Waits (bounded) until the client closes, collecting what it sent.
std::string ReceiveUntilClosed(SocketHandle socket) {
    std::string data;
    char buffer[4096];
    for (;;) {
        const int64_t got = ReceiveSocket(socket, buffer, sizeof buffer, 5000);
        if (got <= 0) return data;
        data.append(buffer, size_t(got));
    }
}

void SendAll(SocketHandle socket, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const int64_t result = SendSocket(socket, data.data() + sent, data.size() - sent, 5000);
        if (result <= 0) return;
        sent += size_t(result);
    }
}

// Create has to come first, since Connect throws on a stream without a socket. The address is set
// with port 0 because Connect supplies the port.
void ConnectToLoopback(YTCPClientStream& stream, uint16_t port) {
    stream.Create();
    stream.Remote().FromAddress(HostToNetwork32(0x7F000001), 0);
    stream.Connect(port);
}

// A stream that creates its socket again closes the one it had: the handle
// is the stream's own, so nobody else could close it.
TEST(YSocketStreamTests, CreatingAgainClosesTheSocketItHad) {
    const auto openDescriptors = [] {
        // The iterator's own descriptor is counted too, but equally in both counts, so it cancels
        // out of the comparison.
        return std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                             std::filesystem::directory_iterator());
    };
    YTCPClientStream stream;
    stream.Create();
    const auto before = openDescriptors();
    for (int32_t i = 0; i < 50; ++i) stream.Create();
    EXPECT_EQ(openDescriptors(), before);
}

TEST(YSocketStreamTests, AddressTextsAndDottedParsing) {
    YString text;
    AddressToText(0x7F000001, text);
    EXPECT_EQ(text, "127.0.0.1");
    AddressToText(0xC0A8FF0A, text);
    EXPECT_EQ(text, "192.168.255.10");

    struct Case {
        const char16_t* text;
        bool notAddress;
        uint32_t hostOrder;
    };
    for (const Case& c : {Case{u"192.168.0.1", false, 0xC0A80001}, Case{u"127.1", false, 0x7F000001},
                          Case{u"localhost", true, 0}, Case{u"", true, 0}, Case{u"255.255.255.255", true, 0},
                          Case{u"1.2.3.4.5", true, 0}}) {
        uint32_t address = 0;
        EXPECT_EQ(ParseDottedAddress(address, YString(c.text)), c.notAddress) << YString(c.text).ToUtf8();
        if (!c.notAddress) {
            EXPECT_EQ(address, HostToNetwork32(c.hostOrder));
        }
    }
}

TEST(YSocketStreamTests, NamesResolveThroughTheSystem) {
    YNetworkAddress address;
    address.FromName(YString("localhost"));
    EXPECT_TRUE(address.IsValid());
    EXPECT_EQ(NetworkToHost32(address.GetAddress()) >> 24, 127u);
    ExpectThrows([&] { address.FromName(YString()); }, "Could not resolve network name \"\".", 512);
    address.SetLocalHostName();
    EXPECT_FALSE(address.GetName().IsEmpty());
}

TEST(YSocketStreamTests, ConnectFailureNamesHostPortAndCode) {
    uint16_t port = 0;
    // A port that was just free: nothing listens there any more.
    CloseSocket(ListenOnLoopback(port));
    YTCPClientStream stream;
    stream.Create();
    stream.Remote().FromAddress(HostToNetwork32(0x7F000001), 0);
    const std::string expected =
        "Could not connect to a TCP server (host 127.0.0.1, port " + std::to_string(port) + ", code -1).";
    ExpectThrows([&] { stream.Connect(port); }, expected.c_str(), 512);
    EXPECT_EQ(stream.GetPort(), port);
}

TEST(YSocketStreamTests, ConnectTimesOutWhenTheServerTakesNoMoreClients) {
    // A listener that never accepts: once its queue is full the system drops
    // further connection requests, and connecting waits until the time-out.
    uint16_t port = 0;
    const SocketHandle listener = ListenOnLoopback(port);
    ASSERT_NE(listener, kInvalidSocket);
    std::vector<std::unique_ptr<YTCPClientStream>> clients;
    const std::string expected =
        "Timed out connecting to a TCP server (host 127.0.0.1, port " + std::to_string(port) + ").";
    bool timedOut = false;
    // The queue length is the system's choice, so clients are added until one times out, at most
    // 64. Earlier clients stay in the vector, which keeps their connections open.
    for (int i = 0; i < 64 && !timedOut; ++i) {
        clients.push_back(std::make_unique<YTCPClientStream>());
        clients.back()->SetTimeout(200);
        try {
            ConnectToLoopback(*clients.back(), port);
        } catch (const YException& e) {
            EXPECT_EQ(e.GetMessage(), expected.c_str()) << e.GetMessage().ToUtf8();
            EXPECT_EQ(e.GetCode(), 512);
            timedOut = true;
        }
    }
    EXPECT_TRUE(timedOut);
    clients.clear();
    CloseSocket(listener);
}

TEST(YSocketStreamTests, StreamsWithoutSocketRefuseToWork) {
    YTCPClientStream stream;
    char buffer[4];
    ExpectThrows([&] { stream.Write("abc", 3); }, "Could not write to socket stream.", 512);
    ExpectThrows([&] { stream.Read(buffer, 4); }, "The network socket stream has not been initialized.", 512);
    ExpectThrows([&] { stream.Connect(80); }, "The network socket stream has not been initialized.", 512);
}

TEST(YSocketStreamTests, ReadReturnsWhatCameBeforeThePeerClosed) {
    LoopbackPeer peer([](SocketHandle client) { SendAll(client, std::string(40, 'x')); });
    YTCPClientStream stream;
    ConnectToLoopback(stream, peer.Port());
    EXPECT_FALSE(stream.IsDisconnected());
    char buffer[100];
    // Read asks for 100 but the close comes after 40: the short count is returned and the stream
    // is marked disconnected. A further read gives -1 instead of throwing, while a read of 0 bytes
    // still gives 0.
    EXPECT_EQ(stream.Read(buffer, 100), 40);
    EXPECT_TRUE(stream.IsDisconnected());
    EXPECT_EQ(stream.Read(buffer, 100), -1);
    EXPECT_EQ(stream.Read(buffer, 0), 0);
}

TEST(YSocketStreamTests, WritesArriveWholeAndEmptyWritesSendNothing) {
    std::string received;
    LoopbackPeer peer([&](SocketHandle client) { received = ReceiveUntilClosed(client); });
    {
        // The stream's scope ends before the join: its close is what ends ReceiveUntilClosed on
        // the server.
        YTCPClientStream stream;
        ConnectToLoopback(stream, peer.Port());
        stream.Write("", 0);
        std::string large(300000, 'a');
        for (size_t i = 0; i < large.size(); ++i) large[i] = char('a' + i % 26);
        stream.Write(large.data(), int64_t(large.size()));
        stream.Write("end", 3);
    }
    peer.Accepted();
    ASSERT_EQ(received.size(), 300003u);
    EXPECT_EQ(received.substr(0, 3), "abc");
    EXPECT_EQ(received.substr(300000), "end");
}

TEST(YSocketStreamTests, ConnectWithPortZeroReusesTheLastPort) {
    LoopbackPeer peer([](SocketHandle client) { ReceiveUntilClosed(client); }, 2);
    {
        YTCPClientStream stream;
        ConnectToLoopback(stream, peer.Port());
        // Creating again closes the first connection, which lets the server go on to its second
        // accept. Connect(0) then uses the port of the first Connect, and the address is not set
        // again either.
        stream.Create();
        stream.Connect(0);
        EXPECT_EQ(stream.GetPort(), peer.Port());
    }
    EXPECT_EQ(peer.Accepted(), 2);
}

TEST(YSocketStreamTests, ReceiveTimesOutWithError512) {
    LoopbackPeer peer([](SocketHandle client) {
        SendAll(client, "0123456789");
        // Keeps the connection open after the 10 bytes; a close here would make the client's read
        // end as disconnected instead of timing out.
        ReceiveUntilClosed(client);
    });
    YTCPClientStream stream;
    ConnectToLoopback(stream, peer.Port());
    stream.SetTimeout(100);
    char buffer[100];
    // What came before the time-out is returned; the next wait fails.
    EXPECT_EQ(stream.Read(buffer, 100), 10);
    ExpectThrows([&] { stream.Read(buffer, 100); }, "Timed out receiving from the network peer.", 512);
}

TEST(YSocketStreamTests, SendTimesOutWhenThePeerDoesNotRead) {
    // Shared between the test's thread and the server's, hence atomic, and declared before the
    // peer so that it outlives the thread.
    std::atomic<bool> done = false;
    LoopbackPeer peer([&](SocketHandle) {
        // Holds the connection without reading until the test is done.
        for (int i = 0; i < 1000 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    });
    YTCPClientStream stream;
    ConnectToLoopback(stream, peer.Port());
    stream.SetTimeout(100);
    const std::vector<char> chunk(1 << 20, 'z');
    ExpectThrows(
        [&] {
            // Up to 256 writes of 1 MiB each, to fill the socket buffers on both sides; once they
            // are full, a write has to wait and runs into the limit of 100.
            for (int i = 0; i < 256; ++i) stream.Write(chunk.data(), int64_t(chunk.size()));
        },
        "Timed out sending to the network peer.", 512);
    // Ends the server's sleep loop early; otherwise the peer's destructor would wait up to 1000
    // times 10 ms, about 10 seconds.
    done = true;
}

TEST(YSocketStreamTests, WritingToAClosedPeerFailsWithoutSignal) {
    LoopbackPeer peer([](SocketHandle) {});
    YTCPClientStream stream;
    ConnectToLoopback(stream, peer.Port());
    // Joining makes sure the server has closed its end before the first write.
    peer.Accepted();
    const std::vector<char> chunk(65536, 'q');
    try {
        // The first writes may still succeed, because the system accepts data before it learns
        // that the peer is gone; hence the loop. The message depends on when the loss shows, so
        // two texts pass.
        for (int i = 0; i < 1000; ++i) stream.Write(chunk.data(), int64_t(chunk.size()));
        ADD_FAILURE() << "writes to a closed peer kept succeeding";
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), 512);
        EXPECT_TRUE(e.GetMessage() == "All data were not sent before target disconnected." ||
                    e.GetMessage() == "Not all data have been sent.")
            << e.GetMessage().ToUtf8();
    }
    EXPECT_TRUE(stream.IsDisconnected());
}

} // namespace YSocketStreamTestsDetail
