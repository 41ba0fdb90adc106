/*
 * Times copying, appending, equality, ordering and dash joining of YString, with std::u16string
 * and memcmp runs as yardsticks for several of them. The inputs are built from Text before each
 * timing loop, so the loop holds only the operation and the destruction of its result. The
 * registrations at the end hand each function a length in UTF-16 units through state.range(0). A
 * YString run and its yardstick must keep the same texts and lengths, or their times can't be set
 * side by side.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "core/YString.h"
#include "core/YTextCompare.h"

// YString against std::u16string on short (inline) and long (shared block)
// texts; comparisons also against memcmp of the same units, the speed of memory.

namespace {

// Cycles through a to z, so 28 units end in "ab". Two calls with one length give equal texts in
// separate buffers, which the equality runs rely on. A length of zero or less gives an empty text.
std::u16string Text(int length) {
    std::u16string text;
    for (int i = 0; i < length; ++i) text.push_back(char16_t(u'a' + i % 26));
    return text;
}

void YStringCopy(benchmark::State& state) {
    const YString source(Text(int(state.range(0))));
    for (auto _ : state) {
        // The copy dies at the end of each iteration, so its release is timed along with its
        // making.
        YString copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void StdStringCopy(benchmark::State& state) {
    const std::u16string source = Text(int(state.range(0)));
    for (auto _ : state) {
        std::u16string copy(source);
        benchmark::DoNotOptimize(copy);
    }
}

void YStringAppend(benchmark::State& state) {
    const YString piece(Text(8));
    // Whole pieces only: 56 / 8 gives 7 appends and 1024 / 8 gives 128, while a length that is no
    // multiple of 8 would be rounded down.
    const int pieces = int(state.range(0)) / 8;
    for (auto _ : state) {
        // Starts empty in each iteration, so the growth of the text is part of the time.
        YString text;
        for (int i = 0; i < pieces; ++i) text.Append(piece);
        benchmark::DoNotOptimize(text);
    }
}

void StdStringAppend(benchmark::State& state) {
    const std::u16string piece = Text(8);
    const int pieces = int(state.range(0)) / 8;
    for (auto _ : state) {
        std::u16string text;
        for (int i = 0; i < pieces; ++i) text += piece;
        benchmark::DoNotOptimize(text);
    }
}

void YStringCompare(benchmark::State& state) {
    // Built separately instead of copying a, so the two don't share one block and equality has to
    // look at the units.
    const YString a(Text(int(state.range(0)))), b(Text(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}

void StdStringCompare(benchmark::State& state) {
    const std::u16string a = Text(int(state.range(0))), b = Text(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(a == b);
}

void MemcmpCompare(benchmark::State& state) {
    const std::u16string a = Text(int(state.range(0))), b = Text(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)) == 0);
}

// Ordering of two texts that differ only in their last unit, so the whole text is read.
std::u16string LastUnitRaised(int length) {
    // The length must be at least 1, as back() of an empty string is undefined. Length 8 turns the
    // final h into i; a multiple of 26 would turn z into {, which is no letter.
    std::u16string text = Text(length);
    text.back() = char16_t(text.back() + 1);
    return text;
}

void YStringOrder(benchmark::State& state) {
    const YString a(Text(int(state.range(0)))), b(LastUnitRaised(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(CompareTextNoCase(a, b));
}

void YStringAccentOrder(benchmark::State& state) {
    const YString a(Text(int(state.range(0)))), b(LastUnitRaised(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(CompareTextIgnoreAccents(a, b));
}

void YStringNaturalOrder(benchmark::State& state) {
    // The texts hold letters only, so no run of digits is compared here.
    const YString a(Text(int(state.range(0)))), b(LastUnitRaised(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(CompareTextNatural(a, b));
}

// A static Latin-1 text against a UTF-16 one, as a literal against a name.
void YStringLatin1Order(benchmark::State& state) {
    const std::u16string units = Text(int(state.range(0)));
    // Narrows each unit to one byte without loss, since Text yields only a to z.
    const std::string bytes(units.begin(), units.end());
    // bytes is declared before a and so outlives it, which keeps the characters valid while a may
    // refer to them.
    const YString a(YString::Static(bytes.c_str(), int32_t(bytes.size()))),
        b(LastUnitRaised(int(state.range(0))));
    for (auto _ : state) benchmark::DoNotOptimize(CompareTextNoCase(a, b));
}

void StdStringOrder(benchmark::State& state) {
    const std::u16string a = Text(int(state.range(0))), b = LastUnitRaised(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(a.compare(b));
}

void MemcmpOrder(benchmark::State& state) {
    // memcmp orders by bytes, not by units. With a single differing unit whose high byte is zero
    // on both sides, the sign still agrees with the order of the units.
    const std::u16string a = Text(int(state.range(0))), b = LastUnitRaised(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size() * sizeof(char16_t)));
}

// A host row's name: a built group (inline up to 59 units, else shared)
// joined with a parameter's static name, as every state load does per row.
void YStringJoinWithDash(benchmark::State& state) {
    // This start is 27 units long, so 30 adds three x and 80 adds 53; a smaller argument would
    // leave it at 27.
    std::u16string group = u"Modulators - Modulator 1 - ";
    while (int(group.size()) < state.range(0)) group.push_back(u'x');
    const YString prefix{std::u16string_view(group)};
    const YString name = YString::Static("Attack");
    for (auto _ : state) {
        YString joined = JoinWithDash(prefix, name);
        benchmark::DoNotOptimize(joined);
    }
}

} // namespace

// 16 and 56 stay within the 59 inline units, and 1024 needs a shared block.
BENCHMARK(YStringCopy)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(StdStringCopy)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(YStringAppend)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(StdStringAppend)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(YStringCompare)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(StdStringCompare)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(MemcmpCompare)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(YStringOrder)->Arg(8)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(YStringAccentOrder)->Arg(8)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(YStringNaturalOrder)->Arg(8)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(YStringJoinWithDash)->Arg(30)->Arg(80);
BENCHMARK(YStringLatin1Order)->Arg(8)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(StdStringOrder)->Arg(8)->Arg(16)->Arg(56)->Arg(1024);
BENCHMARK(MemcmpOrder)->Arg(8)->Arg(16)->Arg(56)->Arg(1024);
