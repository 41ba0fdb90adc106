/*
 * Keeps a list of folders in a small XML file. Add and Remove load the whole document, change one
 * element and write everything back, while ReadMenuPaths fills a sorted copy in memory, which Add
 * consults for duplicates and neither of the two updates.
 */
#include "gui/dialogs/YFavouritePaths.h"

#include "core/YException.h"
#include "io/module/YModule.h"
#include "io/streams/YFileStream.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace {

const char kRootName[] = "FavouritePaths";
const char kPathName[] = "Path";

} // namespace

YFavouritePaths::YFavouritePaths(const YString& filePath) : path(filePath) {}

YString YFavouritePaths::GetDefaultPath(const YModule* module) {
    const YString name = YString::Static("FavouritePaths.xml");
    return module ? YModule::GetDataPath_File_User(*module, name, false)
                  : YModule::GetDataPath_File_User(name, false);
}

void YFavouritePaths::Read(YXMLItem& root) const {
    // A negative size stands for a file that cannot be read; both size tests come before any
    // parsing.
    const int64_t size = YFile::GetSize(path);
    if (size < 0) ThrowYException(YString::FromUtf8("Could not read file \"" + path.ToUtf8() + "\"."));
    if (size > kMaxFileBytes)
        ThrowYException(YString::FromUtf8("File \"" + path.ToUtf8() + "\" is too large."));
    YFileStream file(path, YFileStream::kRead);
    YXMLDocument::ReadXMLText(root, file);
}

void YFavouritePaths::Write(const YXMLItem& root) const {
    YFile::CreatePath(YFile::GetDirectory(path));
    YXMLDocument::SaveToTextFile(root, path, false);
}

const YStringArray& YFavouritePaths::ReadMenuPaths() {
    menuPaths.RemoveAll();
    YXMLItem root{YString(kRootName)};
    try {
        Read(root);
    } catch (const YException&) {
        return menuPaths;
    }
    for (YXMLItem* item = root.GetSubItems().GetFirst(); item; item = item->GetNext())
        if (item->GetName() == YString(kPathName)) menuPaths.Add(item->GetValue().GetString());
    // Sorts the copy only; the file keeps its own order.
    menuPaths.Sort();
    return menuPaths;
}

bool YFavouritePaths::Add(const YString& folder) {
    // Compares with the result of the last ReadMenuPaths, so call that first; before it the list
    // is empty and no folder counts as present.
    for (const YString& listed : menuPaths)
        if (listed == folder) return false;
    YXMLItem root{YString(kRootName)};
    // A failing Read throws past Write, so an unreadable file is not replaced by a list of one.
    if (YFile::Exists(path)) Read(root);
    YXMLItem& entry = root.AddSubItem(YString(kPathName));
    entry.Value().SetText(folder);
    Write(root);
    return true;
}

bool YFavouritePaths::Remove(const YString& folder) {
    YXMLItem root{YString(kRootName)};
    Read(root);
    for (YXMLItem* item = root.GetSubItems().GetFirst(); item; item = item->GetNext())
        if (item->GetName() == YString(kPathName) && item->GetValue().GetString() == folder) {
            // item is gone after this, so the loop must end here instead of asking it for GetNext.
            item->Delete();
            Write(root);
            return true;
        }
    return false;
}
