/*
 * Calculates with unsigned integers of many 32-bit words, lowest word first, up to modular powers,
 * inverses and random primes. The helpers loop over raw words, while the methods check the
 * operands, set the widths and own the storage. Arithmetic methods build their result in separate
 * objects and assign it last, so the target may also be an operand. The count is a width, not the
 * length of the value: leading zero words are normal and are skipped where the length matters.
 * Resize and the destructor wipe the words they give up.
 */
#include "core/YBigInteger.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "core/YException.h"
#include "platform/Random.h"

namespace YBigIntegerDetail {

// The odd primes that candidates are divided by before the probabilistic test.
constexpr uint32_t kSmallPrimes[] = {3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,  41,  43, 47,
                                     53, 59, 61, 67, 71, 73, 79, 83, 89, 97, 101, 103, 107};

[[noreturn]] void ThrowDivisionByZero() {
    ThrowYException(YString::Static("Big integer division by zero."), YException::kGeneral);
}

// Number of words without the leading zero words.
int32_t Significant(const uint32_t* words, int32_t count) noexcept {
    while (count > 0 && words[count - 1] == 0) --count;
    return count;
}

// Compares values, not widths: the words {5, 0} equal {5}.
int32_t CompareWords(const uint32_t* a, int32_t na, const uint32_t* b, int32_t nb) noexcept {
    na = Significant(a, na);
    nb = Significant(b, nb);
    if (na != nb) return na < nb ? -1 : 1;
    for (int32_t i = na - 1; i >= 0; --i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

// out[0 .. na + nb) = a × b; out must not overlap the operands.
void MultiplyWords(const uint32_t* a, int32_t na, const uint32_t* b, int32_t nb, uint32_t* out) noexcept {
    std::fill(out, out + na + nb, 0u);
    for (int32_t i = 0; i < na; ++i) {
        uint64_t carry = 0;
        const uint64_t ai = a[i];
        if (ai == 0) continue;
        for (int32_t j = 0; j < nb; ++j) {
            // Cannot overflow: the largest product plus two largest words is exactly 2^64 - 1.
            const uint64_t t = ai * b[j] + out[i + j] + carry;
            out[i + j] = uint32_t(t);
            carry = t >> 32;
        }
        // Plain assignment is enough, because earlier rows reached only up to out[i + nb - 1].
        out[i + nb] = uint32_t(carry);
    }
}

// Divides u (m words) by v (n significant words, n >= 1, m >= n): q gets
// m - n + 1 words, r gets n words. Knuth's algorithm D on normalised copies;
// un and vn are scratch of m + 1 and n words.
void DivideWords(const uint32_t* u, int32_t m, const uint32_t* v, int32_t n, uint32_t* q, uint32_t* r,
                 uint32_t* un, uint32_t* vn) noexcept {
    // The general path reads v[n - 2], so one-word divisors go here. The remainder stays below
    // v[0], so each quotient digit fits in a word. Dividing {0, 1}, which is 2^32, by 3 gives q[1]
    // = 0 with remainder 1, then q[0] = 1431655765 with remainder 1.
    if (n == 1) {
        uint64_t remainder = 0;
        for (int32_t j = m - 1; j >= 0; --j) {
            const uint64_t value = (remainder << 32) | u[j];
            q[j] = uint32_t(value / v[0]);
            remainder = value % v[0];
        }
        r[0] = uint32_t(remainder);
        return;
    }
    // Shifting both numbers until the divisor's top bit is set keeps the digit estimate below at
    // most two too large. The quotient is unchanged, and the remainder is shifted back at the end.
    const int s = std::countl_zero(v[n - 1]);
    for (int32_t i = n - 1; i > 0; --i)
        vn[i] = uint32_t((uint64_t(v[i]) << s) | (uint64_t(v[i - 1]) >> (32 - s)));
    vn[0] = uint32_t(uint64_t(v[0]) << s);
    // With s = 0 this shifts by 32, which is defined only because the word was widened to 64 bits
    // first; the result is then 0.
    un[m] = uint32_t(uint64_t(u[m - 1]) >> (32 - s));
    for (int32_t i = m - 1; i > 0; --i)
        un[i] = uint32_t((uint64_t(u[i]) << s) | (uint64_t(u[i - 1]) >> (32 - s)));
    un[0] = uint32_t(uint64_t(u[0]) << s);

    constexpr uint64_t base = uint64_t(1) << 32;
    for (int32_t j = m - n; j >= 0; --j) {
        // Estimates one quotient digit from the top two words of the current remainder, then
        // corrects it with the next word of each number.
        const uint64_t numerator = (uint64_t(un[j + n]) << 32) | un[j + n - 1];
        uint64_t qhat = numerator / vn[n - 1];
        uint64_t rhat = numerator % vn[n - 1];
        while (qhat >= base || qhat * vn[n - 2] > ((rhat << 32) | un[j + n - 2])) {
            --qhat;
            rhat += vn[n - 1];
            // From here the test above could no longer hold, and rhat << 32 would lose its top
            // bits.
            if (rhat >= base) break;
        }
        int64_t borrow = 0;
        int64_t t = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t product = qhat * vn[i];
            t = int64_t(un[i + j]) - borrow - int64_t(product & 0xFFFFFFFFu);
            un[i + j] = uint32_t(t);
            // The borrow carries the high half of the product. t >> 32 is negative when the word
            // went below zero, so subtracting it raises the borrow.
            borrow = int64_t(product >> 32) - (t >> 32);
        }
        t = int64_t(un[j + n]) - borrow;
        un[j + n] = uint32_t(t);
        q[j] = uint32_t(qhat);
        if (t < 0) {
            // qhat was one too large: add the divisor back.
            --q[j];
            uint64_t carry = 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint64_t sum = uint64_t(un[i + j]) + vn[i] + carry;
                un[i + j] = uint32_t(sum);
                carry = sum >> 32;
            }
            // The carry out of this word is dropped, as it cancels the borrow that made t
            // negative.
            un[j + n] = uint32_t(uint64_t(un[j + n]) + carry);
        }
    }
    for (int32_t i = 0; i < n - 1; ++i)
        r[i] = uint32_t((uint64_t(un[i]) >> s) | (uint64_t(un[i + 1]) << (32 - s)));
    r[n - 1] = uint32_t(uint64_t(un[n - 1]) >> s);
}

// Throws when the system gives no random data, so callers never go on with unfilled words. A count
// of 0 does nothing.
void FillRandom(uint32_t* words, int32_t count) {
    if (count > 0 && !FillSystemRandom(words, size_t(count) * sizeof(uint32_t)))
        ThrowYException(YString::Static("Could not get random numbers from the system."),
                        YException::kGeneral);
}

// this >>= bits within the word count.
void ShiftRightWords(uint32_t* words, int32_t count, int32_t bits) noexcept {
    // A shift by 36 splits into one word and 4 bits. Working upwards in place is possible because
    // each step reads only words at or above the one it writes.
    const int32_t wordShift = bits / 32, bitShift = bits % 32;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t from = i + wordShift;
        const uint64_t low = from < count ? words[from] : 0;
        const uint64_t high = from + 1 < count ? words[from + 1] : 0;
        words[i] = uint32_t(((high << 32) | low) >> bitShift);
    }
}

} // namespace YBigIntegerDetail

// At least one word is made so that words[0] exists. The second argument sets the width, so (1u,
// 4) is the value 1 in four words.
YBigInteger::YBigInteger(uint32_t value, int32_t wordCount) {
    Resize(std::max(wordCount, 1));
    words[0] = value;
}

YBigInteger::YBigInteger(const YBigInteger& other) {
    Resize(other.count);
    if (count > 0) std::memcpy(words, other.words, size_t(count) * sizeof(uint32_t));
}

YBigInteger& YBigInteger::operator=(const YBigInteger& other) {
    if (this == &other) return *this;
    Resize(other.count);
    if (count > 0) std::memcpy(words, other.words, size_t(count) * sizeof(uint32_t));
    return *this;
}

YBigInteger::~YBigInteger() {
    // Covers the whole capacity, not just the words in use.
    WipeMemory(words, size_t(capacity) * sizeof(uint32_t));
    delete[] words;
}

// Changes the width and keeps the low words; added words read as zero, and narrowing cuts off high
// words whatever they hold. The capacity never goes down. A size out of range throws before
// anything changes.
void YBigInteger::Resize(int32_t wordCount) {
    if (wordCount < 0 || wordCount > kMaxWords)
        ThrowYException(YString::Static("Big integer size is out of range."), YException::kGeneral);
    if (wordCount > capacity) {
        auto* grown = new uint32_t[size_t(wordCount)]();
        if (count > 0) std::memcpy(grown, words, size_t(count) * sizeof(uint32_t));
        WipeMemory(words, size_t(capacity) * sizeof(uint32_t));
        delete[] words;
        words = grown;
        capacity = wordCount;
    } else if (wordCount > count) {
        // The storage is reused here, so the words that come back into use are cleared explicitly.
        std::fill(words + count, words + wordCount, 0u);
    } else if (wordCount < count) {
        WipeMemory(words + wordCount, size_t(count - wordCount) * sizeof(uint32_t));
    }
    count = wordCount;
}

void YBigInteger::SetZero() noexcept {
    if (count > 0) std::fill(words, words + count, 0u);
}

void YBigInteger::CheckInitialized() const {
    // A count of 0 means that no value was ever set, which is different from the value zero held
    // in one or more words.
    if (count <= 0)
        ThrowYException(YString::Static("Big integer object has not been initialized."),
                        YException::kGeneral);
}

// Also true for an object without words, since it does not call CheckInitialized.
bool YBigInteger::IsZero() const noexcept {
    return YBigIntegerDetail::Significant(words, count) == 0;
}

int32_t YBigInteger::Compare(const YBigInteger& a, const YBigInteger& b) {
    a.CheckInitialized();
    b.CheckInitialized();
    return YBigIntegerDetail::CompareWords(a.words, a.count, b.words, b.count);
}

void YBigInteger::Add(const YBigInteger& a, const YBigInteger& b) {
    a.CheckInitialized();
    b.CheckInitialized();
    YBigInteger sum;
    // One word more than the wider operand always holds the last carry: 0xFFFFFFFF + 1 becomes {0,
    // 1}. The width thus grows with each call, and callers that need a fixed width resize
    // afterwards.
    sum.Resize(std::max(a.count, b.count) + 1);
    uint64_t carry = 0;
    for (int32_t i = 0; i < sum.count; ++i) {
        const uint64_t t = uint64_t(i < a.count ? a.words[i] : 0) + (i < b.count ? b.words[i] : 0) + carry;
        sum.words[i] = uint32_t(t);
        carry = t >> 32;
    }
    *this = sum;
}

void YBigInteger::Subtract(const YBigInteger& a, const YBigInteger& b) {
    if (Compare(a, b) < 0)
        ThrowYException(YString::Static("Big integer subtraction would be negative."), YException::kGeneral);
    // As a is not below b, words of b beyond the width of a can only be zero and may be ignored.
    YBigInteger difference(a);
    int64_t borrow = 0;
    for (int32_t i = 0; i < difference.count; ++i) {
        const int64_t t = int64_t(difference.words[i]) - (i < b.count ? b.words[i] : 0) - borrow;
        difference.words[i] = uint32_t(t);
        borrow = t < 0 ? 1 : 0;
    }
    *this = difference;
}

void YBigInteger::Multiply(const YBigInteger& a, const YBigInteger& b) {
    a.CheckInitialized();
    b.CheckInitialized();
    YBigInteger product;
    // At least a.count + b.count words, and any spare ones stay zero. Resize throws above
    // kMaxWords, so the wider operand can have at most half that many words.
    product.Resize(2 * std::max(a.count, b.count));
    YBigIntegerDetail::MultiplyWords(a.words, a.count, b.words, b.count, product.words);
    *this = product;
}

// Leaves the quotient in this object with the width of a, and the remainder with the width of b,
// both padded with zero words.
void YBigInteger::DivMod(const YBigInteger& a, const YBigInteger& b, YBigInteger& remainder) {
    a.CheckInitialized();
    b.CheckInitialized();
    const int32_t n = YBigIntegerDetail::Significant(b.words, b.count);
    if (n == 0) YBigIntegerDetail::ThrowDivisionByZero();
    const int32_t m = YBigIntegerDetail::Significant(a.words, a.count);
    YBigInteger quotient, rest;
    quotient.Resize(a.count);
    rest.Resize(b.count);
    if (m < n) {
        // A dividend shorter than the divisor is itself the remainder, and the quotient stays
        // zero.
        std::memcpy(rest.words, a.words, size_t(m) * sizeof(uint32_t));
    } else {
        YBigInteger un, vn;
        un.Resize(m + 1);
        vn.Resize(n);
        YBigIntegerDetail::DivideWords(a.words, m, b.words, n, quotient.words, rest.words, un.words,
                                       vn.words);
    }
    *this = quotient;
    // Assigned last, so if both results are the same object it ends up holding the remainder.
    remainder = rest;
}

// Squares for each exponent bit from the top and multiplies by the base where the bit is set. For
// the exponent 5, binary 101, the result goes 1, base, base^2, base^5. An exponent of zero skips
// the loop and leaves 1 mod modulus.
void YBigInteger::PowMod(const YBigInteger& base, const YBigInteger& exponent, const YBigInteger& modulus) {
    base.CheckInitialized();
    exponent.CheckInitialized();
    modulus.CheckInitialized();
    if (modulus.IsZero()) YBigIntegerDetail::ThrowDivisionByZero();
    YBigInteger quotient, factor, result(1u, modulus.count), product;
    quotient.DivMod(base, modulus, factor);
    // result = 1 mod modulus (0 for the modulus 1).
    quotient.DivMod(YBigInteger(result), modulus, result);
    // Counts whole words, so leading zero bits just square the starting value, which changes
    // nothing.
    const int32_t bits = YBigIntegerDetail::Significant(exponent.words, exponent.count) * 32;
    for (int32_t bit = bits - 1; bit >= 0; --bit) {
        product.Multiply(result, result);
        quotient.DivMod(product, modulus, result);
        if ((exponent.words[bit / 32] >> (bit % 32)) & 1) {
            product.Multiply(result, factor);
            quotient.DivMod(product, modulus, result);
        }
    }
    *this = result;
}

// For a = 3 and m = 7, r0 and r1 go from 7, 3 to 3, 1 to 1, 0, while t0 and t1 go from 0, 1 to 1,
// 5 to 5, 0. The inverse is t0 = 5, as 3 × 5 = 15 = 1 mod 7.
bool YBigInteger::InverseMod(const YBigInteger& a, const YBigInteger& m) {
    a.CheckInitialized();
    m.CheckInitialized();
    if (m.IsZero()) YBigIntegerDetail::ThrowDivisionByZero();
    // Extended Euclid with the coefficients of a kept modulo m, so that
    // every value stays unsigned: r0 = t0 × a and r1 = t1 × a (mod m).
    YBigInteger r0(m), r1, t0(0u, m.count), t1(1u, m.count), q, r, product, scratch, reduced;
    q.DivMod(a, m, r1);
    r1.Resize(m.count);
    while (!r1.IsZero()) {
        q.DivMod(r0, r1, r);
        r0 = r1;
        r1 = r;
        // t = (t0 - q × t1) mod m
        product.Multiply(q, t1);
        scratch.DivMod(product, m, reduced);
        if (Compare(t0, reduced) >= 0) {
            scratch.Subtract(t0, reduced);
        } else {
            // Here t0 is below reduced, so m - reduced + t0 stays below m and needs no further
            // division.
            scratch.Subtract(m, reduced);
            scratch.Add(scratch, t0);
        }
        // Add made the number a word wider; the value is below m, so only a zero word is cut off.
        scratch.Resize(m.count);
        t0 = t1;
        t1 = scratch;
    }
    Resize(m.count);
    // gcd(a, m) = r0; the modulus 1 has no inverse worth the name either.
    if (Compare(r0, YBigInteger(1u)) != 0 || Compare(m, YBigInteger(1u)) == 0) {
        // Without an inverse the object becomes zero with the width of m, so callers have to look
        // at the returned flag.
        SetZero();
        return false;
    }
    *this = t0;
    Resize(m.count);
    return true;
}

// Settles small and even numbers exactly, divides by the small primes, then runs testCount random
// rounds. False is certain; true means that no round found a witness, and a composite passes one
// round with a chance of at most 1/4. With a testCount of 0 or less only the divisions decide.
bool YBigInteger::IsProbablePrime(int32_t testCount) const {
    CheckInitialized();
    const int32_t n = YBigIntegerDetail::Significant(words, count);
    if (n == 0) return false;
    if (n == 1 && words[0] < 2) return false;
    if ((words[0] & 1) == 0) return n == 1 && words[0] == 2;
    for (const uint32_t prime : YBigIntegerDetail::kSmallPrimes) {
        // Has to come before the remainder test, which would reject the prime itself.
        if (n == 1 && words[0] == prime) return true;
        uint64_t remainder = 0;
        for (int32_t i = n - 1; i >= 0; --i) remainder = ((remainder << 32) | words[i]) % prime;
        if (remainder == 0) return false;
    }
    // Odd, above 107 and without a small factor: Miller-Rabin.
    const YBigInteger one(1u), two(2u), three(3u);
    YBigInteger value(*this), minusOne, d;
    // Drops leading zero words so that the costly powers below run at the real length.
    value.Resize(n);
    minusOne.Subtract(value, one);
    d = minusOne;
    int32_t shift = 0;
    while ((d.words[shift / 32] >> (shift % 32) & 1) == 0) ++shift;
    // Now value - 1 = d × 2^shift with d odd. For 113, 112 = 7 × 16 gives d = 7 and shift = 4.
    YBigIntegerDetail::ShiftRightWords(d.words, d.count, shift);
    YBigInteger range, base, quotient, x, square;
    range.Subtract(value, three);
    for (int32_t round = 0; round < testCount; ++round) {
        // A base from 2 to value - 2.
        base.Resize(n + 1);
        // The extra random word makes the reduction modulo range almost even over the possible
        // bases.
        YBigIntegerDetail::FillRandom(base.words, base.count);
        quotient.DivMod(base, range, base);
        base.Add(base, two);
        x.PowMod(base, d, value);
        // For a prime, the repeated squares of x must start at 1 or meet value - 1 on the way;
        // this checks the start.
        if (Compare(x, one) == 0 || Compare(x, minusOne) == 0) continue;
        bool witness = true;
        for (int32_t i = 1; i < shift && witness; ++i) {
            square.Multiply(x, x);
            quotient.DivMod(square, value, x);
            if (Compare(x, minusOne) == 0) witness = false;
        }
        // No square was value - 1, which cannot happen with a prime.
        if (witness) return false;
    }
    return true;
}

// The caller sets the width beforehand, and the prime fills exactly that many words. The search
// starts at a random odd number and steps through the odd numbers until one passes.
void YBigInteger::MakeRandomPrime(int32_t testCount) {
    CheckInitialized();
    YBigIntegerDetail::FillRandom(words, count);
    words[0] |= 1;
    for (;;) {
        // Adding 2 keeps the candidate odd. A carry out of the top word is dropped, so the search
        // wraps round.
        uint64_t carry = 2;
        for (int32_t i = 0; i < count && carry; ++i) {
            const uint64_t t = uint64_t(words[i]) + carry;
            words[i] = uint32_t(t);
            carry = t >> 32;
        }
        // Set again on each turn because a wrap clears these bits. With the two top bits set, a
        // prime is at least 3/4 of the full range, so the product of two such primes has its top
        // bit set too.
        words[count - 1] |= 0xC0000000u;
        if (IsProbablePrime(testCount)) return;
    }
}
