#pragma once
#include <cstdint>

// Arbitrary-precision unsigned integer for the RSA cipher stream: 32-bit
// words, least significant first, with a word count that the operations set
// as stated (a value may carry leading zero words). Results may alias an
// operand. Every buffer that held a value is wiped before it is freed, since
// the values are key material.
// Operations on a value without words throw "Big integer object has not been
// initialized." (code 0); a zero divisor or modulus throws "Big integer
// division by zero." (code 0).
// Threads: a value type; one value is used by one thread at a time.
class YBigInteger {
public:
    YBigInteger() noexcept = default;
    // One word holding value, or wordCount words (above 0) with value in the lowest.
    explicit YBigInteger(uint32_t value, int32_t wordCount = 1);
    YBigInteger(const YBigInteger& other);
    YBigInteger& operator=(const YBigInteger& other);
    ~YBigInteger();

    int32_t GetWordCount() const noexcept { return count; }
    uint32_t* GetWords() noexcept { return words; }
    const uint32_t* GetWords() const noexcept { return words; }
    // Changes the word count, keeping the low words; new words are zero.
    // Throws "Big integer size is out of range." (code 0) for a negative count
    // or one above kMaxWords.
    void Resize(int32_t wordCount);
    // Every word 0, the count kept.
    void SetZero() noexcept;

    bool IsZero() const noexcept;
    // Compares the values (leading zero words do not count): <0, 0, >0.
    static int32_t Compare(const YBigInteger& a, const YBigInteger& b);

    // this = a + b, sized to the longer operand's words plus one.
    void Add(const YBigInteger& a, const YBigInteger& b);
    // this = a - b, sized to a's words; throws "Big integer subtraction would
    // be negative." (code 0) when b > a.
    void Subtract(const YBigInteger& a, const YBigInteger& b);
    // this = a × b, sized to twice the longer operand's words.
    void Multiply(const YBigInteger& a, const YBigInteger& b);
    // this = a / b, sized to a's words; remainder = a mod b, sized to b's words.
    void DivMod(const YBigInteger& a, const YBigInteger& b, YBigInteger& remainder);
    // this = base ^ exponent mod modulus, sized to the modulus's words.
    void PowMod(const YBigInteger& base, const YBigInteger& exponent, const YBigInteger& modulus);
    // this = the inverse of a modulo m (a × this mod m = 1), sized to m's
    // words; false, with this 0, when a and m have a common factor.
    bool InverseMod(const YBigInteger& a, const YBigInteger& m);

    // Trial division by the odd primes 3 to 107, then testCount rounds of the
    // Miller-Rabin test with random bases from the system's random source.
    bool IsProbablePrime(int32_t testCount) const;
    // Fills the current words from the system's random source, sets the
    // lowest bit, then adds 2 (within the word count), sets the two highest
    // bits and tests (IsProbablePrime) until a probable prime is found. Throws
    // "Could not get random numbers from the system." (code 0) when the
    // system gives none.
    void MakeRandomPrime(int32_t testCount);

    // Largest word count: 1 Mibit, far above any key the streams make.
    static constexpr int32_t kMaxWords = 32768;

private:
    void CheckInitialized() const;

    uint32_t* words = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};
