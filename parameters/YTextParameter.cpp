/*
 * Holds a text with its default and moves it to and from a store. Loading goes through
 * SetValueText, so a loaded text that differs reaches the change handler, while SetupText assigns
 * the fields directly and calls no handler.
 */
#include "parameters/YTextParameter.h"

#include "core/YHashedString.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

void YTextParameter::SetupText(YTextParameter& parameter, YParameterOwner* owner, const YString& name,
                               const YString& shortName, const YString& helpText, const YString& value) {
    parameter.SetNames(owner, name, shortName, helpText);
    parameter.defaultText = value;
    parameter.text = value;
}

void YTextParameter::SetValueText(const YString& newText) {
    if (newText == text) return;
    text = newText;
    if (changed) changed(text);
}

void YTextParameter::StoreSettings(YXMLStore& store, bool force) {
    if (!JoinsStore(store)) return;
    YHashedString key;
    key.Assign(GetStoreKeyFor(store, force));
    if (store.IsWriting()) {
        if (!force && text == defaultText) return;
        YVariant value;
        value.SetText(text);
        store.item->SetAttribute(key, value);
        return;
    }
    // GetAttribute takes no key, so it relies on the HasAttribute call just before it.
    SetValueText(store.item->HasAttribute(key) ? store.item->GetAttribute().GetString() : defaultText);
}
