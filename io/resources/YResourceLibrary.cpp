/*
 * Reads and writes two resource containers, both described by an item tree saved as XML. The small
 * one is a 12-byte header, the definitions and one data block, and its entries are views into that
 * block. The large one has the entries first, then the definitions and a 28-byte trailer, so
 * reading starts at the end and entries are read from the open file on demand. Writing it stores
 * each entry's place in the tree before the tree is saved, serially or through pool tasks that
 * share the output under a lock.
 */
#include "io/resources/YResourceLibrary.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "core/YArray.h"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YTextCompare.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YHashStream.h"
#include "io/xml/YXMLDocument.h"
#include "platform/FileSystem.h"
#include "platform/Files.h"
#include "runtime/YFile.h"
#include "runtime/YLock.h"
#include "runtime/YThread.h"
#include "runtime/YVirtualMemory.h"

namespace YResourceLibraryDetail {

// What a library's definitions may hold: an element of a few attributes per
// entry; room for some 20,000 entries (a backup of every preset file).
constexpr YXMLLoadLimits kDefinitionsLoadLimits{
    .nodes = 200000, .text = int64_t(16) << 20, .inflated = int64_t(16) << 20};

constexpr int64_t kPiece = 65536;
constexpr int32_t kQuality = 100;
// More waiting pack tasks than this are queued as one batch.
constexpr size_t kMaxWaitingTasks = 64;
// 16 bytes of MD5 digest, 8 of definitions length and 4 of flags.
constexpr int64_t kTrailerSize = 28;

// Built from single bytes, so neither the machine's byte order nor alignment matters: 10 02 00 00
// gives 0x210, which is 528. Widening comes before the shift, as a byte of 0x80 or more shifted by
// 24 would not fit a signed int.
uint32_t ReadLittle32(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint64_t ReadLittle64(const uint8_t* bytes) {
    return uint64_t(ReadLittle32(bytes)) | uint64_t(ReadLittle32(bytes + 4)) << 32;
}

void WriteLittle32(YStream& stream, uint32_t value) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(value >> 24)};
    stream.Write(bytes, 4);
}

void WriteLittle64(YStream& stream, uint64_t value) {
    WriteLittle32(stream, uint32_t(value));
    WriteLittle32(stream, uint32_t(value >> 32));
}

[[noreturn]] void ThrowCorrupt() {
    ThrowYException(YString::Static("Resource library file is corrupt."), YException::kData);
}

// The bytes left in the stream, or -1 when it cannot tell.
int64_t RemainingBytes(YStream& stream) {
    // A stream that throws on being asked, or stands past its end, gives -1, which sends ReadBlock
    // down its piecewise path.
    try {
        const int64_t size = stream.GetSize(), position = stream.GetPosition();
        return size >= position && position >= 0 ? size - position : -1;
    } catch (const YException&) {
        return -1;
    }
}

// Reads exactly count bytes into into. Memory grows with what actually
// arrives, so a damaged length cannot make it allocate more than the input
// holds (twice at most); a short input throws "Could not read the required
// data from stream.".
void ReadBlock(YStream& stream, int64_t count, YBuffer& into) {
    into.Free();
    const int64_t remaining = RemainingBytes(stream);
    if (remaining >= 0) {
        if (count > remaining) YStream::ReadRequiredFailed();
        into.Resize(count);
        stream.ReadRequired(into.GetData(), count);
        return;
    }
    int64_t filled = 0;
    while (filled < count) {
        const int64_t piece = std::min(count - filled, kPiece);
        // For a count of 200000 the buffer grows to 65536, then 131072, then 200000: doubling
        // saves copies, and the cap at count leaves it at exactly the wanted size.
        if (into.GetSize() < filled + piece)
            into.Resize(std::min(count, std::max(filled + piece, into.GetSize() * 2)));
        const int64_t read = stream.Read(into.GetData() + filled, piece);
        if (read <= 0) YStream::ReadRequiredFailed();
        filled += read;
    }
}

// Copies source to target until a read delivers nothing; returns the count.
int64_t CopyAll(YStream& source, YStream& target) {
    std::string buffer(size_t(kPiece), '\0');
    int64_t total = 0;
    for (;;) {
        const int64_t read = source.Read(buffer.data(), kPiece);
        if (read <= 0) return total;
        target.Write(buffer.data(), read);
        total += read;
    }
}

// Copies source into target as the flags say: bzip2 (kLargeLibraryBzip2),
// else zlib (scrambled with kLargeLibraryScrambled), or unchanged when
// compress is false. Returns the bytes taken from source.
int64_t Pack(YStream& source, YStream& target, bool compress, int32_t flags) {
    // The count returned is of unpacked bytes, which is what becomes an entry's filesize. Without
    // compress the codec flags have no effect, and with both codec flags set bzip2 wins and
    // nothing is scrambled.
    if (!compress) return CopyAll(source, target);
    if (flags & kLargeLibraryBzip2) {
        YBzip2Stream bzip2;
        bzip2.Init(&target, true, kQuality);
        const int64_t total = CopyAll(source, bzip2);
        // Pushes out what the codec still holds back; without it the packed data would lack its
        // end.
        bzip2.Finish();
        return total;
    }
    YZlibStream zlib;
    zlib.Init(&target, true, kQuality);
    zlib.SetScramble((flags & kLargeLibraryScrambled) != 0);
    const int64_t total = CopyAll(source, zlib);
    zlib.Finish();
    return total;
}

void SetInt64Attribute(YXMLItem& item, const char* name, int64_t number) {
    YVariant value;
    value.SetInt64(number);
    item.SetAttribute(YHashedString(name), value);
}

[[noreturn]] void ThrowCreateFailure(const YString& path, int error) {
    errno = error;
    YFormatter formatter(YString::Static("File \"{0}\" could not be created. Make sure there is no "
                                         "write-protected file already existing.\nError: \"{1}\"."));
    formatter.AddText(path).AddText(GetSystemErrorText());
    throw YException::FromFormatter(YString(), formatter, YException::kOpen);
}

// Lets write fill a new file beside path, then moves it over path. Until
// then an existing file stays as it was; a failure removes the new file.
void WriteFileReplacing(const YString& path, const std::function<void(YStream&)>& write) {
    const std::string target = path.ToUtf8();
    std::string temporary;
    const int descriptor = CreateTemporaryFileBeside(target, temporary);
    if (descriptor < 0) ThrowCreateFailure(path, errno);
    // The descriptor was needed only to claim the name; the contents go through a YFileStream on
    // the same path.
    CloseFile(descriptor);
    try {
        {
            YFileStream file(YString::FromUtf8(temporary), YFileStream::kWrite);
            write(file);
            file.Flush();
        }
        // The bytes must be on disk before the new name can point at them.
        const int written = OpenRegularFileForReading(temporary);
        if (written < 0 || !SyncAndCloseFile(written)) ThrowCreateFailure(path, errno);
        if (!ReplacePath(temporary, target)) ThrowCreateFailure(path, errno);
    } catch (...) {
        // Reached from a failing write callback as well as from a failed sync or move, so that no
        // half-written file stays beside the target.
        UnlinkPath(temporary);
        throw;
    }
}

} // namespace YResourceLibraryDetail

// ---------------------------------------------------------------------------
// YResourceEntry

YStream& YResourceEntry::OpenStream() {
    // The returned stream belongs to the entry and is rewound on each call, so a second caller
    // restarts the first one's reading. For a compressed entry the inflater is set up anew over
    // the rewound bytes.
    memory.Seek(0, 0);
    if (!compressed) return memory;
    inflater.Init(&memory, false, YResourceLibraryDetail::kQuality);
    return inflater;
}

YMemoryStream& YResourceEntry::AttachMemoryStream() {
    if (compressed)
        ThrowYException(YString::Static("Attempt to attach compressed resource using memory-stream."));
    memory.Seek(0, 0);
    return memory;
}

// ---------------------------------------------------------------------------
// YResourceLibrary

YResourceLibrary::~YResourceLibrary() {
    Clear();
}

void YResourceLibrary::ClearResources(bool detachOnly, bool freeArray) noexcept {
    if (!detachOnly)
        for (YResourceEntry* entry : entries) delete entry;
    entries.clear();
    if (freeArray) entries.shrink_to_fit();
}

void YResourceLibrary::Clear() noexcept {
    // Entries go first because they point into both the item tree and the data block, which are
    // released after them.
    ClearResources(false, true);
    YXMLItem::Clear();
    data.Free();
}

void YResourceLibrary::ReadHeader(YStream& stream, int32_t& definitionsLength, int32_t& dataLength) {
    uint8_t header[12];
    // Three little-endian words. The first is read and ignored (Save writes 0 there); a length of
    // 0x80000000 or more turns negative in the cast and is refused as corrupt.
    for (int32_t word = 0; word < 3; ++word) stream.ReadRequired(header + 4 * word, 4);
    definitionsLength = int32_t(YResourceLibraryDetail::ReadLittle32(header + 4));
    dataLength = int32_t(YResourceLibraryDetail::ReadLittle32(header + 8));
    if (definitionsLength < 0 || dataLength < 0) YResourceLibraryDetail::ThrowCorrupt();
}

void YResourceLibrary::Load(YStream& stream) {
    GuardLoad(kResourceLoadFailure, YException::kData, [&] {
        Clear();
        int32_t definitionsLength = 0, dataLength = 0;
        ReadHeader(stream, definitionsLength, dataLength);
        {
            YBuffer definitions;
            YResourceLibraryDetail::ReadBlock(stream, definitionsLength, definitions);
            YMemoryStream source(definitions.GetData(), definitionsLength);
            YXMLDocument::LoadStrict(*this, source, YResourceLibraryDetail::kDefinitionsLoadLimits);
        }
        // BuildEntries makes entries that point into data, so the block must be complete and stay
        // put from here on.
        YResourceLibraryDetail::ReadBlock(stream, dataLength, data);
        BuildEntries();
    });
}

// Works like Load but copies no data block: the entries look straight into the stream's memory,
// which must therefore outlive the library's content. The stream is left at the start of the data
// block, not behind it.
void YResourceLibrary::LoadInPlace(YMemoryStream& stream) {
    GuardLoad(kResourceLoadFailure, YException::kData, [&] {
        Clear();
        int32_t definitionsLength = 0, dataLength = 0;
        ReadHeader(stream, definitionsLength, dataLength);
        // The stream's bytes are only read, never written, through these views.
        uint8_t* base = const_cast<uint8_t*>(stream.GetData());
        const int64_t position = stream.GetPosition();
        const int64_t available = stream.GetSize() - position;
        if (definitionsLength > available) YStream::ReadRequiredFailed();
        {
            YMemoryStream source(base + position, definitionsLength);
            YXMLDocument::LoadStrict(*this, source, YResourceLibraryDetail::kDefinitionsLoadLimits);
        }
        stream.Seek(definitionsLength, 1);
        // With 100 bytes after the header and 60 of definitions, 40 remain, so a data length of 50
        // fails. Subtracting keeps the test free of overflow.
        if (dataLength > available - definitionsLength) YStream::ReadRequiredFailed();
        data.AttachExternal(base + position + definitionsLength, dataLength);
        BuildEntries();
    });
}

void YResourceLibrary::LoadFromBlob(YResourceLibrary& library, YMemoryStream& stream) {
    library.LoadInPlace(stream);
}

void YResourceLibrary::BuildEntries() {
    static const YHashedString id("id"), compressedName("compressed"), offsetName("offset"), sizeName("size");
    const int64_t dataSize = data.GetSize();
    YXMLItem& resources = GetOrAddSubItem(YString::Static("resources"));
    YXMLSubItemIterator resource(resources, YString::Static("resource"));
    while (resource.NextWithPrefix()) {
        YXMLItem& item = *resource.Current();
        auto entry = std::make_unique<YResourceEntry>();
        entry->name = item.GetRequiredAttribute(id).GetString();
        const YXMLAttribute* compressed = item.FindAttribute(compressedName);
        entry->compressed = compressed ? compressed->GetValue().GetInt64() : 0;
        const int64_t offset = item.GetRequiredAttribute(offsetName).GetInt64();
        const int64_t size = item.GetRequiredAttribute(sizeName).GetInt64();
        // size is held against the room behind offset, because offset + size could overflow: with
        // 100 bytes of data, offset 90 and size 20 fail (20 > 10), while offset 100 and size 0
        // pass as an empty entry.
        if (offset < 0 || size < 0 || offset > dataSize || size > dataSize - offset)
            YResourceLibraryDetail::ThrowCorrupt();
        entry->memory.AttachExternal(data.GetData() + offset, size);
        entry->definition = &item;
        // Room is made first, so push_back cannot throw after release() has given up the entry,
        // which would leak it.
        entries.reserve(entries.size() + 1);
        entries.push_back(entry.release());
    }
}

void YResourceLibrary::Save(YStream& stream) const {
    YMemoryStream definitions;
    // Saved to memory first, because their length has to stand in the header before them.
    YXMLDocument::Save(*this, definitions, true);
    // The length field is 32 bits and ReadHeader takes it as signed, so 2147483647 is the most
    // that could be read back.
    if (definitions.GetSize() > std::numeric_limits<int32_t>::max())
        ThrowYException(YString::Static("The stream cannot be written, because its size is out of range."),
                        YException::kData);
    YResourceLibraryDetail::WriteLittle32(stream, 0);
    YResourceLibraryDetail::WriteLittle32(stream, uint32_t(definitions.GetSize()));
    YResourceLibraryDetail::WriteLittle32(stream, uint32_t(data.GetSize()));
    stream.Write(definitions.GetData(), definitions.GetSize());
    stream.Write(data.GetData(), data.GetSize());
}

void YResourceLibrary::SaveToFile(const YString& path) const {
    YResourceLibraryDetail::WriteFileReplacing(path, [this](YStream& file) { Save(file); });
}

YResourceEntry& YResourceLibrary::FindResource(const YString& resourceName) {
    // Linear search in definition order: among names that differ only in case the first entry is
    // returned. The rewind lets the caller read from the start, and moves the position for others
    // holding the same entry.
    for (YResourceEntry* entry : entries)
        if (CompareTextNoCase(entry->name, resourceName) == 0) {
            entry->memory.Seek(0, 0);
            return *entry;
        }
    YFormatter formatter(YString::Static("Cannot find requested resource ({0})."));
    formatter.AddText(resourceName);
    throw YException::FromFormatter(YString(), formatter);
}

bool YResourceLibrary::HasResource(const YString& resourceName) const noexcept {
    return std::any_of(entries.begin(), entries.end(), [&resourceName](const YResourceEntry* entry) {
        return CompareTextNoCase(entry->name, resourceName) == 0;
    });
}

// ---------------------------------------------------------------------------
// YLargeResourceReader and YLargeResourceLibrary

void YLargeResourceReader::Attach(const uint8_t* viewBase, YStream& fileStream, int64_t fileStart,
                                  int64_t fileSize, int64_t viewEnd, int32_t kind, bool scrambled) {
    zlib.Init(nullptr, false, YResourceLibraryDetail::kQuality);
    bzip2.Init(nullptr, false, YResourceLibraryDetail::kQuality);
    window.ReleaseInner();
    memory.FreeStorage();
    // Without a view OpenEntry passes the largest int64_t as viewEnd, so only a negative start or
    // size is caught here. For a packed entry fileSize is the unpacked length, which is why only
    // stored entries are held against the file's end.
    if (fileStart < 0 || fileStart > viewEnd || fileSize < 0) YResourceLibraryDetail::ThrowCorrupt();
    // Stored bytes are the entry itself: they must lie inside the file.
    if (kind == kStored && viewBase && fileSize > viewEnd - fileStart) YResourceLibraryDetail::ThrowCorrupt();
    YStream* source = &memory;
    if (viewBase) {
        // The packed length is not recorded, so the memory runs to viewEnd; the window on top
        // limits reading to fileSize bytes.
        memory.AttachExternal(const_cast<uint8_t*>(viewBase) + fileStart, viewEnd - fileStart);
        if (fileStart == viewEnd) fileStream.Seek(fileStart, 0);
    } else {
        fileStream.Seek(fileStart, 0);
        source = &fileStream;
    }
    if (kind == kBzip2) {
        bzip2.Init(source, false, YResourceLibraryDetail::kQuality);
        source = &bzip2;
    } else if (kind == kZlib) {
        zlib.Init(source, false, YResourceLibraryDetail::kQuality);
        zlib.SetScramble(scrambled);
        source = &zlib;
    }
    window.Init(source, fileSize, false, false);
}

void YLargeResourceLibrary::Open(const YString& path) {
    file.Open(path);
    ReadDefinitions(file);
}

void YLargeResourceLibrary::ReadDefinitions(YStream& stream) {
    GuardLoad(kResourceLoadFailure, YException::kData, [&] { ReadDefinitionsUnguarded(stream); });
}

void YLargeResourceLibrary::ReadDefinitionsUnguarded(YStream& stream) {
    // Works back from the end: in a file of 1000 bytes with 100 of definitions the trailer starts
    // at 972 and the definitions at 872.
    const int64_t size = stream.GetSize();
    if (size < YResourceLibraryDetail::kTrailerSize) YStream::ReadRequiredFailed();
    stream.Seek(size - YResourceLibraryDetail::kTrailerSize, 0);
    uint8_t trailer[YResourceLibraryDetail::kTrailerSize];
    stream.ReadRequired(trailer, YResourceLibraryDetail::kTrailerSize);
    // Trailer layout: digest at 0, length at 16, flags at 24. The flags have to stand outside the
    // definitions, since they tell how to unpack them.
    const uint64_t length = YResourceLibraryDetail::ReadLittle64(trailer + 16);
    const int32_t storedFlags = int32_t(YResourceLibraryDetail::ReadLittle32(trailer + 24));
    // The unsigned length meets its limit before the cast to int64_t, where a huge value could
    // turn negative and pass.
    if (length > kMaxDefinitionsLength || int64_t(length) > size - YResourceLibraryDetail::kTrailerSize) {
        YFormatter formatter(
            YString::Static("Invalid large resource library format (incorrect definition size {0})."));
        formatter.AddUnsigned(length);
        throw YException::FromFormatter(YString(), formatter, YException::kData);
    }
    stream.Seek(size - YResourceLibraryDetail::kTrailerSize - int64_t(length), 0);
    YBuffer stored;
    YResourceLibraryDetail::ReadBlock(stream, int64_t(length), stored);

    YMemoryStream definitions;
    if (storedFlags & kLargeLibraryDefinitionsCompressed) {
        YMemoryStream packed(stored.GetData(), stored.GetSize());
        if (storedFlags & kLargeLibraryBzip2) {
            YBzip2Stream bzip2;
            bzip2.Init(&packed, false, YResourceLibraryDetail::kQuality);
            YResourceLibraryDetail::CopyAll(bzip2, definitions);
        } else {
            YZlibStream zlib;
            zlib.Init(&packed, false, YResourceLibraryDetail::kQuality);
            zlib.SetScramble((storedFlags & kLargeLibraryScrambled) != 0);
            YResourceLibraryDetail::CopyAll(zlib, definitions);
        }
    } else {
        definitions.AttachExternal(stored.GetData(), stored.GetSize());
    }

    // The digest covers the unpacked text, so it checks the decoding too, and it is compared
    // before parsing so that damaged text does not reach the tree.
    YMD5Stream md5;
    md5.Write(definitions.GetData(), definitions.GetSize());
    md5.Finish();
    YMemoryStream digest;
    md5.WriteDigest(digest);
    if (digest.GetSize() != 16 || std::memcmp(digest.GetData(), trailer, 16) != 0)
        YResourceLibraryDetail::ThrowCorrupt();

    definitions.Seek(0, 0);
    YXMLDocument::LoadStrict(*this, definitions, YResourceLibraryDetail::kDefinitionsLoadLimits);
    // Set last, once the tree has loaded; OpenEntry picks the codec by them.
    flags = storedFlags;
}

std::unique_ptr<YLargeResourceReader> YLargeResourceLibrary::OpenEntry(YXMLItem& item) {
    const int64_t fileStart = item.GetRequiredAttribute(YHashedString("filestart")).GetInt64();
    const int64_t fileSize = item.GetRequiredAttribute(YHashedString("filesize")).GetInt64();
    const uint8_t* view = file.GetView();
    const int64_t viewEnd = view ? file.GetSize() : std::numeric_limits<int64_t>::max();
    const int32_t kind = !(flags & kLargeLibraryEntriesCompressed) ? YLargeResourceReader::kStored
                         : (flags & kLargeLibraryBzip2)            ? YLargeResourceReader::kBzip2
                                                                   : YLargeResourceReader::kZlib;
    auto reader = std::make_unique<YLargeResourceReader>();
    // The reader keeps using this library's view or file stream, so the library must stay open
    // while the reader lives.
    reader->Attach(view, file, fileStart, fileSize, viewEnd, kind, (flags & kLargeLibraryScrambled) != 0);
    return reader;
}

// ---------------------------------------------------------------------------
// Writing a large library

// Packs one source into its own buffer on a worker, then appends the buffer
// to the shared output under the output lock and marks its item. A failure
// is kept for the writer, which reports it once the task is idle.
// Threads: Run on a pool worker; the rest on the writer's thread while the
// task is idle.
class YResourcePackTask final : public YThreadPoolTask {
public:
    // Takes over source, but holds item, output and outputLock by reference, so they must outlive
    // the task. start is the output position where the library begins.
    YResourcePackTask(YXMLItem& item, std::unique_ptr<YStream> source, int32_t flags, YStream& output,
                      YCriticalSection& outputLock, int64_t start)
        : item(item), source(std::move(source)), flags(flags), output(output), outputLock(outputLock),
          start(start) {}

    void Run(YThreadPool&, YThreadPoolWorker&) override { Pack(); }

    // The task's work; also run on the writer's thread when the pool refuses the task.
    void Pack() {
        try {
            // Packing into a private buffer lets workers compress side by side; only the append
            // needs the lock.
            YMemoryStream packed;
            const int64_t unpacked = YResourceLibraryDetail::Pack(*source, packed, true, flags);
            source.reset();
            YScopedLock hold(outputLock);
            // Read under the lock, as other tasks move the position. Entries therefore lie in the
            // order in which tasks get the lock, not in tree order, and filestart is what finds
            // them. With start 500 and position 1700 it becomes 1200.
            const int64_t position = output.GetPosition();
            output.Write(packed.GetData(), packed.GetSize());
            YResourceLibraryDetail::SetInt64Attribute(item, "filestart", position - start);
            YResourceLibraryDetail::SetInt64Attribute(item, "filesize", unpacked);
            done = true;
        } catch (const YException& e) {
            failure = e;
        }
        source.reset();
    }

    // Throws what stopped the task, or that it never ran (a pool that was shut down).
    void CheckResult() const {
        // done and failure are plain members written by the worker, so they may be read only after
        // WaitUntilIdle.
        if (done) return;
        if (failure) throw *failure;
        YString message = GetErrorText();
        if (message.IsEmpty()) message = YString::Static("The pack task of a resource did not run.");
        ThrowYException(message, YException::kData);
    }

private:
    YXMLItem& item;
    std::unique_ptr<YStream> source;
    int32_t flags;
    YStream& output;
    YCriticalSection& outputLock;
    int64_t start;
    bool done = false;
    std::optional<YException> failure;
};

namespace YResourceLibraryDetail {

// The parallel path: one pack task per source, queued in batches; every
// batch is waited for before the walk goes on.
void WriteEntriesOnPool(const YString& basePath, YXMLItem& tree, YStream& output,
                        YResourceSourceOpener& opener, int32_t flags, YThreadPool& pool, int64_t start) {
    if (pool.GetWorkerCount() == 0) pool.SetWorkerCount(-1);
    YCriticalSection outputLock;
    std::vector<std::unique_ptr<YResourcePackTask>> batch;
    // Queues the waiting tasks, waits until all are idle, reports the first
    // failure and then lets the tasks go.
    auto runBatch = [&]() {
        for (auto& task : batch)
            if (!pool.AddTask(task.get(), 2, false)) task->Pack();
        // All are awaited before any result is checked: CheckResult throws, and leaving then would
        // destroy tasks that still run.
        for (auto& task : batch) task->WaitUntilIdle();
        std::vector<std::unique_ptr<YResourcePackTask>> finished;
        // The swap empties batch, so after a throw the tasks die with finished and the handler
        // below has none left to wait for.
        finished.swap(batch);
        for (auto& task : finished) task->CheckResult();
    };
    try {
        YXMLTreeIterator walk;
        walk.Start(tree);
        // Tasks are queued only inside runBatch, which waits for them, so no worker writes to an
        // item while the walk moves through the tree.
        while (walk.Next()) {
            YXMLItem& item = *walk.Current();
            std::unique_ptr<YStream> source = opener.OpenSource(basePath, item);
            if (!source) continue;
            batch.reserve(batch.size() + 1);
            batch.push_back(std::make_unique<YResourcePackTask>(item, std::move(source), flags, output,
                                                                outputLock, start));
            // A batch runs at 65 tasks, which also bounds how many opened sources are held at
            // once.
            if (batch.size() > YResourceLibraryDetail::kMaxWaitingTasks) runBatch();
        }
        runBatch();
    } catch (...) {
        // Queued tasks still use the lock, the output and their items.
        for (auto& task : batch) task->WaitUntilIdle();
        throw;
    }
}

void WriteEntriesSerially(const YString& basePath, YXMLItem& tree, YStream& output,
                          YResourceSourceOpener& opener, int32_t flags, int64_t start) {
    YXMLTreeIterator walk;
    walk.Start(tree);
    while (walk.Next()) {
        YXMLItem& item = *walk.Current();
        std::unique_ptr<YStream> source = opener.OpenSource(basePath, item);
        if (!source) continue;
        // Taken before packing, because Pack writes straight to the output here, with no buffer
        // between. Entries lie in tree order.
        const int64_t position = output.GetPosition();
        const int64_t unpacked = YResourceLibraryDetail::Pack(
            *source, output, (flags & kLargeLibraryEntriesCompressed) != 0, flags);
        YResourceLibraryDetail::SetInt64Attribute(item, "filestart", position - start);
        YResourceLibraryDetail::SetInt64Attribute(item, "filesize", unpacked);
    }
}

} // namespace YResourceLibraryDetail

void WriteLargeResourceLibrary(const YString& basePath, YXMLItem& tree, YStream& output,
                               YResourceSourceOpener& opener, int32_t flags, YThreadPool& pool) {
    const int64_t start = output.GetPosition();
    // The pool path needs the compressed flag set and the serial flag clear, because its tasks
    // pack in any case; stored entries go the serial way.
    if ((flags & (kLargeLibraryEntriesCompressed | kLargeLibrarySerial)) == kLargeLibraryEntriesCompressed)
        YResourceLibraryDetail::WriteEntriesOnPool(basePath, tree, output, opener, flags, pool, start);
    else
        YResourceLibraryDetail::WriteEntriesSerially(basePath, tree, output, opener, flags, start);

    // Saved only now, because writing the entries has put filestart and filesize into the tree;
    // the caller's tree keeps them.
    YMemoryStream saved;
    YXMLDocument::Save(tree, saved, true);
    const int64_t definitionsStart = output.GetPosition();
    saved.Seek(0, 0);
    YResourceLibraryDetail::Pack(saved, output, (flags & kLargeLibraryDefinitionsCompressed) != 0, flags);
    const int64_t definitionsEnd = output.GetPosition();

    YMD5Stream md5;
    md5.Write(saved.GetData(), saved.GetSize());
    md5.Finish();
    md5.WriteDigest(output);
    // This is the length as stored, after packing. Digest, length and flags in this order make up
    // the 28 bytes that the reader takes from the end, so nothing may be written behind them.
    YResourceLibraryDetail::WriteLittle64(output, uint64_t(definitionsEnd - definitionsStart));
    YResourceLibraryDetail::WriteLittle32(output, uint32_t(flags));
}

void WriteLargeResourceLibraryFile(const YString& basePath, YXMLItem& tree, const YString& path,
                                   YResourceSourceOpener& opener, int32_t flags, YThreadPool& pool) {
    // The library begins at the first byte of a new file, so filestart is the offset in the file
    // that Attach expects.
    YResourceLibraryDetail::WriteFileReplacing(
        path, [&](YStream& file) { WriteLargeResourceLibrary(basePath, tree, file, opener, flags, pool); });
}

// ---------------------------------------------------------------------------
// Sources and path items

std::unique_ptr<YStream> YFileSourceOpener::OpenSource(const YString& basePath, YXMLItem& item) {
    // Items of other kinds, such as "dir", give null, and the writers skip them without setting
    // filestart.
    if (CompareTextNoCase(item.GetName(), YString::Static("file")) != 0) return nullptr;
    const YXMLAttribute* source = item.FindAttribute(YHashedString("srcpath"));
    const YString path = source ? source->GetValue().GetString()
                                : item.GetRequiredAttribute(YHashedString("path")).GetString();
    return std::make_unique<YFileStream>(YFile::CombinePath(basePath, path), YFileStream::kRead);
}

void AddPathItem(const YString& path, YXMLItem& parent) {
    // What IsDirectory denies becomes a "file", which YFileSourceOpener will try to open on
    // writing.
    YXMLItem& item = parent.AddSubItem(YString::Static(YFile::IsDirectory(path) ? "dir" : "file"));
    YVariant value;
    value.SetText(path);
    item.SetAttribute(YHashedString("path"), value);
}

void AddPathItems(const YStringArray& paths, YXMLItem& parent) {
    for (const YString& path : paths) AddPathItem(path, parent);
}
