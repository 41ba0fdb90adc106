// Reads a "FavouritePaths.xml" made of hostile bytes, adds a folder to it
// and removes it again. Whatever the file holds: reading the menu never
// throws; an add either throws and leaves the file byte for byte as it was
// (a damaged list is never overwritten), or keeps every listed folder and
// lists the new one once; the remove then gives back the list the file
// had.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "gui/dialogs/YFavouritePaths.h"

namespace FavouritePathsFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& FilePath() {
    static const FuzzFolder folder("/tmp/FavouritePathsFuzz.XXXXXX");
    static const std::string path = folder.Path() + "/FavouritePaths.xml";
    return path;
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Listed(YFavouritePaths& favourites) {
    std::vector<std::string> listed;
    for (const YString& path : favourites.ReadMenuPaths()) listed.push_back(path.ToUtf8());
    return listed;
}

} // namespace FavouritePathsFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace FavouritePathsFuzzDetail;
    const std::string& path = FilePath();
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    YFavouritePaths favourites(YString::FromUtf8(path.c_str()));
    const std::vector<std::string> before = Listed(favourites);
    const std::string added = "/fuzz/new folder";
    if (std::find(before.begin(), before.end(), added) != before.end()) return 0;
    bool wrote = false;
    try {
        wrote = favourites.Add(YString::FromUtf8(added.c_str()));
    } catch (const YException&) {
        Check(Bytes(path) == input);
        return 0;
    }
    Check(wrote);
    std::vector<std::string> after = Listed(favourites);
    Check(std::count(after.begin(), after.end(), added) == 1);
    after.erase(std::find(after.begin(), after.end(), added));
    Check(after == before);
    try {
        Check(favourites.Remove(YString::FromUtf8(added.c_str())));
    } catch (const YException&) {
        std::abort();
    }
    Check(Listed(favourites) == before);
    return 0;
}
