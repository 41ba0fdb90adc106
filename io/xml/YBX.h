#pragma once
#include <cstdint>

#include "core/YBuffer.h"
#include "io/streams/ByteWriteBuffer.h"

class YStream;
class YXMLItem;
class YXMLLoadBudget;

// YBX, the binary form of an item tree: the default form of state chunks,
// settings and presets. A document is the signature 0x00 'Y' 'B' 'X' and one
// element record: 'X' and the UTF-8 name with its zero byte, per attribute
// 'A', the 8-bit name with its zero byte and a value record, 'V' and a value
// record when the value is not empty, the subitems' records, then '~' for
// the root or '/' for every other element. Value records are YVariant's.

constexpr uint8_t kYBXSignature[4] = {0x00, 'Y', 'B', 'X'};

// Writes YBX through a 1024-byte output buffer in front of a stream, so that
// a document costs few stream writes (large values and long names go to the
// stream directly). The tree is walked without recursion, so any depth can
// be written.
// Threads: the calling thread; one document per writer.
class YBXWriter {
public:
    static constexpr int32_t kBufferSize = 1024;

    explicit YBXWriter(YStream& stream) noexcept : output(stream, block, kBufferSize, true) {}

    // The signature, the root's element record, then the waiting bytes.
    void WriteDocument(const YXMLItem& root);

    // The element record of item at depth (0 ends it with '~', deeper with
    // '/'), its subitems at the depths below.
    static void WriteElement(ByteWriteBuffer& output, const YXMLItem& item, int32_t depth);

private:
    uint8_t block[kBufferSize];
    ByteWriteBuffer output;
};

// Reads a YBX document: the whole input is read into one block first, then
// the tree is rebuilt by a command loop without recursion or stream calls.
// Every name and value is read only inside the block, nesting deeper than
// kMaxXMLDepth is an error and the tree is counted against a load budget
// (YXMLLoadBudget), so hostile input gives a YException.
// Element names are read as UTF-8 (bytes that are not valid UTF-8 as 8-bit
// characters, as older writers may have left them); attribute names one
// character per byte.
// Threads: the calling thread.
class YBXReader {
public:
    // Checks the signature at the stream's position ("Not an YBX file." when
    // it is missing), reads the rest of the stream into the block and
    // rebuilds the tree in root, which is cleared first. After an error root
    // holds what was built so far.
    void Read(YStream& stream, YXMLItem& root);
    // The same, counting the tree into budget (restarted first).
    void Read(YStream& stream, YXMLItem& root, YXMLLoadBudget& budget);

    // Rebuilds the tree from a document without its signature, starting at
    // offset 0. Reading stops at the root's '~'; bytes after it are ignored.
    static void Parse(YXMLItem& root, const YBuffer& document);
    static void Parse(YXMLItem& root, const YBuffer& document, YXMLLoadBudget& budget);

    const YBuffer& GetDocument() const noexcept { return document; }

private:
    YBuffer document;
};

// The same as YBXReader::Parse.
inline void ParseYBX(YXMLItem& root, const YBuffer& document) {
    YBXReader::Parse(root, document);
}

// The global setting "DisableYBX": when on, trees are saved as XML text
// instead of YBX. Read at each save; off by default.
// Threads: any thread; a plain flag.
void SetDisableYBX(bool disable) noexcept;
bool GetDisableYBX() noexcept;
