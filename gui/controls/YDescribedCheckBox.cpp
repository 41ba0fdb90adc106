#include "gui/controls/YDescribedCheckBox.h"

#include "core/YFormatter.h"
#include "core/YLabelRef.h"
#include "graphics/YLabelContent.h"

YCheckBox* ConstructDescribedCheckBox(YControl* parent, const YString& id, const YString& title,
                                      const YString& description, const YValueLink<int8_t>& state) {
    auto* box = new YCheckBox(parent, id, YLabelRef(YString(), 24), state);
    YFormatter markup(YString("<b>{0}</b><p>{1}"));
    markup.AddText(title).AddText(description);
    YLabelRef label(YString(), 24);
    // A document of paragraphs, whatever the label's single-line format.
    YLabelContent::WritableOf(label).SetRichTextDocument(
        YLabelContent::MakeRichText(markup.GetResult(), false));
    box->SetLabel(label);
    // The document keeps the label's full width, centred at its own height.
    YLabelContent::WritableOf(*box->GetLabelRef()).alignment = 1;
    // No hover look: over a whole paragraph it would light up each block of
    // an option list the pointer passes; a click still repaints the box.
    box->Clear(YControlFlag::RepaintOnPress);
    return box;
}
