// The multiparameter's face in hosts and the editor: the value parameter's
// step count, names and help text, and the items of discrete controls.
#include <algorithm>
#include <cmath>

#include "core/YValueText.h"
#include "io/module/YGlobalRegistry.h"
#include "plugin/core/YAudioPlugin.h"
#include "plugin/midi/YMultiParameter.h"
#include "plugin/midi/YMultiParameterTexts.h"

namespace {

// Plain labels: single line, vertically centred, left.
constexpr uint8_t kPlainLabel = 24;
// The editor modes that show banks as a list: check-boxes, switchers, selectors.
constexpr int32_t kFirstListMode = 9;
constexpr int32_t kLastListMode = 15;
// "Order" and "Order big": the help text follows the order items.
constexpr int32_t kOrderMode = 31;
constexpr int32_t kOrderBigMode = 32;
// "By bank number".
constexpr int32_t kBankNumberValueMode = 7;

int32_t FindChar(const YString& text, char16_t c) {
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == c) return i;
    return -1;
}

} // namespace

// A cyclic bank list has one step more than banks because its top position is the first bank
// again: 4 cyclic banks give 5 steps at 0, 0.25, 0.5, 0.75 and 1.
int32_t YMultiParameterTexts::GetValueStepCount() const {
    const int32_t mode = multi.GetMode();
    const YMultiParameterBanks& banks = multi.Banks();
    if (mode == YMultiParameter::kSwitch || mode == YMultiParameter::kTrigger) return 2;
    const int32_t editorMode = multi.GetPresentation().editorMode;
    if (mode == YMultiParameter::kBanks && editorMode >= kFirstListMode && editorMode <= kLastListMode)
        return banks.IsCyclic() ? banks.GetCount() + 1 : banks.GetCount();
    const int32_t steps = multi.Controls().GetStepCountParameter().GetValue();
    // A step count of 2 reports 0 here although GetValueText already rounds to two steps, so a
    // caller must not read 0 as "no rounding".
    return steps >= 3 ? steps : 0;
}

YString YMultiParameterTexts::GetGroupedName(bool full) const {
    const YString& name = multi.name;
    if (name.IsEmpty()) return YString();
    if (full) {
        if (group.IsEmpty()) return name;
        YString text = group;
        return text.Append(YString(" -> ")).Append(name);
    }
    // Only the short form hides a starred name; the full form above returns it with its star.
    if (name[0] == u'*') return YString();
    YString text = name;
    if (!group.IsEmpty()) text.Append(YString(" (")).Append(group).Append(YString(")"));
    return text;
}

YString YMultiParameterTexts::GetHelpText() const {
    YString text = info;
    if (multi.GetPresentation().editorMode == kOrderMode ||
        multi.GetPresentation().editorMode == kOrderBigMode) {
        // An order text such as "2,1,3<p>Tip" becomes "<p>Tip", and one without markup gives no
        // help at all. What is left starts with '<', so the registry lookup below does not apply
        // to the order modes.
        const int32_t at = FindChar(text, u'<');
        if (at < 0) return YString();
        text = text.Mid(at, text.Length() - at);
    }
    if (text.Length() > 0 && text[0] == u'#')
        text = YGlobalRegistry::Get().GetExpandedText(text.Mid(1, text.Length() - 1));
    // The test comes after the registry lookup, so an expanded text is checked for markup too.
    // Both brackets must occur, in whatever order; a lone '<' still has its line feeds replaced.
    if (FindChar(text, u'<') >= 0 && FindChar(text, u'>') >= 0) return text;
    text.ReplaceCharWithText(u'\n', YString("<p>"));
    return text;
}

YMultiParameterTexts::ValueEntryPanel YMultiParameterTexts::GetValueEntryPanel() const {
    // The panel follows the text of the current value, so it can change as the value moves, for
    // example when a unit switches from Hz to kHz. The unit is what follows the last space; a text
    // without a space gets no panel.
    const YString text = GetValueText(multi.GetValueParameter().GetValueNormalized());
    int32_t space = -1;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == u' ') space = i;
    if (space < 0) return ValueEntryPanel::kNone;
    const YString unit = text.Mid(space + 1, text.Length() - space - 1);
    auto is = [&](const char* word) {
        const YString w = YString::ConstructAnsi(word);
        return unit.Length() == w.Length() && unit.CompareNoCase(0, w, 0, w.Length()) == 0;
    };
    // The length test asks for at least one character before " ms", which is three characters by
    // itself.
    if (text.Length() > 3 && is("ms")) return ValueEntryPanel::kTime;
    if (unit == YString("kHz")) return ValueEntryPanel::kPiano;
    if (unit == YString("Hz")) {
        // The integer at the start: an optional '-' and decimal digits.
        int32_t i = 0, number = 0;
        const bool negative = text.Length() > 0 && text[0] == u'-';
        if (negative) i = 1;
        // The cap keeps a long run of digits from overflowing: the largest intermediate result is
        // 10000009. Reading stops at the decimal point, so "19.9 Hz" counts as 19 and gets no
        // keyboard, while "20 Hz" does.
        for (; i < text.Length() && text[i] >= u'0' && text[i] <= u'9'; ++i)
            number = std::min(1000000, number * 10 + (text[i] - u'0'));
        if ((negative ? -number : number) > 19) return ValueEntryPanel::kPiano;
    }
    return ValueEntryPanel::kNone;
}

// The same mode tests as in GetValueStepCount, and the two must change together. A step count of 3
// or more does not matter here: such a control still counts as continuous.
bool YMultiParameterTexts::IsContinuous() const {
    const int32_t mode = multi.GetMode();
    if (mode == YMultiParameter::kSwitch || mode == YMultiParameter::kTrigger) return false;
    const int32_t editorMode = multi.GetPresentation().editorMode;
    return !(mode == YMultiParameter::kBanks && editorMode >= kFirstListMode && editorMode <= kLastListMode);
}

YLabelListValue* YMultiParameterTexts::BuildItemList(std::vector<YLabelRef>& labels,
                                                     std::unique_ptr<YLabelListValue>& listValue) const {
    const YMultiParameterBanks& banks = multi.Banks();
    // A filled list marks the work as done, so the caller must clear the labels to have texts,
    // current index and default index made again.
    if (!labels.empty()) return listValue.get();
    YMultiValueParameter& parameter = multi.GetValueParameter();
    double current = parameter.GetValueNormalized();
    const int32_t valueSteps = GetValueStepCount();
    // Snaps to the nearest step before an index is derived: with 5 steps, 0.3 becomes rint(1.2) /
    // 4 = 0.25. The test for 3 or more also keeps the divisor above zero.
    if (valueSteps >= 3) current = std::rint(current * (valueSteps - 1)) / (valueSteps - 1);
    // A stored default is not clamped: it is held to 0..1 here, before it
    // becomes an index.
    const double stored = parameter.Member().GetDefault();
    const double defaultValue = std::isfinite(stored) ? std::clamp(stored, 0.0, 1.0) : 0.0;
    int32_t currentIndex = 0, defaultIndex = 0;
    if (multi.GetMode() != YMultiParameter::kBanks) {
        int32_t n = multi.Controls().GetStepCountParameter().GetValue();
        // Without a real step count the list has two items, the texts of 0 and 1. This also keeps
        // n - 1 from being zero in the divisions below.
        if (n < 3) n = 2;
        for (int32_t i = 0; i < n; ++i) labels.emplace_back(GetValueText(double(i) / (n - 1)), kPlainLabel);
        currentIndex = int32_t(std::rint(current * (n - 1)));
        defaultIndex = int32_t(std::rint((n - 1) * defaultValue));
    } else {
        for (int32_t i = 0; i < banks.GetCount(); ++i) {
            YString text;
            if (valueMode == kBankNumberValueMode) {
                text = YString::FromInteger(i + 1, 10, 0, u' ');
            } else {
                // The first list of names wins and the second fills in where its entry is empty.
                // Each index is checked against its own list, since either may be shorter than the
                // bank count.
                text =
                    size_t(i) < banks.GetNameChecks().size() ? banks.GetNameChecks()[size_t(i)] : YString();
                if (text.IsEmpty() && size_t(i) < banks.GetNames().size()) text = banks.GetNames()[size_t(i)];
                // Markup is shown as its text until the editor draws rich text.
                if (text.Length() > 0 && text[0] == u'~') text = text.Mid(1, text.Length() - 1);
            }
            labels.emplace_back(text, kPlainLabel);
        }
        const int32_t span = banks.IsCyclic() ? banks.GetCount() : banks.GetCount() - 1;
        // The remainder folds the top of a cyclic list onto the first bank: with 4 cyclic banks,
        // 1.0 gives 4 % 4 = 0. The count test avoids a remainder by zero when there are no banks.
        currentIndex = banks.GetCount() > 0 ? int32_t(std::lrint(span * current)) % banks.GetCount() : 0;
        defaultIndex = int32_t(std::rint((banks.GetCount() - 1) * defaultValue));
    }
    // The value is given the address of the caller's vector, so labels must stay in place for as
    // long as the value uses it.
    listValue = std::make_unique<YLabelListValue>(&labels, currentIndex, defaultIndex);
    return listValue.get();
}

// --- Value texts ---

namespace {

// The tolerance for the "Off" positions, for ending the bisection and for matching bank segments;
// it is also the smallest number the logarithmic modes work with.
constexpr double kTextEpsilon = 1e-10;

// Sets a re-entrancy flag for a scope; Entered is false when it was set already.
class TextGuard {
public:
    explicit TextGuard(std::atomic<int32_t>& flag) noexcept : flag(flag) {
        int32_t expected = 0;
        // Test and set are one atomic step because the UI thread and the host's text thread can
        // arrive together; just one of them enters.
        entered = flag.compare_exchange_strong(expected, 1);
    }
    TextGuard(const TextGuard&) = delete;
    TextGuard& operator=(const TextGuard&) = delete;
    ~TextGuard() {
        // An inner guard that found the flag set must leave it alone, or the outer call would lose
        // its protection while still running.
        if (entered) flag.store(0);
    }
    bool Entered() const noexcept { return entered; }

private:
    std::atomic<int32_t>& flag;
    bool entered = false;
};

bool IsNumberStart(const YString& text) {
    return text.Length() > 0 && ((text[0] >= u'0' && text[0] <= u'9') || text[0] == u'-' || text[0] == u'+');
}

bool IsAsciiWordChar(char16_t c) {
    // Other characters, accented letters included, end a word when ScoreTextMatch splits a name.
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

char16_t FoldUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
}

// The length of the longest prefix of the word at start (length characters)
// that occurs somewhere in text, letters folded to upper case.
int32_t LongestPrefixInText(const YString& candidate, int32_t start, const YString& text, int32_t length) {
    // Tries each position of the text and keeps the longest run: the word "Sine" against the text
    // "a sin" gives 3.
    int32_t best = 0;
    for (int32_t at = 0; at < text.Length(); ++at) {
        int32_t k = 0;
        while (k < length && at + k < text.Length() &&
               FoldUpper(candidate[start + k]) == FoldUpper(text[at + k]))
            ++k;
        best = std::max(best, k);
    }
    return best;
}

int32_t CountOccurrences(const YString& haystack, const YString& needle) {
    if (needle.IsEmpty()) return 0;
    int32_t count = 0;
    // The search resumes one character after a hit, so overlapping hits count: "aa" occurs twice
    // in "aaa".
    for (int32_t at = haystack.FindNoCase(needle, 0); at >= 0; at = haystack.FindNoCase(needle, at + 1))
        ++count;
    return count;
}

// How well a typed text matches a candidate (a bank name): whole
// occurrences either way count most, else the prefixes of its words.
int32_t ScoreTextMatch(const YString& candidate, const YString& text) {
    // For the text "saw", the name "Saw" scores (3 + 3) * 1000 - 6 = 5994 and "Saw wide" scores 3
    // * 1000 - 11 = 2989. Taking off the lengths lets the shorter of two otherwise equal names
    // win.
    const int32_t score = CountOccurrences(candidate, text) * text.Length() +
                          CountOccurrences(text, candidate) * candidate.Length();
    if (score > 0) return score * 1000 - (candidate.Length() + text.Length());
    // Reached when neither string contains the other. The text "lp" still scores 2 for "Low pass",
    // one letter from each word.
    int32_t sum = 0;
    for (int32_t i = 0; i < candidate.Length();) {
        if (!IsAsciiWordChar(candidate[i])) {
            ++i;
            continue;
        }
        int32_t end = i;
        while (end < candidate.Length() && IsAsciiWordChar(candidate[end])) ++end;
        sum += LongestPrefixInText(candidate, i, text, end - i);
        i = end;
    }
    return sum;
}

// The x in lo..hi with map(x) near y, for rising and falling maps.
template <typename Map> double Bisect(Map&& map, double y, double lo, double hi) {
    double mapLo = map(lo);
    while (std::fabs(mapLo - y) > kTextEpsilon && lo < hi - kTextEpsilon) {
        const double mid = (lo + hi) / 2;
        const double m = map(mid);
        // Both comparisons ask on which side of y a point lies, so equal answers mean mid is on
        // the same side as lo and lo may move up, whichever way the map runs. The interval halves
        // each time, so 0 to 1 takes at most about 34 rounds.
        if ((y < m) == (y <= mapLo)) {
            lo = mid;
            mapLo = m;
        } else {
            hi = mid;
        }
    }
    return lo;
}

YString Decimal(int64_t number) {
    return YString::FromInteger(number, 10, 0, u' ');
}

} // namespace

double YMultiParameterTexts::MapByFirstLink(double x) const {
    if (multi.GetMode() == YMultiParameter::kBanks) return x;
    YParameterLink* first = multi.GetParameterLink(0);
    if (!first) return x;
    const double shaped = first->ApplyShape(x);
    // The shaped value is spread from 0..1 to -1..1 for MapRange, so 0.25 goes in as -0.5.
    return std::clamp(first->MapRange(2 * shaped - 1, first), 0.0, 1.0);
}

YValueTextExpressions& YMultiParameterTexts::GetValueTextExpressions() const {
    // The mutex covers the creation only. The reference stays valid after it is released because
    // the object, once made, is not replaced while this one lives; Reset leaves it alone too.
    std::lock_guard<std::mutex> hold(valueTextExpressionsGuard);
    if (!valueTextExpressions) valueTextExpressions = std::make_unique<YValueTextExpressions>();
    return *valueTextExpressions;
}

YString YMultiParameterTexts::GetBankText(double x, bool quantised) const {
    const YMultiParameterBanks& banks = multi.Banks();
    const int32_t span = banks.GetSpan();
    // At least 1, so that the clamp to 0..count - 1 below has a valid range even without banks.
    const int32_t count = std::max(1, banks.GetCount());
    // A value that is not finite must be replaced before the casts to int32_t, whose result would
    // be undefined for it.
    x = std::isfinite(x) ? std::clamp(x, 0.0, 1.0) : 0.0;
    auto nearestName = [&] { return banks.GetName(std::max(0, int32_t(std::rint(x * span)))); };
    switch (valueMode) {
    case kByBankName:
        return nearestName();
    case kByBankNamesWithPercents: {
        const double o = x * span;
        int32_t t = int32_t(o);
        double f = o - t;
        // Just below a bank the text rolls over to that bank: o = 1.9995 becomes t = 2 and f = 0
        // and shows the plain name instead of "0%" and "100%".
        if (f > 0.999) {
            ++t;
            f = 0;
        }
        const YString first = t < 0 ? YString() : banks.GetName(t);
        if (f < 0.001) return first;
        const YString second = t + 1 < 0 ? YString() : banks.GetName(t + 1);
        // With a span of 4, x = 0.3 gives o = 1.2, hence 80% of the bank at index 1 and 20% of the
        // one at index 2.
        YString text = Decimal(std::lrint(100 - 100 * f));
        text.Append(YString("% ")).Append(first).Append(YString(", ")).Append(Decimal(std::lrint(100 * f)));
        return text.Append(YString("% ")).Append(second);
    }
    case kByBankNameInterpolated:
    case kByBankNameInterpolatedLog: {
        if (banks.AllowsSteppedContinuous() && !quantised) return nearestName();
        const double o = x * span;
        // Held to the last bank: when the span equals the bank count, x = 1 gives i = count - 1
        // and f = 1, which is the full value of the following name.
        const int32_t i = std::clamp(int32_t(o), 0, count - 1);
        const double f = o - i;
        const YString first = banks.GetName(i), second = banks.GetName(i + 1);
        if (!IsNumberStart(first) || !IsNumberStart(second)) return nearestName();
        const double a = first.ToReal(), b = second.ToReal();
        double v;
        if (valueMode == kByBankNameInterpolated) {
            v = a + (b - a) * f;
        } else {
            // The logarithmic mode moves by equal ratios: halfway between 100 and 10000 is 1000.
            // Both ends are held above zero, since a ratio needs positive numbers.
            const double la = std::max(a, kTextEpsilon), lb = std::max(b, kTextEpsilon);
            v = la * std::pow(lb / la, f);
        }
        const double magnitude = std::fabs(v);
        YString text;
        // A plus sign in either name marks the scale as signed, so a value between "-6 dB" and "+6
        // dB" shows its own plus once it is above zero.
        if (v > 0.0001 && (first[0] == u'+' || second[0] == u'+')) text = YString("+");
        text.Append(YString::FromReal(v, magnitude >= 1000 ? 0 : magnitude >= 100 ? 1 : 2));
        int32_t unit = 0;
        // The unit is whatever follows the number in the first name, its space included; the
        // second name's unit is not looked at.
        while (unit < first.Length() && ((first[unit] >= u'0' && first[unit] <= u'9') ||
                                         first[unit] == u'+' || first[unit] == u'-' || first[unit] == u'.'))
            ++unit;
        return text.Append(first.Mid(unit, first.Length() - unit));
    }
    case kByBankNumber:
        return YString::FromReal(x * span + 1, 2);
    case kByBankNumberAndName: {
        YString text = YString::FromReal(x * span + 1, 2);
        return text.Append(YString(" ")).Append(nearestName());
    }
    default:
        return FormatPercent(x);
    }
}

YString YMultiParameterTexts::GetValueText(double x) const {
    const int32_t mode = multi.GetMode();
    const double origin = multi.GetValueParameter().Member().GetOrigin();
    // Tested on x as passed in, before the rounding to steps and before the guard, so a nested
    // request can still answer "Off".
    if ((minIsOff && x <= kTextEpsilon) || (maxIsOff && x + kTextEpsilon >= 1) ||
        (originIsOff && std::fabs(origin - x) < kTextEpsilon))
        return YString("Off");
    // A link's target may format its own value through a link back to this object; the inner call
    // then ends the loop with a percentage.
    TextGuard guard(formattingText);
    if (!guard.Entered()) return FormatPercent(x);
    const int32_t steps = multi.Controls().GetStepCountParameter().GetValue();
    bool quantised = false;
    if (steps >= 2) {
        // With 3 steps, 0.6 becomes rint(1.2) / 2 = 0.5. From 2 steps on the divisor is at least
        // 1.
        x = std::rint(x * (steps - 1)) / (steps - 1);
        quantised = true;
    }
    switch (valueMode) {
    case kSignedPercents:
        return FormatPercentSigned(2 * x - 1);
    case kByFirstParameter: {
        // Held until the text is made, because both the link and its target are used up to that
        // point.
        YScopedLock hold(multi.GetItemLock());
        YParameterLink* first = multi.GetParameterLink(0);
        if (!first) return FormatPercent(x);
        const double h =
            mode == YMultiParameter::kBanks ? multi.Banks().GetValueAt(*first, x, steps) : MapByFirstLink(x);
        YAutomatable* target = first->GetTarget();
        return target ? target->NormalizedToText(h) : YString();
    }
    case kExpression: {
        YAudioPlugin* plugin = multi.GetOwner();
        return GetValueTextExpressions().FormatValue(vmExpression, x,
                                                     plugin ? plugin->GetConfiguration().sampleRate : 0.0);
    }
    default:
        return mode == YMultiParameter::kBanks ? GetBankText(x, quantised) : FormatPercent(x);
    }
}

double YMultiParameterTexts::BankTextToNormalized(const YString& text, bool& found) const {
    const YMultiParameterBanks& banks = multi.Banks();
    // Success is assumed and returned from inside the switch; each break leads to the end, which
    // reports failure and lets TextToNormalized try its general modes.
    found = true;
    const int32_t span = banks.GetSpan();
    // One bank without CyclicMode has no span to divide.
    auto position = [&](double banks) { return span > 0 ? std::clamp(banks / span, 0.0, 1.0) : 0.0; };
    switch (valueMode) {
    case kByFirstParameter: {
        YScopedLock hold(multi.GetItemLock());
        YParameterLink* first = multi.GetParameterLink(0);
        if (!first) break;
        YAutomatable* target = first->GetTarget();
        double t = target ? target->TextToNormalized(text) : 0.0;
        // Bank values are compared as they are before the shape, so the target's value is first
        // taken back through it.
        if (first->shapeEnabled) t = Bisect([&](double v) { return first->ApplyShape(v); }, t, 0, 1);
        if (banks.GetCount() < 2) break;
        for (int32_t c = 0; c < span; ++c) {
            // The remainder pairs the last bank with the first in a cyclic span; the count test
            // above keeps it from dividing by zero.
            const double a = first->GetBankValue(c % banks.GetCount()),
                         b = first->GetBankValue((c + 1) % banks.GetCount());
            if (std::min(a, b) <= t + kTextEpsilon && t <= std::max(a, b) + kTextEpsilon) {
                // Bank values 0.2 and 0.6 with t = 0.3 give f = 0.25, a quarter of the way from
                // bank c to the next. Equal values take bank c itself. The first segment that
                // holds t wins.
                const double f = std::fabs(a - b) < kTextEpsilon ? 0.0 : (t - a) / (b - a);
                return position(c + f);
            }
        }
        break;
    }
    case kByBankName: {
        int32_t best = 0, bestScore = 0;
        for (int32_t i = 0; i < banks.GetCount(); ++i) {
            const int32_t score = ScoreTextMatch(banks.GetName(i), text);
            // The strict comparison keeps the earlier bank on a tie and the first bank when
            // nothing matches, so this mode does not report failure.
            if (score > bestScore) {
                bestScore = score;
                best = i;
            }
        }
        return position(best);
    }
    case kByBankNamesWithPercents:
    case kByBankNumber:
    case kByBankNumberAndName:
        // Typed bank numbers count from 1: with a span of 4, "2.5" gives 1.5 / 4 = 0.375.
        return position(text.ToReal() - 1);
    case kByBankNameInterpolated:
    case kByBankNameInterpolatedLog: {
        const double t = text.ToReal();
        for (int32_t c = 0; c + 1 < banks.GetCount(); ++c) {
            const double a = banks.GetName(c).ToReal(), b = banks.GetName(c + 1).ToReal();
            double f;
            if (valueMode == kByBankNameInterpolated) {
                // Two banks with the same number give no fraction: the pair is skipped.
                if (std::fabs(b - a) < 1e-8) continue;
                f = (t - a) / (b - a);
            } else {
                const double la = std::max(a, kTextEpsilon), lb = std::max(b, kTextEpsilon);
                // The inverse of the interpolation by ratios: 1000 between 100 and 10000 gives
                // log(10) / log(100) = 0.5.
                f = std::log(std::max(t, kTextEpsilon) / la) / std::log(lb / la);
            }
            // Two equal numbers in the logarithmic mode divide by zero, and the infinity or NaN
            // fails this test, so that pair is passed over too.
            if (f >= -kTextEpsilon && f <= 1.0000000001) return position(c + f);
        }
        break;
    }
    default:
        break;
    }
    found = false;
    return 0;
}

double YMultiParameterTexts::TextToNormalized(const YString& text) const {
    // A flag of its own, so reading a text is not refused merely because one is being formatted.
    TextGuard guard(parsingText);
    if (!guard.Entered()) return 0;
    if (multi.GetMode() == YMultiParameter::kBanks) {
        bool found = false;
        const double x = BankTextToNormalized(text, found);
        if (found) return x;
    }
    switch (valueMode) {
    case kExpression: {
        YAudioPlugin* plugin = multi.GetOwner();
        return GetValueTextExpressions().ParseValue(vmExpressionToValue, text,
                                                    plugin ? plugin->GetConfiguration().sampleRate : 0.0);
    }
    case kByFirstParameter: {
        YScopedLock hold(multi.GetItemLock());
        YParameterLink* first = multi.GetParameterLink(0);
        if (!first) break;
        YAutomatable* target = first->GetTarget();
        const double t = target ? target->TextToNormalized(text) : 0.0;
        // For Banks that found no segment, MapByFirstLink returns its argument, so the result is
        // close to the target's own normalized value.
        return Bisect([&](double v) { return MapByFirstLink(v); }, t, 0, 1);
    }
    case kSignedPercents:
        // Undoes the signed display: -50 gives 0.25 and 0 gives 0.5.
        return text.ToReal() * 0.005 + 0.5;
    default:
        break;
    }
    return text.ToReal() * 0.01;
}

const YString& YMultiParameterTexts::GetName() const noexcept {
    // The name is kept in the multiparameter itself, unlike group and info, so Reset has to clear
    // it there.
    return multi.name;
}

void YMultiParameterTexts::SetName(const YString& text) {
    multi.name = text;
}

void YMultiParameterTexts::Reset() {
    multi.name = group = info = YString();
    valueMode = kPercents;
    minIsOff = maxIsOff = originIsOff = false;
    vmExpression = vmExpressionToValue = YString();
}
