#pragma once
#include <cstdint>

#include "core/YString.h"
#include "io/streams/YStream.h"
#include "platform/Sockets.h"

// One network end point: a host name and its IPv4 address.
// Threads: a value of one thread.
class YNetworkAddress {
public:
    // Resolves the name (as UTF-8): address = its first IPv4 address, name =
    // its canonical name. Throws "Could not resolve network name \"{0}\"."
    // (code 512) with the name.
    void FromName(const YString& hostName);
    // address (network byte order) as given; name = the address's host name,
    // or empty when it has none. family is kept for callers that pass one; only
    // IPv4 exists here.
    void FromAddress(uint32_t newAddress, int32_t family);
    // name = this machine's host name; throws "Could not resolve host network
    // name." (code 512).
    void SetLocalHostName();

    bool IsValid() const noexcept { return valid != 0; }
    const YString& GetName() const noexcept { return name; }
    // Network byte order.
    uint32_t GetAddress() const noexcept { return address; }

private:
    int32_t valid = 0;
    YString name;
    uint32_t address = 0;
};

// "{0}.{1}.{2}.{3}" of an address in host byte order, most significant byte first.
void AddressToText(uint32_t address, YString& text);
// True when text is NOT a dotted IPv4 address; otherwise stores it (network
// byte order). Each character counts by its low 8 bits; 255.255.255.255
// counts as no address, as with the system's parser.
bool ParseDottedAddress(uint32_t& address, const YString& text);

// A stream over one TCP socket: writing sends, reading receives. Every wait
// (connect, send, receive) is bounded by the stream's time-out; when it
// passes, the call throws a code-512 message (a read that has already
// received some bytes returns those instead). A derived stream may also bound
// its reads by a deadline for a whole reply. A send to a peer that has gone
// never raises SIGPIPE.
// Threads: one thread at a time; every call blocks the calling thread.
class YSocketStream : public YStream {
public:
    static constexpr int32_t kDefaultTimeout = 30000;

    YSocketStream() = default;
    // Closes the socket.
    ~YSocketStream() override;

    // Sends everything. Throws "Could not write to socket stream." without a
    // socket, "All data were not sent before target disconnected." when the
    // connection failed before any byte went out, "Not all data have been
    // sent." when it failed later, and "Timed out sending to the network
    // peer." (all code 512).
    void Write(const void* data, int64_t size) override;
    // Waits until size bytes have arrived; fewer when the peer closed or the
    // connection failed (the disconnected flag is then set), -1 when nothing
    // came in this call. Throws "Timed out receiving from the network peer."
    // (code 512) when nothing came within the time-out, and the deadline's
    // message (code 512) when the receive deadline has passed.
    int64_t Read(void* buffer, int64_t size) override;

    // A new socket (closing one the stream had) and the local host name.
    // Throws "Could not create TCP socket." (code 512).
    void Create();
    // Throws "The network socket stream has not been initialized." (code 512)
    // when there is no socket.
    void CheckOpen() const;
    // Closes the socket, if any.
    void Close() noexcept;

    bool IsDisconnected() const noexcept { return disconnected != 0; }
    // Milliseconds that connect, send and receive wait at most; at least 1.
    void SetTimeout(int32_t milliseconds) noexcept { timeout = milliseconds < 1 ? 1 : milliseconds; }
    int32_t GetTimeout() const noexcept { return timeout; }
    const YNetworkAddress& GetLocal() const noexcept { return local; }

protected:
    // Bounds the reads from this call on, so that a peer sending a byte now
    // and then cannot hold the reader for ever: once a read would have to
    // wait longer than allowance milliseconds, plus one second for every
    // bytesPerSecond bytes received since (no such part with 0), it throws
    // message (code 512), also when part of its bytes have come. Bytes that
    // are already waiting are still taken, so a slow reader is not cut off.
    // message must outlive the stream.
    void SetReceiveDeadline(int32_t allowance, int32_t bytesPerSecond, const char* message) noexcept;

    YNetworkAddress local;
    SocketHandle socket = kInvalidSocket;
    int32_t disconnected = 0;
    int32_t timeout = kDefaultTimeout;

private:
    // Milliseconds left before the receive deadline (negative once passed).
    int64_t DeadlineLeft() const noexcept;

    // No receive deadline while deadlineMessage is null.
    const char* deadlineMessage = nullptr;
    int64_t deadlineStart = 0;
    int32_t deadlineAllowance = 0;
    int32_t deadlineRate = 0;
    int64_t deadlineReceived = 0;
};

// A socket stream that connects to a server.
class YTCPClientStream : public YSocketStream {
public:
    // Connects to the remote end point at port (0: the port used last time).
    // Throws "Could not connect to a TCP server (host {0}, port {1}, code
    // {2})." with the dotted address, the port and -1, or "Timed out
    // connecting to a TCP server (host {0}, port {1})." (code 512). Clears the
    // disconnected flag.
    void Connect(uint16_t newPort);

    YNetworkAddress& Remote() noexcept { return remote; }
    uint16_t GetPort() const noexcept { return port; }

protected:
    YNetworkAddress remote;
    uint16_t port = 0;
};
