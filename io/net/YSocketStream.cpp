/*
 * Turns blocking socket calls into a stream that moves bytes or throws, with helpers that convert
 * addresses between host names, integers and dotted text. A client creates the socket, fills in
 * the remote address, connects, then writes and reads; each of these steps acts on one shared
 * handle, where kInvalidSocket means there is no socket. Failed transfers set the disconnected
 * flag and a successful connect clears it. Reads also consult the receive deadline, whose budget
 * grows with the bytes they count.
 */
#include "io/net/YSocketStream.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "core/YException.h"
#include "core/YFormatter.h"

namespace YSocketStreamDetail {

[[noreturn]] void ThrowNetwork(const char* message) {
    ThrowYException(YString::Static(message), YException::kNetwork);
}

// The steady clock never jumps when the system time is changed, so a running deadline is neither
// shortened nor stretched by it.
int64_t NowMilliseconds() noexcept {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace YSocketStreamDetail

void YNetworkAddress::FromName(const YString& hostName) {
    uint32_t resolved = 0;
    std::string canonical;
    // Results go into locals first, so a failed lookup throws with the old address, name and valid
    // flag untouched.
    if (!ResolveHostName(hostName.ToUtf8(), resolved, canonical)) {
        YFormatter formatter(YString("Could not resolve network name \"{0}\"."));
        formatter.AddText(hostName);
        throw YException::FromFormatter(YString(), formatter, YException::kNetwork);
    }
    address = resolved;
    name = YString::FromUtf8(canonical);
    valid = 1;
}

void YNetworkAddress::FromAddress(uint32_t newAddress, int32_t) {
    address = newAddress;
    // The address counts as valid even if the lookup below finds no name for it.
    valid = 1;
    std::string found;
    name = LookUpAddressName(newAddress, found) ? YString::FromUtf8(found) : YString();
}

void YNetworkAddress::SetLocalHostName() {
    std::string found;
    if (!GetLocalHostName(found)) YSocketStreamDetail::ThrowNetwork("Could not resolve host network name.");
    name = YString::ConstructAnsi(found.c_str());
}

void AddressToText(uint32_t address, YString& text) {
    YFormatter formatter(YString("{0}.{1}.{2}.{3}"));
    // Takes the bytes from the top down: 0x7F000001 gives 127, 0, 0 and 1.
    for (int shift = 24; shift >= 0; shift -= 8) formatter.AddUnsigned((address >> shift) & 255);
    text = formatter.GetResult();
}

bool ParseDottedAddress(uint32_t& address, const YString& text) {
    std::string bytes;
    bytes.reserve(size_t(text.Length()));
    for (int32_t i = 0; i < text.Length(); ++i) bytes.push_back(char(uint8_t(text[i])));
    const uint32_t parsed = ParseIPv4Address(bytes);
    // On this path address keeps its previous value.
    if (parsed == kNoIPv4Address) return true;
    address = parsed;
    return false;
}

YSocketStream::~YSocketStream() {
    Close();
}

void YSocketStream::Close() noexcept {
    CloseSocket(socket);
    // Resetting the handle makes later calls to CheckOpen and Write throw instead of using a
    // closed handle.
    socket = kInvalidSocket;
}

void YSocketStream::Create() {
    Close();
    socket = CreateTCPSocket();
    if (socket == kInvalidSocket) YSocketStreamDetail::ThrowNetwork("Could not create TCP socket.");
    // If this throws, the new socket stays with the stream and is closed by Close or the
    // destructor.
    local.SetLocalHostName();
}

void YSocketStream::CheckOpen() const {
    if (socket == kInvalidSocket)
        YSocketStreamDetail::ThrowNetwork("The network socket stream has not been initialized.");
}

void YSocketStream::Write(const void* data, int64_t size) {
    if (socket == kInvalidSocket) YSocketStreamDetail::ThrowNetwork("Could not write to socket stream.");
    if (size < 0)
        ThrowYException(YString::Static("Trying to write a block of negative size."), YException::kGeneral);
    const auto* bytes = static_cast<const uint8_t*>(data);
    int64_t sent = 0;
    while (sent < size) {
        // One call may take only part of the block: if 6 of 10 bytes go out, the next pass offers
        // the remaining 4. The time-out starts anew on each pass, so a whole write can last longer
        // than it.
        const int64_t result = SendSocket(socket, bytes + sent, size_t(size - sent), timeout);
        if (result > 0) {
            sent += result;
            continue;
        }
        // A time-out leaves the disconnected flag alone, and some bytes may already have been
        // sent.
        if (result == kSocketTimedOut)
            YSocketStreamDetail::ThrowNetwork("Timed out sending to the network peer.");
        disconnected = 1;
        if (sent == 0)
            YSocketStreamDetail::ThrowNetwork("All data were not sent before target disconnected.");
        break;
    }
    if (sent < size) YSocketStreamDetail::ThrowNetwork("Not all data have been sent.");
}

int64_t YSocketStream::Read(void* buffer, int64_t size) {
    CheckOpen();
    if (size < 0)
        ThrowYException(YString::Static("Trying to read a block of negative size."), YException::kGeneral);
    auto* bytes = static_cast<uint8_t*>(buffer);
    int64_t received = 0;
    while (received < size) {
        int32_t wait = timeout;
        bool deadlineFirst = false;
        // Worked out again on each pass, because bytes just received extend the deadline. With 500
        // ms left and a time-out of 30000, the wait is 500 and deadlineFirst records which limit
        // applies.
        if (deadlineMessage) {
            const int64_t left = DeadlineLeft();
            if (left < wait) {
                wait = int32_t(std::max<int64_t>(left, 0));
                deadlineFirst = true;
            }
        }
        const int64_t result = ReceiveSocket(socket, bytes + received, size_t(size - received), wait);
        if (result > 0) {
            received += result;
            deadlineReceived += result;
            continue;
        }
        if (result == kSocketTimedOut) {
            // Must come before the partial return below, or a peer sending slowly would end the
            // read with a short count instead of the deadline's error.
            if (deadlineFirst) YSocketStreamDetail::ThrowNetwork(deadlineMessage);
            if (received > 0) return received;
            YSocketStreamDetail::ThrowNetwork("Timed out receiving from the network peer.");
        }
        disconnected = 1;
        return received > 0 ? received : -1;
    }
    return received;
}

void YSocketStream::SetReceiveDeadline(int32_t allowance, int32_t bytesPerSecond,
                                       const char* message) noexcept {
    deadlineMessage = message;
    deadlineStart = YSocketStreamDetail::NowMilliseconds();
    deadlineAllowance = std::max(allowance, 0);
    deadlineRate = std::max(bytesPerSecond, 0);
    deadlineReceived = 0;
}

int64_t YSocketStream::DeadlineLeft() const noexcept {
    int64_t allowed = deadlineAllowance;
    // With an allowance of 100 and a rate of 1000, 250 received bytes give 100 + 250 = 350 ms.
    // Multiplying before dividing keeps fractions of a second.
    if (deadlineRate > 0) allowed += deadlineReceived * 1000 / deadlineRate;
    return deadlineStart + allowed - YSocketStreamDetail::NowMilliseconds();
}

void YTCPClientStream::Connect(uint16_t newPort) {
    CheckOpen();
    if (newPort != 0) port = newPort;
    const int64_t result =
        remote.IsValid() ? ConnectSocket(socket, remote.GetAddress(), port, timeout) : kSocketFailed;
    if (result == 0) {
        disconnected = 0;
        return;
    }
    YString host;
    // The stored address is in network byte order, while AddressToText expects host order.
    AddressToText(NetworkToHost32(remote.GetAddress()), host);
    const bool timedOut = result == kSocketTimedOut;
    YFormatter formatter(timedOut
                             ? YString("Timed out connecting to a TCP server (host {0}, port {1}).")
                             : YString("Could not connect to a TCP server (host {0}, port {1}, code {2})."));
    formatter.AddText(host).AddUnsigned(port).AddInt(-1);
    throw YException::FromFormatter(YString(), formatter, YException::kNetwork);
}
