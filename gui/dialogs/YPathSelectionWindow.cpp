#include "gui/dialogs/YPathSelectionWindow.h"

#include <functional>

#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/core/YAttributeAccess.h"
#include "gui/core/YWindowsModule.h"
#include "gui/dialogs/YDirectoryTree.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/xml/YXMLItem.h"
#include "runtime/YFile.h"

namespace YPathSelectionWindowDetail {

constexpr int32_t kRightSide = 1, kBottomSide = 3;
constexpr uint8_t kSingleLineText = 24;
constexpr int32_t kSearchIcon = 121;

YControl* ContextOf(YControl& parent) {
    YWindowsModule* module = parent.GetModule();
    return module ? module->GetContextControl() : &parent;
}

} // namespace YPathSelectionWindowDetail

namespace psw = YPathSelectionWindowDetail;

YPathSelectionWindow::YPathSelectionWindow(YControl* parent, const YString& windowId, const YString& rootPath,
                                           bool withOkCancel)
    : YControl(parent, windowId), rootGiven(!rootPath.IsEmpty()) {
    tree = new YDirectoryTree(this, YString::Static("tree"), rootPath, false, false);
    tree->minimalClientSize = {300, 300};
    tree->Set(YControlFlag::EnableSaveState);
    tree->AddOperationButtons(nullptr, false);
    SetClientLayoutControl(tree);
    customPanel = new YPanel(this, YString::Static("custom"), false);
    if (withOkCancel) AddOkCancelButtons(0, nullptr, nullptr, nullptr);
    (new YSideLayout(this, psw::kBottomSide))->Add(*customPanel);
}

YString YPathSelectionWindow::GetChosenPath() const {
    return tree->GetItemPath(tree->GetCurrentNode() ? tree->GetCurrentNode() : tree->GetRootNode());
}

bool YPathSelectionWindow::WriteWindowState(YXMLItem& element) {
    YControl::WriteWindowState(element);
    YAttributeAccess::SetText(element, "Root", tree->GetItemPath(tree->GetRootNode()));
    YAttributeAccess::SetText(element, "Path", GetChosenPath());
    return true;
}

void YPathSelectionWindow::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    if (!tree->Has(YControlFlag::EnableSaveState)) return;
    if (const YVariant* root = YAttributeAccess::Find(element, "Root"); root && !rootGiven)
        tree->SetRoot(root->GetString(), false, false);
    if (const YVariant* path = YAttributeAccess::Find(element, "Path")) {
        tree->SelectFullPath(path->GetString(), false);
        tree->Clear(YControlFlag::EnableSaveState);
    }
}

std::unique_ptr<YPathSelectionWindow> OpenPathSelectionWindow(YControl& parent, const YString& id,
                                                              const YString& title, const YString& rootPath,
                                                              bool withOkCancel) {
    YControl* owner = parent.GetRoot();
    if (owner && owner->Has(YControlFlag::ContextRecord)) owner = nullptr;
    auto window = std::make_unique<YPathSelectionWindow>(
        psw::ContextOf(parent), YString::Static("Directory_").Append(id), rootPath, withOkCancel);
    window->OpenWindow(owner, title, false, {}, {}, false);
    return window;
}

YPathSelector::YPathSelector(YControl* parent, const YString& controlId, const YString& root)
    : YPanel(parent, controlId, false), rootPath(root) {
    constexpr bool kKeyboardButton = true;
    field = new YEdit(this, YString::Static("path"), YString(), kKeyboardButton);
    field->Set(YControlFlag::UseParentHelp);
    SetClientLayoutControl(field);
    field->controlEvents[kChangeEvent].ConnectEvent(&controlEvents[kChangeEvent]);
    YLabelRef caption(YString(), psw::kSingleLineText);
    YLabelContent::WritableOf(caption).SetIcon(psw::kSearchIcon);
    selectButton =
        YButton::ConstructWithHandler(this, YString::Static("select"), caption,
                                      std::make_shared<std::function<void()>>([this] { OnSelect(); }));
    selectButton->Set(YControlFlag::UseParentHelp);
    selectButton->layoutRatio.x = 0;
    selectButton->minimalClientSize.x = 50;
    (new YSideLayout(this, psw::kRightSide))->Add(*selectButton);
}

YPathSelector::~YPathSelector() = default;

YString YPathSelector::GetText() const {
    return field->GetText();
}

void YPathSelector::SetText(const YString& text) {
    field->SetText(text);
}

void YPathSelector::OnSelect() {
    auto window = OpenPathSelectionWindow(*this, id, YString::Static("Select path"), rootPath, true);
    YDirectoryTree& tree = window->GetTree();
    // The field's folder wins over the one the window remembers.
    tree.Clear(YControlFlag::EnableSaveState);
    tree.SelectFullPath(YFile::CombinePath(rootPath, field->GetText()), false);
    tree.Clear(YControlFlag::EnableSaveState);
    if (window->ShowModal() != 1) return;
    const YString chosen = window->GetChosenPath();
    field->SetText(rootPath.IsEmpty() ? chosen : YFile::GetRelativePath(chosen, rootPath));
    controlEvents[kChangeEvent].Post(YControlRecord{nullptr, this, nullptr});
}

void YPathSelector::RestoreWindowState(YXMLItem& element) {
    YControl::RestoreWindowState(element);
    YControlRecord record{nullptr, this, nullptr};
    controlEvents[kStateEvent].ExecuteImmediately(record);
}
