/*
 * Checks big integer arithmetic from the outside, without relying on how it is done inside. Small
 * helpers build operands from 32-bit words, least significant first, and read results back as
 * uint64_t. The tests then compare results with native 64-bit arithmetic, worked values, or
 * identities such as q * b + r == a. Results carry a word count as well as a value, so several
 * tests check both. The last test covers the calls that must throw.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "core/YBigInteger.h"
#include "core/YException.h"
#include "testing/YExpectThrows.h"

namespace YBigIntegerTestsDetail {

// High zero words are kept, so the size of the value is words.size() even when the number itself
// is shorter.
YBigInteger FromWords(const std::vector<uint32_t>& words) {
    YBigInteger value;
    value.Resize(int32_t(words.size()));
    for (size_t i = 0; i < words.size(); ++i) value.GetWords()[i] = words[i];
    return value;
}

// Two words whatever the value: 0x123456789ABCDEF becomes {0x89ABCDEF, 0x01234567}.
YBigInteger FromUint64(uint64_t value) {
    return FromWords({uint32_t(value), uint32_t(value >> 32)});
}

// 2^bits - 1, a Mersenne number.
YBigInteger Mersenne(int bits) {
    std::vector<uint32_t> words(size_t((bits + 31) / 32), 0xFFFFFFFFu);
    // For 61 bits there are two words and the top one keeps 61 % 32 = 29 bits, 0x1FFFFFFF. Without
    // the condition a multiple of 32 would get a top word of (1 << 0) - 1 = 0.
    if (bits % 32) words.back() = (1u << (bits % 32)) - 1;
    return FromWords(words);
}

uint64_t ToUint64(const YBigInteger& value) {
    uint64_t result = 0;
    for (int32_t i = value.GetWordCount() - 1; i >= 0; --i) {
        // A result may have more than two words as long as the extra ones are zero. A failure here
        // is recorded but does not stop the test.
        EXPECT_TRUE(i < 2 || value.GetWords()[i] == 0) << "value does not fit in 64 bits";
        if (i < 2) result = (result << 32) | value.GetWords()[i];
    }
    return result;
}

// Words that stress carries and the quotient estimate: all ones, the top
// bit alone, zeros, and random words.
std::vector<uint32_t> RandomWords(std::mt19937& random, int count) {
    std::vector<uint32_t> words(static_cast<size_t>(count));
    for (uint32_t& word : words) {
        switch (random() % 5) {
        case 0:
            word = 0xFFFFFFFFu;
            break;
        case 1:
            word = 0x80000000u;
            break;
        case 2:
            word = 0;
            break;
        default:
            word = uint32_t(random());
            break;
        }
    }
    return words;
}

TEST(YBigIntegerTests, DivisionSatisfiesQuotientTimesDivisorPlusRemainder) {
    // The fixed seed gives the same operands in every run, so the round number printed on failure
    // identifies the case.
    std::mt19937 random(7);
    for (int round = 0; round < 3000; ++round) {
        const int aWords = 1 + int(random() % 12), bWords = 1 + int(random() % 8);
        YBigInteger a = FromWords(RandomWords(random, aWords)), b = FromWords(RandomWords(random, bWords));
        // RandomWords can return nothing but zeros, and a zero divisor throws.
        if (b.IsZero()) b.GetWords()[0] = 1;
        YBigInteger q, r, back;
        q.DivMod(a, b, r);
        ASSERT_EQ(q.GetWordCount(), aWords);
        ASSERT_EQ(r.GetWordCount(), bWords);
        // Without this bound, q = 0 and r = a would satisfy the identity below.
        ASSERT_LT(YBigInteger::Compare(r, b), 0) << round;
        back.Multiply(q, b);
        back.Add(back, r);
        // back is usually longer than a, so Compare has to go by value and not by word count.
        ASSERT_EQ(YBigInteger::Compare(back, a), 0) << round;
    }
}

TEST(YBigIntegerTests, ArithmeticMatchesSixtyFourBitResults) {
    struct Case {
        uint64_t a, b;
    };
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFull},
                          Case{0x123456789ABCDEFull, 0x1000000001ull}, Case{12345, 67890}}) {
        YBigInteger q, r, sum, difference;
        q.DivMod(FromUint64(c.a), FromUint64(c.b), r);
        EXPECT_EQ(ToUint64(q), c.a / c.b) << c.a;
        EXPECT_EQ(ToUint64(r), c.a % c.b) << c.a;
        // Subtract throws when the result would be negative, as for 12345 - 67890.
        if (c.a >= c.b) {
            difference.Subtract(FromUint64(c.a), FromUint64(c.b));
            EXPECT_EQ(ToUint64(difference), c.a - c.b) << c.a;
        }
        // Halving keeps the sum within 64 bits: at most 2 * (2^63 - 1).
        sum.Add(FromUint64(c.a >> 1), FromUint64(c.b >> 1));
        EXPECT_EQ(ToUint64(sum), (c.a >> 1) + (c.b >> 1)) << c.a;
    }
}

TEST(YBigIntegerTests, MultiplySizesToTwiceTheLongerOperand) {
    YBigInteger product;
    product.Multiply(FromWords({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}), FromWords({0xFFFFFFFFu}));
    // Twice the three words of the longer operand, although the product fills only four. It is
    // fatal on failure because the loop below reads six words.
    ASSERT_EQ(product.GetWordCount(), 6);
    // (2^96 - 1)(2^32 - 1) = 2^128 - 2^96 - 2^32 + 1
    const uint32_t expected[] = {1, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFEu, 0, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(product.GetWords()[i], expected[i]) << i;
}

TEST(YBigIntegerTests, PowModAndInverseModOfTheTextbookRSAKey) {
    // p = 61, q = 53: n = 3233, phi = 3120, e = 17, d = 2753.
    YBigInteger d, c, m;
    // 17 * 2753 = 46801 = 15 * 3120 + 1.
    ASSERT_TRUE(d.InverseMod(YBigInteger(17), YBigInteger(3120)));
    EXPECT_EQ(ToUint64(d), 2753u);
    c.PowMod(YBigInteger(65), YBigInteger(17), YBigInteger(3233));
    EXPECT_EQ(ToUint64(c), 2790u);
    m.PowMod(c, d, YBigInteger(3233));
    EXPECT_EQ(ToUint64(m), 65u);
    m.PowMod(YBigInteger(4), YBigInteger(13), YBigInteger(497));
    EXPECT_EQ(ToUint64(m), 445u);
    // Modulo 1 the only residue is 0, so even a zero exponent must not give 1.
    m.PowMod(YBigInteger(5), YBigInteger(0), YBigInteger(1));
    EXPECT_EQ(ToUint64(m), 0u);

    YBigInteger none;
    // 6 divides 3120, so no inverse exists; the call reports that by its return value and leaves
    // zero.
    EXPECT_FALSE(none.InverseMod(YBigInteger(6), YBigInteger(3120)));
    EXPECT_TRUE(none.IsZero());
}

TEST(YBigIntegerTests, FermatHoldsForMersennePrimes) {
    for (int bits : {61, 127, 521}) {
        const YBigInteger p = Mersenne(bits);
        YBigInteger exponent, result;
        exponent.Subtract(p, YBigInteger(1));
        // By Fermat's little theorem 3^(p-1) is 1 modulo a prime p other than 3. The result still
        // takes the word count of the modulus, 17 words for 521 bits.
        result.PowMod(YBigInteger(3), exponent, p);
        EXPECT_EQ(YBigInteger::Compare(result, YBigInteger(1)), 0) << bits;
        EXPECT_EQ(result.GetWordCount(), p.GetWordCount()) << bits;
        EXPECT_TRUE(p.IsProbablePrime(20)) << bits;

        // The inverse of 3 modulo the prime, checked by multiplying back.
        YBigInteger inverse, product, quotient, remainder;
        ASSERT_TRUE(inverse.InverseMod(YBigInteger(3), p));
        product.Multiply(inverse, YBigInteger(3));
        quotient.DivMod(product, p, remainder);
        EXPECT_EQ(YBigInteger::Compare(remainder, YBigInteger(1)), 0) << bits;
    }
}

TEST(YBigIntegerTests, PrimeTestRejectsComposites) {
    YBigInteger m61m127;
    m61m127.Multiply(Mersenne(61), Mersenne(127));
    // 561 = 3 * 11 * 17 is a Carmichael number, which passes a plain Fermat test for every base
    // coprime to it. 2047 = 23 * 89 passes a strong test to base 2, since 2^11 = 2048 is 1 modulo
    // it.
    for (const YBigInteger& composite : {YBigInteger(561), YBigInteger(12317), YBigInteger(2047), m61m127,
                                         YBigInteger(0), YBigInteger(1), YBigInteger(4)})
        EXPECT_FALSE(composite.IsProbablePrime(30)) << composite.GetWords()[0];
    for (uint32_t prime : {2u, 3u, 107u, 109u, 65537u})
        EXPECT_TRUE(YBigInteger(prime).IsProbablePrime(30)) << prime;
}

TEST(YBigIntegerTests, RandomPrimesHaveTheirTopBitsSet) {
    YBigInteger first, second;
    // The size set beforehand decides the size of the prime; on an unsized object MakeRandomPrime
    // throws.
    first.Resize(4);
    second.Resize(4);
    first.MakeRandomPrime(20);
    second.MakeRandomPrime(20);
    for (const YBigInteger* prime : {&first, &second}) {
        // With both top bits set, the product of two such primes has the full 256 bits, as 0.75 *
        // 0.75 is above one half.
        EXPECT_EQ(prime->GetWords()[3] >> 30, 3u);
        EXPECT_EQ(prime->GetWords()[0] & 1, 1u);
        EXPECT_TRUE(prime->IsProbablePrime(20));
    }
    EXPECT_NE(YBigInteger::Compare(first, second), 0);
}

TEST(YBigIntegerTests, FailuresHaveTheirMessages) {
    // An object that was never given a size differs from one holding zero: it is refused as an
    // operand, while a zero divisor gets its own message.
    const YBigInteger empty;
    YBigInteger result, remainder;
    ExpectThrows([&] { result.Multiply(empty, YBigInteger(2)); },
                 "Big integer object has not been initialized.", 0);
    ExpectThrows([&] { result.PowMod(YBigInteger(2), empty, YBigInteger(5)); },
                 "Big integer object has not been initialized.", 0);
    ExpectThrows([&] { result.MakeRandomPrime(5); }, "Big integer object has not been initialized.", 0);
    ExpectThrows([&] { result.DivMod(YBigInteger(5), YBigInteger(0, 3), remainder); },
                 "Big integer division by zero.", 0);
    ExpectThrows([&] { result.Subtract(YBigInteger(2), YBigInteger(3)); },
                 "Big integer subtraction would be negative.", 0);
    ExpectThrows([&] { result.Resize(YBigInteger::kMaxWords + 1); }, "Big integer size is out of range.", 0);
}

} // namespace YBigIntegerTestsDetail
