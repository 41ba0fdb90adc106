#pragma once
#include <cstdint>
#include <functional>

#include "core/YString.h"
#include "parameters/YParameter.h"

// A parameter whose value is a text (kind 6): stored under its key as a text
// attribute, left out of the store while it equals its default text. Its
// normalized position means nothing; hosts see the text itself.
// Threads: the text is set, read and stored on the UI thread only; the
// change handler runs there too, after the text changed.
class YTextParameter : public YParameter {
public:
    static constexpr int32_t kKindText = 6;

    YTextParameter() = default;

    // Names and registers the parameter (an empty short name takes the
    // name); the text and the default become value.
    static void SetupText(YTextParameter& parameter, YParameterOwner* owner, const YString& name,
                          const YString& shortName, const YString& helpText, const YString& value);

    const YString& GetValueText() const noexcept { return text; }
    // Calls the change handler when the text differs from the old one.
    void SetValueText(const YString& newText);
    // Called with the new text after every change.
    void SetChangeHandler(std::function<void(const YString&)> handler) { changed = std::move(handler); }

    int32_t GetKind() const override { return kKindText; }
    YString GetText() const override { return text; }
    YString NormalizedToText(double) const override { return GetText(); }
    double TextToNormalized(const YString&) const override { return 0; }
    double GetDefaultNormalized() const override { return 0; }
    // A text attribute; a missing one loads the default text.
    void StoreSettings(YXMLStore& store, bool force) override;

private:
    YString text;
    YString defaultText;
    std::function<void(const YString&)> changed;
};
