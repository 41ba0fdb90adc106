/*
 * Each method runs its event at once with a record on its own stack, so handlers finish before it
 * returns and must not keep the record's address.
 */
#include "gui/controls/YEventStatic.h"

YEventStatic::YEventStatic(YControl* parent, const YString& controlId)
    : YEventStatic(parent, controlId, YLabelRef(nullptr)) {}

YEventStatic::YEventStatic(YControl* parent, const YString& controlId, const YLabelRef& text)
    : YStaticBase(parent, controlId, text) {}

void YEventStatic::ExpandAndEnable() {
    // The base goes first, so enable handlers run after its work is done.
    YControl::ExpandAndEnable();
    YControlRecord record{nullptr, this, nullptr};
    enableEvent.ExecuteImmediately(record);
}

void YEventStatic::AddManualSubPages(YManualGenerator& generator) {
    YManualEventRecord record{nullptr, this, nullptr, &generator};
    manualEvent.ExecuteImmediately(record);
}

bool YEventStatic::FireEvent(int64_t value) {
    YValueRecord record{nullptr, this, nullptr, value};
    return valueEvent.ExecuteImmediately(record);
}
