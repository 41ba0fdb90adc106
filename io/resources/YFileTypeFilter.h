#pragma once
#include <cstdint>

#include "core/YArray.h"
#include "core/YString.h"

// A kind of file for listings and file dialogs: a display name and the
// extensions that belong to it, sorted by CompareTextNoCase.
// Threads: read-only after construction; any thread may read it.
class YFileTypeFilter {
public:
    // extensionText holds the extensions separated by ';' ("wav;aif"); an
    // empty text gives no extensions, and such a filter accepts every file.
    YFileTypeFilter(const YString& displayName, const YString& extensionText);

    const YString& GetDisplayName() const noexcept { return displayName; }
    const YStringArray& GetExtensions() const noexcept { return extensions; }
    // True when the filter has no extensions or holds extension, case and accents ignored.
    bool AcceptsExtension(const YString& extension) const;

private:
    YString displayName;
    YStringArray extensions;
};

// The filters that decide which files a listing shows.
// Threads: the file enumeration calls Accept on its own thread; a list is
// read-only once built.
class YFileTypeFilterList {
public:
    YFileTypeFilterList() noexcept = default;
    YFileTypeFilterList(const YFileTypeFilterList&) = delete;
    YFileTypeFilterList& operator=(const YFileTypeFilterList&) = delete;
    virtual ~YFileTypeFilterList() { Clear(false, true); }

    // True when some filter, in list order, accepts the extension of the file
    // name (the text after the last '.' of its last path component); an
    // empty list accepts nothing. Called for files, never for directories.
    virtual bool Accept(const YString& fileName) const;

    // Appends a new filter (see YFileTypeFilter).
    void Add(const YString& displayName, const YString& extensionText);
    // Destroys every filter unless forgetOnly; with freeStorage also releases
    // the pointer storage; the count becomes 0.
    void Clear(bool forgetOnly, bool freeStorage) noexcept { filters.Clear(forgetOnly, freeStorage); }

    int32_t Count() const noexcept { return filters.Count(); }
    const YFileTypeFilter& GetFilter(int32_t index) const noexcept { return *filters[index]; }

private:
    YOwnedArray<YFileTypeFilter> filters;
};

// The predefined lists, one filter each, built on first use.
// "Audio files": wav;rf64;yaf;aif;aiff;mp3;flac
const YFileTypeFilterList& GetAudioFileFilterList();
// "Image files": png;jpg;jpeg;tga;yimg
const YFileTypeFilterList& GetImageFileFilterList();
// "Text files": txt;rtf;doc;pdf
const YFileTypeFilterList& GetTextFileFilterList();
// "NeuralAmp files": nam
const YFileTypeFilterList& GetModelFileFilterList();
