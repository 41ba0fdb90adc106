#include "kernels/YKernelDispatch.h"

#include <cpuid.h>
#include <cstdint>

namespace {

std::atomic<int> cachedLevel{-1};

struct CpuidRegisters {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

CpuidRegisters Cpuid(unsigned leaf) {
    CpuidRegisters r;
    __cpuid_count(leaf, 0, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}

uint64_t ReadXcr0() {
    unsigned eax = 0, edx = 0;
    __asm__ volatile("xgetbv" : "=a"(eax), "=d"(edx) : "c"(0));
    return (uint64_t(edx) << 32) | eax;
}

bool Bits(unsigned value, unsigned mask) {
    return (value & mask) == mask;
}

int DetectLevel() {
    const unsigned maxLeaf = Cpuid(0).eax;
    if (maxLeaf == 0) return 0;
    const CpuidRegisters l1 = Cpuid(1);
    if (!Bits(l1.edx, (1u << 0) | (1u << 15) | (1u << 23) | (1u << 24) | (1u << 25))) return 0;
    if (!Bits(l1.edx, 1u << 26)) return 1;
    if (!Bits(l1.ecx, 1u << 0)) return 2;
    if (!Bits(l1.ecx, 1u << 9)) return 3;
    if (!Bits(l1.ecx, 1u << 19)) return 4;
    if (!Bits(l1.ecx, (1u << 20) | (1u << 23))) return 5;
    if (!Bits(l1.ecx, 1u << 27)) return 6;
    const uint64_t xcr0 = ReadXcr0();
    if ((xcr0 & 0x6) != 0x6 || !Bits(l1.ecx, 1u << 28)) return 6;
    if (maxLeaf < 7) return 7;
    const CpuidRegisters l7 = Cpuid(7);
    // The AVX2 builds also use FMA, so AVX2 without FMA stays at level 7.
    if (!Bits(l7.ebx, 1u << 5) || !Bits(l1.ecx, 1u << 12)) return 7;
    if (!Bits(l7.ebx, (1u << 16) | (1u << 30)) || (xcr0 & 0xE0) != 0xE0) return 8;
    return 9;
}

int DetectedLevel() {
    static const int level = DetectLevel();
    return level;
}

} // namespace

int GetCPULevel() {
    int level = cachedLevel.load(std::memory_order_relaxed);
    if (level < 0) {
        level = DetectedLevel();
        cachedLevel.store(level, std::memory_order_relaxed);
    }
    return level;
}

namespace YKernels {

Build BuildForLevel(int level) {
    if (level > 8) return Build::Avx512;
    if (level == 8) return Build::Avx2;
    return Build::Baseline;
}

bool CanRun(Build build) {
    const int level = DetectedLevel();
    switch (build) {
    case Build::Avx512:
        return level >= 9;
    case Build::Avx2:
        return level >= 8;
    default:
        return level >= 2;
    }
}

void SetCPULevelForTesting(int level) {
    cachedLevel.store(level, std::memory_order_relaxed);
}

} // namespace YKernels
