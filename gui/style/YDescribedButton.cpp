#include "gui/style/YDescribedButton.h"

#include <memory>

#include "core/YFormatter.h"
#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"
#include "gui/richtext/YRichTextDocument.h"

YButton* ConstructDescribedButton(YControl* parent, const YString& id, const YString& title,
                                  const YString& description, YButton::Action action) {
    YButton* button = YButton::ConstructWithHandler(parent, id, YLabelRef(YString(), 24), std::move(action));
    YFormatter markup(YString("<p><b>{0}</b><p>{1}"));
    markup.AddText(title).AddText(description);
    auto document = std::make_unique<YRichTextDocument>();
    document->SetText(markup.GetResult());
    YLabelRef label(YString(), 24);
    YLabelContent::WritableOf(label).SetRichTextDocument(std::move(document));
    button->SetLabel(label);
    // As a described check box: the document keeps the label's full width,
    // and no hover look lights up the whole paragraph.
    YLabelContent::WritableOf(*button->GetLabelRef()).alignment = 1;
    button->Clear(YControlFlag::RepaintOnPress);
    return button;
}
