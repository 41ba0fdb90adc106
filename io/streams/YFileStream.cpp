/*
 * Moves bytes between callers and C library files, and turns failed opens, reads, writes and seeks
 * on files into exceptions that carry the file name and the system's error text. Open puts one C
 * file into both handles, so reading and writing share a single position, and lastAccess records
 * which came last so that a switch can insert the seek the C library requires. Seek and GetSize
 * reposition the file themselves and so clear that record. The console stream puts two
 * process-owned handles into the same fields and bypasses most of this machinery.
 */
#include "io/streams/YFileStream.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "platform/Files.h"
#include "runtime/YVirtualMemory.h"

namespace YFileStreamDetail {

[[noreturn]] void FailFileStream(const char* message, int32_t code) {
    ThrowYException(YString::Static(message), code);
}

} // namespace YFileStreamDetail

YFileStream::YFileStream(const YString& fileName, int32_t flags) {
    // The destructor does not run when a constructor throws, so Open itself must leave no file
    // open on failure.
    Open(fileName, flags);
}

YFileStream::~YFileStream() {
    // Close reports no errors, so a caller that must know whether its last bytes were written
    // calls Flush before destroying the stream.
    Close();
}

void YFileStream::FailWithSystemError(const char* format, int32_t code) const {
    // Taken first, before anything else can change the error number.
    const YString error = GetSystemErrorText();
    YFormatter formatter{YString::Static(format)};
    // The name fills {0} and the error text {1}; formats passed in must number them that way.
    formatter.AddText(name).AddText(error);
    throw YException::FromFormatter(YString(), formatter, code);
}

int64_t YFileStream::Open(const YString& fileName, int32_t flags) {
    Close();
    // Close leaves the name in place, which is what lets an empty fileName reopen the previous
    // file.
    if (!fileName.IsEmpty()) name = fileName;
    if (name.IsEmpty())
        YFileStreamDetail::FailFileStream("Empty filename cannot be created. This is an internal error.",
                                          YException::kGeneral);
    const std::string path = name.ToUtf8();
    const char* mode = "";
    // kWrite is tested first, so it also wins over kRead, and kCreate without kWrite deletes
    // nothing.
    if (flags & kWrite) {
        if (flags & kCreate) {
            // A write-protected file is replaced rather than refused; a
            // missing one is no error.
            RemoveFile(path);
            mode = "w+b";
        } else {
            mode = "r+b";
        }
    } else if (flags & kRead) {
        mode = "rb";
    }
    std::FILE* file = OpenBufferedFile(path, mode);
    if (!file) {
        // A device or pipe where a file should be (the zero device, a pipe
        // nobody writes) is refused at once; it would never end or never
        // open.
        if (errno == ENODEV && !(flags & kWrite)) {
            YFormatter formatter{YString::Static("File \"{0}\" is not a regular file and is not read.")};
            formatter.AddText(name);
            throw YException::FromFormatter(YString(), formatter, YException::kOpen);
        }
        if (flags & kCreate)
            FailWithSystemError(
                "File \"{0}\" could not be created. Make sure there is no write-protected file "
                "already existing.\nError: \"{1}\".",
                YException::kOpen);
        FailWithSystemError("File \"{0}\" could not be opened. Make sure that it exists.\nError: \"{1}\".",
                            YException::kOpen);
    }
    // The handles must be set before GetSize runs, because it starts with CheckOpen.
    readHandle = file;
    writeHandle = file;
    ownsHandles = true;
    lastAccess = Access::None;
    try {
        sizeAtOpen = GetSize();
    } catch (...) {
        // A file without a size (a pipe) is not a file this stream can serve.
        Close();
        throw;
    }
    return sizeAtOpen;
}

void YFileStream::Close() noexcept {
    if (ownsHandles) {
        CloseBufferedFile(readHandle);
        // After Open both handles are the same file, and closing it twice would be undefined
        // behaviour.
        if (writeHandle != readHandle) CloseBufferedFile(writeHandle);
    }
    readHandle = nullptr;
    writeHandle = nullptr;
    lastAccess = Access::None;
}

void YFileStream::CheckOpen() const {
    if (!readHandle && !writeHandle)
        YFileStreamDetail::FailFileStream("File stream is not initialized.", YException::kNotSetUp);
}

void YFileStream::BeginReading() {
    // Seeking 0 bytes from the current position moves nothing but satisfies C's rule that output
    // may not be followed directly by input on one file. Separate handles need no such step.
    if (lastAccess == Access::Writing && readHandle == writeHandle) SeekBufferedFile(readHandle, 0, 1);
    lastAccess = Access::Reading;
}

void YFileStream::BeginWriting() {
    if (lastAccess == Access::Reading && readHandle == writeHandle) SeekBufferedFile(writeHandle, 0, 1);
    lastAccess = Access::Writing;
}

void YFileStream::Write(const void* data, int64_t size) {
    CheckOpen();
    if (size <= 0) return;
    BeginWriting();
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A short write continues where it stopped: if 60 of 100 bytes are taken, the next pass offers
    // the remaining 40. Only a pass that takes nothing counts as failure.
    while (size > 0) {
        const size_t written = WriteBufferedFile(writeHandle, bytes, size_t(size));
        if (written == 0)
            FailWithSystemError("Error writing to file \"{0}\", error \"{1}\".", YException::kData);
        bytes += written;
        size -= int64_t(written);
    }
}

int64_t YFileStream::Read(void* buffer, int64_t size) {
    CheckOpen();
    if (size < 0)
        YFileStreamDetail::FailFileStream("Trying to read a block of negative size.", YException::kGeneral);
    if (size == 0) return 0;
    BeginReading();
    // A short count alone does not tell the end of the file from an error, hence the separate
    // flag.
    bool failed = false;
    const size_t read = ReadBufferedFile(readHandle, buffer, size_t(size), failed);
    if (failed) FailWithSystemError("Error reading from file \"{0}\", error \"{1}\".", YException::kData);
    return int64_t(read);
}

int64_t YFileStream::Seek(int64_t offset, int32_t origin) {
    CheckOpen();
    if (!SeekBufferedFile(readHandle, offset, origin))
        FailWithSystemError("Error performing seek \"{0}\", error \"{1}\".", YException::kData);
    // A seek is itself the positioning call C asks for, so a read or a write may follow directly.
    lastAccess = Access::None;
    return 0;
}

int64_t YFileStream::GetPosition() {
    CheckOpen();
    return TellBufferedFile(readHandle);
}

void YFileStream::Flush() {
    CheckOpen();
    // Buffered bytes meet the disk here; a full disk shows only now.
    if (!FlushBufferedFile(writeHandle))
        FailWithSystemError("Error writing to file \"{0}\", error \"{1}\".", YException::kData);
}

bool YFileStream::IsEnd() {
    CheckOpen();
    // In a file opened with 100 bytes and grown to 150, position 100 already counts as the end; a
    // newly created file is at its end at once.
    return TellBufferedFile(readHandle) >= sizeAtOpen;
}

void YFileStream::Truncate() {
    CheckOpen();
    const int64_t position = TellBufferedFile(writeHandle);
    if (position < 0 || !TruncateBufferedFile(writeHandle, position))
        FailWithSystemError("Error writing to file \"{0}\", error \"{1}\".", YException::kData);
}

int64_t YFileStream::GetSize() {
    CheckOpen();
    // Measures by moving to the end and back: at position 40 of a 100-byte file this yields 100
    // and returns to 40. A pipe cannot seek and fails here, which is how Open rejects it.
    const int64_t position = TellBufferedFile(readHandle);
    if (position < 0 || !SeekBufferedFile(readHandle, 0, 2))
        FailWithSystemError("Error performing seek \"{0}\", error \"{1}\".", YException::kData);
    const int64_t size = TellBufferedFile(readHandle);
    if (size < 0 || !SeekBufferedFile(readHandle, position, 0))
        FailWithSystemError("Error performing seek \"{0}\", error \"{1}\".", YException::kData);
    lastAccess = Access::None;
    return size;
}

YConsoleStream::YConsoleStream() {
    readHandle = StandardInput();
    writeHandle = StandardOutput();
    ownsHandles = false;
}

YConsoleStream::~YConsoleStream() {
    // The standard streams stay open for the rest of the process.
    readHandle = nullptr;
    writeHandle = nullptr;
}

void YConsoleStream::Write(const void* data, int64_t size) {
    if (size <= 0) return;
    // Asks for the standard output afresh instead of using writeHandle, so this still works after
    // Close, whereas ReadLine then throws.
    WriteBufferedFile(StandardOutput(), data, size_t(size));
}

int64_t YConsoleStream::Read(void* buffer, int64_t size) {
    if (size <= 0) return 0;
    bool failed = false;
    return int64_t(ReadBufferedFile(StandardInput(), buffer, size_t(size), failed));
}

int32_t YConsoleStream::ReadLine(char* buffer, int32_t capacity) {
    CheckOpen();
    // Without room for the terminating zero the buffer is left untouched.
    if (capacity < 1) return 1;
    if (!ReadBufferedFileLine(readHandle, buffer, capacity)) {
        buffer[0] = 0;
        return 2;
    }
    // In "abc\r\n" the cut at the CR already drops the LF behind it; the second search serves
    // lines that end in a bare LF.
    if (char* cr = std::strrchr(buffer, '\r')) *cr = 0;
    if (char* lf = std::strrchr(buffer, '\n')) *lf = 0;
    return 0;
}

void YConsoleStream::WriteText(const YString& text) {
    const std::string utf8 = text.ToUtf8();
    Write(utf8.data(), int64_t(utf8.size()));
}

void YConsoleStream::WriteLine(const YString& text) {
    WriteText(text);
    Write("\n", 1);
}
