#include "gui/controls/YDescribedButton.h"

#include "core/YFormatter.h"
#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"

YButton* ConstructDescribedButton(YControl* parent, const YString& id, const YString& title,
                                  const YString& description, YButton::Action action) {
    YButton* button = YButton::ConstructWithHandler(parent, id, YLabelRef(YString(), 24), std::move(action));
    YFormatter markup(YString("<p><b>{0}</b><p>{1}"));
    markup.AddText(title).AddText(description);
    YLabelRef label(YString(), 24);
    // A document of paragraphs, whatever the label's single-line format.
    YLabelContent::WritableOf(label).SetRichTextDocument(
        YLabelContent::MakeRichText(markup.GetResult(), false));
    button->SetLabel(label);
    // As a described check box: the document keeps the label's full width,
    // and no hover look lights up the whole paragraph.
    YLabelContent::WritableOf(*button->GetLabelRef()).alignment = 1;
    button->Clear(YControlFlag::RepaintOnPress);
    return button;
}
