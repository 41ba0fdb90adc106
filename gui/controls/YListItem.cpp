/*
 * Turns a title, description and icon into one row of rich text and answers the list's questions
 * about that row. The markup is composed first, with titles escaped on the way, then stored once
 * in the row's label at construction; height measuring and painting both work from that label.
 * State, submenu and attached services live beside it and don't alter the text.
 */
#include "gui/controls/YListItem.h"

#include "core/YFormatter.h"
#include "graphics/YLabelContent.h"
#include "gui/core/YStandardIcons.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowPainter.h"
#include "io/xml/YXMLWriter.h"

namespace YListItemDetail {

// Gives an empty string for -1, an index past the table or an icon without a name. The callers
// still emit the fixed-width cell around it, so titles stay aligned with those of rows that have
// icons.
YString IconCell(int32_t icon) {
    if (icon < 0 || icon >= kStandardIconCount) return YString();
    const char* name = StandardIconName(icon);
    if (!name) return YString();
    return YFormatter(YString::Static("<img icon={0} align=center valign=center>"))
        .AddText(YString::Static(name))
        .GetResult();
}

} // namespace YListItemDetail

YString BuildItemMarkup(const YString& title, const YString& description, int32_t icon) {
    return YFormatter(YString::Static("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                      "width=MaxStdIconSizeX fillalpha=50 padding=3><center>{0}</center></"
                                      "td><td valign=center autosize=1><left><b>{1}</b><p><alpha "
                                      "value=128>{2}</td></tr>"))
        .AddText(YListItemDetail::IconCell(icon))
        .AddText(XMLEscapeText(title))
        .AddText(description)
        .GetResult();
}

// Takes the markup unescaped, so plain text has to be escaped before it gets here.
YListItem::YListItem(const YString& markup, int64_t itemValue) : value(itemValue), label(nullptr) {
    YLabelContent& content = YLabelContent::WritableOf(label);
    content.SetRichText(markup);
    content.SetBorders(0, 0);
}

YListItem::YListItem(const YString& title, const YString& description, int32_t icon, int64_t itemValue)
    : YListItem(BuildItemMarkup(title, description, icon), itemValue) {}

YListItem* YListItem::FromTextAndIcon(const YString& title, int32_t icon, int64_t itemValue, bool bold,
                                      bool signal) {
    YString escaped = XMLEscapeText(title);
    // Wrapping comes after escaping, otherwise the colour tags would be escaped too. With bold as
    // well, the title ends up as b around cred.
    if (signal) escaped = YFormatter(YString::Static("<cred>{0}</cred>")).AddText(escaped).GetResult();
    return new YListItem(
        YFormatter(YString::Static("<tr padding=0 cellspaces=0 height=100%><td valign=center "
                                   "width=MaxStdIconSizeX fillalpha=50 padding=3><center>{0}</"
                                   "center></td><td valign=center autosize=1><left>{1}</td></tr>"))
            .AddText(YListItemDetail::IconCell(icon))
            .AddText(bold ? YFormatter(YString::Static("<b>{0}</b>")).AddText(escaped).GetResult() : escaped)
            .GetResult(),
        itemValue);
}

YListItem::~YListItem() {
    if (ownsSubmenu) delete submenu;
    for (ServiceEntry& entry : serviceData) {
        // An all-ones tag marks a free entry.
        if (entry.tag == 0xFFFFFFFFu) continue;
        // Objects of other kinds are left alone; whoever attached them keeps ownership.
        if (entry.kind == 2) delete static_cast<YControlService*>(entry.object);
        entry = ServiceEntry{};
    }
}

void YListItem::GetState(uint8_t& state) {
    // Example: check state 1, enabled, not selected, with a check box gives 0x01 | 0x04 | 0x20 =
    // 0x25. The mask keeps a negative check state out of the flag bits: -1 becomes 3.
    state = uint8_t((checkState & 0x03) | (enabled ? kEnabled : 0) | (selected ? kSelected : 0) |
                    (hasCheckBox ? kHasCheckBox : 0));
}

int32_t YListItem::GetHeight(YControl& list, int32_t, bool) {
    YControl* window = list.GetRoot();
    YWindowPainter* painter = window ? window->GetWindowPainter() : nullptr;
    if (!painter) return 0;
    YDrawer* drawer = painter->CreatePaintContextDrawer(list);
    if (!drawer) return 0;
    // Measuring changes nothing, so the shared content stays shared.
    const int32_t height = const_cast<YLabelContent&>(YLabelContent::Of(label)).GetMinimalHeight(*drawer);
    // The drawer belongs to the painter and must go back to it on every path that obtained one.
    painter->DestroyPaintContextDrawer(list, drawer);
    return height;
}

void YListItem::GetLabel(YLabelRef& out, YControl&, uint8_t) {
    out = label;
}

void* YListItem::FindService(uint32_t tag) const noexcept {
    for (const ServiceEntry& entry : serviceData)
        if (entry.tag == tag) return entry.object;
    return nullptr;
}

// Fills the first free entry without looking for the tag, so with a duplicate FindService keeps
// returning the earlier object. On false nothing was stored and the object stays the caller's,
// even for kind 2.
bool YListItem::InsertService(uint32_t tag, int32_t kind, void* object) noexcept {
    for (ServiceEntry& entry : serviceData)
        if (entry.tag == 0xFFFFFFFFu) {
            entry = {tag, kind, object};
            return true;
        }
    return false;
}
