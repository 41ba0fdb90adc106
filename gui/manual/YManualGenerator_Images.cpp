/*
 * Makes the pictures of the manual and of single windows and saves them as PNG files under free
 * names. A run first fills windowImage through CaptureWindow; after that controls are cut out of
 * it and item labels are painted into bitmaps of their own, and both go through SaveImage, which
 * returns the attributes for the image tag. SaveWindowScreenshot is independent of a run: it
 * captures into a local bitmap, writes to the per-user folder and reports a YException itself,
 * whereas the run's methods let exceptions pass to their caller.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/YException.h"
#include "core/YLabelRef.h"
#include "graphics/YBitmap.h"
#include "graphics/YLabelContent.h"
#include "graphics/YPNGImage.h"
#include "graphics/software/YDrawerToYBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/manual/YManualGenerator.h"
#include "platform/FileSystem.h"
#include "runtime/YFile.h"

namespace YManualImagesDetail {

// Window screenshots are numbered 00 to 99 first, manual images from 0 to
// 999 after the plain name; past those ranges numbering goes on, so that no
// file is ever overwritten.
constexpr int32_t kWindowShotDigits = 2;

// The control's rectangle in its root window; empty when it has no size.
YRect WindowRect(const YControl& control) {
    // A control without a root is measured against itself, so its rectangle starts at 0, 0.
    const YControl* root = control.GetRoot() ? control.GetRoot() : &control;
    const YPoint at{control.totalPosition.x - root->totalPosition.x,
                    control.totalPosition.y - root->totalPosition.y};
    const YPoint size = control.GetEffectiveSize();
    // Right and bottom are inclusive: a width of 20 at x = 10 gives 10 to 29. A width of 0 gives
    // 10 to 9, which is how IsEmptyRect recognises a control without size.
    return YRect{at.x, at.y, at.x + size.x - 1, at.y + size.y - 1};
}

bool IsEmptyRect(const YRect& r) {
    return r.x2 < r.x1 || r.y2 < r.y1;
}

// Both rectangles must have a size; an empty one would still stretch the result to its position,
// which is why the callers test first.
YRect Union(const YRect& a, const YRect& b) {
    return YRect{std::min(a.x1, b.x1), std::min(a.y1, b.y1), std::max(a.x2, b.x2), std::max(a.y2, b.y2)};
}

// What of the window image shows the control: a control with a linked label
// shows both together; a plain container shows its children's box within
// its own; any other control its own rectangle.
YRect CropRect(const YControl& control) {
    const YRect own = WindowRect(control);
    if (const YControl* linked = control.linkedLabel) {
        const YRect other = WindowRect(*linked);
        if (IsEmptyRect(own)) return other;
        if (IsEmptyRect(other)) return own;
        return Union(own, other);
    }
    if (control.controlType == 0 && control.GetChildCount() > 0) {
        // The box starts with the first child even if that one is empty; the loop then replaces it
        // by the first child that has a size.
        YRect box = WindowRect(*control.GetChild(0));
        for (int32_t i = 0; i < control.GetChildCount(); ++i) {
            const YRect child = WindowRect(*control.GetChild(i));
            if (IsEmptyRect(box))
                box = child;
            else if (!IsEmptyRect(child))
                box = Union(box, child);
        }
        // Cuts the children's box to the container: children from 10 to 129 in a container from 0
        // to 99 give 10 to 99. The result is empty if no child has a size or all lie outside.
        return YRect{std::max(box.x1, own.x1), std::max(box.y1, own.y1), std::min(box.x2, own.x2),
                     std::min(box.y2, own.y2)};
    }
    return own;
}

// The name without '/' and NUL, which would leave the folder or cut the path.
YString FilterFileName(YString name) {
    name.ReplaceCharWithText(u'/', YString());
    name.ReplaceCharWithText(u'\0', YString());
    return name;
}

// A software drawer that answers as the control's style instance.
class StyleBitmapDrawer final : public YDrawerToYBitmap {
public:
    // Holds references to the control and its style, so both must outlive the drawer.
    StyleBitmapDrawer(YBitmap* target, YControl& control)
        : YDrawerToYBitmap(target), control(control), style(control.GetStyleInstance()) {}
    // Index -1 stands for the font set at the control itself.
    YFont* GetFont(int32_t index) override {
        return style.GetControlFont(index == -1 ? control.fontIndex : index, control, 1);
    }
    uint32_t GetColor(int32_t index) override { return style.GetColor(index, control, 1); }
    int32_t GetMetric(int32_t index) override { return style.GetMetric(index); }
    int32_t ScaleX(int32_t size) override { return style.ScaleX(size); }
    int32_t ScaleY(int32_t size) override { return style.ScaleY(size); }

private:
    YControl& control;
    YStyleBase& style;
};

} // namespace YManualImagesDetail

using namespace YManualImagesDetail;

YString YManualGenerator::GetControlPath(const YControl& control, int32_t maximalLength) {
    // Collected from the control upwards and joined backwards: the ids "main", "" and "ok" from
    // the root down give "main_ok". The limit applies to each id, not to the whole path, which
    // ImageBaseName cuts.
    std::vector<YString> parts;
    for (const YControl* c = &control; c; c = c->GetParent()) {
        if (c->GetId().IsEmpty()) continue;
        parts.push_back(c->GetId().Mid(0, maximalLength));
    }
    YString path;
    for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
        if (!path.IsEmpty()) path.Append(YString::Static("_"));
        path.Append(*it);
    }
    return path;
}

YString YManualGenerator::FreeImageName(const YString& name) const {
    YString file = name;
    file.Append(YString::Static(".png"));
    // Tries "ok.png", then "ok0.png", "ok1.png" and so on. The files on disk are the record of the
    // names in use, so an image has to be saved before the next name is asked for.
    for (int64_t i = 0; YFile::Exists(YFile::CombinePath(imageFolder, file)); ++i) {
        file = name;
        file.Append(YString::FromInteger(i));
        file.Append(YString::Static(".png"));
    }
    return file;
}

YString YManualGenerator::SaveImage(const YBitmap& image, const YString& name, bool withWidth) {
    const YString file = FreeImageName(name);
    SaveBitmapAsPNG(image, YFile::CombinePath(imageFolder, file));
    // The attributes begin and end with a space, so that callers can put them straight behind
    // "<img".
    YString attributes = YString::Static(" src=\"images/");
    attributes.Append(file);
    attributes.Append(YString::Static("\" "));
    if (withWidth) {
        // Shown at three quarters of the pixel width, at most 800: 400 pixels give 300, and 1200
        // would give 900 and is held at 800. The file keeps the full size.
        const int64_t shown = std::min<int64_t>(std::llrint(image.GetWidth() * 0.75), 800);
        attributes.Append(YString::Static("width=\""));
        attributes.Append(YString::FromInteger(shown));
        attributes.Append(YString::Static("\" "));
    }
    return attributes;
}

namespace YManualImagesDetail {

// The id path as a file name: no '/' or NUL, within the path budget.
YString ImageBaseName(const YString& prefix, const YControl& control, const YString& folder) {
    YString name = prefix;
    name.Append(YManualGenerator::GetControlPath(control, YManualGenerator::kMaxIdLength));
    name = FilterFileName(name);
    // A folder of 100 characters leaves 150 for the name. With a folder beyond the budget the name
    // is empty and FreeImageName's numbers alone tell the files apart.
    return name.Mid(0, std::max(YManualGenerator::kPathBudget - folder.Length(), 0));
}

} // namespace YManualImagesDetail

YString YManualGenerator::SaveControlScreenshot(YControl& control, const YString& prefix) {
    // An image without size counts as none, which covers a bitmap that CaptureWindow created but
    // could not fill.
    if (!windowImage || windowImage->GetWidth() == 0 || windowImage->GetHeight() == 0) return YString();
    const YRect crop = CropRect(control);
    // At least one pixel each way, so that an empty crop still gives a bitmap.
    const int32_t w = std::max(crop.x2 - crop.x1 + 1, 1), h = std::max(crop.y2 - crop.y1 + 1, 1);
    YBitmap image(w, h);
    YRect target{0, 0, w - 1, h - 1};
    YPoint from{crop.x1, crop.y1};
    // Whatever lies outside the window image stays white.
    if (from.x < 0) {
        // A crop starting at x = -5 is copied from column 0 of the window image to column 5 of the
        // picture.
        target.x1 -= from.x;
        from.x = 0;
    }
    if (from.y < 0) {
        target.y1 -= from.y;
        from.y = 0;
    }
    // Ends the copy at the edge of the window image: with 100 columns and a start at 90, a picture
    // 20 wide receives columns 0 to 9. A crop wholly outside leaves the target empty, and the copy
    // is skipped.
    target.x2 = std::min(target.x2, target.x1 + windowImage->GetWidth() - from.x - 1);
    target.y2 = std::min(target.y2, target.y1 + windowImage->GetHeight() - from.y - 1);
    if (!IsEmptyRect(target)) image.CopyRect(target, *windowImage, from);
    return SaveImage(image, ImageBaseName(prefix, control, imageFolder), true);
}

YString YManualGenerator::SaveItemIcon(YControl& control, YSwitchItem& item, const YString& prefix) {
    // The same condition as for a control, although the window image is not read here.
    if (!windowImage || windowImage->GetWidth() == 0 || windowImage->GetHeight() == 0) return YString();
    // No style of ours draws an item as a control of its own: the item's
    // label is painted alone.
    YLabelContent label;
    label.SetText(item.caption);
    label.formatFlags = 24;
    // Measuring needs a drawer for the style's fonts and scaling, and a drawer needs a bitmap;
    // this one serves for nothing else. The real bitmap can be made only when the size is known.
    YBitmap measuring(1, 1);
    StyleBitmapDrawer measure(&measuring, control);
    int32_t w = 0, h = 0;
    label.Measure(measure, w, h);
    YBitmap image(std::max(w, 1), std::max(h, 1));
    StyleBitmapDrawer drawer(&image, control);
    label.Paint(drawer, YRect{0, 0, image.GetWidth() - 1, image.GetHeight() - 1}, nullptr, 255);
    YString name = ImageBaseName(prefix, control, imageFolder);
    name.Append(YString::Static("_"));
    // The item's id is filtered and cut as the path is.
    name.Append(FilterFileName(item.id));
    // The path was cut to the budget before the item's id was added, so the sum is cut again.
    // After a very long path nothing of the id may remain; FreeImageName still keeps the files
    // apart.
    name = name.Mid(0, std::max(kPathBudget - imageFolder.Length(), 0));
    return SaveImage(image, name, false);
}

bool YManualGenerator::CaptureWindow(YControl& window) {
    YControl& root = window.GetRoot() ? *window.GetRoot() : window;
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    // The bitmap is kept and filled again by later captures of the same page. SubWindowScope
    // supplies a separate one for each sub-window page.
    if (!windowImage) windowImage = std::make_unique<YBitmap>();
    return system && system->GetScreenShot(root, *windowImage);
}

// ---------------------------------------------------------------------------
// Window screenshots

YString GetScreenshotFolder() {
    // The vendor's name is taken from the last part of its user folder, so the name is not
    // repeated here.
    const YString vendor = YFile::GetFileName(YFile::GetSystemFolder(YFile::kVendorUserFolder));
    YString folder =
        YFile::CombinePath(YString::FromUtf8(XdgFolder("XDG_DATA_HOME", ".local/share")), vendor);
    return YFile::CombinePath(folder, YString::Static("SCREENSHOTS"));
}

YString GetModuleFileName(const YControl& control) {
    const YControl& root = control.GetRoot() ? *control.GetRoot() : control;
    // The root's module comes first, the control's own is the substitute. Without either the name
    // stays empty.
    const YWindowsModule* module = root.GetModule() ? root.GetModule() : control.GetModule();
    YString name = module ? module->GetDataFolderName() : YString();
    if (name.IsEmpty() && module) name = module->GetName();
    // The vendor's prefix, as the module names of its products begin.
    YString prefix = YFile::GetFileName(YFile::GetSystemFolder(YFile::kVendorUserFolder));
    prefix.Append(YString::Static(" "));
    // Removes the prefix wherever it occurs, not just at the start, and goes on at the same place
    // because the text has moved up.
    for (int32_t i = name.FindNoCase(prefix, 0); i >= 0; i = name.FindNoCase(prefix, i))
        name.Delete(i, prefix.Length());
    return FilterFileName(name);
}

namespace YManualImagesDetail {

// Fits SaveWindowScreenshot to the hook's type, which returns nothing; the path is dropped.
void SaveWindowScreenshotOf(YControl& window) {
    SaveWindowScreenshot(window);
}

} // namespace YManualImagesDetail

void InstallDeveloperCaptionTools() {
    // Both hooks are static members of YControl, so one call covers the windows of the whole
    // process.
    YControl::windowScreenshotSaver = &SaveWindowScreenshotOf;
    YControl::structureDumper = [](YControl& window) { window.DumpControlStructure(); };
}

YString SaveWindowScreenshot(YControl& control) {
    BeginWaitCursor();
    YString saved;
    try {
        YBitmap image;
        YControl& root = control.GetRoot() ? *control.GetRoot() : control;
        YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
        if (!system || !system->GetScreenShot(root, image))
            ThrowYException("The window's image could not be read.");
        const YString name = GetModuleFileName(control);
        const YString folder = YFile::CombinePath(GetScreenshotFolder(), name);
        YFile::CreatePath(folder);
        YString file;
        // Takes the first free number: "00", "01" and, after "99", "100". A number whose file was
        // deleted is used again.
        for (int64_t i = 0;; ++i) {
            file = YFile::CombinePath(folder, name);
            file.Append(YString::FromInteger(i, 10, kWindowShotDigits, u'0'));
            file.Append(YString::Static(".png"));
            if (!YFile::Exists(file)) break;
        }
        SaveBitmapAsPNG(image, file);
        // Set after the write, so that an exception while saving leaves the returned path empty.
        saved = file;
    } catch (const YException& e) {
        YDialogServices::Get().ShowErrorBox(control, e.GetMessage());
    }
    EndWaitCursor();
    return saved;
}
