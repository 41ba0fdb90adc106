/*
 * Builds the process-wide list of installed font files and looks up the file for a family and
 * style. A scan collects font paths, takes the names and styles it can from an XML cache, opens
 * the remaining files with FreeType, and writes the cache again if that added any. The list is
 * then sorted by face name and style, and the lookup depends on that order for its binary search.
 * The first lookup starts the scan, and clearing the list allows another.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/YException.h"
#include "core/YFormatter.h"
#include "graphics/YFont.h"
#include "io/module/YModule.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace {

// What the font cache may hold: an element of a few attributes per font
// file; room for some 20,000 files.
constexpr YXMLLoadLimits kCacheLoadLimits{
    .nodes = 200000, .text = int64_t(16) << 20, .inflated = int64_t(16) << 20};

// Has to be in the order of SortSystemFonts whenever FindFontFile searches it.
std::vector<std::unique_ptr<YFontFileInfo>> systemFonts;
bool scanned = false;

// The one ordering for paths and face names, ignoring case. The sorts and the binary searches here
// must share it, or the searches miss entries.
int Compare(const YString& a, const YString& b) {
    return a.CompareNoCase(0, b, 0, 2147483647);
}

// The ".ttf" and ".otf" files below a folder, sub-folders included.
void ListFontFiles(const YString& folder, std::vector<YString>& paths) {
    namespace fs = std::filesystem;
    // The error_code overloads report failures here instead of throwing. A folder that is missing
    // is skipped, and a walk that breaks off keeps the paths found so far.
    std::error_code error;
    const fs::path root(folder.ToUtf8());
    if (folder.IsEmpty() || !fs::is_directory(root, error)) return;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        // An error from this test costs just this entry: the increment sets the code anew before
        // the loop condition looks at it.
        if (!it->is_regular_file(error)) continue;
        std::string extension = it->path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        if (extension == ".ttf" || extension == ".otf")
            paths.push_back(YString::FromUtf8(it->path().string()));
    }
}

// A variable that is set but empty counts as unset.
YString Environment(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? YString::FromUtf8(value) : YString();
}

// Regular, bold, italic, bold italic within a face name; stable.
void SortSystemFonts() {
    // Regular sorts first within a name, so the entry FindFontFile falls back to is the plainest
    // one the family has.
    std::stable_sort(systemFonts.begin(), systemFonts.end(), [](const auto& a, const auto& b) {
        const int byFace = Compare(a->face, b->face);
        if (byFace != 0) return byFace < 0;
        if (a->italic != b->italic) return !a->italic;
        return !a->bold && b->bold;
    });
}

} // namespace

const std::vector<std::unique_ptr<YFontFileInfo>>& YFont::GetSystemFonts() noexcept {
    return systemFonts;
}

void YFont::ClearSystemFonts() noexcept {
    systemFonts.clear();
    scanned = false;
}

void YFont::EnsureFontsScanned() {
    if (scanned) return;
    // Set before the scan, so one that finds nothing or fails is not repeated at every lookup.
    // ClearSystemFonts resets it.
    scanned = true;
    ReScanSystemFonts();
}

void YFont::ReScanSystemFonts() {
    GuardBorder("YFont::ReScanSystemFonts", [] {
        const YString home = Environment("HOME");
        YString dataHome = Environment("XDG_DATA_HOME");
        // The XDG default for a data home that is not set. Without HOME as well, the two per-user
        // folders are left out.
        if (dataHome.IsEmpty() && !home.IsEmpty())
            dataHome = YFile::CombinePath(home, YString::Static(".local/share"));
        std::vector<YString> system{YString::Static("/usr/share/fonts"),
                                    YString::Static("/usr/local/share/fonts")};
        if (!dataHome.IsEmpty()) system.push_back(YFile::CombinePath(dataHome, YString::Static("fonts")));
        if (!home.IsEmpty()) system.push_back(YFile::CombinePath(home, YString::Static(".fonts")));
        // Two folder sets: the second is searched only if the first holds no font file.
        ScanFontFolders({{YModule::GetDataPath_Global(YString::Static("Fonts"))}, system},
                        YModule::GetDataPath_File_User(YString::Static("SystemFonts11all.cache"), false));
    });
}

void YFont::ScanFontFolders(const std::vector<std::vector<YString>>& folderSets, const YString& cachePath) {
    // Also set here, so that after a direct call EnsureFontsScanned does not scan again and add to
    // the list.
    scanned = true;
    std::vector<YString> paths;
    for (const std::vector<YString>& folders : folderSets) {
        for (const YString& folder : folders) ListFontFiles(folder, paths);
        if (!paths.empty()) break;
    }
    // Needed by the binary search that matches cache entries to paths below.
    std::stable_sort(paths.begin(), paths.end(),
                     [](const YString& a, const YString& b) { return Compare(a, b) < 0; });
    // Parallel to paths: true once a cache entry has supplied that file, which then need not be
    // opened.
    std::vector<bool> known(paths.size(), false);

    YXMLItem root(YString::Static("YSystemFontCacheAll"));
    bool changed = false;
    std::vector<std::unique_ptr<YFontFileInfo>> cached;
    GuardBorder("Load font cache", [&] {
        YXMLItem loaded;
        YXMLDocument::LoadFile(loaded, cachePath, kCacheLoadLimits);
        for (YXMLItem* item = loaded.GetFirstSubItem(); item; item = item->GetNext()) {
            if (Compare(item->GetName(), YString::Static("Font")) != 0) continue;
            auto entry = std::make_unique<YFontFileInfo>();
            entry->Read(*item);
            // Earlier versions wrote the path in front of the face name: such
            // entries are dropped so that their files are opened again.
            if (!entry->path.IsEmpty() && entry->face.Length() >= entry->path.Length() &&
                entry->face.Mid(0, entry->path.Length()) == entry->path)
                continue;
            const auto at =
                std::lower_bound(paths.begin(), paths.end(), entry->path,
                                 [](const YString& a, const YString& b) { return Compare(a, b) < 0; });
            const size_t index = size_t(at - paths.begin());
            // Entries of files that are gone are dropped.
            if (at == paths.end() || Compare(*at, entry->path) != 0 || known[index]) continue;
            known[index] = true;
            cached.push_back(std::move(entry));
        }
    });
    // Entries that are kept go into the new document too, so a save writes the whole list and not
    // just the new files. Each is written before it is moved away.
    for (auto& entry : cached) {
        entry->Write(root.AddSubItem(YString::Static("Font")));
        systemFonts.push_back(std::move(entry));
    }
    // Opens the files the cache did not cover. One that cannot be opened or has no family name
    // gets no cache entry, so the next scan tries it again.
    for (size_t i = 0; i < paths.size(); ++i) {
        if (known[i]) continue;
        GuardBorder("YFont::ReScanSystemFonts", [&] {
            FT_Library library = nullptr;
            // A library of its own: the scan may run before InitializeLibrary.
            if (FT_Init_FreeType(&library)) return;
            FT_Face opened = nullptr;
            const std::string path = paths[i].ToUtf8();
            if (FT_New_Face(library, path.c_str(), 0, &opened) == 0) {
                auto entry = std::make_unique<YFontFileInfo>();
                entry->path = paths[i];
                try {
                    // Comes before Write, so a face it rejects leaves no element in the cache. The
                    // exception is caught here so that the face and the library are still closed
                    // below.
                    entry->ParseFace(opened);
                    entry->Write(root.AddSubItem(YString::Static("Font")));
                    systemFonts.push_back(std::move(entry));
                    changed = true;
                } catch (const YException&) {
                }
                FT_Done_Face(opened);
            }
            FT_Done_FreeType(library);
        });
    }
    // Entries dropped above do not cause a save by themselves; they stay in the cache file and are
    // filtered out at each load until a new font is added.
    if (changed) GuardBorder("Save font cache", [&] { YXMLDocument::SaveToFile(root, cachePath, false); });
    SortSystemFonts();
}

void YFont::FindFontFile(const YString& familyName, bool wantBold, bool wantItalic, bool acceptOther,
                         YFontFileInfo& result) {
    EnsureFontsScanned();
    // Finds the first entry of the family; all its styles follow directly, as the list is sorted
    // by name.
    const auto first = std::lower_bound(
        systemFonts.begin(), systemFonts.end(), familyName,
        [](const auto& entry, const YString& name) { return Compare(entry->face, name) < 0; });
    if (first == systemFonts.end() || Compare((*first)->face, familyName) != 0) {
        YFormatter formatter(YString::Static("Font {0} was not found in the system."));
        formatter.AddText(familyName);
        throw YException::FromFormatter(YString(), formatter, 0);
    }
    // The fallback if no style matches: the first entry, not the nearest style. With regular and
    // bold present and italic wanted, the regular file is taken.
    auto taken = first;
    // Walks the family until a style matches. The second branch recognises the family's last
    // entry, and testing for the end first keeps it from reading past the list. Reaching it
    // without a match throws unless other styles are accepted.
    for (auto it = first; it != systemFonts.end() && Compare((*it)->face, familyName) == 0; ++it)
        if ((*it)->bold == wantBold && (*it)->italic == wantItalic) {
            taken = it;
            break;
        } else if (std::next(it) == systemFonts.end() || Compare((*std::next(it))->face, familyName) != 0) {
            if (!acceptOther) {
                YFormatter formatter(
                    YString::Static("Font {0} was not found in the system with correct styles."));
                formatter.AddText(familyName);
                throw YException::FromFormatter(YString(), formatter, 0);
            }
        }
    // The style reported is that of the file, which may differ from the one asked for.
    result.path = (*taken)->path;
    result.face = (*taken)->face;
    result.italic = (*taken)->italic;
    result.bold = (*taken)->bold;
}
