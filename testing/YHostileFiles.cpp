/*
 * Puts one awkward file system object at a path, after clearing whatever was there. The kinds that
 * need content share one small writer, and the others come from file system calls. Failures of the
 * std::filesystem calls throw, while a pipe or an unreadable file that cannot be had is reported
 * as false.
 */
#include "testing/YHostileFiles.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace YHostileFiles {

std::vector<Sample> All() {
    return {{Kind::Damaged, "damaged"},
            {Kind::Pipe, "pipe"},
            {Kind::ZeroDevice, "link to the zero device"},
            {Kind::LinkLoop, "link loop"},
            {Kind::Folder, "folder"},
            {Kind::SparseGigabyte, "1 GB sparse file"},
            {Kind::Unreadable, "unreadable"}};
}

bool Make(Kind kind, const std::string& path, const std::string& document) {
    namespace fs = std::filesystem;
    const fs::path at(path);
    fs::create_directories(at.parent_path());
    // Removes a link itself and not its target, so a link to the device left by an earlier call is
    // harmless here.
    fs::remove_all(at);
    const auto write = [&](const std::string& bytes) {
        // The temporary stream closes at the end of the statement, so the file is complete before
        // its size or rights are changed.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    };
    switch (kind) {
    case Kind::Damaged:
        write(document.substr(0, document.size() / 2));
        return true;
    case Kind::Pipe:
        return mkfifo(path.c_str(), 0600) == 0;
    case Kind::ZeroDevice:
        fs::create_symlink("/dev/zero", at);
        return true;
    case Kind::LinkLoop:
        // The target is the link's own file name, resolved in the link's folder, so following it
        // leads back to itself.
        fs::create_symlink(at.filename(), at);
        return true;
    case Kind::Folder:
        return fs::create_directory(at);
    case Kind::SparseGigabyte:
        write(std::string());
        // Growing the file to 1073741824 bytes sets its length without writing the data.
        fs::resize_file(at, uintmax_t(1) << 30);
        return true;
    case Kind::Unreadable: {
        write(document);
        fs::permissions(at, fs::perms::none);
        // The rights alone prove nothing for a privileged process, so an actual open decides. If
        // it succeeds, the file is removed again.
        const int file = open(path.c_str(), O_RDONLY);
        if (file < 0) return true;
        close(file);
        fs::remove(at);
        return false;
    }
    }
    return false;
}

} // namespace YHostileFiles
