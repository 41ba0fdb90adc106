/*
 * Tests both library forms by building their bytes by hand, loading them, and comparing saved
 * output byte for byte. Small helpers spell out words, tree records and whole libraries, so a
 * change of the stored format shows up as a failed comparison. The small form is loaded by copying
 * and in place; the large form is written from an opener that serves sources from a map, then read
 * back from a stream or through a mapped file. Damaged input, failing sources and failing reads
 * are run through the same paths to check error codes, open sources and files left behind. Bytes
 * given to an in-place load have to outlive the library.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "core/YArray.h"
#include "core/YException.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YHashStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"
#include "runtime/YThread.h"
#include "testing/YExpectThrows.h"
#include "testing/YTemporaryFolder.h"

namespace YResourceLibraryTestsDetail {

using Bytes = std::string;

// Puts the low byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02 01.
// Negative lengths are passed as their unsigned pattern, so 0xFFFFFFFF is stored for -1.
Bytes Word32(uint32_t value) {
    return Bytes{char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
}

Bytes Word64(uint64_t value) {
    return Word32(uint32_t(value)) + Word32(uint32_t(value >> 32));
}

// Takes the whole buffer whatever the stream's position is, so a stream that was just written
// needs no rewinding first.
Bytes BytesOf(YMemoryStream& stream) {
    return Bytes(reinterpret_cast<const char*>(stream.GetData()), size_t(stream.GetSize()));
}

// Reads until the stream returns zero or less, and takes the count that each call returns, because
// a read may give fewer bytes than asked.
Bytes ReadAll(YStream& stream) {
    Bytes result;
    char piece[4096];
    for (int64_t n; (n = stream.Read(piece, sizeof piece)) > 0;) result.append(piece, size_t(n));
    return result;
}

// Finish has to come before the bytes are taken: a deflater holds back output until it is told
// that the input has ended, and the stream would otherwise be cut short.
Bytes Deflate(const Bytes& data) {
    YMemoryStream out;
    YZlibStream zlib;
    zlib.Init(&out, true, 100);
    zlib.Write(data.data(), int64_t(data.size()));
    zlib.Finish();
    return BytesOf(out);
}

Bytes Inflate(const Bytes& data) {
    // The memory stream takes a pointer to non-const bytes and works on them where they lie. The
    // cast is sound only because the stream is used for reading alone, and data has to live until
    // ReadAll is done.
    YMemoryStream in(const_cast<char*>(data.data()), int64_t(data.size()));
    YZlibStream zlib;
    zlib.Init(&in, false, 100);
    return ReadAll(zlib);
}

Bytes Md5(const Bytes& data) {
    YMD5Stream md5;
    md5.Write(data.data(), int64_t(data.size()));
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    return BytesOf(digest);
}

// YBX records, spelled out so that the tests state the stored bytes.
const Bytes kSignature("\0YBX", 4);
// Opens an item and leaves it open, so what follows belongs to it. A "/" closes a nested item; the
// root has no "/" of its own and ends with the "~" that closes the tree.
Bytes Element(const char* name) {
    return Bytes("X") + Bytes(name) + Bytes(1, '\0');
}
Bytes TextAttribute(const char* name, const char* text) {
    return Bytes("A") + Bytes(name) + Bytes(1, '\0') + Bytes("s") + Bytes(text) + Bytes(1, '\0');
}
// The kind character tells how many bytes follow: "1" for one byte here, "4" for four in
// Int32Attribute. The kind survives a load and a save, so expected bytes have to use the same one.
Bytes Int8Attribute(const char* name, int8_t value) {
    return Bytes("A") + Bytes(name) + Bytes(1, '\0') + Bytes("1") + Bytes(1, char(value));
}
Bytes Int32Attribute(const char* name, int32_t value) {
    return Bytes("A") + Bytes(name) + Bytes(1, '\0') + Bytes("4") + Word32(uint32_t(value));
}
// Offset and size take four bytes even for small values, so that the damaged cases can pass -1 or
// 0x7FFFFFFF through the same helper. The item is closed here, so nothing can be appended to it.
Bytes Resource(const char* id, int32_t offset, int32_t size) {
    return Element("resource") + TextAttribute("id", id) + Int32Attribute("offset", offset) +
           Int32Attribute("size", size) + "/";
}
// Both lengths are computed from the parts, so the header always agrees with what follows. Cases
// that need a header that disagrees build it from Word32 themselves.
Bytes Library(const Bytes& definitions, const Bytes& data) {
    return Word32(0) + Word32(uint32_t(definitions.size())) + Word32(uint32_t(data.size())) + definitions +
           data;
}

// The stored form of "hello hello hello", a zlib stream.
const Bytes kHello = "hello hello hello";

// A small library: an entry "Logo" of three stored bytes and a compressed
// entry "greeting" right after it.
Bytes SmallDefinitions() {
    // The offsets have to match SmallData: "Logo" covers bytes 0 to 2 and "greeting" starts at 3.
    // The packed length is stored in one signed byte, so a longer kHello works only while its
    // deflated form stays below 128 bytes.
    return kSignature + Element("r") + Element("resources") + Element("resource") +
           TextAttribute("id", "Logo") + Int8Attribute("offset", 0) + Int8Attribute("size", 3) + "/" +
           Element("resource") + TextAttribute("id", "greeting") + Int8Attribute("offset", 3) +
           Int8Attribute("size", int8_t(Deflate(kHello).size())) + Int8Attribute("compressed", 1) + "/" +
           Bytes("/") + "~";
}
Bytes SmallData() {
    return Bytes("PNG") + Deflate(kHello);
}

// The two messages tell two kinds of damage apart: kCorrupt for values that contradict the layout,
// kShort for a stream that ends before the promised bytes have come.
const char* const kCorrupt = "Resource library file is corrupt.";
const char* const kShort = "Could not read the required data from stream.";

// A stream that reads from bytes but can tell neither its size nor its position.
class UnsizedStream : public YStream {
public:
    explicit UnsizedStream(Bytes bytes) : bytes(std::move(bytes)) {}
    int64_t Read(void* buffer, int64_t size) override {
        const int64_t n = std::min<int64_t>(size, int64_t(bytes.size()) - position);
        // The end is reported before the copy. Position never passes the size of the bytes, so n
        // is zero at the end and not negative unless the caller asks for a negative size.
        if (n <= 0) return 0;
        bytes.copy(static_cast<char*>(buffer), size_t(n), size_t(position));
        position += n;
        return n;
    }

private:
    Bytes bytes;
    int64_t position = 0;
};

// The three ways in: from a stream (copying), in place, and the module's blob loading.
enum class LoadWay { Stream, InPlace, Blob };
// For the two in-place ways the library goes on using bytes after this function returns, although
// the local stream is gone by then. That is why the tests pass a temporary only with
// LoadWay::Stream, which copies.
void LoadLibrary(YResourceLibrary& library, const Bytes& bytes, LoadWay way) {
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    if (way == LoadWay::Stream) library.Load(stream);
    if (way == LoadWay::InPlace) library.LoadInPlace(stream);
    if (way == LoadWay::Blob) YResourceLibrary::LoadFromBlob(library, stream);
}

// A source that counts how many sources are open at once, and can fail.
struct SourceCounter {
    // Both counters are atomic because pack tasks run on the workers of a pool, where several
    // sources can be in use at the same time.
    std::atomic<int32_t> open{0};
    std::atomic<int32_t> most{0};
};

class CountedSource : public YMemoryStream {
public:
    CountedSource(const Bytes& bytes, SourceCounter& counter, bool fail) : counter(counter), fail(fail) {
        Write(bytes.data(), int64_t(bytes.size()));
        // Writing leaves the position at the end, so without this step the first read would find
        // nothing.
        Seek(0, 0);
        // Counted only after the content is in place. If the copy throws, the destructor does not
        // run, and the count stays balanced because it was not raised yet.
        const int32_t now = ++counter.open;
        // Raises the recorded peak without a lock. A failed exchange loads the current peak into
        // most, so the loop either tries again or stops: with now at 6 and a peak of 4, another
        // thread storing 7 first makes the test 6 > 7 fail, and the higher peak stays.
        for (int32_t most = counter.most; now > most && !counter.most.compare_exchange_weak(most, now);) {
        }
    }
    ~CountedSource() override { --counter.open; }
    // Fails on reading and not on construction, so that the exception arises while the entry is
    // being packed, which for a parallel write is inside a task and has to be carried to the
    // caller.
    int64_t Read(void* buffer, int64_t size) override {
        if (fail) ThrowYException(YString::Static("Disk went away."), YException::kData);
        return YMemoryStream::Read(buffer, size);
    }

private:
    // A reference into the opener, which therefore has to outlive each source it has handed out.
    SourceCounter& counter;
    bool fail;
};

// Serves "file" items from a map of path to content; one path can be made
// to fail on reading, another to fail on opening.
class MapOpener : public YResourceSourceOpener {
public:
    // Returns null for an item that is not a "file", which tells the writer that it has no
    // content. A path that is not in the map throws std::out_of_range from at(), so each "file"
    // item needs its entry in files.
    std::unique_ptr<YStream> OpenSource(const YString&, YXMLItem& item) override {
        if (!(item.GetName() == "file")) return nullptr;
        const std::string path = item.GetAttributeText(YHashedString("path"), YString()).ToUtf8();
        if (path == failOpen) ThrowYException(YString::Static("Cannot open the source."), YException::kOpen);
        return std::make_unique<CountedSource>(files.at(path), counter, path == failRead);
    }

    std::map<std::string, Bytes> files;
    // Left empty, neither of them matches a path that the tests use, so no source fails.
    std::string failRead, failOpen;
    SourceCounter counter;
};

// A tree of "file" items (and one "dir") under the root "backup"; content
// of varied sizes, including an empty one and ones above the copy chunk.
void FillFiles(MapOpener& opener, YXMLItem& tree, int32_t count) {
    tree.SetName(YString::Static("backup"));
    tree.AddSubItem(YString::Static("dir")).SetAttribute(YHashedString("path"), YVariant());
    for (int32_t i = 0; i < count; ++i) {
        const std::string path = std::string("f").append(std::to_string(i)).append(".bin");
        Bytes content;
        // File 0 is empty and file 1 has 200000 bytes; the others follow i * 37 % 1500, so file 2
        // has 74 bytes and file 41 has 1517 % 1500 = 17. For the counts used here no other file is
        // empty.
        const size_t size = i == 0 ? 0 : i == 1 ? 200000 : size_t(i * 37 % 1500);
        // The file's index shifts the pattern, so below 251 files each non-empty one starts with a
        // byte of its own. Content read from the place of another entry cannot pass as the right
        // one.
        for (size_t k = 0; k < size; ++k) content.push_back(char((k * 7 + size_t(i)) % 251));
        opener.files[path] = content;
        YVariant value;
        value.SetText(YString::FromUtf8(path));
        tree.AddSubItem(YString::Static("file")).SetAttribute(YHashedString("path"), value);
    }
}

// Real files in a fresh temporary folder, and a small worker pool.
class YResourceLibraryFileTests : public testing::Test {
protected:
    void SetUp() override { pool.SetWorkerCount(3); }

    std::string PathOf(const char* name) const { return folder.PathOf(name); }
    // A file that cannot be opened gives an empty result and no error, so compare the result with
    // content that is not empty.
    static Bytes ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    std::vector<std::string> FolderNames() const { return folder.Names(); }

    // Members are destroyed in reverse order, so the pool goes first and the folder is still there
    // while it does.
    YTemporaryFolder folder;
    YThreadPool pool;
};

// ---------------------------------------------------------------------------
// The small form

TEST(YResourceLibraryTests, LoadsTheLayoutEachWay) {
    const Bytes bytes = Library(SmallDefinitions(), SmallData());
    for (LoadWay way : {LoadWay::Stream, LoadWay::InPlace, LoadWay::Blob}) {
        YResourceLibrary library;
        LoadLibrary(library, bytes, way);
        ASSERT_EQ(library.GetResourceCount(), 2) << int(way);
        EXPECT_EQ(library.GetName(), "r");
        // Only the copying load owns its data area; both other ways refer to the given bytes.
        // These are declared outside the loop and so outlive each library.
        EXPECT_EQ(library.GetData().IsExternal(), way != LoadWay::Stream);
        YResourceEntry& logo = library.FindResource(YString::Static("LOGO"));
        EXPECT_FALSE(logo.IsCompressed());
        EXPECT_EQ(ReadAll(logo.OpenStream()), "PNG");
        EXPECT_EQ(logo.GetDefinition()->GetAttributeText(YHashedString("id"), YString()), "Logo");
        YResourceEntry& greeting = library.FindResource(YString::Static("greeting"));
        EXPECT_EQ(ReadAll(greeting.OpenStream()), kHello);
        // Opening again starts over.
        EXPECT_EQ(ReadAll(greeting.OpenStream()), kHello);
    }
}

TEST(YResourceLibraryTests, InPlaceLoadReferencesTheBlobAndLeavesTheStreamAtTheData) {
    const Bytes definitions = SmallDefinitions(), bytes = Library(definitions, SmallData());
    YMemoryStream stream(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    YResourceLibrary library;
    library.LoadInPlace(stream);
    // The stream stops where the data begins, after the 12 header bytes and the definitions: the
    // data area is referred to, not read, so it does not move the position.
    EXPECT_EQ(stream.GetPosition(), int64_t(12 + definitions.size()));
    EXPECT_EQ(library.GetData().GetData(),
              reinterpret_cast<const uint8_t*>(bytes.data()) + 12 + definitions.size());
    // The entry "Logo" has offset 0, so its own stream has to point at the very first byte of the
    // data area, without a copy in between.
    EXPECT_EQ(library.FindResource(YString::Static("logo")).AttachMemoryStream().GetData(),
              library.GetData().GetData());
}

TEST(YResourceLibraryTests, SaveWritesHeaderCompressedDefinitionsAndTheDataUnchanged) {
    const Bytes definitions = SmallDefinitions(), data = SmallData();
    YResourceLibrary library;
    LoadLibrary(library, Library(definitions, data), LoadWay::Stream);
    YMemoryStream out;
    library.Save(out);
    const Bytes saved = BytesOf(out);
    // Guards the subtraction below: the sizes are unsigned, and a saved library that is too short
    // would wrap to a huge definitions length.
    ASSERT_GT(saved.size(), 12 + data.size());
    const size_t savedDefinitions = saved.size() - 12 - data.size();
    EXPECT_EQ(saved.substr(0, 12),
              Word32(0) + Word32(uint32_t(savedDefinitions)) + Word32(uint32_t(data.size())));
    // These two bytes open a zlib stream. The definitions were loaded in plain form, so saving
    // compresses them regardless of the form they came in.
    EXPECT_EQ(saved.substr(12, 2), "\x78\xDA");
    // The tree reads back with the same kinds, so YBX gives the same bytes.
    EXPECT_EQ(Inflate(saved.substr(12, savedDefinitions)), definitions);
    EXPECT_EQ(saved.substr(12 + savedDefinitions), data);

    YResourceLibrary again;
    LoadLibrary(again, saved, LoadWay::InPlace);
    EXPECT_EQ(ReadAll(again.FindResource(YString::Static("greeting")).OpenStream()), kHello);
}

TEST(YResourceLibraryTests, EntriesAreFoundByNameWithoutCaseFirstOneWinning) {
    const Bytes data = "abcdef";
    // The root and its sub-item are both named "resources", and entries come from the sub-item.
    // "Icon" has to give "ab" from the first match and not "cd" from "ICON". The item "other" has
    // neither offset nor size, so it has to be passed over before these attributes are asked for.
    const Bytes definitions = kSignature + Element("resources") + Element("resources") +
                              Resource("icon", 0, 2) + Resource("ICON", 2, 2) + Element("resourceX") +
                              TextAttribute("id", "extra") + Int8Attribute("offset", 4) +
                              Int8Attribute("size", 2) + Bytes("/") + Element("other") +
                              TextAttribute("id", "skipped") + Bytes("/") + Bytes("/") + "~";
    // The library refers to the blob, which must outlive it.
    const Bytes blob = Library(definitions, data);
    YResourceLibrary library;
    LoadLibrary(library, blob, LoadWay::InPlace);
    EXPECT_EQ(library.GetResourceCount(), 3);
    EXPECT_EQ(ReadAll(library.FindResource(YString::Static("Icon")).OpenStream()), "ab");
    // Names are compared over the length of "resource" only.
    EXPECT_EQ(ReadAll(library.FindResource(YString::Static("extra")).OpenStream()), "ef");
    EXPECT_TRUE(library.HasResource(YString::Static("EXTRA")));
    EXPECT_FALSE(library.HasResource(YString::Static("skipped")));
    ExpectThrows([&] { library.FindResource(YString::Static("nope")); },
                 "Cannot find requested resource (nope).", YException::kGeneral);
}

TEST(YResourceLibraryTests, CompressedEntryHasNoMemoryStreamOfItsOwn) {
    YResourceLibrary library;
    LoadLibrary(library, Library(SmallDefinitions(), SmallData()), LoadWay::Stream);
    YResourceEntry& greeting = library.FindResource(YString::Static("greeting"));
    ExpectThrows([&] { greeting.AttachMemoryStream(); },
                 "Attempt to attach compressed resource using memory-stream.", YException::kGeneral);
    EXPECT_EQ(ReadAll(library.FindResource(YString::Static("logo")).AttachMemoryStream()), "PNG");
}

TEST(YResourceLibraryTests, LibraryWithoutResourcesItemHasNoEntries) {
    YResourceLibrary library;
    // Here only the root is named "resources" and it has no sub-item of that name, so no entries
    // are built. The data area is kept all the same, and HasResource looks for ids, not for the
    // names of items.
    LoadLibrary(library, Library(kSignature + Element("resources") + "~", "xyz"), LoadWay::Stream);
    EXPECT_EQ(library.GetResourceCount(), 0);
    EXPECT_FALSE(library.HasResource(YString::Static("resources")));
    EXPECT_EQ(library.GetData().GetSize(), 3);
}

TEST(YResourceLibraryTests, DamagedLibrariesFailWithoutReadingOutsideTheirBytes) {
    auto definitionsWith = [](const Bytes& resource) {
        return kSignature + Element("r") + Element("resources") + resource + Bytes("/") + "~";
    };
    // The entry covers bytes 0 to 3 of "data" exactly, so a case that uses good unchanged can fail
    // only through its header.
    const Bytes good = definitionsWith(Resource("a", 0, 4));
    struct Case {
        const char* what;
        Bytes bytes;
        const char* message;
        int32_t code;
    };
    // "wrapping range" adds 0x7FFFFFFF twice, which in 32 bits gives -2 and would slip past a
    // plain comparison with the data length. "entry past the data" ends at 1 + 4 = 5 of 4 bytes.
    // "truncated definitions" loses the two closing marks and the "~", but Library computes the
    // length from the shortened text, so the header agrees and the tree reader has to notice. A
    // missing id has code 0, since the layout itself is intact.
    const Case cases[] = {
        {"short header", Bytes(8, '\0'), kShort, 256},
        {"negative definitions", Word32(0) + Word32(0xFFFFFFFF) + Word32(4) + good + "data", kCorrupt, 256},
        {"negative data", Word32(0) + Word32(uint32_t(good.size())) + Word32(0x80000000) + good, kCorrupt,
         256},
        {"definitions past the end", Word32(0) + Word32(uint32_t(good.size() + 5)) + Word32(0) + good, kShort,
         256},
        {"data past the end", Word32(0) + Word32(uint32_t(good.size())) + Word32(0x7FFFFFFF) + good + "data",
         kShort, 256},
        {"entry past the data", Library(definitionsWith(Resource("a", 1, 4)), "data"), kCorrupt, 256},
        {"negative offset", Library(definitionsWith(Resource("a", -1, 2)), "data"), kCorrupt, 256},
        {"negative size", Library(definitionsWith(Resource("a", 0, -1)), "data"), kCorrupt, 256},
        {"wrapping range", Library(definitionsWith(Resource("a", 0x7FFFFFFF, 0x7FFFFFFF)), "data"), kCorrupt,
         256},
        {"missing id",
         Library(definitionsWith(Element("resource") + Int8Attribute("offset", 0) + Int8Attribute("size", 1) +
                                 "/"),
                 "data"),
         "Could not find required attribute (id).", 0},
        {"no definitions", Library("", "data"), "No complete XML tree could be read from the stream.", 256},
        {"truncated definitions", Library(good.substr(0, good.size() - 3), "data"),
         "No complete XML tree could be read from the stream.", 256},
    };
    for (const Case& c : cases)
        for (LoadWay way : {LoadWay::Stream, LoadWay::InPlace}) {
            SCOPED_TRACE(std::string(c.what) + (way == LoadWay::Stream ? " (stream)" : " (in place)"));
            // Each load gets a new library, because a failed load keeps what it had read and would
            // carry that into the next case.
            YResourceLibrary library;
            ExpectThrows([&] { LoadLibrary(library, c.bytes, way); }, c.message, c.code);
        }
}

TEST(YResourceLibraryTests, StreamWithoutSizeCannotMakeTheLoaderAllocateWhatIsNotThere) {
    const Bytes good = kSignature + Element("r") + "~";
    // Four bytes of data follow whichever length the header claims. The stream cannot tell its
    // size, so the claim cannot be checked beforehand, and the load has to end with kShort when
    // the bytes run out.
    for (uint32_t dataSize : {0x7FFFFFFFu, 70000u}) {
        UnsizedStream stream(Word32(0) + Word32(uint32_t(good.size())) + Word32(dataSize) + good + "tiny");
        YResourceLibrary library;
        ExpectThrows([&] { library.Load(stream); }, kShort, 256);
    }
    // The same kind of stream with a complete library has to load, so a stream that has no size is
    // not refused as such.
    UnsizedStream whole(Library(SmallDefinitions(), SmallData()));
    YResourceLibrary library;
    library.Load(whole);
    EXPECT_EQ(ReadAll(library.FindResource(YString::Static("greeting")).OpenStream()), kHello);
}

// Bytes whose reads throw std::bad_alloc from failAt on, as a heap that
// refuses part-way through a load would.
class RefusingStream final : public YMemoryStream {
public:
    RefusingStream(const Bytes& bytes, int64_t failAt)
        : YMemoryStream(const_cast<char*>(bytes.data()), int64_t(bytes.size())), failAt(failAt) {}
    int64_t Read(void* buffer, int64_t size) override {
        // Refuses a read that would go beyond failAt, even if part of it lies before; one that
        // ends exactly there passes. With failAt 8, two reads of four bytes succeed and the third,
        // 8 + 4 = 12, throws.
        if (GetPosition() + size > failAt) throw std::bad_alloc();
        return YMemoryStream::Read(buffer, size);
    }

private:
    int64_t failAt;
};

TEST(YResourceLibraryTests, AnotherExceptionInsideALoadFailsAsADamagedLibraryDoes) {
    const Bytes small = Library(SmallDefinitions(), SmallData());
    MapOpener opener;
    YXMLItem tree;
    FillFiles(opener, tree, 3);
    // The entries are stored as they are, so the writer has nothing to pack in tasks and needs no
    // workers.
    YThreadPool unused;
    YMemoryStream out;
    WriteLargeResourceLibrary(YString(), tree, out, opener, kLargeLibraryDefinitionsCompressed, unused);
    const Bytes large = BytesOf(out);
    for (const Bytes* bytes : {&small, &large}) {
        // The points are the very first byte, the middle of a small library's 12-byte header, a
        // place behind that header, and the last byte, which in the large form belongs to the
        // trailer.
        for (int64_t failAt : {int64_t(0), int64_t(8), int64_t(20), int64_t(bytes->size()) - 1}) {
            const std::string label =
                (bytes == &small ? "library at " : "large library at ") + std::to_string(failAt);
            const std::function<void()> loads[] = {
                [&] {
                    RefusingStream stream(*bytes, failAt);
                    if (bytes == &small) {
                        YResourceLibrary library;
                        library.Load(stream);
                    } else {
                        YLargeResourceLibrary library;
                        library.ReadDefinitions(stream);
                    }
                },
                [&] {
                    RefusingStream stream(*bytes, failAt);
                    YResourceLibrary library;
                    // Only the small form has an in-place load; for the large bytes this function
                    // does nothing.
                    if (bytes == &small) library.LoadInPlace(stream);
                },
            };
            for (const std::function<void()>& load : loads) {
                // The kind of exception is what counts here: a load that completes is accepted
                // too. Catching everything lets the remaining combinations run after a failure.
                try {
                    load();
                } catch (const YException& e) {
                    EXPECT_EQ(e.GetCode(), 256) << label << ": " << e.GetMessage().ToUtf8();
                } catch (...) {
                    ADD_FAILURE() << label << ": an exception other than YException";
                }
            }
        }
    }
}

TEST_F(YResourceLibraryFileTests, SaveToFileReplacesTheFileThroughATemporaryOne) {
    const std::string path = PathOf("styles.yrf");
    // The temporary stream is closed at the end of this statement, so "old" is on disk before the
    // library is saved over it.
    std::ofstream(path, std::ios::binary) << "old";
    YResourceLibrary library;
    LoadLibrary(library, Library(SmallDefinitions(), SmallData()), LoadWay::Stream);
    library.SaveToFile(YString::FromUtf8(path));
    EXPECT_EQ(FolderNames(), std::vector<std::string>{"styles.yrf"});
    YMemoryStream expected;
    library.Save(expected);
    EXPECT_EQ(ReadFile(path), BytesOf(expected));
    // The folder does not exist, so creating the file fails, and the message has to name the path
    // that the caller gave, not that of the temporary file.
    ExpectThrows([&] { library.SaveToFile(YString::FromUtf8(PathOf("missing/x.yrf"))); },
                 Bytes("File \"") + PathOf("missing/x.yrf") +
                     "\" could not be created. Make sure there is no write-protected file already "
                     "existing.\nError: \"No such file or directory\".",
                 YException::kOpen);
}

// ---------------------------------------------------------------------------
// The large form

TEST(YResourceLibraryTests, LargeLibraryLayoutWithStoredEntries) {
    MapOpener opener;
    opener.files["a.txt"] = "hello";
    YXMLItem tree(YString::Static("backup"));
    YVariant path;
    path.SetText(YString::Static("a.txt"));
    tree.AddSubItem(YString::Static("file")).SetAttribute(YHashedString("path"), path);
    YThreadPool unused;
    YMemoryStream out;
    out.Write("lead", 4); // the library starts where the output stands
    WriteLargeResourceLibrary(YString(), tree, out, opener, 0, unused);
    // Still no workers: with stored entries the writer must not start the pool, which it would
    // otherwise do with its default count.
    EXPECT_EQ(unused.GetWorkerCount(), 0);
    const Bytes bytes = BytesOf(out).substr(4);

    ASSERT_GT(bytes.size(), 5u + 28u);
    EXPECT_EQ(bytes.substr(0, 5), "hello");
    const Bytes definitions = bytes.substr(5, bytes.size() - 5 - 28);
    const Bytes trailer = bytes.substr(bytes.size() - 28);
    // The digest covers the definitions as they are stored, here still compressed, not the tree
    // they inflate to. The trailer adds up to 16 bytes of digest, 8 of length and 4 of flags.
    EXPECT_EQ(trailer.substr(0, 16), Md5(definitions));
    EXPECT_EQ(trailer.substr(16), Word64(definitions.size()) + Word32(0));
    // The entry was written at position 4 of the output, yet "filestart" is 0, because it counts
    // from the start of the library and not from that of the stream.
    EXPECT_EQ(Inflate(definitions), kSignature + Element("backup") + Element("file") +
                                        TextAttribute("path", "a.txt") + Int8Attribute("filestart", 0) +
                                        Int8Attribute("filesize", 5) + Bytes("/") + "~");

    YLargeResourceLibrary library;
    YMemoryStream in(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
    library.ReadDefinitions(in);
    EXPECT_EQ(library.GetName(), "backup");
    EXPECT_EQ(library.GetFlags(), 0);
}

TEST_F(YResourceLibraryFileTests, LargeLibrariesReadBackInEveryFlagCombination) {
    // 150 sources make three batches on the pool.
    struct Case {
        int32_t flags;
    };
    // The values combine the flag constants: 0x07 adds bzip2 to compressed entries and
    // definitions, 0x13 adds scrambling, 0x0B packs on the calling thread, 0x1F sets all five, and
    // 0x10 asks for scrambling while the entries are stored.
    for (const Case& c : {Case{0x00}, Case{0x01}, Case{0x02}, Case{0x03}, Case{0x07}, Case{0x13}, Case{0x0B},
                          Case{0x1F}, Case{0x10}}) {
        SCOPED_TRACE(c.flags);
        MapOpener opener;
        YXMLItem tree;
        FillFiles(opener, tree, 150);
        const std::string path = PathOf("backup.presetbackup");
        WriteLargeResourceLibraryFile(YString(), tree, YString::FromUtf8(path), opener, c.flags, pool);
        // A batch holds up to 65 sources, so 150 are handled as 65, 65 and 20. A higher peak would
        // mean that sources of different batches were open together.
        EXPECT_LE(opener.counter.most.load(), 65);
        EXPECT_EQ(opener.counter.open.load(), 0);
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"backup.presetbackup"});

        YLargeResourceLibrary library;
        library.Open(YString::FromUtf8(path));
        EXPECT_EQ(library.GetFlags(), c.flags);
        // Holds because the writer also sets "filestart" and "filesize" on the tree it was given,
        // so both trees carry the same attributes.
        EXPECT_EQ(library.Compare(tree), 0);
        int32_t files = 0;
        std::vector<std::pair<int64_t, int64_t>> ranges;
        YXMLTreeIterator walk;
        walk.Start(library);
        while (walk.Next()) {
            YXMLItem& item = *walk.Current();
            if (!(item.GetName() == "file")) {
                // Items without content get no entry attributes.
                EXPECT_FALSE(item.FindAttribute(YHashedString("filestart")));
                EXPECT_FALSE(item.FindAttribute(YHashedString("filesize")));
                continue;
            }
            ++files;
            const Bytes& expected =
                opener.files.at(item.GetAttributeText(YHashedString("path"), YString()).ToUtf8());
            EXPECT_EQ(item.GetRequiredAttribute(YHashedString("filesize")).GetInt64(),
                      int64_t(expected.size()));
            // The reader works over the library's mapped file, so it has to go before the library
            // does; here it ends with each pass of the loop.
            std::unique_ptr<YLargeResourceReader> reader = library.OpenEntry(item);
            ASSERT_EQ(ReadAll(reader->GetStream()), expected);
            if (!expected.empty())
                ranges.emplace_back(item.GetRequiredAttribute(YHashedString("filestart")).GetInt64(), 0);
        }
        EXPECT_EQ(files, 150);
        // Every entry has a place of its own, whatever order the tasks finished in.
        std::sort(ranges.begin(), ranges.end());
        // After sorting, equal starts stand side by side, so one pass finds them. Empty entries
        // were left out because a stored one takes no room and may share its start with its
        // neighbour.
        EXPECT_EQ(std::adjacent_find(ranges.begin(), ranges.end()), ranges.end());
    }
}

TEST_F(YResourceLibraryFileTests, ParallelAndSerialWritesHoldTheSameContent) {
    YXMLItem parallelTree, serialTree;
    MapOpener parallelOpener, serialOpener;
    FillFiles(parallelOpener, parallelTree, 80);
    FillFiles(serialOpener, serialTree, 80);
    YMemoryStream parallel, serial;
    WriteLargeResourceLibrary(YString(), parallelTree, parallel, parallelOpener, 0x03, pool);
    // 0x0B is 0x03 with the serial flag added, so the entries are packed alike and only the thread
    // differs.
    WriteLargeResourceLibrary(YString(), serialTree, serial, serialOpener, 0x0B, pool);
    for (YXMLItem* tree : {&parallelTree, &serialTree}) {
        YXMLTreeIterator walk;
        // The start of an entry depends on the order in which the tasks finish, so it is removed
        // from both trees before they are compared. Paths and unpacked sizes have to agree.
        walk.Start(*tree);
        while (walk.Next()) walk.Current()->RemoveAttribute(YHashedString("filestart"));
    }
    EXPECT_EQ(parallelTree.Compare(serialTree), 0);
    // The same entries, packed alike, fill the same room before the definitions.
    auto entriesLength = [](YMemoryStream& library) {
        const Bytes bytes = BytesOf(library);
        // Takes the trailer and the definitions off the total. Only the two low bytes of the
        // length are read, 0x34 and 0x02 giving 0x234 = 564, so this holds while the definitions
        // are shorter than 65536 bytes.
        return bytes.size() - 28 - size_t(uint8_t(bytes[bytes.size() - 12])) -
               (size_t(uint8_t(bytes[bytes.size() - 11])) << 8);
    };
    EXPECT_EQ(entriesLength(parallel), entriesLength(serial));
}

TEST_F(YResourceLibraryFileTests, FailedSourceMakesTheWriteFailAndKeepsTheOldFile) {
    struct Case {
        int32_t flags;
        const char* failRead;
        const char* failOpen;
        const char* message;
    };
    const Case cases[] = {
        {0x03, "f3.bin", "", "Disk went away."},   // in the first batch on the pool
        {0x03, "f140.bin", "", "Disk went away."}, // in the last batch
        {0x0B, "f3.bin", "", "Disk went away."},   // on the calling thread
        {0x03, "", "f100.bin", "Cannot open the source."}, {0x00, "", "f5.bin", "Cannot open the source."},
    };
    const std::string path = PathOf("backup.presetbackup");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failRead) + c.failOpen);
        // Written anew for each case, so that an earlier case cannot decide what the file holds
        // when the next write fails.
        std::ofstream(path, std::ios::binary | std::ios::trunc) << "previous backup";
        MapOpener opener;
        opener.failRead = c.failRead;
        opener.failOpen = c.failOpen;
        YXMLItem tree;
        FillFiles(opener, tree, 150);
        ExpectThrows(
            [&] {
                WriteLargeResourceLibraryFile(YString(), tree, YString::FromUtf8(path), opener, c.flags,
                                              pool);
            },
            c.message);
        // A failed write has to close its sources as well, including those of tasks that did not
        // fail themselves.
        EXPECT_EQ(opener.counter.open.load(), 0);
        EXPECT_EQ(ReadFile(path), "previous backup");
        EXPECT_EQ(FolderNames(), std::vector<std::string>{"backup.presetbackup"});
    }
}

TEST(YResourceLibraryTests, DefinitionSizeIsLimitedToTwoMebibytes) {
    const Bytes tree = kSignature + Element("big") + "~";
    for (uint64_t length : {uint64_t(0x200000), uint64_t(0x200001)}) {
        // The zeros after the closing "~" only bring the part to the wanted length; the tree ends
        // before them. The digest is taken over the padded bytes, so the length alone decides:
        // 2097152 is accepted and 2097153 is refused.
        const Bytes definitions = tree + Bytes(size_t(length) - tree.size(), '\0');
        const Bytes bytes = Bytes("entry") + definitions + Md5(definitions) + Word64(length) + Word32(0);
        YMemoryStream in(const_cast<char*>(bytes.data()), int64_t(bytes.size()));
        YLargeResourceLibrary library;
        if (length == 0x200000) {
            library.ReadDefinitions(in);
            EXPECT_EQ(library.GetName(), "big");
        } else {
            ExpectThrows([&] { library.ReadDefinitions(in); },
                         "Invalid large resource library format (incorrect definition size 2097153).", 256);
        }
    }
}

TEST(YResourceLibraryTests, DamagedLargeLibrariesFail) {
    MapOpener opener;
    YXMLItem tree;
    FillFiles(opener, tree, 3);
    YThreadPool unused;
    struct Case {
        const char* what;
        int32_t flags;
        std::function<void(Bytes&)> damage;
        const char* message; // null: any error of code 256
    };
    // Finds where the definitions begin by going back from the end over the trailer and the stored
    // length, of which the two low bytes are enough here.
    const auto definitionsAt = [](const Bytes& b) {
        return b.size() - 28 - size_t(uint8_t(b[b.size() - 12])) - (size_t(uint8_t(b[b.size() - 11])) << 8);
    };
    // "length past the start" claims size - 27 bytes, which with the 28 of the trailer is one more
    // than the library has; it stays below the length limit, so that check does not catch it.
    // "huge length" sets all 64 bits and has to be reported as an unsigned number, not as -1.
    // "shorter than a trailer" keeps the last 27 bytes.
    const Case cases[] = {
        {"changed definitions", 0x00, [&](Bytes& b) { b[definitionsAt(b) + 5] ^= 0x20; }, kCorrupt},
        {"changed compressed definitions", 0x02, [&](Bytes& b) { b[definitionsAt(b) + 5] ^= 0x20; }, nullptr},
        {"changed digest", 0x0B, [](Bytes& b) { b[b.size() - 28] ^= 1; }, kCorrupt},
        {"length past the start", 0x00, [](Bytes& b) { b.replace(b.size() - 12, 8, Word64(b.size() - 27)); },
         nullptr},
        {"huge length", 0x00, [](Bytes& b) { b.replace(b.size() - 12, 8, Word64(~uint64_t(0))); },
         "Invalid large resource library format (incorrect definition size 18446744073709551615)."},
        {"shorter than a trailer", 0x00, [](Bytes& b) { b = b.substr(b.size() - 27); }, kShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        YMemoryStream out;
        // One tree serves all cases, since each write sets the entry attributes again. None of the
        // flag values used here leads to packing on the pool.
        WriteLargeResourceLibrary(YString(), tree, out, opener, c.flags, unused);
        Bytes bytes = BytesOf(out);
        c.damage(bytes);
        YMemoryStream in(bytes.data(), int64_t(bytes.size()));
        YLargeResourceLibrary library;
        if (c.message)
            ExpectThrows([&] { library.ReadDefinitions(in); }, c.message, 256);
        else
            ExpectThrows([&] { library.ReadDefinitions(in); }, 256);
        // A failed read has to leave the library without items, so that no part of a damaged tree
        // can be taken for its content.
        EXPECT_EQ(library.GetSubItemCount(), 0);
    }
}

TEST_F(YResourceLibraryFileTests, EntriesOutsideTheFileAreRefused) {
    MapOpener opener;
    YXMLItem tree;
    FillFiles(opener, tree, 4);
    const std::string path = PathOf("b.presetbackup");
    WriteLargeResourceLibraryFile(YString(), tree, YString::FromUtf8(path), opener, 0x00, pool);
    YLargeResourceLibrary library;
    library.Open(YString::FromUtf8(path));
    const int64_t fileSize = int64_t(std::filesystem::file_size(path));
    YXMLItem& item = library.GetRequiredSubItem(YString::Static("file"));
    struct Case {
        int64_t start, size;
        bool fails;
    };
    // An entry may end exactly at the end of the file: size 10 at fileSize - 10 passes and size 11
    // does not. An empty entry may even start at fileSize, but not one byte later. The check
    // concerns the range alone, so the passing case may well read bytes of the trailer.
    for (const Case& c :
         {Case{fileSize + 1, 0, true}, Case{-1, 0, true}, Case{0, -1, true}, Case{fileSize - 10, 11, true},
          Case{fileSize - 10, 10, false}, Case{fileSize, 0, false}}) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.size));
        YVariant start, size;
        start.SetInt64(c.start);
        size.SetInt64(c.size);
        item.SetAttribute(YHashedString("filestart"), start);
        item.SetAttribute(YHashedString("filesize"), size);
        if (c.fails) {
            ExpectThrows([&] { library.OpenEntry(item); }, kCorrupt, 256);
        } else {
            // The temporary reader lives until the end of the whole expression, so its stream is
            // still valid while ReadAll uses it.
            EXPECT_EQ(int64_t(ReadAll(library.OpenEntry(item)->GetStream()).size()), c.size);
        }
    }
    item.RemoveAttribute(YHashedString("filesize"));
    ExpectThrows([&] { library.OpenEntry(item); }, "Could not find required attribute (filesize).", 0);
}

TEST_F(YResourceLibraryFileTests, FileSourcesComeFromPathItems) {
    std::filesystem::create_directory(PathOf("sub"));
    std::ofstream(PathOf("sub/a.txt"), std::ios::binary) << "alpha";
    std::ofstream(PathOf("b.txt"), std::ios::binary) << "beta";
    YStringArray paths;
    // Anything that is not a folder becomes a "file" item, also "gone.txt", which does not exist.
    // The absence is noticed only when the source is opened.
    for (const char* name : {"sub", "sub/a.txt", "gone.txt"}) paths.Add(YString::FromUtf8(PathOf(name)));
    YXMLItem tree(YString::Static("backup"));
    AddPathItems(paths, tree);
    ASSERT_EQ(tree.GetSubItemCount(), 3);
    YXMLItem& dir = *tree.GetFirstSubItem();
    YXMLItem& a = *dir.GetNext();
    EXPECT_EQ(dir.GetName(), "dir");
    EXPECT_EQ(a.GetName(), "file");
    EXPECT_EQ(a.GetNext()->GetName(), "file");
    EXPECT_EQ(a.GetAttributeText(YHashedString("path"), YString()).ToUtf8(), PathOf("sub/a.txt"));

    // The items hold absolute paths here, so the base path is the root.
    YFileSourceOpener opener;
    const YString base = YString::Static("/");
    EXPECT_EQ(opener.OpenSource(base, dir), nullptr);
    EXPECT_EQ(ReadAll(*opener.OpenSource(base, a)), "alpha");
    YVariant source;
    // "srcpath" takes precedence over "path", so content can come from b.txt while the item goes
    // on naming sub/a.txt.
    source.SetText(YString::FromUtf8(PathOf("b.txt")));
    a.SetAttribute(YHashedString("srcpath"), source);
    EXPECT_EQ(ReadAll(*opener.OpenSource(base, a)), "beta");

    // A "file" item whose path does not exist fails the whole write.
    YMemoryStream out;
    try {
        WriteLargeResourceLibrary(base, tree, out, opener, 0x03, pool);
        ADD_FAILURE() << "no exception";
    } catch (const YException& e) {
        EXPECT_EQ(e.GetCode(), YException::kOpen);
        // The message has to name the file that could not be opened, since the caller gave a whole
        // tree and could not tell otherwise which item failed.
        EXPECT_NE(e.GetMessage().ToUtf8().find("gone.txt"), std::string::npos);
    }
}

} // namespace YResourceLibraryTestsDetail
