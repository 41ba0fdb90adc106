/*
 * Fills buffers from the kernel's random source and zeroes memory that held secrets, in two
 * independent calls without shared state.
 */
#include "platform/Random.h"

#include <cerrno>
#include <cstdint>
#include <string.h>
#include <sys/random.h>

bool FillSystemRandom(void* buffer, size_t size) noexcept {
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        // May give fewer bytes than asked, hence the loop.
        const ssize_t got = getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += got;
        size -= size_t(got);
    }
    return true;
}

void WipeMemory(void* data, size_t size) noexcept {
    if (data && size > 0) explicit_bzero(data, size);
}
