/*
 * Builds large or highly compressible documents in memory and measures the process's memory from
 * the reports under /proc. The document builders work out their filler from the wanted size less
 * the fixed parts around it; a size too small for those parts yields the fixed parts alone, which
 * is then longer than asked. The measuring functions read single fields of the reports through one
 * parser, in kB.
 */
#include "testing/YHostileDocuments.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include <malloc.h>

#include "io/streams/YMemoryStream.h"
#include "io/streams/YZlibStream.h"

namespace YHostileDocuments {

namespace {

// Matches the field only at the start of a line. The number parser skips the blanks after the name
// and stops before the unit. A report that cannot be opened, or lacks the field, gives -1.
int64_t ReportKB(const char* report, const char* field) {
    std::ifstream status(report);
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0) return std::stoll(line.substr(std::strlen(field)));
    return -1;
}

int64_t StatusKB(const char* field) {
    return ReportKB("/proc/self/status", field);
}

} // namespace

std::string DeflatedElementBomb(const std::string& rootStart, int64_t elements, const std::string& child) {
    YMemoryStream deflated;
    {
        YZlibStream zlib;
        zlib.Init(&deflated, true, 100);
        const std::string open = rootStart + ">";
        zlib.Write(open.data(), int64_t(open.size()));
        std::string run;
        // One block of 4096 children is built once and written repeatedly, so the whole document
        // never lies in memory uncompressed. Asking for 5000 elements writes two blocks, 8192
        // elements.
        for (int i = 0; i < 4096; ++i) run += child;
        // Whole runs of 4096 elements: the count is rounded up.
        for (int64_t done = 0; done < elements; done += 4096) zlib.Write(run.data(), int64_t(run.size()));
        // The closing tag needs the bare name: in "<GPU FPS=" the blank is at 4, so 3 characters
        // from index 1 give "GPU". Without a blank the rest of the string is the name.
        const std::string name = rootStart.substr(
            1, rootStart.find(' ') == std::string::npos ? std::string::npos : rootStart.find(' ') - 1);
        const std::string close = "</" + name + ">";
        zlib.Write(close.data(), int64_t(close.size()));
        zlib.Finish();
    }
    return std::string(reinterpret_cast<const char*>(deflated.GetData()), size_t(deflated.GetSize()));
}

std::string LargeYBXText(const std::string& root, int64_t size) {
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end.
    std::string out("\0YBXX", 5);
    out += root;
    out += std::string("\0As\0s", 5);
    const size_t head = out.size();
    const size_t tail = 2;
    // With a root of 3 characters the head is 13 bytes, so a size of 100 takes 85 of filler and 2
    // of tail.
    out.append(size_t(std::max<int64_t>(size - int64_t(head + tail), 0)), 'x');
    out += std::string("\0~", 2);
    return out;
}

std::string LargeDollarLine(int64_t size) {
    std::string out = "$";
    // The 3 bytes taken off are the '$' and the line end.
    out.append(size_t(std::max<int64_t>(size - 3, 0)), 'A');
    return out + "\r\n";
}

std::string LargeXMLText(const std::string& rootStart, int64_t size) {
    std::string out = rootStart + " v=\"";
    const std::string end = "\"/>";
    out.append(size_t(std::max<int64_t>(size - int64_t(out.size() + end.size()), 0)), 'x');
    return out + end;
}

int64_t KeptKB() {
    // Free memory the allocator keeps below blocks that earlier work left
    // live is not the reader's: hand it back before counting.
    malloc_trim(0);
    // Pages marked as lazily freed still count in Rss until the kernel reclaims them, hence the
    // subtraction.
    return ReportKB("/proc/self/smaps_rollup", "Rss:") - ReportKB("/proc/self/smaps_rollup", "LazyFree:");
}

int64_t PeakRiseKB(const std::function<void()>& f) {
    {
        // The inner block closes the stream, which flushes the write to the kernel before the
        // starting size is read.
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
    }
    const int64_t before = StatusKB("VmRSS:");
    f();
    return StatusKB("VmHWM:") - before;
}

} // namespace YHostileDocuments
