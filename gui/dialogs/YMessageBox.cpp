#include "gui/dialogs/YMessageBox.h"

#include "gui/dialogs/YFileSelectionWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YControlConstants.h"
#include "gui/controls/YStaticControls.h"
#include "gui/controls/YTextViewer.h"
#include "gui/core/OpenGLWindowPainter.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YWindowSystem.h"
#include "gui/core/YWindows.h"
#include "gui/core/YWindowsModule.h"
#include "gui/layouts/YObjectLayout.h"
#include "platform/X11Display.h"

namespace YMessageBoxDetail {

constexpr int32_t kIconClose = 26;

void RefreshMouseCursor() {
    if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem())
        if (YControl* foreground = system->GetForegroundControl()) foreground->UpdateMouseCursor();
}

// The owner's context control: a box is a root of its own in the module of
// the calling control.
YControl* BoxContextOf(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    return module ? module->GetContextControl() : &parent;
}

// Whether a box can be shown: a window system with a live display.
bool CanShowBoxes() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    return system && system->GetDisplay() && !system->GetDisplay()->IsLost();
}

// The one line a box without a display leaves.
void ReportWithoutDisplay(const YString& title, const YLabelRef& message) {
    std::string text = message.GetText().ToUtf8();
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::fprintf(stderr, "%s: %s\n", title.ToUtf8().c_str(), text.c_str());
}

// One box run: the window lives on this stack frame; the cursor override
// comes back and the window goes on every way out.
template <typename Prepare>
int32_t RunBox(YControl& parent, const YLabelRef& message, const YString& title, const char* defaultTitle,
               int32_t iconKind, int32_t buttonCount, int32_t defaultIndex, Prepare prepare) {
    const YString shownTitle = title.IsEmpty() ? YString::FromUtf8(defaultTitle) : title;
    if (!CanShowBoxes()) {
        ReportWithoutDisplay(shownTitle, message);
        return 2;
    }
    YMessageWindow window(&parent, shownTitle, message, YLabelRef::FromMessageIcon(iconKind, 0), buttonCount,
                          defaultIndex);
    YModalState state;
    SaveModalState(state, &window);
    struct Restore {
        const YModalState& state;
        ~Restore() { RestoreModalState(state); }
    } restore{state};
    prepare(window);
    // A close by the window manager ends the loop without a result.
    const int32_t result = window.ShowModal();
    return result == 0 ? 2 : result;
}

} // namespace YMessageBoxDetail

using namespace YMessageBoxDetail;

void SaveModalState(YModalState& state, YControl* window) {
    state.window = window;
    YWindows* windows = YWindows::Get();
    state.savedCursorOverride = windows ? windows->GetCursorOverride() : -1;
    if (windows) windows->SetCursorOverride(-1);
    RefreshMouseCursor();
}

void RestoreModalState(const YModalState& state) {
    if (YWindows* windows = YWindows::Get()) windows->SetCursorOverride(state.savedCursorOverride);
    RefreshMouseCursor();
}

YMessageWindow::YMessageWindow(YControl* parent, const YString& title, const YLabelRef& message,
                               const YLabelRef& icon, int32_t count, int32_t defaultIndex)
    : YControl(BoxContextOf(*parent), YString()) {
    (void)icon;
    YControl* owner = parent->GetRoot();
    if (owner && owner->Has(YControlFlag::ContextRecord)) owner = nullptr;
    OpenWindow(owner, title, true, {}, {}, false);

    Clear(YControlFlag::ResizableX);
    Clear(YControlFlag::ResizableY);
    Clear(YControlFlag::AskResizable);
    Clear(YControlFlag::AutoSaveState);
    Clear(YControlFlag::CloseOnDeactivate);

    // A single-line caption format would keep a long message on one line.
    YLabelRef shown = message;
    YLabelContent& content = YLabelContent::WritableOf(shown);
    content.alignment = 0;
    if (content.GetTextFormat() == YControlConstants::kSingleLineText) content.SetTextFormat(8);

    messageControl = new YStatic(this, YString::Static("Info"), shown, false);
    // Plastic: the message's height follows the box's width. No plastic
    // adapt size: its search for the screen's aspect makes a long message's
    // box as tall as the screen, mostly empty. Its width is the box's, not
    // its longest word's: a path longer than the box wraps inside the word.
    messageControl->Set(YControlFlag::Plastic);
    messageControl->autoSize &= uint8_t(~YStaticBase::kAutoWidth);
    messageControl->layoutRatio = {100, 100};
    messageControl->layoutBorder = {kMessageBorder, kMessageBorder};
    SetClientLayoutControl(messageControl);

    // The message is as wide as its longest line, and the box at most 800
    // (scaled) and the work area wide.
    YStyleBase& style = GetStyleInstance();
    const int32_t chrome = style.GetBorderSizes(*this).x + 2 * style.ScaleX(kMessageBorder);
    const int32_t areaWidth = std::max(1, WorkAreaWidth() - chrome);
    int32_t width = 0;
    {
        PaintContextDrawer measuring(nullptr, messageControl, {}, 0, 0);
        // Laid out without a limit: the widest line as the message is
        // written (a rich text's own measure may wrap it to fit its height).
        YLabelContent::WritableOf(*messageControl->GetLabelRef())
            .GetHeightForWidth(measuring, kUnlimitedWidth, &width);
        width = std::min({width, std::max(1, style.ScaleX(800) - chrome), areaWidth});
    }
    SetMessageWidth(width);

    auto* row = new YSideLayout(this, 3);
    buttonCount = std::clamp(count, 0, kMaxButtons);
    for (int32_t i = 0; i < buttonCount; ++i) {
        YButton* button = new YButton(this, YString::Static("Button").Append(YString::FromInteger(i)),
                                      YLabelRef(YString(), YControlConstants::kSingleLineText));
        buttons[i] = button;
        button->resultValue = 1;
        button->minimalClientSize.y = 24;
        row->Add(*button);
    }
    if (defaultIndex >= 0 && defaultIndex < buttonCount) {
        buttons[defaultIndex]->MakeDefault();
        buttons[defaultIndex]->SetFocus();
    }
    new YSideLayout(this, 3);
    captionButtons &= uint8_t(~(kAllowMaximize | kShowHelp));
    // A message too tall for the work area at that width gets a wider box,
    // up to the work area's width.
    const int32_t areaHeight = WorkAreaHeight();
    for (ComputeMinimalSize(); minimalSize.y > areaHeight && width < areaWidth; ComputeMinimalSize()) {
        width = std::min(areaWidth, width + std::max(width / 2, 1));
        SetMessageWidth(width);
    }
}

void YMessageWindow::SetMessageWidth(int32_t width) {
    // The least width in unscaled pixels, as the style scales it.
    const double scale = YWindowSystem::ScaleOf(*this);
    const int32_t unscaled = int32_t(std::lround(width / (scale > 0 && std::isfinite(scale) ? scale : 1.0)));
    messageControl->minimalClientSize.x = std::max(150, unscaled);
    messageControl->InvalidateMinimalSize();
}

YRect YMessageWindow::WorkArea() {
    YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
    YControl* owner = ownerWindow;
    YRect area =
        system ? (owner && owner->Has(YControlFlag::HasNativeWindow) ? system->GetMonitorWorkArea(*owner)
                                                                     : system->GetWorkAreaAtPoint(nullptr))
               : YRect{};
    if (area.IsEmpty()) area = {0, 0, 1919, 1079};
    return area;
}

int32_t YMessageWindow::WorkAreaWidth() {
    return int32_t(std::min<int64_t>(WorkArea().Width(), INT32_MAX / 2));
}

int32_t YMessageWindow::WorkAreaHeight() {
    return int32_t(std::min<int64_t>(WorkArea().Height(), INT32_MAX / 2));
}

YLabelRef MarkupLabel(const YString& markup) {
    YLabelRef label(nullptr);
    YLabelContent::WritableOf(label).SetRichText(markup);
    return label;
}

void ShowErrorBox(YControl& parent, const YLabelRef& message, const YString& title) {
    RunBox(parent, message, title, "Error", kMessageIconError, 1, 0, [](YMessageWindow& window) {
        window.GetButton(0)->SetLabel(YLabelRef::FromAnsiWithIcon("Close", kIconClose, YLabelImage::kLeft));
    });
}

void ShowInformationBox(YControl& parent, const YLabelRef& message, const YString& title) {
    RunBox(parent, message, title, "Information", kMessageIconInformation, 1, 0, [](YMessageWindow& window) {
        window.GetButton(0)->SetLabel(YLabelRef::FromAnsi("Close", YControlConstants::kSingleLineText));
    });
}

bool ShowQuestionBox(YControl& parent, const YLabelRef& message, bool yesIsDefault, const YString& title) {
    return RunBox(parent, message, title, "Question", kMessageIconQuestion, 2, yesIsDefault ? 0 : 1,
                  [](YMessageWindow& window) {
                      window.GetButton(0)->SetLabel(
                          YLabelRef::FromAnsi("Yes", YControlConstants::kSingleLineText));
                      window.GetButton(1)->SetLabel(
                          YLabelRef::FromAnsi("No", YControlConstants::kSingleLineText));
                      window.GetButton(0)->resultValue = 3;
                      window.GetButton(1)->resultValue = 4;
                      window.Clear(YControlFlag::CloseOnEscape);
                  }) == 3;
}

int32_t ShowChoiceBox(YControl& parent, const YLabelRef& message, const YLabelRef& label1,
                      const YLabelRef& label2, const YLabelRef& label3, int32_t defaultIndex,
                      const YString& title) {
    return RunBox(parent, message, title, "Question", kMessageIconQuestion, 3, defaultIndex,
                  [&](YMessageWindow& window) {
                      const YLabelRef* labels[3] = {&label1, &label2, &label3};
                      for (int32_t i = 0; i < 3; ++i) {
                          window.GetButton(i)->SetLabel(*labels[i]);
                          window.GetButton(i)->resultValue = i + 1;
                      }
                  });
}

namespace YMessageBoxDetail {

bool ReplacesCaption(const YLabelRef* label) {
    if (!label) return false;
    const YLabelContent& content = YLabelContent::Of(*label);
    return (content.contentFlags &
            (YLabelContent::kImage | YLabelContent::kOwnerDrawn | YLabelContent::kRichText)) ||
           !content.GetText().IsEmpty();
}

} // namespace YMessageBoxDetail

bool ShowInformationViewer(YControl& parent, const YLabelRef& text, const YString& title, bool withOkCancel,
                           const YLabelRef* okLabel, const YLabelRef* cancelLabel) {
    const YString shownTitle = title.IsEmpty() ? YString::Static("Information") : title;
    if (!CanShowBoxes()) {
        ReportWithoutDisplay(shownTitle, text);
        return false;
    }
    YButton* first = nullptr;
    YButton* second = nullptr;
    std::unique_ptr<YControl> window(CreateInformationWindow(parent, YString::Static("help"), text,
                                                             shownTitle, withOkCancel, &first, &second));
    if (ReplacesCaption(okLabel) && first) first->SetLabel(*okLabel);
    if (ReplacesCaption(cancelLabel) && second) second->SetLabel(*cancelLabel);
    window->minimalClientSize = {500, 250};
    window->Clear(YControlFlag::AutoSaveState);
    YModalState state;
    SaveModalState(state, window.get());
    struct Restore {
        const YModalState& state;
        ~Restore() { RestoreModalState(state); }
    } restore{state};
    return window->ShowModal() == 1;
}

namespace YMessageBoxDetail {

// The control tree's boxes through the real ones; the help menu stays with
// the services installed before.
class MessageBoxServices : public YDialogServices {
public:
    void ShowInformationBox(YControl& parent, const YString& markup, const YString& title) override {
        ::ShowInformationBox(parent, MarkupLabel(markup), title);
    }
    bool ShowQuestionBox(YControl& parent, const YString& markup, int32_t defaultChoice) override {
        return ::ShowQuestionBox(parent, MarkupLabel(markup), defaultChoice == 0);
    }
    void ShowErrorBox(YControl& parent, const YString& text) override {
        ::ShowErrorBox(parent, YLabelRef(text, 8));
    }
    int32_t ShowHelpMenu(YControl& control) override {
        return previous ? previous->ShowHelpMenu(control) : -1;
    }
    YString ChooseFile(YControl& parent, const YString& id, bool save, const YString& title,
                       const YFileTypeFilterList* filters,
                       const std::function<void(YControl&)>& fillCustom) override {
        constexpr uint16_t kSelectorFlags = 62;
        auto window =
            OpenFileDialogWindow(parent, id, save ? 1 : 0, title, filters, YString(), kSelectorFlags);
        if (fillCustom) fillCustom(window->GetCustomPanel());
        if (window->ShowModal() != 1) return YString();
        return window->GetChosenPath();
    }
    YDialogServices* previous = nullptr;
};

} // namespace YMessageBoxDetail

YDialogServices* InstallMessageBoxServices() {
    static MessageBoxServices services;
    YDialogServices* current = &YDialogServices::Get();
    if (current == &services) return current;
    services.previous = current;
    return YDialogServices::Install(&services);
}
