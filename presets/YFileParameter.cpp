/*
 * Maps a text value that names a file onto a 0..1 position among the sorted files of that file's
 * folder, and back. The operations that need the list take the lock and then call RefreshLocked,
 * which rereads the folder only if the resolved path differs from the cached one.
 * SetNormalizedChecked changes the value and posts a change, which reaches the bound view through
 * OnValueChanged. StoreSettings writes and reads the value without touching the list; the next
 * list operation notices the new path by itself.
 */
#include "presets/YFileParameter.h"

#include <algorithm>
#include <cmath>

#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"
#include "runtime/YFile.h"

namespace {

// The listed file at a position of count files; the position is held to 0..1
// first, as a far larger one (a damaged state) overflows the conversion.
int32_t FileIndexAt(double x, int32_t count) {
    const double position = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
    // Five files and x = 0.6 give rint(4 * 0.6) = rint(2.4) = 2. The count must be at least 1, so
    // callers deal with an empty list first.
    return int32_t(std::rint(double(count - 1) * position));
}

} // namespace

void YFileParameter::Setup(YFileParameter& parameter, YParameterOwner* owner, const YString& name,
                           const YString& shortName, const YString& helpText, const YString& value,
                           int32_t mode, const YFileNameFilter* filter) {
    parameter.SetNames(owner, name, shortName, helpText);
    parameter.value = value;
    parameter.mode = mode;
    parameter.customPath = false;
    parameter.filter = filter;
    // A negative index marks the list as not read, so the next RefreshLocked scans the folder
    // whatever the cached path says.
    parameter.currentIndex = -1;
    parameter.listValue = 8;
    parameter.minimalControlWidth = 0;
    // Visible; outside file mode the control asks for a row of its own.
    parameter.SetOption2(kVisible, true);
    parameter.SetOption2(kOwnRow, mode != kFileSelector);
}

YFileParameter::~YFileParameter() {
    // The GUI tick may be showing a posted change here while a host's load
    // deletes the parameter's module on its own thread.
    DisconnectAllAndWait();
    // Comes after the wait, as a handler still running on another thread uses boundView.
    if (boundView) boundView->ForgetParameter();
}

// Binding the same view again does not make it forget the parameter. After a null, a change that
// still arrives finds no view and does nothing.
void YFileParameter::BindView(YFileParameterView* view) {
    if (boundView && boundView != view) boundView->ForgetParameter();
    boundView = view;
    if (view) changePosted.ConnectMethod(this, &YFileParameter::OnValueChanged);
}

void YFileParameter::DetachControl() {
    if (boundView) boundView->ForgetParameter();
    boundView = nullptr;
    YParameter::DetachControl();
}

void YFileParameter::RefreshAfterEdit() {
    SetState(true, false, false);
}

void YFileParameter::OnValueChanged(YParameterEventRecord*) {
    if (boundView) boundView->ShowValue();
}

YString YFileParameter::GetAbsolutePath() const {
    return YFile::GetAbsolutePath(YFile::CombinePath(customPath ? YString() : baseFolder, value));
}

// The caller holds the lock; std::mutex is not recursive, so this method cannot take it itself.
// The path is the cache key, so files added to the folder later are not seen while the value stays
// the same.
void YFileParameter::RefreshLocked() const {
    const YString path = GetAbsolutePath();
    if (currentIndex >= 0 && CompareTextNoCase(path, cachedPath) == 0) return;
    cachedPath = path;
    const YString name = YFile::GetFileName(path);
    const YString folder = YFile::GetDirectory(path);
    YStringArray list;
    if (YFile::IsDirectory(folder))
        YFile::GetFileList(false, true, YString(), folder, false, list, filter, nullptr);
    files = YStringArray();
    for (int32_t i = 0; i < list.Count(); i++) files.Add(YFile::GetFileName(list[i]));
    // Sorting comes before the search, which relies on the order, and it also fixes which position
    // belongs to which file.
    files.Sort();
    const int32_t found =
        files.Count() > 0 ? YStringArray::FindSorted(0, files.Count() - 1, files, name) : -1;
    // A file that is not listed, or an empty folder, counts as index 0. Keeping -1 instead would
    // make every later call scan the folder again.
    currentIndex = found >= 0 ? found : 0;
}

void YFileParameter::RefreshFileList() {
    if (GetMode() != kFileSelector) return;
    std::lock_guard<std::mutex> guard(lock);
    RefreshLocked();
}

double YFileParameter::GetNormalized() const {
    if (GetMode() != kFileSelector) return 0;
    std::lock_guard<std::mutex> guard(lock);
    RefreshLocked();
    const int32_t n = files.Count();
    // The inverse of FileIndexAt: index 2 of five files gives 2 / 4 = 0.5. Fewer than two files
    // would divide by zero or less.
    return n < 2 ? 0.0 : double(currentIndex) / double(n - 1);
}

bool YFileParameter::SetNormalizedChecked(double x) {
    if (GetMode() != kFileSelector || !std::isfinite(x)) return false;
    bool changed = false;
    {
        std::lock_guard<std::mutex> guard(lock);
        RefreshLocked();
        const int32_t n = files.Count();
        const int32_t i = n == 0 ? -1 : FileIndexAt(x, n);
        if (i >= 0 && i != currentIndex) {
            currentIndex = i;
            // The directory part comes from the value itself rather than the absolute path, so a
            // value relative to the base folder stays relative.
            value = YFile::CombinePath(YFile::GetDirectory(value), files[i]);
            // Moves the cache key along with the value; otherwise the next call would take the new
            // path for a foreign change and read the same folder again.
            cachedPath = GetAbsolutePath();
            changed = true;
        }
    }
    // Changed or not, the controls showing the file hear of it on the next
    // GUI tick, as after a host's change; posted outside the lock.
    PostChange();
    return changed;
}

// Names the file at x without selecting it, so the value and the current index stay as they are.
YString YFileParameter::NormalizedToText(double x) const {
    if (GetMode() != kFileSelector) return YString();
    std::lock_guard<std::mutex> guard(lock);
    RefreshLocked();
    const int32_t n = files.Count();
    if (n == 0) return YString("Undefined");
    const int32_t i = FileIndexAt(x, n);
    return YFile::GetFileNameWithoutExtension(files[i]);
}

YString YFileParameter::GetText() const {
    return YFile::GetFileNameWithoutExtension(value);
}

void YFileParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    YString keyText = GetStoreKeyFor(store, force);
    YHashedString key;
    key.Assign(keyText);
    // A key "File" gives "FileCustomPath" for the flag.
    YString customText = keyText;
    customText.Append(YString("CustomPath"));
    YHashedString customKey;
    customKey.Assign(customText);
    if (store.IsWriting()) {
        YVariant text;
        text.SetText(value);
        store.item->SetAttribute(key, text);
        // The flag is written only when set, and reading takes its absence as false.
        if (GetMode() == kFileSelector && customPath) {
            YVariant flag;
            flag.SetInt8(1);
            store.item->SetAttribute(customKey, flag);
        }
        return;
    }
    const YXMLAttribute* stored = store.item->FindAttribute(key);
    // A missing attribute empties the value instead of keeping the present one.
    value = stored ? stored->GetValue().GetString() : YString();
    if (GetMode() == kFileSelector) {
        const YXMLAttribute* custom = store.item->FindAttribute(customKey);
        customPath = custom && custom->GetValue().GetInt() != 0;
    }
}
