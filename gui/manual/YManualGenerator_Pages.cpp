/*
 * Walks a control tree and writes the manual's sections to the output stream in the order of the
 * walk. WriteSubWindowPage prepares and captures a window and hands it to WriteControlPage, which
 * documents the control and its items and calls itself for children; the manual hooks receive this
 * generator and can add further pages through it. The nesting levels share depth, headingLevel,
 * inContainer and windowImage: a control page puts the first two back before its own hook runs,
 * and SubWindowScope restores the image and the current window.
 */
#include <algorithm>

#include "core/YException.h"
#include "core/YHashedString.h"
#include "graphics/YBitmap.h"
#include "gui/core/YControl.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowSystem.h"
#include "gui/manual/YManualGenerator.h"
#include "io/streams/YStream.h"
#include "io/xml/YXMLItem.h"
#include "platform/X11Display.h"

namespace YManualPagesDetail {

// A missing attribute and an empty one look the same to the caller.
YString Attribute(const YXMLItem& item, const char* name) {
    const YXMLAttribute* a = item.FindAttribute(YHashedString(name));
    return a ? a->GetValue().GetString() : YString();
}

bool EqualNoCase(const YString& a, const YString& b) {
    // The lengths are compared first because the text comparison covers just the length of the
    // first string.
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

// The text between the first "<name>" and the first "</name>"; empty when
// the end comes first or is missing.
YString NameOf(const YString& help) {
    const int32_t start = help.FindNoCase(YString::Static("<name>"), 0);
    const int32_t end = help.FindNoCase(YString::Static("</name>"), 0);
    // 6 is the length of "<name>". In "<name>Cut</name>" the start is 0 and the end 9, so three
    // characters from position 6 are taken: "Cut".
    if (start < 0 || end < start + 6) return YString();
    return help.Mid(start + 6, end - start - 6);
}

YString Concat(std::initializer_list<YString> parts) {
    YString text;
    for (const YString& part : parts) text.Append(part);
    return text;
}

YString Number(int64_t value) {
    return YString::FromInteger(value);
}

// Replaces every inline icon tag of the title by an image the maker gives;
// true when there was one. A tag that is never closed is replaced with
// the rest of the title.
template <typename Maker> bool ReplaceTitleIcons(YString& title, Maker makeImage) {
    const YString tag = YString::Static("<img icon");
    bool replaced = false;
    for (int32_t i = title.FindNoCase(tag, 0); i >= 0;) {
        int32_t end = i;
        while (end < title.Length() && title[end] != u'>') ++end;
        title.Delete(i, std::min(end, title.Length() - 1) - i + 1);
        // The maker runs once per tag, so a title with two icons saves two image files.
        const YString image = Concat({YString::Static("<img"), makeImage(), YString::Static("/>")});
        title.Replace(i, 0, image);
        replaced = true;
        // The search goes on behind the image, whose file name comes from
        // ids and may hold anything.
        i = title.FindNoCase(tag, i + image.Length());
    }
    return replaced;
}

// Puts back the window image and the current window of a sub-window page,
// also when an exception leaves it.
class SubWindowScope {
public:
    // Moves the outer page's image out of the generator instead of copying it. Scopes nest like
    // the pages do, each holding what the page around it needs to go on.
    SubWindowScope(YManualGenerator& generator, YControl* window)
        : generator(generator), previousWindow(YManualGenerator::CurrentWindow()),
          previousImage(std::move(generator.windowImage)) {
        YManualGenerator::CurrentWindow() = window;
        // A fresh bitmap, so that capturing the sub-window does not overwrite the outer image.
        generator.windowImage = std::make_unique<YBitmap>();
    }
    ~SubWindowScope() {
        generator.windowImage = std::move(previousImage);
        YManualGenerator::CurrentWindow() = previousWindow;
    }
    SubWindowScope(const SubWindowScope&) = delete;
    SubWindowScope& operator=(const SubWindowScope&) = delete;

private:
    YManualGenerator& generator;
    YControl* previousWindow;
    std::unique_ptr<YBitmap> previousImage;
};

} // namespace YManualPagesDetail

using namespace YManualPagesDetail;

// The value lives in the window system; assigning through the reference changes it there. The same
// holds for CurrentWindow.
int32_t& YManualGenerator::Mode() noexcept {
    return YWindowSystem::ManualMode();
}

YControl*& YManualGenerator::CurrentWindow() noexcept {
    return YWindowSystem::ExclusiveWindow();
}

YEvent<YSubWindowRecord>& YManualGenerator::SubWindowShown() {
    static YEvent<YSubWindowRecord> event;
    return event;
}

// The stream is borrowed: the generator does not delete it, and it must stay valid for the whole
// run.
YManualGenerator::YManualGenerator(YStream* stream, const YString& folder)
    : output(stream), imageFolder(folder) {}
// Defined here, where YBitmap is a complete type; the header merely declares it, and the
// unique_ptr member needs the full type for deletion.
YManualGenerator::~YManualGenerator() = default;

bool YManualGenerator::IsContainerType(int32_t type) noexcept {
    return type == 2 || type == 3 || type == 4 || type == 23;
}

// Looks below the control, not at its own help, and counts hidden and excluded descendants as
// well.
bool YManualGenerator::HasDescendantWithHelp(const YControl& control) {
    for (int32_t i = 0; i < control.GetChildCount(); ++i) {
        const YControl& child = *control.GetChild(i);
        if (!child.help.IsEmpty() || HasDescendantWithHelp(child)) return true;
    }
    return false;
}

bool YManualGenerator::IsDisplayed(const YControl& control) {
    const YPoint size = control.GetEffectiveSize();
    if (size.x <= 0 || size.y <= 0) return false;
    // One hidden ancestor hides the control. The walk stops at the root, whose own parent is not
    // asked.
    for (const YControl* c = &control; c; c = c->IsRoot() ? nullptr : c->GetParent())
        if (!c->Has(YControlFlag::Visible)) return false;
    return true;
}

bool YManualGenerator::MarkPageWritten(const YString& name) {
    auto less = [](const YString& a, const YString& b) {
        const int32_t n = std::max(a.Length(), b.Length());
        return a.CompareNoCase(0, b, 0, n) < 0;
    };
    // The list stays sorted without regard to case, which the binary search relies on; new names
    // must be inserted at the position found. "Open" and "open" are the same page.
    const auto at = std::lower_bound(pages.begin(), pages.end(), name, less);
    if (at != pages.end() && EqualNoCase(*at, name)) return true;
    pages.insert(at, name);
    return false;
}

void YManualGenerator::WriteMainScreenshotSection(YControl& control, const YString& title) {
    const YPoint size = control.GetEffectiveSize();
    // Writes nothing if both sides are under 8. WriteControlPage repeats this test to know whether
    // a container was opened, so the two must change together.
    if (std::max(size.x, size.y) < 8) return;
    const int32_t level = std::min(headingLevel, kMaxHeadingLevel);
    YString text = YString::Static("<p></p>");
    if (!inContainer)
        text.Append(
            Concat({YString::Static("\n\n\n<div class=\"container"), Number(level), YString::Static("\">")}));
    if (!title.IsEmpty())
        text.Append(Concat({YString::Static("\n<h"), Number(level), YString::Static(">"), title,
                            YString::Static("</h"), Number(level), YString::Static(">\n")}));
    text.Append(Concat({YString::Static("<div align=\"center\"><img class=\"mainscreenshot\" "),
                        SaveControlScreenshot(control, YString()), YString::Static("/></div>\n")}));
    output->WriteText(text);
}

void YManualGenerator::WriteControlPage(YControl& control, YString title, bool topLevel) {
    // The order below fixes the order of the output: the control's own section, its caption's
    // items, its type description, its children and last its own hook.
    ++depth;
    const int32_t savedLevel = headingLevel;
    bool openedContainer = false;
    YXMLItem entry;
    control.GetHelpEntry(entry);
    YString help = Attribute(entry, "info");

    // A container without help of its own still gets a section if something below it has help.
    bool section =
        !help.IsEmpty() || (IsContainerType(control.controlType) && HasDescendantWithHelp(control));
    YString shownTitle;
    bool skipSection = false;
    if (section) {
        // A title passed in counts only if it starts with an ASCII capital, so a page name such as
        // "options" gives way to the control's own titles: the module name if flagged, else the
        // name in the help, the caption and the id.
        if (!title.IsEmpty() && title[0] >= u'A' && title[0] <= u'Z')
            shownTitle = title;
        else if (control.manualFlags & YControl::kManualProductTitle)
            shownTitle = GetModuleFileName(control);
        else {
            if (help.FindNoCase(YString::Static("<name>"), 0) >= 0) shownTitle = NameOf(help);
            if (shownTitle.IsEmpty()) shownTitle = control.caption;
            if (shownTitle.IsEmpty()) shownTitle = control.GetId();
        }
        if (help.IsEmpty() && shownTitle.IsEmpty()) skipSection = true;
        const YString onlyName = Concat({YString::Static("<name>"), shownTitle, YString::Static("</name>")});
        // Help that consists of nothing but the title in name tags, such as "<name>Open</name>"
        // for "Open", says nothing more and gets no section.
        if (!skipSection && EqualNoCase(help, onlyName)) section = false;
    }
    if (skipSection) {
        // Neither a help text nor a title: nothing of this control's own.
    } else if (section) {
        // Must come after NameOf above, since the conversion turns the name tags into spans.
        help = ConvertMarkupToHTML(help);
        // Icons in the title become screenshots of the control; in the small form below, the
        // picture before the title is then left out.
        const bool titleIcons =
            ReplaceTitleIcons(shownTitle, [&] { return SaveControlScreenshot(control, YString()); });
        RemoveInlineIcons(help);
        const YPoint size = control.GetEffectiveSize();
        YString text;
        if (((control.manualFlags & YControl::kManualSection) || IsContainerType(control.controlType)) &&
            std::max(size.x, size.y) >= 8) {
            const int32_t level = std::min(headingLevel, kMaxHeadingLevel);
            // The sections below go one level deeper. The count may pass kMaxHeadingLevel, as only
            // the printed level is limited; the value saved at the start is put back at the end.
            ++headingLevel;
            // When inContainer is set, the caller has already opened an enclosing element and will
            // close it.
            if (!inContainer) {
                text.Append(Concat({YString::Static("\n\n\n<div class=\"container"), Number(level),
                                    YString::Static("\">")}));
                openedContainer = true;
            }
            text.Append(Concat({YString::Static("\n<h"), Number(level), YString::Static(">"), shownTitle,
                                YString::Static("</h"), Number(level), YString::Static(">\n")}));
            text.Append(Concat({YString::Static("<div align=\"center\"><img class=\"mainscreenshot\" "),
                                SaveControlScreenshot(control, YString()), YString::Static("/></div>\n")}));
        } else if (!titleIcons) {
            text.Append(Concat({YString::Static("\n\n<h6><img"), SaveControlScreenshot(control, YString()),
                                YString::Static("/>\n"), shownTitle, YString::Static("</h6>")}));
        } else {
            text.Append(Concat({YString::Static("\n\n<h6>"), shownTitle, YString::Static("</h6>")}));
        }
        if (!help.IsEmpty())
            text.Append(Concat({YString::Static("\n<p>\n"), help, YString::Static("\n</p>")}));
        output->WriteText(text);
    } else if (topLevel) {
        // Works out whether the call opened a container, which this method must then close after
        // the children.
        const bool wasInContainer = inContainer;
        WriteMainScreenshotSection(control, shownTitle);
        openedContainer =
            !wasInContainer && std::max(control.GetEffectiveSize().x, control.GetEffectiveSize().y) >= 8;
    }
    // The flag applies to this control's own section; the children open containers of their own.
    inContainer = false;

    // The items the control's caption shows.
    if (control.captionType != 0 && (control.manualFlags & YControl::kManualChildren)) {
        for (int32_t i = 0; i < control.GetItemCount(); ++i) {
            YSwitchItem& item = *control.GetItem(i);
            // Both flags must be set, and an item without a name in its help is passed over as
            // well.
            const uint8_t wanted = YSwitchItem::kShown | YSwitchItem::kManual;
            if ((item.flags & wanted) != wanted || item.help.IsEmpty()) continue;
            YString itemTitle = NameOf(item.help);
            if (itemTitle.IsEmpty()) continue;
            // Converts the item's original help; the title was read from it separately and is not
            // converted.
            YString itemHelp = ConvertMarkupToHTML(item.help);
            const bool icons =
                ReplaceTitleIcons(itemTitle, [&] { return SaveItemIcon(control, item, YString()); });
            RemoveInlineIcons(itemHelp);
            YString text;
            if (!icons)
                text = Concat({YString::Static("\n\n<h6><img"), SaveItemIcon(control, item, YString()),
                               YString::Static("/>\n"), itemTitle, YString::Static("</h6>")});
            else
                text = Concat({YString::Static("\n<h6>"), itemTitle, YString::Static("</h6>\n")});
            text.Append(Concat({YString::Static("\n<p>\n"), itemHelp, YString::Static("\n</p>")}));
            output->WriteText(text);
            if (Mode() != 0) {
                // Runs after the item's text was written, so that whatever the handler adds to the
                // output follows it.
                YManualEventRecord record{nullptr, &control, nullptr, this};
                item.manualEvent.ExecuteImmediately(record);
            }
        }
    }

    // One description per control type, from windows without an owner.
    YControl* root = control.GetRoot();
    if (!root || !root->ownerWindow) {
        const YString name = Attribute(entry, "controlname");
        // The first control met with a type name supplies its picture and text; later ones are
        // skipped. Names are compared exactly here.
        const bool known = std::any_of(controlTypes.begin(), controlTypes.end(),
                                       [&](const auto& type) { return type.first == name; });
        if (!name.IsEmpty() && !known) {
            YString text =
                Concat({YString::Static("<h3>"), name, YString::Static("</h3>\n\n"),
                        YString::Static("<div align=\"center\"><img"),
                        SaveControlScreenshot(control, YString::Static("CONTROLS_")),
                        YString::Static("/></div>\n\n"), YString::Static("<div class=\"controltypeinfo\">"),
                        Attribute(entry, "control"), YString::Static("</div>\n\n"), YString::Static("<ul>")});
            for (const YXMLItem* sub = entry.GetFirstSubItem(); sub; sub = sub->GetNext())
                if (EqualNoCase(sub->GetName(), YString::Static("controlitem")))
                    text.Append(Concat(
                        {YString::Static("<li>"), sub->GetValue().GetString(), YString::Static("</li>\n")}));
            text.Append(YString::Static("</ul>"));
            // The whole text is converted, so that markup in the descriptions is replaced too. The
            // HTML tags added above are not in the conversion table and stay as they are.
            controlTypes.emplace_back(name, ConvertMarkupToHTML(text));
        }
    }

    // The children, each with its own page or its hook.
    if (control.manualFlags & YControl::kManualChildren) {
        for (int32_t i = 0; i < control.GetChildCount(); ++i) {
            YControl& child = *control.GetChild(i);
            // An excluded or undisplayed child is left out with everything below it.
            if ((child.manualFlags & YControl::kManualExclude) || !IsDisplayed(child)) continue;
            // A child with its own page has its hook called at the end of that page, any other
            // child gets it here, so the hook runs once either way. The children of a child
            // without its own page are not visited by this loop.
            if (child.manualFlags & YControl::kManualOwnPage)
                WriteControlPage(child, YString(), false);
            else if (Mode() != 0)
                child.AddManualSubPages(*this);
            // Documenting the child may have changed what the window shows.
            if (windowImage && (windowImage->GetWidth() != child.GetEffectiveSize().x ||
                                windowImage->GetHeight() != child.GetEffectiveSize().y))
                CaptureWindow(control);
        }
    }
    // Closed after the children, whose sections thus lie inside the container, but before the
    // control's own hook.
    if (openedContainer) output->WriteText(YString::Static("</div>"));
    headingLevel = savedLevel;
    --depth;
    // Called with depth and heading level already put back. From the outermost control depth is 0
    // again, so a sub-window with a negative placement becomes a full page there and an embedded
    // one further down.
    if (Mode() != 0) control.AddManualSubPages(*this);
}

void YManualGenerator::WriteSubWindowPage(YControl& window, YString pageName, int32_t placement,
                                          bool topLevel) {
    // "#" marks a page without a name, which is written each time. Other pages are written once;
    // the name is noted before writing, so a window whose hooks lead back to it ends there.
    if (pageName != "#") {
        if (pageName.IsEmpty()) pageName = window.GetId();
        if (MarkPageWritten(pageName)) return;
    }
    YControl& root = window.GetRoot() ? *window.GetRoot() : window;
    // From here on captures go to the new image. The scope also restores the old state if the
    // check below throws.
    SubWindowScope scope(*this, &root);
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    if (Mode() != 0) {
        window.ExpandAndEnable();
        // The minimal size is marked as out of date after the expansion and computed before the
        // new layout, which comes before the event, the painting and the capture.
        root.Clear(YControlFlag::MinimalSizeValid);
        root.ComputeMinimalSize();
        if (root.Has(YControlFlag::LaidOut)) {
            if (root.IsRoot())
                root.Relayout();
            else
                root.ArrangeTree();
        }
        YSubWindowRecord record{nullptr, &window, nullptr};
        SubWindowShown().ExecuteImmediately(record);
        window.ExpandAndEnable();
        // Painted now, put on screen (XPutImage or the swap) and synced, so
        // that the capture sees it.
        root.InvalidateControl();
        if (root.Has(YControlFlag::HasNativeWindow) && system) {
            root.FlushPendingRepaint();
            system->UpdateWindow(root);
            if (X11Display* display = system->GetDisplay()) display->Sync();
        }
    }
    // Checked after the layout and the event, either of which may have changed the window, and
    // before anything of the page is written.
    if (!IsDisplayed(window))
        throw YException(YString(), YString::Static("Window has been unexpectedly closed."), 0);
    // The result is not needed: without a capture the image attributes stay empty and the text is
    // written all the same.
    CaptureWindow(root);
    // Placement 0 gives a full page, a negative one does so outside any control page; everything
    // else is embedded in the page being written.
    if (placement == 0 || (placement < 0 && depth <= 0)) {
        // The page name serves as the title if it starts with a capital.
        WriteControlPage(window, pageName, topLevel);
    } else if (&root == &window) {
        const bool isWindow = window.controlType == 2;
        if (!isWindow) ++headingLevel;
        output->WriteLine(YString::Static("<div class=\"subwindow\">"));
        // The element opened above takes the place of the container, so the control page opens
        // none for itself.
        inContainer = true;
        WriteControlPage(window, YString(), topLevel);
        inContainer = false;
        output->WriteLine(YString::Static("</div>"));
        if (!isWindow) --headingLevel;
    } else {
        // A part of a window gets no enclosing element, just a deeper heading level.
        ++headingLevel;
        WriteControlPage(window, YString(), topLevel);
        --headingLevel;
    }
}

void YManualGenerator::OpenSubWindow(YControl& window, const YString& pageName, int32_t placement) {
    window.ShowWindow();
    // Closes the native windows on each way out: after the page, when the page existed already,
    // and on an exception.
    struct Closer {
        YControl& window;
        ~Closer() { window.CloseNativeWindows(); }
    } closer{window};
    // Not a top-level page: a window that yields no section gets no main screenshot in its place.
    WriteSubWindowPage(window, pageName, placement, false);
}
