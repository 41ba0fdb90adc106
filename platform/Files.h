#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Files of the operating system as the file streams need them: the C
// library's buffered files opened by UTF-8 paths, and whole files mapped
// read-only into memory. A failing call leaves errno as the system set it, so
// LastSystemErrorText (platform/Memory.h) gives its text when asked next.
// Threads: any; one handle is used by one thread at a time.

// Opens path with a C library mode text ("rb", "r+b", "w+b"); null on
// failure. An empty mode text, or a path holding a zero byte, fails with
// EINVAL; a folder fails with EISDIR. For reading ("rb") only a regular file
// opens, and the open never waits: a device, a pipe or a socket fails with
// ENODEV (a pipe nobody writes would block the open, the zero device would
// never end).
std::FILE* OpenBufferedFile(const std::string& path, const char* mode) noexcept;
// Failures are not reported: the handle is gone either way.
void CloseBufferedFile(std::FILE* file) noexcept;
// Reads up to size bytes; fewer at the end of the file or on an error, in
// which case failed is set (it is cleared otherwise).
size_t ReadBufferedFile(std::FILE* file, void* buffer, size_t size, bool& failed) noexcept;
// Returns the number of bytes taken; fewer than size only on an error.
size_t WriteBufferedFile(std::FILE* file, const void* data, size_t size) noexcept;
// Reads one line including its line feed into buffer (zero-terminated, at
// most capacity - 1 bytes); false when nothing could be read.
bool ReadBufferedFileLine(std::FILE* file, char* buffer, int32_t capacity) noexcept;
// Origin 0 start, 1 current position, 2 end; any other origin fails with EINVAL.
bool SeekBufferedFile(std::FILE* file, int64_t offset, int32_t origin) noexcept;
// The position, or -1 on failure (a pipe or terminal has none).
int64_t TellBufferedFile(std::FILE* file) noexcept;
bool FlushBufferedFile(std::FILE* file) noexcept;
// Writes out what is buffered, then sets the file's length.
bool TruncateBufferedFile(std::FILE* file, int64_t length) noexcept;
// The C library's standard input and output, byte-oriented.
std::FILE* StandardInput() noexcept;
std::FILE* StandardOutput() noexcept;

// False when the file could not be removed (missing, no permission).
bool RemoveFile(const std::string& path) noexcept;

constexpr int kInvalidFile = -1;

// A file opened for reading only, for mapping; kInvalidFile on failure. A
// folder fails with EISDIR, a device, pipe or socket with ENODEV (without
// waiting), as the file must hold bytes to be mapped.
int OpenFileForMapping(const std::string& path) noexcept;
// False on failure.
bool GetOpenFileSize(int file, int64_t& size) noexcept;
// Whether a file of this size can be mapped: it must be a regular file that
// is not empty (EINVAL for an empty one, ENODEV for a device or pipe).
bool CanMapFile(int file, int64_t size) noexcept;
// The whole file mapped read-only and shared; null on failure. The view stays
// valid after the file is closed, until UnmapFile.
const void* MapFile(int file, int64_t size) noexcept;
void UnmapFile(const void* view, int64_t size) noexcept;
void CloseFile(int file) noexcept;
