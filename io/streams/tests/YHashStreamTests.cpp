/*
 * Checks the MD5 and RIPEMD-160 streams against known digests, with the input cut into writes of
 * several sizes. Digest drives a hash through Reset, Write, Finish and WriteDigest in that order,
 * collects the raw digest bytes in a BytesStream and returns them as hex text. The expected values
 * sit in one table that pairs an input with both digests. Further tests cover reuse of a finished
 * stream, a first use without Reset, and the exceptions for reading and for a hash without a block
 * size.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/YException.h"
#include "io/streams/YHashStream.h"
#include "testing/YExpectThrows.h"

namespace YHashStreamTestsDetail {

// A sink for WriteDigest. It overrides nothing but Write, so any other stream service comes from
// the base class.
class BytesStream : public YStream {
public:
    void Write(const void* bytes, int64_t size) override {
        data.append(static_cast<const char*>(bytes), size_t(size));
    }
    std::string data;
};

std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        // The cast to uint8_t must come before the shift: where char is signed, a byte such as
        // 0xd4 is negative and would index before the table. As 212 it gives digits 13 and 4, so
        // "d4".
        text.push_back(digits[uint8_t(c) >> 4]);
        text.push_back(digits[uint8_t(c) & 15]);
    }
    return text;
}

// Digest of data written in chunks of at most chunk bytes.
std::string Digest(YHashStream& hash, const std::string& data, size_t chunk = ~size_t(0)) {
    // Lets one hash object serve many calls, since the previous call left it finished.
    hash.Reset();
    // The default chunk sends all data in one write and ends the loop. 128 bytes in chunks of 65
    // go out as 65 and 63. Empty data makes no Write call, so its digest comes from Reset and
    // Finish alone. A chunk of 0 would never end.
    for (size_t offset = 0; offset < data.size(); offset += chunk)
        hash.Write(data.data() + offset, int64_t(std::min(chunk, data.size() - offset)));
    hash.Finish();
    BytesStream out;
    hash.WriteDigest(out);
    EXPECT_EQ(out.data.size(), size_t(hash.GetDigestSize()));
    return Hex(out.data);
}

std::string Pattern(size_t size) {
    std::string data(size, '\0');
    // Gives 3, 10, 17 and so on. As 7 is odd, the values repeat only after 256 bytes, so the two
    // 64-byte blocks of a 128-byte input differ and mixing them up changes the digest.
    for (size_t i = 0; i < size; ++i) data[i] = char((i * 7 + 3) & 255);
    return data;
}

struct Vector {
    std::string input;
    const char* md5;
    const char* ripemd160;
};

// The published test suites of both algorithms, and inputs around the block
// boundary (digests from an independent implementation).
std::vector<Vector> Vectors() {
    // Both algorithms append a 0x80 byte and an 8-byte length, then fill up to 64-byte blocks. 55
    // bytes just fit in one block (55 + 1 + 8 = 64) while 56 need a second; 119 and 120 are the
    // same pair one block later.
    return {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "9c1185a5c5e9fc54612808977ee8f548b2258d31"},
        {"a", "0cc175b9c0f1b6a831c399e269772661", "0bdc9d2d256b3ee9daae347be6f4dc835a467ffe"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "5d0689ef49d2fae572b881b123a85ffa21595f36"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b",
         "f71c27109c692c1b56bbdceb5b9d2865b3708dbc"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "12a053384a9c0c88e405a06c27dcf49ada62eb2b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f",
         "b0e20b6e3116640286ed3a87a5713079b21f5189"},
        {"1234567890123456789012345678901234567890"
         "1234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a", "9b752e45573d4b39f4dbd3323cab82bf63326bfb"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21",
         "52783243c1697bdbe16d37f97f68f08325dc1528"},
        {Pattern(55), "52c0e574e1198de5fe3f8f11440dcb1b", "ced4a416d2eddc4c54a59c57fa299bc86af70de9"},
        {Pattern(56), "46c9907fc908ee68b1e7b8e71286a518", "581330764dcfaa5bbe4de58601aa56a838cc58d7"},
        {Pattern(63), "a62f6d59e837867693f042f5b8f5a236", "f946627df85129e38a6142b694aed087f2f85d71"},
        {Pattern(64), "7160b8fb5e9e4023d549c3971fbaeead", "6049fc18acb2ba0205d12fbf2ebc57628031d28c"},
        {Pattern(65), "70bd662e7aefbda85a0f7244167b7897", "a03bc7711af42632ce8e675adbdc1d690a850f07"},
        {Pattern(119), "e84905d4214f4d1ca56c2cdcc152b143", "22d9d4f2a6368b58145202e9ffa1479f0a13fd11"},
        {Pattern(120), "e3eb5a6c8669ea01a8c185b8abc8a5dc", "c7ca324844fcb190fb8a9e7d843251391e2556de"},
        {Pattern(128), "10b2da1a82f16d99a81a7203fe9f02cb", "0612b629dd5aedbd608df63782bac221b62336df"},
    };
}

// A hash kind that never set a block size.
class UnsizedHash : public YHashStream {
public:
    UnsizedHash() : YHashStream(0) {}
    void WriteDigest(YStream&) override {}
    int32_t GetDigestSize() override { return 0; }
};

// The tests stand inside the namespace so that its helpers hide those of
// other test files in the same unity build.

TEST(YHashStreamTests, DigestsMatchTheStandardVectorsInAnyPieces) {
    YMD5Stream md5;
    YRIPEMD160Stream ripemd;
    for (const Vector& v : Vectors()) {
        // Cut to 20 characters, or a failure on the million-byte input would print all of it.
        const std::string label = v.input.substr(0, 20) + " (" + std::to_string(v.input.size()) + " bytes)";
        // One write for everything, tiny pieces, and pieces just below, at and just above the
        // 64-byte block, so that a block is filled from partial writes as well as whole ones.
        for (size_t chunk : {~size_t(0), size_t(1), size_t(3), size_t(63), size_t(64), size_t(65)}) {
            // Leaves out chunks 1, 3 and 63 for the million-byte input, which would take up to a
            // million writes per digest. It still runs whole and in pieces of 64 and 65.
            if (chunk < 64 && v.input.size() > 100000) continue;
            EXPECT_EQ(Digest(md5, v.input, chunk), v.md5) << label << " chunk " << chunk;
            EXPECT_EQ(Digest(ripemd, v.input, chunk), v.ripemd160) << label << " chunk " << chunk;
        }
    }
}

TEST(YHashStreamTests, DigestSizesAndResetReuse) {
    YMD5Stream md5;
    YRIPEMD160Stream ripemd;
    EXPECT_EQ(md5.GetDigestSize(), 16);
    EXPECT_EQ(ripemd.GetDigestSize(), 20);
    // A stream used once gives the standard digest again after Reset.
    Digest(md5, "something else");
    Digest(ripemd, "something else");
    EXPECT_EQ(Digest(md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Digest(ripemd, "abc"), "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc");
    // Without a first Reset the digest is still the standard one.
    YMD5Stream fresh;
    // Calls the steps by hand because Digest would start with Reset. The constructor alone has to
    // provide the starting state.
    fresh.Write("abc", 3);
    fresh.Finish();
    BytesStream out;
    fresh.WriteDigest(out);
    EXPECT_EQ(Hex(out.data), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(YHashStreamTests, ReadAndUnsizedWriteThrow) {
    struct Case {
        std::function<void()> call;
        const char* message;
        int code;
    };
    YMD5Stream md5;
    YRIPEMD160Stream ripemd;
    UnsizedHash unsized;
    char byte = 0;
    // The lambdas hold references to the streams and the byte, which is fine because they run
    // inside this loop. The missing read service reports code 1, the uninitialized hash code 0.
    for (const Case& c :
         {Case{[&] { md5.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1},
          Case{[&] { ripemd.Read(&byte, 1); }, "Service \"read from stream\" is not implemented.", 1},
          Case{[&] { unsized.Write(&byte, 1); }, "Cryptographic hash stream has not been initialized.", 0}}) {
        ExpectThrows(c.call, c.message, c.code);
    }
}

} // namespace YHashStreamTestsDetail
