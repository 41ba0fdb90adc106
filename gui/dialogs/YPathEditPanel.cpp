#include "gui/dialogs/YPathEditPanel.h"

#include <functional>
#include <memory>

#include "core/YLabelRef.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YEdit.h"
#include "gui/dialogs/YFileSelectionWindow.h"
#include "gui/layouts/YObjectLayout.h"
#include "runtime/YFile.h"

namespace YPathEditPanelDetail {

constexpr int32_t kRightSide = 1;
constexpr uint8_t kSingleLineText = 24;

} // namespace YPathEditPanelDetail

YPathEditPanel::YPathEditPanel(YControl* parent, const YString& controlId, const YString& folder)
    : YPanel(parent, controlId, false), baseFolder(folder) {
    namespace d = YPathEditPanelDetail;
    edit = new YEdit(this, YString::Static("path"), YString());
    edit->controlEvents[kChangeEvent].ConnectHandler(this, &YPathEditPanel::OnEditChanged);
    select = YButton::ConstructWithHandler(this, YString::Static("select"),
                                           YLabelRef(YString::Static("..."), d::kSingleLineText),
                                           std::make_shared<std::function<void()>>([this] { ChooseFile(); }));
    select->layoutRatio = {0, 0};
    auto* side = new YSideLayout(this, d::kRightSide);
    side->Add(*select);
    SetClientLayoutControl(edit);
}

YPathEditPanel::~YPathEditPanel() = default;

bool YPathEditPanel::ChooseFile() {
    auto window = OpenFileDialogWindow(*this, YString::Static("PathEdit"), 0, YString::Static("Select file"),
                                       nullptr, baseFolder, 62);
    if (window->ShowModal() != 1) return false;
    const YString chosen = window->GetChosenPath();
    window.reset();
    if (chosen.IsEmpty()) return false;
    edit->SetText(baseFolder.IsEmpty() ? chosen : YFile::GetRelativePath(chosen, baseFolder));
    OnChanged();
    return true;
}

void YPathEditPanel::OnEditChanged(YControlRecord*) {
    OnChanged();
}
