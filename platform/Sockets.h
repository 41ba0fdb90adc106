#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

// TCP over IPv4 as the socket streams need it: name resolution, connecting,
// sending and receiving, each wait bounded by a time-out in milliseconds, and
// a loopback listener for the tests' own servers. Sockets are blocking and
// close-on-exec; a send to a peer that has gone never raises SIGPIPE.
// Threads: any; one socket is used by one thread at a time.

using SocketHandle = int;
constexpr SocketHandle kInvalidSocket = -1;

// Results of the waiting calls besides a byte count.
constexpr int64_t kSocketFailed = -1;
constexpr int64_t kSocketTimedOut = -2;

// What ParseIPv4Address gives for a text that is no address (also for the
// text 255.255.255.255, as the system's own parser does).
constexpr uint32_t kNoIPv4Address = 0xFFFFFFFFu;

// Addresses are kept in network byte order (the first byte of the dotted
// form first in memory); these turn a host-order number into that and back.
constexpr uint32_t HostToNetwork32(uint32_t value) noexcept {
    return std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
}
constexpr uint32_t NetworkToHost32(uint32_t value) noexcept {
    return HostToNetwork32(value);
}

// A dotted IPv4 text in any form that inet_addr takes ("127.0.0.1", "127.1",
// "0x7f.1") as an address in network byte order; kNoIPv4Address otherwise.
uint32_t ParseIPv4Address(const std::string& text) noexcept;
// The first IPv4 address of a host name (network byte order) and its
// canonical name (the name itself when the resolver gives none); false when
// the name cannot be resolved. The system resolver's own limits bound the wait.
bool ResolveHostName(const std::string& name, uint32_t& address, std::string& canonicalName) noexcept;
// The name of an address (network byte order); false when it has none.
bool LookUpAddressName(uint32_t address, std::string& name) noexcept;
// This machine's host name; false on failure.
bool GetLocalHostName(std::string& name) noexcept;

// A new IPv4 stream socket; kInvalidSocket on failure.
SocketHandle CreateTCPSocket() noexcept;
// 0 once connected to address (network byte order) and port (host byte
// order), kSocketFailed when refused or unreachable, kSocketTimedOut when
// the time-out passed first. The socket is blocking again afterwards.
int64_t ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port,
                      int32_t timeoutMilliseconds) noexcept;
// Sends at most size bytes once the socket can take some; the count sent
// (above 0), kSocketFailed when the connection is gone or failed,
// kSocketTimedOut when no byte could be sent within the time-out.
int64_t SendSocket(SocketHandle socket, const void* data, size_t size, int32_t timeoutMilliseconds) noexcept;
// Receives at most size bytes once some have arrived; the count received
// (above 0), 0 when the peer has closed, kSocketFailed on an error,
// kSocketTimedOut when nothing came within the time-out.
int64_t ReceiveSocket(SocketHandle socket, void* buffer, size_t size, int32_t timeoutMilliseconds) noexcept;
// kInvalidSocket does nothing.
void CloseSocket(SocketHandle socket) noexcept;

// For the tests' servers: a socket listening on 127.0.0.1 at a port the
// system chooses (stored in port); kInvalidSocket on failure.
SocketHandle ListenOnLoopback(uint16_t& port) noexcept;
// The next connection of a listener; kInvalidSocket on failure or when none
// came within the time-out.
SocketHandle AcceptConnection(SocketHandle listener, int32_t timeoutMilliseconds) noexcept;
