#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/YLabelRef.h"
#include "core/YString.h"
#include "plugin/midi/YLabelListValue.h"
#include "plugin/midi/YValueTextExpressions.h"

class YMultiParameter;
class YParameterLink;

// A multiparameter's face in hosts and the editor: its name, group and
// help, how its value is shown and typed ("ValueMode"), and the items of
// the editor's discrete controls. Reads its multiparameter (kind, steps,
// banks, first link) and keeps its own settings.
// Threads: set up and loaded on the UI thread; texts on the UI thread and
// the host's text thread.
class YMultiParameterTexts {
public:
    enum ValueMode : int32_t {
        kPercents = 0,
        kSignedPercents = 1,
        kByFirstParameter = 2,
        kByBankName = 3,
        kByBankNamesWithPercents = 4,
        kByBankNameInterpolated = 5,
        kByBankNameInterpolatedLog = 6,
        kByBankNumber = 7,
        kByBankNumberAndName = 8,
        kExpression = 9
    };
    // The extra panel of the value-entry dialog that fits the unit of the
    // value text: a time ("ms") gets note-length entry, a frequency ("kHz",
    // or "Hz" from 20 on) a keyboard.
    enum class ValueEntryPanel { kNone, kTime, kPiano };

    explicit YMultiParameterTexts(YMultiParameter& multi) : multi(multi) {}
    YMultiParameterTexts(const YMultiParameterTexts&) = delete;
    YMultiParameterTexts& operator=(const YMultiParameterTexts&) = delete;

    // No name, group or info; percentages, nothing shown as "Off".
    void Reset();

    // --- Names ---
    const YString& GetName() const noexcept;
    void SetName(const YString& text);
    const YString& GetGroup() const noexcept { return group; }
    void SetGroup(const YString& text) { group = text; }
    const YString& GetInfo() const noexcept { return info; }
    void SetInfo(const YString& text) { info = text; }
    // full: "Group -> Name" (or "Name"); short: "Name (Group)", empty for a
    // name hidden from lists ('*' first).
    YString GetGroupedName(bool full) const;
    // "Info": a '#' names a registry text; without markup line feeds become
    // "<p>"; the order modes keep only the part from the first '<'.
    YString GetHelpText() const;

    // --- Value texts ---
    int32_t GetValueMode() const noexcept { return valueMode; }
    void SetValueMode(int32_t mode) noexcept { valueMode = mode; }
    // Which ends show "Off": the minimum, the maximum, the origin.
    bool IsMinOff() const noexcept { return minIsOff; }
    void SetMinIsOff(bool on) noexcept { minIsOff = on; }
    bool IsMaxOff() const noexcept { return maxIsOff; }
    void SetMaxIsOff(bool on) noexcept { maxIsOff = on; }
    bool IsOriginOff() const noexcept { return originIsOff; }
    void SetOriginIsOff(bool on) noexcept { originIsOff = on; }
    // The "Expression" mode's value-to-text and text-to-value expressions.
    const YString& GetExpression() const noexcept { return vmExpression; }
    void SetExpression(const YString& text) { vmExpression = text; }
    const YString& GetExpressionToValue() const noexcept { return vmExpressionToValue; }
    void SetExpressionToValue(const YString& text) { vmExpressionToValue = text; }
    // The text of the normalized value x; a text request that comes back to
    // this multiparameter through a link gets the plain percentage.
    YString GetValueText(double x) const;
    // The normalized value of a typed text (not clamped except by a reverse
    // expression or the bank modes); 0 when it comes back here through a link.
    double TextToNormalized(const YString& text) const;
    // x through the first link's shape and range, clamped (Banks: x); never
    // its expression.
    double MapByFirstLink(double x) const;

    // --- What the editor's controls show. UI thread ---
    // Switch and Trigger: 2; Banks shown as a list: the banks (one more
    // with cyclic mode); otherwise "Step count" from 3 on, else 0.
    int32_t GetValueStepCount() const;
    ValueEntryPanel GetValueEntryPanel() const;
    // False for Switch and Trigger and for Banks shown as a list.
    bool IsContinuous() const;
    // Fills an empty label list with the items of a discrete control (the
    // texts of the steps, or of the banks) and makes value the control's
    // value over it; a list that is not empty is left as it is.
    YLabelListValue* BuildItemList(std::vector<YLabelRef>& labels,
                                   std::unique_ptr<YLabelListValue>& value) const;

private:
    YString GetBankText(double x, bool quantised) const;
    double BankTextToNormalized(const YString& text, bool& found) const;
    YValueTextExpressions& GetValueTextExpressions() const;

    YMultiParameter& multi;
    YString group, info;
    int32_t valueMode = kPercents;
    bool minIsOff = false, maxIsOff = false, originIsOff = false;
    YString vmExpression, vmExpressionToValue;
    // Set while a value text is made or read, to end loops through links.
    mutable std::atomic<int32_t> formattingText{0};
    mutable std::atomic<int32_t> parsingText{0};
    // Made by the first text of the "Expression" mode, under its guard.
    mutable std::unique_ptr<YValueTextExpressions> valueTextExpressions;
    mutable std::mutex valueTextExpressionsGuard;
};
