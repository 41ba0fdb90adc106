#pragma once
#include <cstddef>

// The operating system's random source and the wiping of secrets, for key
// generation and the probabilistic prime test of the cipher streams.
// Threads: any.

// Fills size bytes from the kernel's random source (getrandom), waiting until
// it is seeded; false when the system cannot give random bytes.
bool FillSystemRandom(void* buffer, size_t size) noexcept;

// Overwrites size bytes with zeros in a way the compiler cannot drop as a
// dead store (explicit_bzero); for key material about to be freed.
void WipeMemory(void* data, size_t size) noexcept;
