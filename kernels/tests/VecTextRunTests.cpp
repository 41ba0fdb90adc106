#include "kernels/VecTextRun.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <type_traits>
#include <vector>

#include "platform/Memory.h"
#include "testing/YKernelBuildScope.h"

namespace VecTextRunTestsDetail {

constexpr int32_t kLongestText = 300;

template <typename T> uint16_t Code(T unit) {
    return std::is_same_v<T, char> ? uint8_t(unit) : uint16_t(unit);
}

uint16_t Lowered(uint16_t code) {
    return code >= 'A' && code <= 'Z' ? uint16_t(code + 32) : code;
}

// The definition, one unit at a time.
template <typename A, typename B>
int32_t ReferenceRun(const A* first, const B* second, int32_t limit, bool lower) {
    int32_t i = 0;
    for (; i < limit; ++i) {
        uint16_t a = Code(first[i]), b = Code(second[i]);
        if (a == 0) break;
        if (lower) {
            a = Lowered(a);
            b = Lowered(b);
        }
        if (a != b) break;
    }
    return i;
}

// A committed page followed by an inaccessible one: a text placed to end at
// the page's end faults on any read past it.
class GuardedPage {
public:
    GuardedPage() : size(PageSize()), base(static_cast<char*>(ReservePages(2 * size))) {
        if (!base || !CommitPages(base, size)) throw std::bad_alloc();
    }
    ~GuardedPage() { ReleasePages(base); }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    template <typename T> const T* PlaceAtEnd(const std::vector<T>& units) {
        return Place(units, base + size - units.size() * sizeof(T));
    }
    template <typename T> const T* PlaceAtStart(const std::vector<T>& units, size_t skip) {
        return Place(units, base + skip);
    }

private:
    template <typename T> const T* Place(const std::vector<T>& units, char* at) {
        if (!units.empty()) std::memcpy(at, units.data(), units.size() * sizeof(T));
        return reinterpret_cast<const T*>(at);
    }

    size_t size;
    char* base;
};

// What stands at one position of the texts, after which the run should end
// or, for the case change with lowering, go on.
enum class Event { None, Differ, Case, Terminator, SecondZero, NearLetter };

// Codes of one text pairing: a random mix of letters of both cases, the codes
// beside 'A'..'Z' and 'a'..'z', Latin-1 letters and, where both texts are
// UTF-16, units with high bits set, which signed lanes would misorder.
template <typename A, typename B> std::vector<uint16_t> BaseCodes(int32_t length) {
    constexpr bool kWide = std::is_same_v<A, char16_t> && std::is_same_v<B, char16_t>;
    std::vector<uint16_t> palette = {'a', 'q', 'z', 'A',  'Q',  'Z',  '@',  '[', '`',
                                     '{', ' ', '7', 0x7F, 0x80, 0xC1, 0xE1, 0xFF};
    if (kWide) palette.insert(palette.end(), {0x141, 0x161, 0x7FFF, 0x8000, 0xFF21, 0xFF41, 0xFFFF});
    std::mt19937 random(uint32_t(length) * 977u + (kWide ? 1u : 0u));
    std::vector<uint16_t> codes(static_cast<size_t>(length));
    for (uint16_t& c : codes) c = palette[random() % palette.size()];
    return codes;
}

template <typename A, typename B>
void Apply(Event event, int32_t at, std::vector<uint16_t>& first, std::vector<uint16_t>& second) {
    constexpr bool kWide = std::is_same_v<A, char16_t> && std::is_same_v<B, char16_t>;
    const size_t p = size_t(at);
    const bool even = at % 2 == 0;
    switch (event) {
    case Event::None:
        break;
    case Event::Differ:
        // A UTF-16 unit that shares its low byte with the other text's unit.
        second[p] = std::is_same_v<B, char16_t> ? uint16_t(first[p] + 0x100) : uint16_t(first[p] ^ 1);
        break;
    case Event::Case:
        first[p] = even ? 'Q' : 'q';
        second[p] = even ? 'q' : 'Q';
        break;
    case Event::Terminator:
        first[p] = second[p] = 0;
        break;
    case Event::SecondZero:
        second[p] = 0;
        break;
    case Event::NearLetter:
        // Codes 32 from each other but no ASCII letters: lowering keeps them unequal.
        first[p] = even ? (kWide ? 0x141 : 0xC1) : '[';
        second[p] = even ? (kWide ? 0x161 : 0xE1) : '{';
        break;
    }
}

template <typename T> std::vector<T> Units(const std::vector<uint16_t>& codes) {
    return std::vector<T>(codes.begin(), codes.end());
}

template <typename A, typename B> using Kernel = int32_t (*)(const A*, const B*, int32_t, bool);

// Every length up to kLongestText, every position of every event, both
// lowering modes, in each runnable build. The second text ends at a guarded
// page's end, so a read past the limit in either text faults (the kernels
// read both at the same units); the first starts at a page, aligned, and one
// unit past it.
template <typename A, typename B> void CheckPairing(const char* name, const Kernel<A, B> (&builds)[3]) {
    GuardedPage firstPage, secondPage;
    int failures = 0;
    for (int32_t length = 0; length <= kLongestText; ++length) {
        const std::vector<uint16_t> base = BaseCodes<A, B>(length);
        for (Event event : {Event::None, Event::Differ, Event::Case, Event::Terminator, Event::SecondZero,
                            Event::NearLetter}) {
            for (int32_t at = 0; at < (event == Event::None ? 1 : length); ++at) {
                std::vector<uint16_t> firstCodes = base, secondCodes = base;
                Apply<A, B>(event, at, firstCodes, secondCodes);
                const std::vector<A> first = Units<A>(firstCodes);
                const std::vector<B> second = Units<B>(secondCodes);
                for (size_t skip : {size_t(0), sizeof(A)}) {
                    const A* a = firstPage.PlaceAtStart(first, skip);
                    const B* b = secondPage.PlaceAtEnd(second);
                    for (bool lower : {false, true}) {
                        const int32_t expected = ReferenceRun(a, b, length, lower);
                        for (YKernels::Build build : kKernelBuilds) {
                            if (!YKernels::CanRun(build)) continue;
                            const int32_t run = builds[int(build)](a, b, length, lower);
                            if (run == expected) continue;
                            ADD_FAILURE() << name << " " << KernelBuildName(build) << ": length " << length
                                          << ", event " << int(event) << " at " << at << ", lower " << lower
                                          << ", first text " << skip << " bytes past a page: run " << run
                                          << ", expected " << expected;
                            if (++failures == 20) return;
                        }
                    }
                }
            }
        }
    }
}

} // namespace VecTextRunTestsDetail

using namespace VecTextRunTestsDetail;

TEST(VecTextRunTests, EveryBuildFindsTheRunOfTheDefinitionWithoutReadingPastTheLimit) {
    for (YKernels::Build build : kKernelBuilds)
        if (!YKernels::CanRun(build)) NoteSkippedKernelBuild(build);
    using namespace YKernels;
    CheckPairing<char, char>("Latin-1",
                             {&Sse2::VecTextRunLatin1, &Avx2::VecTextRunLatin1, &Avx512::VecTextRunLatin1});
    CheckPairing<char, char16_t>(
        "Latin-1 and UTF-16",
        {&Sse2::VecTextRunLatin1Utf16, &Avx2::VecTextRunLatin1Utf16, &Avx512::VecTextRunLatin1Utf16});
    CheckPairing<char16_t, char>(
        "UTF-16 and Latin-1",
        {&Sse2::VecTextRunUtf16Latin1, &Avx2::VecTextRunUtf16Latin1, &Avx512::VecTextRunUtf16Latin1});
    CheckPairing<char16_t, char16_t>(
        "UTF-16", {&Sse2::VecTextRunUtf16, &Avx2::VecTextRunUtf16, &Avx512::VecTextRunUtf16});
}

// The overloads reach the kernel of their pairing through its pointer.
TEST(VecTextRunTests, OverloadsRunTheirPairing) {
    ForEachKernelBuild(
        [](YKernels::Build) {
            const char bytes[] = "Sample rate 48000";
            const char16_t units[] = u"sample rate 44100";
            EXPECT_EQ(VecTextRun(bytes, bytes, 17, false), 17);
            EXPECT_EQ(VecTextRun(bytes, units, 17, false), 0);
            EXPECT_EQ(VecTextRun(bytes, units, 17, true), 13);
            EXPECT_EQ(VecTextRun(units, bytes, 17, true), 13);
            EXPECT_EQ(VecTextRun(units, units, 18, true), 17);
        },
        YKernelFamily::TextRun);
}
