/*
 * Serves reads as copies out of a file mapped into memory as a whole. Open gathers the descriptor,
 * the size and the view in that order, each step needing the one before, and Close gives them
 * back; reading and seeking then touch only the view and the position.
 */
#include "io/streams/YMappedFileStream.h"

#include <algorithm>
#include <cstring>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/streams/YMemoryStream.h"
#include "platform/Files.h"
#include "runtime/YVirtualMemory.h"

void YMappedFileStream::FailMapping(const char* format) const {
    // Taken first, before anything else can change the error number.
    const YString error = GetSystemErrorText();
    YFormatter formatter{YString::Static(format)};
    formatter.AddText(name).AddText(error);
    throw YException::FromFormatter(YString(), formatter, YException::kGeneral);
}

void YMappedFileStream::Open(const YString& fileName) {
    // Also sets the position to 0, so the new file is read from its first byte.
    Close();
    name = fileName;
    // Framework paths already separate folders with '/', the system's own separator.
    file = OpenFileForMapping(fileName.ToUtf8());
    if (file == kInvalidFile) FailMapping("Could not open file {0} for mapping. Error: {1}");
    int64_t fileSize = 0;
    if (!GetOpenFileSize(file, fileSize))
        FailMapping("Could not retrieve size of file {0} for mapping. Error: {1}");
    // Stored before mapping, because Close passes it to UnmapFile along with the view.
    size = fileSize;
    if (!CanMapFile(file, fileSize)) FailMapping("Could not create file mapping for {0}. Error: {1}");
    view = static_cast<const uint8_t*>(MapFile(file, fileSize));
    if (!view) FailMapping("Could not map file {0} to memory. Error: {1}");
}

void YMappedFileStream::Close() noexcept {
    // Must run before size is cleared, since the mapping's length is needed here.
    UnmapFile(view, size);
    CloseFile(file);
    view = nullptr;
    file = kInvalidFile;
    size = 0;
    position = 0;
    name = YString();
}

int64_t YMappedFileStream::Read(void* buffer, int64_t count) {
    if (count < 0)
        ThrowYException(YString::Static("Trying to read a block of negative size."), YException::kGeneral);
    const int64_t available = std::min(count, size - position);
    // After an Open that failed while mapping, size may be set although view is null; the second
    // test stops the copy then.
    if (available <= 0 || !view) return 0;
    std::memcpy(buffer, view + position, size_t(available));
    position += available;
    return available;
}

int64_t YMappedFileStream::Seek(int64_t offset, int32_t origin) {
    position = ClampedSeekTarget(offset, origin, position, size);
    return position;
}
