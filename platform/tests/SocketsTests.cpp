/*
 * Exercises the socket wrappers on the loopback interface and the local resolver, so no other host
 * is needed. One thread plays client and server in turn: the kernel completes a loopback connect
 * from the listen backlog before anyone accepts. The port given to the listener is used again
 * after closing it, to provoke a refusal.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/Sockets.h"

namespace SocketsTestsDetail {

constexpr uint32_t kLoopback = HostToNetwork32(0x7F000001);

TEST(SocketsTests, ParsesDottedAddresses) {
    struct Case {
        const char* text;
        uint32_t hostOrder;
    };
    // In 127.1 the last part fills the remaining 24 bits. The value for refused texts has all bits
    // set, so the byte order conversion leaves it unchanged.
    for (const Case& c : {Case{"127.0.0.1", 0x7F000001}, Case{"10.1.2.3", 0x0A010203},
                          Case{"127.1", 0x7F000001}, Case{"0x7f.1", 0x7F000001},
                          Case{"localhost", 0xFFFFFFFF}, Case{"1.2.3.256", 0xFFFFFFFF}, Case{"", 0xFFFFFFFF}})
        EXPECT_EQ(ParseIPv4Address(c.text), HostToNetwork32(c.hostOrder)) << c.text;
    // The explicit length 9 keeps the embedded NUL and the x; a parser stopping at the NUL would
    // accept 1.2.3.4.
    EXPECT_EQ(ParseIPv4Address(std::string("1.2.3.4\0x", 9)), kNoIPv4Address);
}

TEST(SocketsTests, LoopbackExchangeReportsTimeOutsAndClosing) {
    uint16_t port = 0;
    const SocketHandle listener = ListenOnLoopback(port);
    ASSERT_NE(listener, kInvalidSocket);
    EXPECT_EQ(AcceptConnection(listener, 10), kInvalidSocket);

    const SocketHandle client = CreateTCPSocket();
    ASSERT_EQ(ConnectSocket(client, kLoopback, port, 5000), 0);
    const SocketHandle server = AcceptConnection(listener, 5000);
    ASSERT_NE(server, kInvalidSocket);

    char buffer[16];
    EXPECT_EQ(ReceiveSocket(server, buffer, sizeof buffer, 50), kSocketTimedOut);
    EXPECT_EQ(SendSocket(client, "ping", 4, 5000), 4);
    EXPECT_EQ(ReceiveSocket(server, buffer, sizeof buffer, 5000), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    CloseSocket(client);
    EXPECT_EQ(ReceiveSocket(server, buffer, sizeof buffer, 5000), 0);
    // Sending to a peer that has gone fails, sooner or later, without SIGPIPE.
    int64_t result = 0;
    // The first send after the peer closed can still succeed, because the failure shows only once
    // the peer's reset has come back.
    for (int i = 0; i < 100 && result != kSocketFailed; ++i) result = SendSocket(server, "x", 1, 5000);
    EXPECT_EQ(result, kSocketFailed);
    CloseSocket(server);

    // Nothing listens any more: refused.
    CloseSocket(listener);
    const SocketHandle refused = CreateTCPSocket();
    EXPECT_EQ(ConnectSocket(refused, kLoopback, port, 5000), kSocketFailed);
    CloseSocket(refused);
    EXPECT_EQ(SendSocket(kInvalidSocket, "x", 1, 10), kSocketFailed);
}

TEST(SocketsTests, ResolvesLocalNames) {
    uint32_t address = 0;
    std::string canonical;
    ASSERT_TRUE(ResolveHostName("localhost", address, canonical));
    EXPECT_EQ(NetworkToHost32(address) >> 24, 127u);
    EXPECT_FALSE(canonical.empty());
    EXPECT_FALSE(ResolveHostName("", address, canonical));
    std::string name;
    EXPECT_TRUE(GetLocalHostName(name));
    EXPECT_FALSE(name.empty());
}

} // namespace SocketsTestsDetail
