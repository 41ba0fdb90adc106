/*
 * Turns values into text and typed text into values by means of expressions that are parsed once
 * and kept. Compiling splits a template into static text and a list of fields; formatting
 * evaluates the fields and inserts their results into a copy of that text. Both directions share
 * one variable context, so x and SR are set just before evaluation, under the mutex.
 */
#include "plugin/midi/YValueTextExpressions.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "core/YValueText.h"

namespace {

// The order is tied to FormatField: a keyword's index plus 1 is its case number, so "percents" is
// 1 and "noteandcents" is 9.
const char* const kFormatKeywords[] = {"percents",  "volume", "panorama", "time",        "phase",
                                       "frequency", "note",   "cents",    "noteandcents"};

bool SameText(const YString& a, const YString& b) {
    return a.Length() == b.Length() && a.CompareNoCase(0, b, 0, a.Length()) == 0;
}

int32_t FindFrom(const YString& text, char16_t c, int32_t start) {
    for (int32_t i = std::max(0, start); i < text.Length(); ++i)
        if (text[i] == c) return i;
    return -1;
}

// "digits or '-' only": the decimals, else -1.
int32_t ParseDigits(const YString& format) {
    if (format.IsEmpty()) return -1;
    for (int32_t i = 0; i < format.Length(); ++i)
        if (!((format[i] >= u'0' && format[i] <= u'9') || format[i] == u'-')) return -1;
    int32_t i = 0;
    bool negative = false;
    if (format[0] == u'-') {
        negative = true;
        i = 1;
    }
    // Capping at 1000 in each step keeps a long digit string from overflowing. The result is then
    // limited to 0..10: "12" gives 10, "-3" gives 0, and "1-2" stops at the second character and
    // gives 1.
    int32_t number = 0;
    for (; i < format.Length() && format[i] >= u'0' && format[i] <= u'9'; ++i)
        number = std::min(1000, number * 10 + (format[i] - u'0'));
    return std::clamp(negative ? -number : number, 0, 10);
}

} // namespace

// The variables must exist before any expression is parsed against this context; the returned
// pointers are how later calls set their values.
YValueTextExpressions::YValueTextExpressions() {
    x = variables.AddVariable(YString("x"), 0);
    sampleRateVariable = variables.AddVariable(YString("SR"), 0);
}

void YValueTextExpressions::Compile(const YString& templateText) {
    // The template is recorded before parsing, so one that fails is not parsed again on every
    // call. The caller holds the mutex.
    cachedTemplate = templateText;
    compiled = true;
    fields.clear();
    YString work = templateText;
    try {
        int32_t from = 0;
        for (int32_t open = FindFrom(work, u'{', from); open >= 0; open = FindFrom(work, u'{', from)) {
            const int32_t close = FindFrom(work, u'}', open + 1);
            if (close < 0) ThrowYException(YString("Missing '}'"));
            const YString inside = work.Mid(open + 1, close - open - 1);
            work.Delete(open, close - open + 1);
            const int32_t semicolon = FindFrom(inside, u';', 0);
            const YString expressionText = semicolon < 0 ? inside : inside.Mid(0, semicolon);
            YString format =
                semicolon < 0 ? YString() : inside.Mid(semicolon + 1, inside.Length() - semicolon - 1);
            format.TrimLeft();
            format.TrimRight();
            Field field;
            field.expression = YExpressionParser::Parse(expressionText, variables);
            // The field has just been cut out of work, so open is its place in the static text:
            // "a{x}b{SR}c" leaves "abc" with positions 1 and 2.
            field.position = open;
            const int32_t digits = ParseDigits(format);
            if (digits >= 0) {
                field.digits = digits;
            } else {
                // An empty or unknown format matches no keyword and leaves kind 0 with 2 decimals.
                for (int32_t k = 0; k < int32_t(std::size(kFormatKeywords)); ++k)
                    if (SameText(format, YString::ConstructAnsi(kFormatKeywords[k]))) field.kind = k + 1;
            }
            fields.push_back(std::move(field));
            // The text after the removed field has moved up to open, so the search resumes there
            // and also finds a field that followed directly.
            from = open;
        }
        // Inserting from the back also keeps neighbours in order: in "{x}{SR}" both positions are
        // 0, SR goes in first and x lands before it.
        std::reverse(fields.begin(), fields.end());
        staticText = work;
    } catch (const YException& fault) {
        staticText = fault.GetMessage();
        // Fields parsed before the fault are dropped, so that FormatValue returns the message
        // alone.
        fields.clear();
    }
}

YString YValueTextExpressions::FormatField(const Field& field, double w) {
    switch (field.kind) {
    case 1:
        return FormatPercent(w);
    case 2:
        return FormatDecibels(w);
    case 3:
        return FormatPanning(w);
    case 4:
        return FormatTimeValue(w);
    case 5:
        return FormatPhase(w);
    case 6:
        return FormatFrequency(w);
    case 7:
        return FormatFrequencyAsNote(std::max(w, 1.0));
    case 8:
        return FormatCents(std::max(w, 1.0));
    case 9:
        return FormatFrequencyAsNoteCents(std::max(w, 1.0));
    default:
        return YString::FromReal(w, field.digits);
    }
}

YString YValueTextExpressions::FormatValue(const YString& templateText, double value, double sampleRate) {
    std::lock_guard<std::mutex> hold(guard);
    if (!compiled || !SameText(templateText, cachedTemplate)) Compile(templateText);
    if (fields.empty()) return staticText;
    *x = value;
    *sampleRateVariable = sampleRate;
    YString text = staticText;
    for (const Field& field : fields) {
        const YString formatted = FormatField(field, field.expression->Evaluate(variables));
        if (field.position >= text.Length()) {
            text.Append(formatted);
        } else {
            YString joined = text.Mid(0, field.position);
            joined.Append(formatted).Append(text.Mid(field.position, text.Length() - field.position));
            text = joined;
        }
    }
    return text;
}

double YValueTextExpressions::ParseValue(const YString& reverseText, const YString& text, double sampleRate) {
    std::lock_guard<std::mutex> hold(guard);
    if (!reverseCompiled || !SameText(reverseText, cachedReverse)) {
        cachedReverse = reverseText;
        reverseCompiled = true;
        reverse.reset();
        try {
            if (!reverseText.IsEmpty()) reverse = YExpressionParser::Parse(reverseText, variables);
        } catch (const YException&) {
            // Typed text is then read as a plain number.
        }
    }
    if (!reverse) return text.ToReal();
    *x = text.ToReal();
    *sampleRateVariable = sampleRate;
    const double result = reverse->Evaluate(variables);
    // The finite test comes first because std::clamp would pass a NaN through. With "x/100", a
    // typed 50 gives 0.5 and 150 gives 1.
    return std::isfinite(result) ? std::clamp(result, 0.0, 1.0) : 0.0;
}
