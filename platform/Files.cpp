#include "platform/Files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FilesDetail {

// A regular file opened for reading, or -1 with errno set: EISDIR for a
// folder, ENODEV for anything else that is not a regular file. The open
// does not wait (a pipe without a writer would block it); the descriptor
// then blocks again, as the C library's reads expect.
int OpenRegularFile(const std::string& path) noexcept {
    if (path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return -1;
    }
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0) return -1;
    struct stat status;
    int error = 0;
    if (fstat(file, &status) != 0)
        error = errno;
    else if (!S_ISREG(status.st_mode))
        error = S_ISDIR(status.st_mode) ? EISDIR : ENODEV;
    else if (const int flags = fcntl(file, F_GETFL);
             flags < 0 || fcntl(file, F_SETFL, flags & ~O_NONBLOCK) != 0)
        error = errno;
    if (error != 0) {
        close(file);
        errno = error;
        return -1;
    }
    return file;
}

std::FILE* OpenRegularFileBuffered(const std::string& path) noexcept {
    const int file = OpenRegularFile(path);
    if (file < 0) return nullptr;
    std::FILE* stream = fdopen(file, "rb");
    if (!stream) {
        const int error = errno;
        close(file);
        errno = error;
    }
    return stream;
}

} // namespace FilesDetail

std::FILE* OpenBufferedFile(const std::string& path, const char* mode) noexcept {
    if (!mode || !*mode || path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return nullptr;
    }
    // Every file of the framework is opened close-on-exec, so programs it
    // starts do not inherit them ('e' is the C library's O_CLOEXEC).
    if (std::strcmp(mode, "rb") == 0) return FilesDetail::OpenRegularFileBuffered(path);
    std::string modeText(mode);
    modeText += 'e';
    std::FILE* file = std::fopen(path.c_str(), modeText.c_str());
    // A folder opens for reading here but holds no bytes; refuse it as the
    // open of a file.
    struct stat status;
    if (file && fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
        std::fclose(file);
        errno = EISDIR;
        return nullptr;
    }
    return file;
}

void CloseBufferedFile(std::FILE* file) noexcept {
    if (file) std::fclose(file);
}

size_t ReadBufferedFile(std::FILE* file, void* buffer, size_t size, bool& failed) noexcept {
    // The indicators stick; clear them so this call reports only its own outcome
    // (and a file that grew since the last end is read on).
    std::clearerr(file);
    const size_t read = std::fread(buffer, 1, size, file);
    failed = read < size && std::ferror(file) != 0;
    return read;
}

size_t WriteBufferedFile(std::FILE* file, const void* data, size_t size) noexcept {
    return std::fwrite(data, 1, size, file);
}

bool ReadBufferedFileLine(std::FILE* file, char* buffer, int32_t capacity) noexcept {
    if (capacity < 1) return false;
    return std::fgets(buffer, capacity, file) != nullptr;
}

bool SeekBufferedFile(std::FILE* file, int64_t offset, int32_t origin) noexcept {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (origin < 0 || origin > 2) {
        errno = EINVAL;
        return false;
    }
    return fseeko(file, off_t(offset), kWhence[origin]) == 0;
}

int64_t TellBufferedFile(std::FILE* file) noexcept {
    return int64_t(ftello(file));
}

bool FlushBufferedFile(std::FILE* file) noexcept {
    return std::fflush(file) == 0;
}

bool TruncateBufferedFile(std::FILE* file, int64_t length) noexcept {
    if (length < 0) {
        errno = EINVAL;
        return false;
    }
    return std::fflush(file) == 0 && ftruncate(fileno(file), off_t(length)) == 0;
}

std::FILE* StandardInput() noexcept {
    return stdin;
}

std::FILE* StandardOutput() noexcept {
    return stdout;
}

bool RemoveFile(const std::string& path) noexcept {
    if (path.empty() || path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return false;
    }
    return unlink(path.c_str()) == 0;
}

int OpenFileForMapping(const std::string& path) noexcept {
    if (path.find('\0') != std::string::npos) {
        errno = EINVAL;
        return kInvalidFile;
    }
    const int file = FilesDetail::OpenRegularFile(path);
    return file >= 0 ? file : kInvalidFile;
}

bool GetOpenFileSize(int file, int64_t& size) noexcept {
    struct stat status;
    if (fstat(file, &status) != 0) return false;
    size = int64_t(status.st_size);
    return true;
}

bool CanMapFile(int file, int64_t size) noexcept {
    struct stat status;
    if (fstat(file, &status) != 0) return false;
    if (!S_ISREG(status.st_mode)) {
        errno = ENODEV;
        return false;
    }
    if (size <= 0 || uint64_t(size) > std::numeric_limits<size_t>::max()) {
        errno = EINVAL;
        return false;
    }
    return true;
}

const void* MapFile(int file, int64_t size) noexcept {
    if (size <= 0) {
        errno = EINVAL;
        return nullptr;
    }
    void* view = mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, file, 0);
    return view == MAP_FAILED ? nullptr : view;
}

void UnmapFile(const void* view, int64_t size) noexcept {
    if (view && size > 0) munmap(const_cast<void*>(view), size_t(size));
}

void CloseFile(int file) noexcept {
    if (file >= 0) close(file);
}
