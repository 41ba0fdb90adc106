#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YBuffer.h"
#include "core/YString.h"
#include "io/streams/YBzip2Stream.h"
#include "io/streams/YMappedFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YSizeStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YXMLItem.h"

class YStringArray;
class YThreadPool;

// The message of a library load that failed with an exception other than
// YException, std::bad_alloc above all (code 256, as for a damaged library).
constexpr char kResourceLoadFailure[] = "There is not enough memory to load the resource library.";

// One named resource of a YResourceLibrary: a window on the library's data
// area, inflated on reading when the definition says it is compressed. It
// has one read position: opening it again starts it over.
// Threads: one thread at a time, like its library.
class YResourceEntry {
public:
    YResourceEntry() = default;
    YResourceEntry(const YResourceEntry&) = delete;
    YResourceEntry& operator=(const YResourceEntry&) = delete;

    // The stored bytes rewound, or for a compressed entry the inflater
    // started anew over them; read until the stream reports its end.
    YStream& OpenStream();
    // The stored bytes rewound. Throws "Attempt to attach compressed resource
    // using memory-stream." for a compressed entry.
    YMemoryStream& AttachMemoryStream();

    const YString& GetName() const noexcept { return name; }
    bool IsCompressed() const noexcept { return compressed != 0; }
    // The entry's "resource" item in the library's definitions.
    YXMLItem* GetDefinition() const noexcept { return definition; }

private:
    friend class YResourceLibrary;

    YString name;
    YMemoryStream memory;
    YZlibStream inflater;
    int64_t compressed = 0;
    YXMLItem* definition = nullptr;
};

// The container of named resources of the framework: style packs, the
// module's embedded blob and resource library files next to the module. The
// library is the root of its definitions tree; the sub-item "resources"
// holds one "resource" item ("id", "offset", "size", optional "compressed")
// per entry. Layout, little-endian: a reserved word (0), the definitions'
// length D, the data length N, D bytes of definitions (any form that tree
// load reads; written as compressed YBX), N bytes of data.
// Damaged layouts (negative or oversized lengths, definitions that are not
// one complete tree, entries outside the data area) fail with YException
// code 256; nothing is ever read outside the bytes that were given. A load
// lets out no exception other than YException: any other (std::bad_alloc
// above all) becomes kResourceLoadFailure, code 256 too.
// Threads: one thread at a time; callers serialise access.
class YResourceLibrary : public YXMLItem {
public:
    YResourceLibrary() = default;
    ~YResourceLibrary();

    // Replaces the contents by a library read from the stream's position;
    // definitions and data are copied. A failed load keeps what was read.
    void Load(YStream& stream);
    // The same for a library that already lies in memory at the stream's
    // position: definitions and data are used where they lie, so the memory
    // must outlive the library (or its next load or clearing).
    void LoadInPlace(YMemoryStream& stream);
    // The module's loading of its embedded blob: LoadInPlace.
    static void LoadFromBlob(YResourceLibrary& library, YMemoryStream& stream);
    // Writes the reserved word, the length of the definitions as they are
    // saved now (compressed), the data length, the definitions and the data
    // area unchanged.
    void Save(YStream& stream) const;
    // Save into a temporary file beside path that replaces path only when
    // it is complete; a failure leaves an existing file as it was.
    void SaveToFile(const YString& path) const;

    // The first entry whose name equals name without regard to case or
    // accents, rewound. Throws "Cannot find requested resource ({0}).".
    YResourceEntry& FindResource(const YString& resourceName);
    bool HasResource(const YString& resourceName) const noexcept;
    int32_t GetResourceCount() const noexcept { return int32_t(entries.size()); }

    // Empties the entry array. detachOnly: the entries are forgotten, not
    // destroyed (whoever took them keeps them); freeArray: the array's
    // storage is released too.
    void ClearResources(bool detachOnly, bool freeArray) noexcept;
    // Entries destroyed, definitions cleared, data freed (or forgotten when
    // it belongs to someone else).
    void Clear() noexcept;
    // Builds one entry per "resource" item below "resources" (created empty
    // when missing), in tree order, over the current data area.
    void BuildEntries();

    const YBuffer& GetData() const noexcept { return data; }

private:
    void ReadHeader(YStream& stream, int32_t& definitionsLength, int32_t& dataLength);

    std::vector<YResourceEntry*> entries;
    // Owned, or external for a library loaded in place.
    YBuffer data;
};

// A stream over one entry of a large resource library, limited to the
// entry's unpacked size. Callers read through GetStream and delete the
// reader before its library.
// Threads: one thread at a time.
class YLargeResourceReader {
public:
    static constexpr int32_t kStored = 0;
    static constexpr int32_t kZlib = 1;
    static constexpr int32_t kBzip2 = 2;

    YLargeResourceReader() = default;
    YLargeResourceReader(const YLargeResourceReader&) = delete;
    YLargeResourceReader& operator=(const YLargeResourceReader&) = delete;

    // Sets the reader up for fileSize unpacked bytes stored at fileStart.
    // With a view the bytes are read from viewBase (viewEnd bytes long) in
    // place; without one fileStream is moved to fileStart and read. kind is
    // kStored, kZlib (scrambled when asked) or kBzip2. A start outside the
    // view, a negative size, or a stored entry that runs past the view
    // throws "Resource library file is corrupt." (code 256).
    void Attach(const uint8_t* viewBase, YStream& fileStream, int64_t fileStart, int64_t fileSize,
                int64_t viewEnd, int32_t kind, bool scrambled);
    YSizeStream& GetStream() noexcept { return window; }

private:
    YMemoryStream memory;
    YBzip2Stream bzip2;
    YZlibStream zlib;
    // Declared last so that it lets go of its source first.
    YSizeStream window;
};

// Flag word of a large resource library (stored in its trailer).
constexpr int32_t kLargeLibraryEntriesCompressed = 0x01;
constexpr int32_t kLargeLibraryDefinitionsCompressed = 0x02;
constexpr int32_t kLargeLibraryBzip2 = 0x04;
// Writer only: pack the entries on the calling thread.
constexpr int32_t kLargeLibrarySerial = 0x08;
constexpr int32_t kLargeLibraryScrambled = 0x10;

// The large form, written by the preset backup: the entries' stored bytes,
// then the definitions, then a 28-byte trailer (MD5 of the saved
// definitions, their stored length as 64 bits, the flag word). Items of the
// definitions carry "filestart" (from the start of the file) and "filesize"
// (unpacked length). The file is read through a mapping.
// Threads: one thread at a time; readers belong to the caller.
class YLargeResourceLibrary : public YXMLItem {
public:
    // Longest definitions part that a reader accepts.
    static constexpr uint64_t kMaxDefinitionsLength = 0x200000;

    YLargeResourceLibrary() = default;

    // Maps the file and reads its definitions.
    void Open(const YString& path);
    // Reads trailer and definitions of a whole library held by the stream.
    // Throws "Invalid large resource library format (incorrect definition
    // size {0})." and "Resource library file is corrupt." (code 256), and
    // kResourceLoadFailure for any exception other than YException.
    void ReadDefinitions(YStream& stream);
    // A reader for the entry that item (with "filestart" and "filesize")
    // describes, over the mapped file.
    std::unique_ptr<YLargeResourceReader> OpenEntry(YXMLItem& item);

    int32_t GetFlags() const noexcept { return flags; }

private:
    void ReadDefinitionsUnguarded(YStream& stream);

    YMappedFileStream file;
    int32_t flags = 0;
};

// Gives the writer of a large library the content of each item.
class YResourceSourceOpener {
public:
    // A new stream over the item's content, or null when it has none.
    virtual std::unique_ptr<YStream> OpenSource(const YString& basePath, YXMLItem& item) = 0;

protected:
    ~YResourceSourceOpener() = default;
};

// Items named "file" are read from "srcpath" (else "path") below the base path.
class YFileSourceOpener final : public YResourceSourceOpener {
public:
    std::unique_ptr<YStream> OpenSource(const YString& basePath, YXMLItem& item) override;
};

// Writes a large library of the items of tree to output, whose position
// now is the library's start. The items get "filestart" and "filesize".
// Unless flags ask for the calling thread (kLargeLibrarySerial) or for
// stored entries, the entries are packed by tasks on pool (started with its
// default count when it has no workers), in batches of up to 65, and land
// in the order in which they finish. Any failure, also of one pack task,
// throws after every task is idle, so an incomplete library never looks
// complete.
// Threads: the calling thread; the pack tasks run on the pool's workers.
void WriteLargeResourceLibrary(const YString& basePath, YXMLItem& tree, YStream& output,
                               YResourceSourceOpener& opener, int32_t flags, YThreadPool& pool);
// The same into a temporary file beside path that replaces path only when
// the library is complete.
void WriteLargeResourceLibraryFile(const YString& basePath, YXMLItem& tree, const YString& path,
                                   YResourceSourceOpener& opener, int32_t flags, YThreadPool& pool);

// Appends a "dir" item (for a folder) or a "file" item with "path" = path.
void AddPathItem(const YString& path, YXMLItem& parent);
void AddPathItems(const YStringArray& paths, YXMLItem& parent);
