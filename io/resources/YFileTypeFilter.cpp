#include "io/resources/YFileTypeFilter.h"

#include <memory>

namespace YFileTypeFilterDetail {

// Index of the last unit c of text, or -1.
int32_t FindLast(const YString& text, char16_t c) noexcept {
    for (int32_t i = text.Length() - 1; i >= 0; --i)
        if (text[i] == c) return i;
    return -1;
}

// The text after the last '.' of the path's file name, empty when there is
// none. The file name follows the last '\' when the path has one, else the
// last '/' (the rule of the path functions).
YString GetExtension(const YString& path) {
    int32_t separator = FindLast(path, u'\\');
    if (separator < 0) separator = FindLast(path, u'/');
    const int32_t dot = FindLast(path, u'.');
    if (dot <= separator) return YString();
    return path.Mid(dot + 1, path.Length() - dot - 1);
}

// A static list with one filter, built on first use.
struct SingleFilterList : YFileTypeFilterList {
    SingleFilterList(const YString& displayName, const YString& extensionText) {
        Add(displayName, extensionText);
    }
};

} // namespace YFileTypeFilterDetail

YFileTypeFilter::YFileTypeFilter(const YString& displayName, const YString& extensionText)
    : displayName(displayName) {
    if (extensionText.IsEmpty()) return;
    extensionText.Split(u';', extensions, YString());
    extensions.Sort();
}

bool YFileTypeFilter::AcceptsExtension(const YString& extension) const {
    return extensions.IsEmpty() ||
           YStringArray::FindSorted(0, extensions.Count() - 1, extensions, extension) >= 0;
}

bool YFileTypeFilterList::Accept(const YString& fileName) const {
    if (filters.IsEmpty()) return false;
    const YString extension = YFileTypeFilterDetail::GetExtension(fileName);
    for (const YFileTypeFilter* filter : filters)
        if (filter->AcceptsExtension(extension)) return true;
    return false;
}

void YFileTypeFilterList::Add(const YString& displayName, const YString& extensionText) {
    auto filter = std::make_unique<YFileTypeFilter>(displayName, extensionText);
    filters.Add(filter.get());
    filter.release();
}

const YFileTypeFilterList& GetAudioFileFilterList() {
    static const YFileTypeFilterDetail::SingleFilterList list("Audio files",
                                                              "wav;rf64;yaf;aif;aiff;mp3;flac");
    return list;
}

const YFileTypeFilterList& GetImageFileFilterList() {
    static const YFileTypeFilterDetail::SingleFilterList list("Image files", "png;jpg;jpeg;tga;yimg");
    return list;
}

const YFileTypeFilterList& GetTextFileFilterList() {
    static const YFileTypeFilterDetail::SingleFilterList list("Text files", "txt;rtf;doc;pdf");
    return list;
}

const YFileTypeFilterList& GetModelFileFilterList() {
    static const YFileTypeFilterDetail::SingleFilterList list("NeuralAmp files", "nam");
    return list;
}
