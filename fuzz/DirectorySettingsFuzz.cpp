// Lists a decorated folder whose sub-folder carries a ".dirsettings" made
// of hostile bytes (XML text of any shape; the reader refuses everything
// else). Whatever the file holds: the listing never throws, the folder is
// listed, its font is none or one of the standard fonts, and a file that
// is not text XML changes neither font nor priority.
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/YException.h"
#include "fuzz/FuzzFolder.h"
#include "gui/description/YEnumeration.h"
#include "gui/dialogs/YDirectoryTree.h"

namespace DirectorySettingsFuzzDetail {

void Check(bool condition) {
    if (!condition) std::abort();
}

const std::string& Root() {
    static const FuzzFolder root("/tmp/DirectorySettingsFuzz.XXXXXX");
    static const bool made = std::filesystem::create_directories(root.Path() + "/Folder");
    Check(made);
    return root.Path();
}

} // namespace DirectorySettingsFuzzDetail

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace DirectorySettingsFuzzDetail;
    const std::string& root = Root();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::ofstream(root + "/Folder/.dirsettings", std::ios::binary | std::ios::trunc) << text;

    YDirectoryTreeItem top(YString::FromUtf8(root.c_str()), YDirectoryTreeItem::kDecorate);
    try {
        top.EnsureChildren();
    } catch (...) {
        std::abort();
    }
    Check(top.children.Count() == 1);
    auto* folder = static_cast<YDirectoryTreeItem*>(top.children[0]);
    Check(folder->name == YString::Static("Folder"));
    Check(folder->font >= -1 && folder->font < YEnumerations::StandardFonts().GetCount());
    const size_t start = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (start == std::string::npos || text[start] != '<') Check(folder->font == -1 && folder->priority == 0);
    return 0;
}
