/*
 * Implements TCP over IPv4 with waits bounded by poll. ConnectSocket makes the socket non-blocking
 * for the attempt and blocking again afterwards; sending and receiving leave the mode alone and
 * pass MSG_DONTWAIT, so that WaitFor is where they wait. Addresses go into sockaddr_in unchanged,
 * already in network byte order, while MakeAddress converts the port. Nothing is kept between
 * calls but what the kernel holds for the descriptor. Failure and time-out are negative constants,
 * so that they can share the return value with a byte count.
 */
#include "platform/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace SocketsDetail {

// The monotonic clock does not jump when the system time is set, so deadlines taken from it hold.
int64_t NowMilliseconds() noexcept {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Waits until the socket is ready for events; 1 ready (or in error, which
// the next call reports), 0 timed out, -1 failed. Signals do not cut the wait short.
int WaitFor(SocketHandle socket, short events, int32_t timeoutMilliseconds) noexcept {
    // A fixed deadline, so that a poll restarted after a signal gets the time left: of 500 ms with
    // a signal after 200, the next poll gets 300. A time-out of zero or less looks at the socket
    // without waiting.
    const int64_t deadline = NowMilliseconds() + (timeoutMilliseconds > 0 ? timeoutMilliseconds : 0);
    for (;;) {
        pollfd entry{socket, events, 0};
        const int64_t left = deadline - NowMilliseconds();
        const int result = poll(&entry, 1, int(left > 0 ? left : 0));
        if (result > 0) return 1;
        if (result == 0) return 0;
        if (errno != EINTR) return -1;
    }
}

bool SetBlocking(SocketHandle socket, bool blocking) noexcept {
    // The other status flags are read first and written back, as F_SETFL replaces the whole set.
    const int flags = fcntl(socket, F_GETFL, 0);
    if (flags < 0) return false;
    return fcntl(socket, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK) == 0;
}

sockaddr_in MakeAddress(uint32_t address, uint16_t port) noexcept {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_port = htons(port);
    result.sin_addr.s_addr = address;
    return result;
}

} // namespace SocketsDetail

uint32_t ParseIPv4Address(const std::string& text) noexcept {
    // c_str() would end at an embedded NUL, and the text before it could pass for an address.
    if (text.find('\0') != std::string::npos) return kNoIPv4Address;
    return inet_addr(text.c_str());
}

bool ResolveHostName(const std::string& name, uint32_t& address, std::string& canonicalName) noexcept {
    if (name.empty() || name.find('\0') != std::string::npos) return false;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver would list an address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    addrinfo* list = nullptr;
    if (getaddrinfo(name.c_str(), nullptr, &hints, &list) != 0 || !list) return false;
    bool found = false;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || !entry->ai_addr) continue;
        address = reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr;
        // getaddrinfo puts the canonical name in the first entry of the list, hence list and not
        // entry.
        canonicalName = list->ai_canonname ? list->ai_canonname : name;
        found = true;
        break;
    }
    freeaddrinfo(list);
    return found;
}

bool LookUpAddressName(uint32_t address, std::string& name) noexcept {
    const sockaddr_in socketAddress = SocketsDetail::MakeAddress(address, 0);
    char host[NI_MAXHOST];
    // Without NI_NAMEREQD an address that has no name would succeed with its dotted text.
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&socketAddress), sizeof socketAddress, host,
                    sizeof host, nullptr, 0, NI_NAMEREQD) != 0)
        return false;
    name = host;
    return true;
}

bool GetLocalHostName(std::string& name) noexcept {
    char buffer[256];
    if (gethostname(buffer, sizeof buffer) != 0) return false;
    // A name cut to the buffer's size may come without a terminator.
    buffer[sizeof buffer - 1] = 0;
    name = buffer;
    return true;
}

SocketHandle CreateTCPSocket() noexcept {
    const int handle = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    return handle < 0 ? kInvalidSocket : handle;
}

int64_t ConnectSocket(SocketHandle socket, uint32_t address, uint16_t port,
                      int32_t timeoutMilliseconds) noexcept {
    if (socket < 0 || !SocketsDetail::SetBlocking(socket, false)) return kSocketFailed;
    const sockaddr_in target = SocketsDetail::MakeAddress(address, port);
    int64_t result = 0;
    if (connect(socket, reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
        // Both mean that the attempt goes on in the kernel; the socket becomes writable once it is
        // decided.
        if (errno != EINPROGRESS && errno != EINTR) {
            result = kSocketFailed;
        } else {
            const int ready = SocketsDetail::WaitFor(socket, POLLOUT, timeoutMilliseconds);
            // A refused connection makes poll report the socket ready too, so SO_ERROR tells the
            // outcome: 0 when connected.
            int error = 0;
            socklen_t length = sizeof error;
            if (ready == 0)
                result = kSocketTimedOut;
            else if (ready < 0 || getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 ||
                     error != 0)
                result = kSocketFailed;
        }
    }
    // Runs after a failure or time-out as well; if the mode cannot be restored, even a made
    // connection is reported as failed.
    if (!SocketsDetail::SetBlocking(socket, true)) result = kSocketFailed;
    return result;
}

int64_t SendSocket(SocketHandle socket, const void* data, size_t size, int32_t timeoutMilliseconds) noexcept {
    if (socket < 0) return kSocketFailed;
    for (;;) {
        const int ready = SocketsDetail::WaitFor(socket, POLLOUT, timeoutMilliseconds);
        if (ready == 0) return kSocketTimedOut;
        if (ready < 0) return kSocketFailed;
        // MSG_NOSIGNAL: a peer that has gone gives EPIPE, not a signal that
        // would end the host process.
        const ssize_t sent = send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) return sent;
        // Success is a count above 0, so a send that takes nothing, as with a size of 0, counts as
        // failed.
        if (sent == 0) return kSocketFailed;
        // Readiness can be gone again by the time of the call; these errors lead back to the wait.
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kSocketFailed;
    }
}

int64_t ReceiveSocket(SocketHandle socket, void* buffer, size_t size, int32_t timeoutMilliseconds) noexcept {
    if (socket < 0) return kSocketFailed;
    for (;;) {
        const int ready = SocketsDetail::WaitFor(socket, POLLIN, timeoutMilliseconds);
        if (ready == 0) return kSocketTimedOut;
        if (ready < 0) return kSocketFailed;
        const ssize_t received = recv(socket, buffer, size, MSG_DONTWAIT);
        // A count of 0 is the peer's orderly close and is passed on as such.
        if (received >= 0) return received;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return kSocketFailed;
    }
}

void CloseSocket(SocketHandle socket) noexcept {
    if (socket >= 0) close(socket);
}

SocketHandle ListenOnLoopback(uint16_t& port) noexcept {
    const SocketHandle handle = CreateTCPSocket();
    if (handle < 0) return kInvalidSocket;
    // INADDR_LOOPBACK is a host-order number, while MakeAddress takes network order. Port 0 lets
    // the system choose, and getsockname then overwrites local with the port chosen.
    sockaddr_in local = SocketsDetail::MakeAddress(htonl(INADDR_LOOPBACK), 0);
    socklen_t length = sizeof local;
    if (bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0 ||
        listen(handle, 16) != 0 || getsockname(handle, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        close(handle);
        return kInvalidSocket;
    }
    port = ntohs(local.sin_port);
    return handle;
}

SocketHandle AcceptConnection(SocketHandle listener, int32_t timeoutMilliseconds) noexcept {
    if (listener < 0 || SocketsDetail::WaitFor(listener, POLLIN, timeoutMilliseconds) != 1)
        return kInvalidSocket;
    // Close-on-exec is set in the same step, leaving no moment in which another thread's fork and
    // exec could pass the descriptor on.
    const int handle = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return handle < 0 ? kInvalidSocket : handle;
}
