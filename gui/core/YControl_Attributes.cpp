/*
 * Fills a control from the attributes of its XML element and writes the state of a control tree
 * back out as an XML dump for diagnosis. Names such as control types and fonts go through keyword
 * tables whose index is the stored value. ReadAttributes applies the attributes in a fixed order
 * in which later ones can override earlier ones, then passes the element to an optional
 * process-wide reader. The dump reports computed state such as effective size and visibility, so
 * it is not the inverse of the reading.
 */
#include <algorithm>
#include <atomic>

#include "core/YColor.h"
#include "core/YException.h"
#include "core/YHashedString.h"
#include "core/YKeywordTable.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YControl.h"
#include "gui/core/YControlHelp.h"
#include "gui/core/YControlLayout.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "io/xml/YXMLDocument.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

// The index is the value of controlType, and other code compares it as a number: Relayout accepts
// 1, 2 and 23 ("nobackground", "window", "menu") for a window. Inserting a name in the middle
// would shift those meanings.
const char* const YControl::kControlTypeNames[kControlTypeCount] = {
    "empty",       "nobackground", "window",        "panel",    "control",  "display",  "editor",
    "static",      "button",       "captionbutton", "checkbox", "tracker",  "vtracker", "rotator",
    "knob",        "hscrollbar",   "vscrollbar",    "edit",     "switcher", "value",    "selector",
    "progressbar", "tabset",       "menu",          "menubar"};
const char* const YControl::kFontNames[kFontCount] = {"normal", "bold",   "italic", "small",
                                                      "large1", "large2", "large3", "large4"};
// The index is the value of captionType; reading a "caption" attribute passes 2, "normal".
const char* const YControl::kCaptionTypeNames[kCaptionTypeCount] = {"none", "small", "normal", "large"};

namespace {

// Atomic, so that a reader can be installed while another thread loads it; the release store pairs
// with the acquire load in ReadAttributes.
std::atomic<YControl::ChildElementReader> childElementReader{nullptr};

// The index doubles as the bit set that PlaceInCell tests: 1 left, 2 right, 4 top, 8 bottom, 0 for
// centre. "right,bottom" is entry 10 = 8 + 2. Entries 3 and 7 would set left and right together;
// they keep the later names at their numbers, so none may be removed or reordered.
const char* const kPlacements[] = {"center,center", "left,center", "right,center", "yyy",
                                   "center,top",    "left,top",    "right,top",    "xxx",
                                   "center,bottom", "left,bottom", "right,bottom"};

// Built on the first call as a local static, which C++ initializes once even if threads race for
// it. The three functions below work the same way.
YKeywordTable<25>& ControlTypes() {
    static YKeywordTable<YControl::kControlTypeCount> table(YControl::kControlTypeNames);
    return table;
}
YKeywordTable<8>& Fonts() {
    static YKeywordTable<YControl::kFontCount> table(YControl::kFontNames);
    return table;
}
YKeywordTable<4>& CaptionTypes() {
    static YKeywordTable<YControl::kCaptionTypeCount> table(YControl::kCaptionTypeNames);
    return table;
}
YKeywordTable<11>& Placements() {
    static YKeywordTable<11> table(kPlacements);
    return table;
}

// An absent attribute leaves the flag as it was, so defaults set before the reading survive.
void ReadFlag(YXMLItem& element, const char* name, YControl& control, YControlFlag flag) {
    if (const YVariant* v = YAttributeAccess::Find(element, name)) control.Set(flag, v->GetBool());
}

void ReadIntAttribute(YXMLItem& element, const char* name, int32_t& out) {
    if (const YVariant* v = YAttributeAccess::Find(element, name)) out = v->GetInt();
}

} // namespace

// The parent should be set before this call, because "clientlayout" registers the control with it.
// Except for "showhelp", an absent attribute changes nothing here.
void YControl::ReadAttributes(YXMLItem& e) {
    if (const YVariant* v = YAttributeAccess::Find(e, "id")) id = v->GetString();
    if (const YVariant* v = YAttributeAccess::Find(e, "visible")) SetVisible(v->GetBool());
    if (const YVariant* v = YAttributeAccess::Find(e, "controltype")) {
        const int32_t type = ControlTypes().Find(v->GetString());
        // Unknown names fall back to 2, "window", whereas the fonts, placements and caption types
        // below fall back to entry 0.
        controlType = type < 0 ? 2 : type;
    }
    if (const YVariant* v = YAttributeAccess::Find(e, "enabled")) SetEnabled(v->GetBool());
    ReadFlag(e, "tabstop", *this, YControlFlag::TabStop);
    if (const YVariant* v = YAttributeAccess::Find(e, "font"))
        fontIndex = std::max(0, Fonts().Find(v->GetString()));
    if (const YVariant* v = YAttributeAccess::Find(e, "colorize"))
        colorize = YColor::FromHexText(v->GetString()).GetValue();
    ReadIntAttribute(e, "posx", position.x);
    ReadIntAttribute(e, "posy", position.y);
    ReadIntAttribute(e, "sizex", size.x);
    ReadIntAttribute(e, "sizey", size.y);
    ReadIntAttribute(e, "minclientsizex", minimalClientSize.x);
    ReadIntAttribute(e, "minclientsizey", minimalClientSize.y);
    // One attribute drives both axes; Relayout measures the minimal size if either flag is set.
    if (const YVariant* v = YAttributeAccess::Find(e, "autodetectminimalsize")) {
        Set(YControlFlag::AutoMinimalWidth, v->GetBool());
        Set(YControlFlag::AutoMinimalHeight, v->GetBool());
    }
    ReadFlag(e, "overlaycontrol", *this, YControlFlag::OverlayControl);
    ReadFlag(e, "plastic", *this, YControlFlag::Plastic);
    ReadFlag(e, "plasticadaptsize", *this, YControlFlag::PlasticAdaptSize);
    ReadFlag(e, "collapsable", *this, YControlFlag::Collapsable);
    if (const YVariant* v = YAttributeAccess::Find(e, "collapsed"))
        SetCollapsed({v->GetBool(), nullptr, true});
    ReadIntAttribute(e, "layoutratiox", layoutRatio.x);
    ReadIntAttribute(e, "layoutratioy", layoutRatio.y);
    ReadIntAttribute(e, "layoutborderx", layoutBorder.x);
    ReadIntAttribute(e, "layoutbordery", layoutBorder.y);
    // A root has no parent whose client it could be: the attribute is
    // ignored there.
    if (const YVariant* v = YAttributeAccess::Find(e, "clientlayout"); v && v->GetInt() != 0 && parent)
        parent->SetClientLayoutControl(this);
    if (const YVariant* v = YAttributeAccess::Find(e, "layoutplacement"))
        layoutPlacement = uint8_t(std::max(0, Placements().Find(v->GetString())));
    ReadFlag(e, "layoutsaveratiox", *this, YControlFlag::LayoutSaveRatioX);
    ReadFlag(e, "layoutsaveratioy", *this, YControlFlag::LayoutSaveRatioY);
    // SetCaption also sets the caption type to 2, so "captiontype" has to be read after it to
    // prevail.
    if (const YVariant* v = YAttributeAccess::Find(e, "caption")) SetCaption(v->GetString(), 2);
    if (const YVariant* v = YAttributeAccess::Find(e, "captiontype")) {
        captionType = std::max(0, CaptionTypes().Find(v->GetString()));
        RelayoutOrArrange();
    }
    {
        // Absent counts as on. A value of 0 merely leaves the flag alone, and a help text below
        // sets it anyway: showhelp 0 together with a non-empty help still ends with kShowHelp set.
        const YVariant* v = YAttributeAccess::Find(e, "showhelp");
        if (!v || v->GetInt() != 0) helpFlags |= kShowHelp;
    }
    if (const YVariant* v = YAttributeAccess::Find(e, "help")) {
        help = v->GetString();
        if (!help.IsEmpty()) {
            // A help text of its own detaches the control from its parent's help. An explicit
            // "useparenthelp" is read afterwards and has the last word.
            Clear(YControlFlag::UseParentHelp);
            helpFlags |= kShowHelp;
        }
    }
    ReadFlag(e, "useparenthelp", *this, YControlFlag::UseParentHelp);
    ReadFlag(e, "closeonescape", *this, YControlFlag::CloseOnEscape);
    ReadFlag(e, "movetoscreencenter", *this, YControlFlag::MoveToScreenCenter);
    ReadFlag(e, "autosavestate", *this, YControlFlag::AutoSaveState);
    ReadFlag(e, "savewindowpos", *this, YControlFlag::SaveWindowPos);
    ReadFlag(e, "savewindowsize", *this, YControlFlag::SaveWindowSize);
    ReadFlag(e, "enablesavestate", *this, YControlFlag::EnableSaveState);
    ReadFlag(e, "savesubcontrolstate", *this, YControlFlag::SaveSubControlState);
    // Runs last, so the reader sees a control whose own attributes are already applied. Loading
    // the pointer once keeps the test and the call on the same function.
    if (const ChildElementReader reader = childElementReader.load(std::memory_order_acquire))
        reader(*this, e);
}

// There is one reader for all controls: a new one replaces the old, and null turns the step off.
void YControl::SetChildElementReader(ChildElementReader reader) noexcept {
    childElementReader.store(reader, std::memory_order_release);
}

// Recurses through the children, one "control" item each. Most flags are written only when they
// differ from the usual state, so a missing "Enabled" means enabled and a missing "Plastic" means
// not plastic.
void YControl::DumpStructure(YXMLItem& item) {
    YAttributeAccess::SetText(item, "ID", id);
    {
        YVariant count;
        count.SetInt(CountDescendants());
        item.SetAttribute(YHashedString("SUBCONTROLS"), count);
    }
    const YPoint shown = GetEffectiveSize();
    // "Visible" tells whether the control can be seen at all, so an empty size or a hidden
    // ancestor makes it false. "VisibleControl" reports just the control's own flag; comparing the
    // two shows whether the cause lies in the control or around it.
    if (shown.x <= 0 || shown.y <= 0 || !IsVisibleInTree()) YAttributeAccess::SetBool(item, "Visible", false);
    if (!Has(YControlFlag::Visible)) YAttributeAccess::SetBool(item, "VisibleControl", false);
    if (!IsEffectivelyEnabled()) YAttributeAccess::SetBool(item, "Enabled", false);
    if (Has(YControlFlag::Plastic)) YAttributeAccess::SetBool(item, "Plastic", true);
    if (Has(YControlFlag::UseParentHelp)) YAttributeAccess::SetBool(item, "UseParentHelp", true);
    if (Has(YControlFlag::HelpRoot)) YAttributeAccess::SetBool(item, "HelpRoot", true);
    if (!Has(YControlFlag::ShowSubControlHelp)) YAttributeAccess::SetBool(item, "ShowSubControlHelp", false);
    if (!Has(YControlFlag::EnabledSubControls)) YAttributeAccess::SetBool(item, "EnabledSubControls", false);
    if (IsCollapsed()) YAttributeAccess::SetBool(item, "Collapsed", true);
    // Asked afresh rather than taken from the ResizableX and ResizableY flags, which Relayout
    // updates only under AskResizable.
    const uint8_t resizable = GetResizable();
    if (!(resizable & 0x01)) YAttributeAccess::SetBool(item, "ResizableX", false);
    if (!(resizable & 0x02)) YAttributeAccess::SetBool(item, "ResizableY", false);
    YAttributeAccess::SetText(item, "Pos", YGUIBasics::PairText(position.x, position.y));
    YAttributeAccess::SetText(item, "MinSize", YGUIBasics::PairText(minimalSize.x, minimalSize.y));
    YAttributeAccess::SetText(item, "Size", YGUIBasics::PairText(shown.x, shown.y));
    YAttributeAccess::SetText(item, "TotalPos", YGUIBasics::PairText(totalPosition.x, totalPosition.y));
    YAttributeAccess::SetText(item, "LayoutRatio", YGUIBasics::PairText(layoutRatio.x, layoutRatio.y));
    if (clientLayoutControl) YAttributeAccess::SetText(item, "ClientLayout", clientLayoutControl->id);
    for (YControlLayout* layout : layouts) {
        // One item per layout, in layout order. The separator follows each id, also the last:
        // controls a and b give "a, b, ".
        YString text;
        for (int32_t i = 0; i < layout->GetControlCount(); ++i) {
            text.Append(layout->GetControl(i)->id);
            text.Append(YString::Static(", "));
        }
        item.AddSubItem(YString::Static("layout")).Value().SetText(text);
    }
    for (YControl* child : children) child->DumpStructure(item.AddSubItem(YString::Static("control")));
}

YString GetTempFolderFilePath(const YString& fileName) {
    return YFile::CombinePath(YFile::GetSystemFolder(YFile::kScratchFolder), fileName);
}

// The file name contains the id, reduced to what a file name can hold, so controls with the same
// id share one dump file.
void YControl::DumpControlStructure() {
    BeginWaitCursor();
    try {
        YString name = YString::Static("ControlStructure_");
        name.Append(YGUIBasics::FileNamePart(id));
        name.Append(YString::Static(".xml"));
        YXMLItem item(YString::Static("ControlStructure"));
        DumpStructure(item);
        YXMLDocument::SaveToTextFile(item, GetTempFolderFilePath(name), false);
    } catch (const YException& error) {
        YDialogServices::Get().ShowErrorBox(*this, error.GetMessage());
    }
    EndWaitCursor();
}
