#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YTextScanner.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"

namespace {

// "x,y" or "x;y"; false unless both numbers were read.
bool ScanPair(const YString& text, int32_t& a, int32_t& b) {
    for (const char* format : {"{0},{1}", "{0};{1}"}) {
        YTextScanner scanner(YString::Static(format), text);
        int32_t first = 0, second = 0;
        scanner.ReadInt(first).ReadInt(second);
        if (scanner.GetFieldCount() >= 2) {
            a = first;
            b = second;
            return true;
        }
    }
    return false;
}

} // namespace

// --- Writing ---

bool YControl::WriteWindowState(YXMLItem& element) {
    bool wrote = false;
    if (Has(YControlFlag::Collapsable)) {
        YAttributeAccess::SetBool(element, "collapsed", IsCollapsed());
        wrote = true;
    }
    if (IsRoot()) {
        if (Has(YControlFlag::SaveWindowPos)) {
            YAttributeAccess::SetText(element, "WindowPos", YGUIBasics::PairText(position.x, position.y));
            wrote = true;
        }
        if (Has(YControlFlag::SaveWindowSize)) {
            double s = GetStyleInstance().GetScale();
            if (!(s > 0)) s = 1.0;
            const YPoint shown = GetEffectiveSize();
            YAttributeAccess::SetText(
                element, "WindowSize",
                YGUIBasics::PairText(int32_t(std::lround(shown.x / s)), int32_t(std::lround(shown.y / s))));
            if (IsWindowMaximized()) {
                YVariant one;
                one.SetInt(1);
                element.SetAttribute(YHashedString("maximized"), one);
            } else {
                element.RemoveAttribute(YHashedString("maximized"));
            }
        }
    }
    if (!Has(YControlFlag::SaveSubControlState)) return wrote;
    for (YSwitchItem* item : items) wrote = item->WriteState(element) || wrote;
    for (YControl* child : children) {
        if (!child->Has(YControlFlag::EnableSaveState) || child->id.IsEmpty()) continue;
        YXMLItem& sub = element.GetOrAddSubItem(child->id);
        if (child->WriteWindowState(sub))
            wrote = true;
        else
            sub.Delete();
    }
    return wrote;
}

YString YControl::GetWindowStatePath() const {
    YString name = YString::Static("Window_");
    name.Append(YGUIBasics::FileNamePart(id));
    name.Append(YString::Static(".winstate"));
    return module ? YModule::GetDataPath_File_User(*module, name, false)
                  : YModule::GetDataPath_File_User(name, false);
}

int32_t YControl::SaveWindowStateFile() {
    try {
        YXMLItem item(YString::Static("ControlState"));
        WriteWindowState(item);
        YXMLDocument::SaveToFile(item, GetWindowStatePath(), false);
        return 0;
    } catch (const YException&) {
        return 1;
    }
}

void YControl::OnRootWindowClosing() {
    if (IsRoot() && Has(YControlFlag::AutoSaveState)) SaveWindowStateFile();
}

bool YControl::SavePreset(YXMLItem& preset) {
    const bool saveSub = Has(YControlFlag::SaveSubControlState);
    Set(YControlFlag::SaveSubControlState);
    struct Restore {
        YControl& control;
        bool saveSub;
        ~Restore() { control.Set(YControlFlag::SaveSubControlState, saveSub); }
    } restore{*this, saveSub};
    WriteWindowState(preset.GetOrAddSubItem(YString::Static("state")));
    return true;
}

bool YControl::LoadPreset(YXMLItem& preset) {
    YControl& window = root ? *root : *this;
    const bool laidOut = window.Has(YControlFlag::LaidOut);
    window.Clear(YControlFlag::LaidOut);
    const bool wasCollapsed = IsCollapsed();
    const bool savePos = Has(YControlFlag::SaveWindowPos), saveSize = Has(YControlFlag::SaveWindowSize),
               saveSub = Has(YControlFlag::SaveSubControlState);
    struct Restore {
        YControl& control;
        YControl& window;
        bool laidOut, savePos, saveSize, saveSub;
        ~Restore() {
            control.Set(YControlFlag::SaveWindowPos, savePos);
            control.Set(YControlFlag::SaveWindowSize, saveSize);
            control.Set(YControlFlag::SaveSubControlState, saveSub);
            window.Set(YControlFlag::LaidOut, laidOut);
        }
    } restore{*this, window, laidOut, savePos, saveSize, saveSub};
    Clear(YControlFlag::SaveWindowPos);
    Clear(YControlFlag::SaveWindowSize);
    Set(YControlFlag::SaveSubControlState);
    RestoreWindowState(preset.GetOrAddSubItem(YString::Static("state")));
    Set(YControlFlag::SaveWindowPos, savePos);
    Set(YControlFlag::SaveWindowSize, saveSize);
    Set(YControlFlag::SaveSubControlState, saveSub);
    SetCollapsed({wasCollapsed, nullptr, true});
    Refresh();
    window.Set(YControlFlag::LaidOut, laidOut);
    RelayoutOrArrange();
    return true;
}

// --- Restoring ---

void YControl::RestoreWindowState(YXMLItem& element) {
    if (Has(YControlFlag::Collapsable)) {
        const YVariant* value = YAttributeAccess::Find(element, "collapsed");
        SetCollapsed({((value ? value->GetInt() : 0) & 0xFF) != 0, nullptr, true});
    }
    if (Has(YControlFlag::SaveSubControlState))
        for (YSwitchItem* item : items) item->RestoreState(element);
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (IsRoot() && (Has(YControlFlag::SaveWindowPos) || Has(YControlFlag::SaveWindowSize))) {
        bool maximized = false;
        if ((helpFlags & kAllowMaximize) && !IsCollapsed() && Has(YControlFlag::ResizableX) &&
            Has(YControlFlag::ResizableY)) {
            const YVariant* value = YAttributeAccess::Find(element, "maximized");
            if (value && value->GetInt() != 0) {
                if (Has(YControlFlag::HasNativeWindow) && system) {
                    system->SetCapture(*this, false);
                    system->Maximize(*this);
                    resizeDragBorders = 0;
                    Clear(YControlFlag::WindowMoveActive);
                }
                maximized = true;
            }
        }
        const YVariant* positionText = maximized ? nullptr : YAttributeAccess::Find(element, "WindowPos");
        int32_t x = 0, y = 0;
        if (maximized) {
            Set(YControlFlag::PositionRestored);
        } else if (positionText && ScanPair(positionText->GetString(), x, y)) {
            if (!Has(YControlFlag::MinimalSizeValid)) ComputeMinimalSize();
            YRect r{x, y, x + size.x - 1, y + size.y - 1};
            int32_t w = 0, h = 0;
            if (const YVariant* sizeText = YAttributeAccess::Find(element, "WindowSize");
                sizeText && ScanPair(sizeText->GetString(), w, h)) {
                const double s = GetStyleInstance().GetScale();
                r = {x, y, x + int32_t(std::lround(w * s)) - 1, y + int32_t(std::lround(h * s)) - 1};
            }
            // Into the work area of the monitor where the window lands.
            const YPoint at{x, y};
            const YRect area = system ? system->GetWorkAreaAtPoint(&at) : YRect{};
            if (!area.IsEmpty()) {
                const int32_t width = int32_t(r.Width()), height = int32_t(r.Height());
                if (r.x2 > area.x2) r = {area.x2 - width + 1, r.y1, area.x2, r.y2};
                if (r.x1 < area.x1) r = {area.x1, r.y1, area.x1 + width - 1, r.y2};
                if (r.y2 > area.y2) r = {r.x1, area.y2 - height + 1, r.x2, area.y2};
                if (r.y1 < area.y1) r = {r.x1, area.y1, r.x2, area.y1 + height - 1};
                r.x2 = r.x1 + int32_t(std::min(r.Width(), area.Width())) - 1;
                r.y2 = r.y1 + int32_t(std::min(r.Height(), area.Height())) - 1;
            }
            position = {r.x1, r.y1};
            const YPoint wanted{int32_t(r.Width()), int32_t(r.Height())};
            YPoint shown = wanted;
            if (IsCollapsed()) {
                collapsedSize = GetStyleInstance().GetCaptionSize(*this);
                shown = {std::max(wanted.x, collapsedSize.x), collapsedSize.y};
                // A collapsed window keeps its size in Resize: it takes it here.
                size = wanted;
            }
            Resize(shown.x, shown.y);
            ApplyWindowGeometry();
            Set(YControlFlag::PositionRestored);
        }
    }
    if (!Has(YControlFlag::SaveSubControlState)) return;
    for (YControl* child : children) {
        if (!child->Has(YControlFlag::EnableSaveState) || child->id.IsEmpty()) continue;
        if (YXMLItem* sub = element.FindSubItem(child->id))
            child->RestoreWindowState(*sub);
        else
            child->RestoreDefaultState();
    }
}

void YControl::RestoreDefaultState() {
    for (YControl* child : children)
        if (child->Has(YControlFlag::EnableSaveState) && !child->id.IsEmpty()) child->RestoreDefaultState();
}
