#include <string>
#include <vector>

#include "YPresetWordLists.inc"
#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YRandom.h"
#include "io/module/YModule.h"
#include "presets/YPresetBackup.h"
#include "presets/YPresetManager.h"
#include "runtime/YFile.h"

namespace YPresetWordNamesDetail {

// Longest word list read.
constexpr int64_t kMaxWordListBytes = int64_t(1) << 20;

// The line that starts at offset: up to LF or NUL, CRs skipped, codes 0 to
// 32 trimmed at both ends, each byte one unit (Latin-1). next gets the offset
// after the line end, or -1 when the bytes end first.
YString LineAt(const std::string& bytes, size_t offset, int64_t& next) {
    std::string line;
    size_t i = offset;
    for (; i < bytes.size() && bytes[i] != '\n' && bytes[i] != '\0'; i++)
        if (bytes[i] != '\r') line.push_back(bytes[i]);
    next = i < bytes.size() ? int64_t(i + 1) : -1;
    size_t start = 0, end = line.size();
    while (start < end && static_cast<unsigned char>(line[start]) <= 32) start++;
    while (end > start && static_cast<unsigned char>(line[end - 1]) <= 32) end--;
    YString word;
    word.AssignLatin1(line.data() + start, int32_t(end - start));
    return word;
}

} // namespace YPresetWordNamesDetail

YString YPresetManager::PickRandomWord(int32_t list) {
    using YPresetWordNamesDetail::LineAt;
    const YString path = YModule::GetDataPath_File_User(
        YFormatter(YString("WORDLIST{0}.txt")).AddInt(list).GetResult(), false);
    // The lists that ship with the product are installed on first use.
    if (!YFile::Exists(path) && (list == 1 || list == 2)) {
        const char* shipped = list == 1 ? kShippedWordList1 : kShippedWordList2;
        WriteFileAtomically(path, shipped, int64_t(std::char_traits<char>::length(shipped)));
    }
    const int64_t size = YFile::GetSize(path);
    if (size > YPresetWordNamesDetail::kMaxWordListBytes)
        ThrowYException(YString("The word list is too large."), YException::kData);
    std::string bytes;
    {
        YFileStream stream(path, YFileStream::kRead);
        bytes.resize(size_t(std::max<int64_t>(size, 0)));
        if (!bytes.empty()) bytes.resize(size_t(stream.Read(bytes.data(), int64_t(bytes.size()))));
    }
    if (bytes.empty()) ThrowYException(YString("The word list is empty."), YException::kData);
    const uint32_t number = GlobalRandom.NextRaw();
    const size_t position = number < bytes.size() ? number : number % uint32_t(bytes.size());
    int64_t next = 0;
    LineAt(bytes, position, next);
    // A position in the last line wraps to the first line that can be drawn.
    if (next < 0 || size_t(next) >= bytes.size()) LineAt(bytes, 0, next);
    if (next < 0 || size_t(next) >= bytes.size())
        ThrowYException(YString("The word list holds no word."), YException::kData);
    return LineAt(bytes, size_t(next), next);
}

YString YPresetManager::MakeRandomPresetName() {
    const YString second = PickRandomWord(2);
    YString name = PickRandomWord(1);
    name.Append(u' ');
    name.Append(second);
    name.MakeLower();
    if (name.Length() > 0 && name[0] >= u'a' && name[0] <= u'z') {
        YString upper;
        upper.Append(char16_t(name[0] - 32));
        name.Replace(0, 1, upper);
    }
    return name;
}
