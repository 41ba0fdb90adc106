#include "io/xml/YXMLDocument.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <typeinfo>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/streams/YFileStream.h"
#include "io/streams/YMemoryStream.h"
#include "io/streams/YStream.h"
#include "io/streams/YZlibStream.h"
#include "io/xml/YBX.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "io/xml/YXMLLoadBudget.h"
#include "io/xml/YXMLReader.h"
#include "io/xml/YXMLWriter.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "runtime/YFile.h"
#include "runtime/YVirtualMemory.h"

namespace YXMLDocumentDetail {

// Saved documents go to their file in chunks of this size.
constexpr int64_t kWriteChunk = 65536;

// Every attempt starts here; a stream without a position starts at 0.
int64_t StartPosition(YStream& stream) {
    try {
        return stream.GetPosition();
    } catch (const YException&) {
        return 0;
    }
}

// One attempt at a form: true when attempt returned, false when it failed
// as damaged data fails (a YException, or any other std::exception such as
// std::bad_alloc). A refusal for size passes on: the bytes were that form,
// only too large, and no other form is tried.
template <typename Attempt> bool TryForm(YXMLLoadBudget& budget, Attempt&& attempt) {
    try {
        attempt();
        return true;
    } catch (const YException&) {
        if (budget.WasExceeded()) throw;
    } catch (const std::exception&) {
    }
    return false;
}

// The pattern of LoadYBX and LoadXMLText: the form through a zlib stream,
// and when that fails, the same form read directly from the start position.
// The direct attempt's errors go to the caller.
template <typename Read> void ReadCompressedOrPlain(YStream& stream, YXMLLoadBudget& budget, Read&& read) {
    const int64_t start = StartPosition(stream);
    const bool inflated = TryForm(budget, [&] {
        YZlibStream zlib;
        zlib.Init(&stream, false, 100);
        zlib.SetLimit(budget.GetLimits().inflated);
        try {
            read(static_cast<YStream&>(zlib));
        } catch (const YException&) {
            // Too large, not damaged: no other form is tried on these bytes.
            if (zlib.IsOverLimit()) budget.ExceedInflated();
            throw;
        }
        zlib.Terminate();
    });
    if (inflated) return;
    stream.Seek(start, 0);
    read(stream);
}

void WriteYBXDocument(const YXMLItem& item, YStream& stream, bool compress) {
    if (!compress) {
        YBXWriter writer(stream);
        writer.WriteDocument(item);
        return;
    }
    YZlibStream zlib;
    zlib.Init(&stream, true, 100);
    {
        YBXWriter writer(zlib);
        writer.WriteDocument(item);
    }
    zlib.Finish();
    zlib.Terminate();
}

// The XML text reader's tree builder, watching for the end tag of the root.
class CompletionWatch final : public XMLHandler {
public:
    explicit CompletionWatch(YXMLItem& root) noexcept : builder(root) {}

    bool OnElement(YXMLSharedName<YString>::Lender& name, YXMLAttributeList& attributes,
                   bool closing) override {
        const bool end = builder.OnElement(name, attributes, closing);
        if (end && closing) closed = true;
        return end;
    }
    bool OnText(const YString& text) override { return builder.OnText(text); }

    bool closed = false;

private:
    XMLTreeBuilder builder;
};

// Reads XML text as YXMLDocument::ReadXMLText does; true only when the root
// element was closed, so that a shortened or damaged document is told apart.
bool ReadCompleteXMLText(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    item.Clear();
    item.SetName(YString());
    CompletionWatch watch(item);
    XMLLineSource source(stream, &budget);
    XMLTokenizer tokenizer(source);
    return ParseXMLText(watch, tokenizer, budget) && watch.closed;
}

// False when the first two bytes at the stream's position cannot start a
// zlib stream, which inflate refuses at once: the method is not deflate or
// the two bytes are no multiple of 31. Plain YBX starts with a zero byte, so
// its load skips an attempt that would cost an exception every time. A
// stream that fails to read answers true (the attempts then fail as before);
// the stream goes back to its position as after every attempt.
bool MayStartZlib(YStream& stream) {
    const int64_t start = StartPosition(stream);
    uint8_t header[2];
    int64_t got = 0;
    try {
        while (got < 2) {
            const int64_t count = stream.Read(header + got, 2 - got);
            if (count <= 0) break;
            got += count;
        }
    } catch (const std::exception&) {
        got = 0;
    }
    stream.Seek(start, 0);
    return got < 2 || ((header[0] & 0x0F) == 8 && (header[0] * 256 + header[1]) % 31 == 0);
}

// YBXReader::Read on a memory stream (a host's state chunk, a resource),
// without copying the rest of its bytes: they are parsed where they lie,
// and the stream ends up where reading them would leave it.
void ReadYBXInPlace(YXMLItem& item, YMemoryStream& stream, YXMLLoadBudget& budget) {
    item.Clear();
    uint8_t signature[sizeof kYBXSignature];
    if (stream.Read(signature, int64_t(sizeof signature)) < int64_t(sizeof signature) ||
        std::memcmp(signature, kYBXSignature, sizeof signature) != 0)
        ThrowYException("Not an YBX file.");
    const int64_t start = stream.GetPosition();
    const int64_t end = stream.GetSize();
    YBuffer document;
    document.AttachExternal(const_cast<uint8_t*>(stream.GetData()) + start, end - start);
    stream.Seek(end, 0);
    YBXReader::Parse(item, document, budget);
}

void ReadYBXForm(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    const auto read = [&](YStream& from) {
        // A plain memory stream only: a derived one may read otherwise.
        if (typeid(from) == typeid(YMemoryStream)) {
            ReadYBXInPlace(item, static_cast<YMemoryStream&>(from), budget);
            return;
        }
        YBXReader reader;
        reader.Read(from, item, budget);
    };
    if (MayStartZlib(stream))
        ReadCompressedOrPlain(stream, budget, read);
    else
        read(stream);
}

void ReadXMLTextForm(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    ReadCompressedOrPlain(stream, budget, [&](YStream& from) { ReadXMLTextTree(item, from, budget); });
}

// The rest of a "$" line, after the '$': its base64 decoded into decoded, rewound.
void DecodeDollarLine(YStream& stream, YMemoryStream& decoded, YXMLLoadBudget& budget) {
    // Decoded as it is read, up to the line feed: no more is held than the
    // document it decodes to, which may be no larger than a compressed one
    // inflates to; nor more read than that document's base64 with its line end.
    const int64_t most = budget.GetLimits().inflated;
    const int64_t mostRead = (most / 3 + 1) * 4 + 2;
    YBase64Decoder decoder;
    char piece[65536];
    uint8_t bytes[sizeof piece / 4 * 3 + 3];
    for (int64_t read = 0; !decoder.HasEnded();) {
        const int64_t count = stream.Read(piece, int64_t(sizeof piece));
        if (count <= 0 && read == 0)
            ThrowYException(YString("Could not load a line from stream."), YException::kData);
        if (count <= 0) break;
        const void* end = std::memchr(piece, '\n', size_t(count));
        const int64_t taken = end ? static_cast<const char*>(end) - piece : count;
        read += taken;
        if (read > mostRead) budget.ExceedSize();
        decoded.Write(bytes, decoder.Decode(piece, taken, bytes));
        if (decoded.GetSize() > most) budget.ExceedSize();
        if (end) break;
    }
    decoded.Write(bytes, decoder.Finish(bytes));
    decoded.Seek(0, 0);
}

// The strict load: true when some form was read completely into item.
bool LoadComplete(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    const int64_t start = StartPosition(stream);
    if (TryForm(budget, [&] { ReadYBXForm(item, stream, budget); })) return true;
    stream.Seek(start, 0);
    // An incomplete compressed document throws too, so that the plain attempt follows.
    const bool complete = TryForm(budget, [&] {
        ReadCompressedOrPlain(stream, budget, [&](YStream& from) {
            if (!ReadCompleteXMLText(item, from, budget))
                ThrowYException(YString("The XML text ends before its root element is closed."),
                                YException::kData);
        });
    });
    if (complete) return true;
    stream.Seek(start, 0);
    uint8_t first = 0;
    if (stream.Read(&first, 1) < 1 || first != '$') return false;
    YMemoryStream decoded;
    DecodeDollarLine(stream, decoded, budget);
    return LoadComplete(item, decoded, budget);
}

// The lenient load; see YXMLDocument::Load.
void LoadLenient(YXMLItem& item, YStream& stream, YXMLLoadBudget& budget) {
    const int64_t start = StartPosition(stream);
    if (TryForm(budget, [&] { ReadYBXForm(item, stream, budget); })) return;
    stream.Seek(start, 0);
    if (TryForm(budget, [&] { ReadXMLTextForm(item, stream, budget); })) return;
    stream.Seek(start, 0);
    uint8_t first = 0;
    if (stream.Read(&first, 1) < 1) YStream::ReadRequiredFailed();
    // Input of no known form: the item keeps what the XML text attempt made of it.
    if (first != '$') return;
    YMemoryStream decoded;
    DecodeDollarLine(stream, decoded, budget);
    LoadLenient(item, decoded, budget);
}

[[noreturn]] void ThrowFileError(const char* format, const YString& path, const YString& error,
                                 int32_t code) {
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(path).AddText(error);
    throw YException::FromFormatter(YString(), formatter, code);
}

constexpr const char* kCreateFailed =
    "File \"{0}\" could not be created. Make sure there is no write-protected "
    "file already existing.\nError: \"{1}\".";
constexpr const char* kWriteFailed = "Error writing to file \"{0}\", error \"{1}\".";

// Why a file at path could not be made, just after it failed: the system's
// text, unless its folder is missing, which is then named, with the reason
// it cannot be made (a read-only file system) when the nearest folder that
// exists does not take new names.
YString WhyNotCreated(const YString& path) {
    const YString error = GetSystemErrorText();
    const YString folder = YFile::GetDirectory(path);
    if (folder.IsEmpty() || YFile::Exists(folder)) return error;
    YString existing = folder;
    while (!existing.IsEmpty() && !YFile::IsDirectory(existing)) {
        const YString parent = YFile::GetDirectory(existing);
        if (parent == existing) break;
        existing = parent;
    }
    const bool blocked =
        !existing.IsEmpty() && YFile::IsDirectory(existing) && !CanCreateIn(existing.ToUtf8());
    YFormatter formatter{YString::Static(blocked ? "The folder \"{0}\" cannot be made: {1}"
                                                 : "The folder \"{0}\" does not exist.")};
    formatter.AddText(folder).AddText(blocked ? GetSystemErrorText() : YString());
    return formatter.GetResult();
}

// Writes the document to a new file beside path and renames it over path,
// so that a failure at any step leaves the old file as it was. Each system
// error text is taken before the clean-up can change the error number.
void ReplaceFile(const YString& path, YMemoryStream& document) {
    if (path.IsEmpty())
        ThrowYException(YString("Empty filename cannot be created. This is an internal error."));
    const std::string target = path.ToUtf8();
    std::string temporary;
    const int file = CreateTemporaryFileBeside(target, temporary);
    if (file < 0) ThrowFileError(kCreateFailed, path, WhyNotCreated(path), YException::kOpen);
    const uint8_t* data = document.GetData();
    const int64_t size = document.GetSize();
    bool written = true;
    for (int64_t at = 0; at < size && written; at += kWriteChunk)
        written = WriteFileDescriptor(file, data + at, std::min(kWriteChunk, size - at));
    if (!written) {
        const YString error = GetSystemErrorText();
        SyncAndCloseFile(file);
        UnlinkPath(temporary);
        ThrowFileError(kWriteFailed, path, error, YException::kData);
    }
    if (!SyncAndCloseFile(file)) {
        const YString error = GetSystemErrorText();
        UnlinkPath(temporary);
        ThrowFileError(kWriteFailed, path, error, YException::kData);
    }
    if (!ReplacePath(temporary, target)) {
        const YString error = GetSystemErrorText();
        UnlinkPath(temporary);
        ThrowFileError(kCreateFailed, path, error, YException::kOpen);
    }
}

} // namespace YXMLDocumentDetail

// ---------------------------------------------------------------------------
// Saving

void YXMLDocument::Save(const YXMLItem& root, YStream& stream, bool compress) {
    if (GetDisableYBX()) {
        WriteXMLText(root, stream, compress, false);
        return;
    }
    YXMLDocumentDetail::WriteYBXDocument(root, stream, compress);
}

void YXMLDocument::SaveToFile(const YXMLItem& root, const YString& path, bool compress) {
    if (GetDisableYBX()) {
        SaveToTextFile(root, path, compress);
        return;
    }
    YMemoryStream document;
    YXMLDocumentDetail::WriteYBXDocument(root, document, compress);
    YXMLDocumentDetail::ReplaceFile(path, document);
}

void YXMLDocument::SaveToTextFile(const YXMLItem& root, const YString& path, bool compress) {
    YMemoryStream document;
    WriteXMLText(root, document, compress, false);
    YXMLDocumentDetail::ReplaceFile(path, document);
}

YString YXMLDocument::SaveToBase64Text(const YXMLItem& root) {
    YMemoryStream saved;
    Save(root, saved, true);
    return Base64EncodeStream(saved, true, true);
}

void YXMLDocument::SaveToBase64File(const YXMLItem& root, const YString& path) {
    YMemoryStream document;
    document.WriteLine(SaveToBase64Text(root));
    YXMLDocumentDetail::ReplaceFile(path, document);
}

// ---------------------------------------------------------------------------
// Loading

void YXMLDocument::LoadYBX(YXMLItem& root, YStream& stream) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YXMLLoadBudget budget;
        YXMLDocumentDetail::ReadYBXForm(root, stream, budget);
    });
}

void YXMLDocument::LoadXMLText(YXMLItem& root, YStream& stream) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YXMLLoadBudget budget;
        YXMLDocumentDetail::ReadXMLTextForm(root, stream, budget);
    });
}

namespace YXMLDocumentDetail {

// What a load refused for its size built goes back to the system: the node
// pools' reserve (kept for a tree as large as the last) and the heap's
// free memory.
void GiveBackRefusedLoad() noexcept {
    GetXMLItemPool().OfferReserve();
    GetXMLAttributePool().OfferReserve();
    TrimHeap();
}

} // namespace YXMLDocumentDetail

void YXMLDocument::Load(YXMLItem& root, YStream& stream, const YXMLLoadLimits& limits) {
    YXMLLoadBudget budget(limits);
    try {
        YXMLDocumentDetail::LoadLenient(root, stream, budget);
    } catch (const YException&) {
        // What was built of a document too large goes at once.
        if (budget.WasExceeded()) {
            root.Clear();
            root.SetName(YString());
            YXMLDocumentDetail::GiveBackRefusedLoad();
        }
        throw;
    } catch (const std::exception&) {
        // As damaged input: the item keeps what the attempts made of it.
    }
}

void YXMLDocument::LoadStrict(YXMLItem& root, YStream& stream, const YXMLLoadLimits& limits) {
    // Built apart and swapped in only when complete, so live data survives any failure.
    YXMLItem fresh;
    YXMLLoadBudget budget(limits);
    bool complete = false;
    try {
        complete = YXMLDocumentDetail::LoadComplete(fresh, stream, budget);
    } catch (const YException&) {
        if (budget.WasExceeded()) {
            fresh.Clear();
            YXMLDocumentDetail::GiveBackRefusedLoad();
            throw;
        }
    } catch (const std::exception&) {
    }
    if (!complete)
        ThrowYException(YString("No complete XML tree could be read from the stream."), YException::kData);
    root.SwapContents(fresh);
}

void YXMLDocument::LoadFile(YXMLItem& root, const YString& path, const YXMLLoadLimits& limits) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YFileStream file(path, YFileStream::kRead);
        Load(root, file, limits);
    });
}

void YXMLDocument::LoadFileStrict(YXMLItem& root, const YString& path, const YXMLLoadLimits& limits) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YFileStream file(path, YFileStream::kRead);
        LoadStrict(root, file, limits);
    });
}

// ---------------------------------------------------------------------------
// One form

void YXMLDocument::ReadXMLText(YXMLItem& root, YStream& stream) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YXMLLoadBudget budget;
        ReadXMLTextTree(root, stream, budget);
    });
}

void YXMLDocument::ReadYBX(YXMLItem& root, YStream& stream) {
    GuardLoad(kXMLLoadFailure, YException::kData, [&] {
        YBXReader reader;
        reader.Read(stream, root);
    });
}

void YXMLDocument::WriteXMLText(const YXMLItem& root, YStream& stream, bool compress, bool compact) {
    if (!compress) {
        WriteXMLTextTree(root, stream, compact);
        return;
    }
    YZlibStream zlib;
    zlib.Init(&stream, true, 100);
    WriteXMLTextTree(root, zlib, true);
    zlib.Finish();
}
