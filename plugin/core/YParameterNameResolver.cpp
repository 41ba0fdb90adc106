/*
 * Maps a parameter name, possibly in an older spelling, to a row of the host table.
 * FindReplacementParameter first tries the lookups that need no renaming; when they miss, the
 * rename rules rewrite a working copy in place and ResolveRenamed tries looser and looser matches
 * on it. The order matters, because each step sees the text the previous one left, and word
 * similarity comes last since a single shared word satisfies it. Names that miss the first lookups
 * leave a line in the table's replacement log, and the similarity search keeps its split row names
 * in the table's word cache.
 */
#include "plugin/core/YParameterNameResolver.h"

#include "core/YArray.h"
#include "core/YTextSearch.h"

namespace YParameterNameResolverDetail {

// Prefix comparisons cover the whole prefix: a shorter name never counts as
// starting with it.
bool StartsWithIgnoringAccents(const YString& text, const YString& prefix) {
    return text.Length() >= prefix.Length() && text.CompareIgnoreAccents(0, prefix, 0, prefix.Length()) == 0;
}

bool EqualsIgnoringAccents(const YString& text, const YString& other) {
    return text.Length() == other.Length() && text.CompareIgnoreAccents(0, other, 0, text.Length()) == 0;
}

bool EndsWithIgnoringAccentsAndCase(const YString& text, const YString& suffix) {
    // Negative when text is the shorter one: "max" against the 15 characters of " - Velocity max"
    // gives -12, which is refused before the comparison can use it.
    const int32_t start = text.Length() - suffix.Length();
    return start >= 0 && text.CompareNoCase(start, suffix, 0, suffix.Length()) == 0;
}

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

// The older tails of a multiparameter's or modulator's first parameter.
bool RenameParameterTail(YString& tail) {
    // The whole tail has to match, so "MaxValue" is not taken for "Value", and a tail that already
    // reads "Parameter 1 Value" is left alone and not prefixed twice.
    for (const char* old : {"Value", "MaxValue", "Range"})
        if (EqualsIgnoringAccents(tail, YString::Static(old))) {
            tail = YString("Parameter 1 ").Append(YString::Static(old));
            return true;
        }
    return false;
}

// "Threshold (Band 1)" -> "Band 1 Threshold": the word in parentheses moves
// in front of the capitalised word it follows.
void MoveParenthesesToFront(YString& name) {
    // Handles one pair per pass. The moved text holds no closing parenthesis, since close is the
    // first one after open, so each pass leaves one fewer and the loop ends.
    while (true) {
        const int32_t open = FindText(name, YString("("), 0);
        if (open < 0) return;
        const int32_t close = FindText(name, YString(")"), open + 1);
        if (close < 0) return;
        int32_t wordStart = 0;
        // Stops at 1 because it reads name[p - 1]; without a match the text goes to the front. In
        // "EQ - Gain (Band 2)" the G at 5 follows a blank, which gives "EQ - Band 2 Gain".
        for (int32_t p = open - 1; p >= 1; --p)
            if (name[p] >= u'A' && name[p] <= u'Z' && name[p - 1] <= u' ') {
                wordStart = p;
                break;
            }
        YString moved = name.Mid(open + 1, close - open - 1);
        moved.Append(u' ');
        // The blank before the parenthesis goes with it; a name that starts
        // with the parenthesis has none.
        const int32_t cutStart = open > 0 ? open - 1 : 0;
        name.Delete(cutStart, close - cutStart + 1);
        name.Replace(std::min(wordStart, name.Length()), 0, moved);
    }
}

void ReplaceEveryNoCase(YString& name, const YString& old, const YString& replacement) {
    int32_t position = 0;
    while ((position = name.FindNoCase(old, position)) >= 0) {
        name.Replace(position, old.Length(), replacement);
        // Continues behind the inserted text, so a replacement that contains old cannot be matched
        // again without end.
        position += replacement.Length();
    }
}

void ReplacePrefix(YString& name, const YString& prefix, const YString& replacement) {
    if (StartsWithIgnoringAccents(name, prefix)) name.Replace(0, prefix.Length(), replacement);
}

// "LFO 3 - Value" -> "Modulators - Mod 3 - Parameter 1 Value". A name that
// does not have the number and its separator after the prefix is left alone.
void RenameModulator(YString& name) {
    static const YString kLfo("LFO ");
    static const YString kModulatorsLfo("Modulators - LFO ");
    int32_t position;
    if (StartsWithIgnoringAccents(name, kLfo))
        position = kLfo.Length();
    else if (StartsWithIgnoringAccents(name, kModulatorsLfo))
        position = kModulatorsLfo.Length();
    else
        return;
    // A minus sign is kept: "LFO -2 - Range" becomes "Modulators - Mod -2 - Parameter 1 Range".
    const bool negative = name.At(position) == u'-';
    if (negative) ++position;
    const int32_t digitsStart = position;
    int64_t number = 0;
    // At most nine digits are read, so number stays below 1,000,000,000. A tenth digit then stands
    // where the separator is expected, and the name is left unchanged.
    while (IsDigit(name.At(position)) && position - digitsStart < 9)
        number = number * 10 + (name[position++] - u'0');
    if (position == digitsStart || name.Mid(position, 3) != YString(" - ")) return;
    YString rest = name.Mid(position + 3, name.Length() - position - 3);
    // The result is not needed: another tail is carried over as it is, so "LFO 3 - Rate" becomes
    // "Modulators - Mod 3 - Rate".
    RenameParameterTail(rest);
    name = YString("Modulators - Mod ")
               .Append(YString::FromInteger(negative ? -number : number))
               .Append(YString(" - "))
               .Append(rest);
}

int32_t FindRowContaining(YParameterNameSource& table, const YString& name) {
    // A very short name would be contained in many rows, and the first of them would win by
    // chance.
    if (name.Length() < kMinimumPartialNameLength) return -1;
    const YTextSearch search(name, true);
    const int32_t count = table.GetParameterCount();
    for (int32_t i = 0; i < count; ++i)
        if (search.Find(table.GetParameterRowName(i), 0) >= 0) return i;
    return -1;
}

// The first row sharing the most words with name, or -1 when none shares one.
int32_t FindMostSimilarRow(YParameterNameSource& table, const YString& name) {
    YParameterWordCache& cache = table.GetWordCache();
    const int32_t count = table.GetParameterCount();
    // Only the row counts are compared. Row names that change while the count stays the same need
    // the cache cleared, or the old words are used.
    if (cache.Count() != count) {
        cache.Clear();
        for (int32_t i = 0; i < count; ++i) cache.Add(table.GetParameterRowName(i));
    }
    YStringArray words;
    YParameterWordCache::SplitName(name, words);
    int32_t best = -1, bestCommon = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Pairs are counted, not distinct words: a name with "Gain" twice scores 2 against a row
        // that has it once.
        const int32_t common = CountCommonWords(words, cache[i]);
        // Strictly greater, so the earliest row wins a tie: scores 0, 2, 1, 2 choose row 1.
        if (common > bestCommon) {
            best = i;
            bestCommon = common;
        }
    }
    return best;
}

// Steps after the renames: exact lookups of the renamed forms, then partial
// matches. similar tells whether the row was chosen by word similarity.
int32_t ResolveRenamed(YParameterNameSource& table, YString& name, bool& similar) {
    static const YString kBandPrefix("Band 1 - ");
    static const YString kMultiParameters("MultiParameters - Param ");
    int32_t index = table.FindParameter(name);
    if (index >= 0) return index;

    // Rewrites name in place; the steps below all work on this form, while the lookup above saw
    // only the result of ApplyParameterRenameRules.
    ApplyModulationRenameRules(name);
    if ((index = table.LookupParameterName(name)) >= 0) return index;

    const int32_t found = FindText(name, kMultiParameters, 0);
    if (found >= 0) {
        int32_t tailStart = found + kMultiParameters.Length();
        while (IsDigit(name.At(tailStart))) ++tailStart;
        // Steps over the length of " - ". In "MultiParameters - Param 2 - Value" the prefix ends
        // at 24, the digit at 25 and the tail starts at 28, which gives "... Param 2 - Parameter 1
        // Value".
        tailStart += 3;
        // A name that ends right after its number puts tailStart beyond the end, and the count
        // passed to Mid would be negative.
        if (tailStart <= name.Length()) {
            YString tail = name.Mid(tailStart, name.Length() - tailStart);
            if (RenameParameterTail(tail)) {
                // The new tail stays in name even if this lookup misses, so the partial matches
                // below search with it.
                name.Replace(tailStart, name.Length() - tailStart, tail);
                if ((index = table.LookupParameterName(name)) >= 0) return index;
            }
        }
    }
    // The row may have the band prefix where the name lacks it, or the reverse, so both forms are
    // tried. Append works in place, hence the copy of the static prefix.
    if ((index = table.LookupParameterName(YString(kBandPrefix).Append(name))) >= 0) return index;
    if (StartsWithIgnoringAccents(name, kBandPrefix) &&
        (index = table.LookupParameterName(name.Mid(kBandPrefix.Length(), name.Length()))) >= 0)
        return index;
    if ((index = FindRowContaining(table, name)) >= 0) return index;
    // Set before the search and even if that finds nothing; the caller reads it only for a row
    // that was found.
    similar = true;
    return FindMostSimilarRow(table, name);
}

// The exact lookup, the plug-in's own translation and the older section
// name; -1 when none finds the name.
int32_t FindWithoutRenames(YParameterNameSource& table, const YString& name) {
    static const YString kRegionSelection("Region selection - ");
    if (name.IsEmpty() || table.GetParameterCount() <= 0) return -1;
    int32_t index = table.FindParameter(name);
    if (index >= 0) return index;
    // Translation works on a copy. The section rename below starts again from the name as given,
    // and the caller still has it for the rename rules.
    YString translated = name;
    if (table.TranslateParameterName(translated) && (index = table.FindParameter(translated)) >= 0)
        return index;
    const int32_t region = FindText(name, kRegionSelection, 0);
    if (region < 0) return -1;
    // "Region selection - Low" is looked up as "Legato - Low"; text before the section name is
    // kept.
    YString legato = name;
    legato.Replace(region, kRegionSelection.Length(), YString("Legato - "));
    return table.FindParameter(legato);
}

} // namespace YParameterNameResolverDetail

void ApplyParameterRenameRules(YString& name) {
    using namespace YParameterNameResolverDetail;
    static const YString kVelocityMax(" - Velocity max");
    ReplaceEveryNoCase(name, YString("Equalizer band"), YString("EQ"));
    // The test covers 15 characters but only the last 12 are replaced, which keeps the separator:
    // "Note 1 - Velocity max" becomes "Note 1 - Enable".
    if (EndsWithIgnoringAccentsAndCase(name, kVelocityMax))
        name.Replace(name.Length() - 12, 12, YString("Enable"));
    MoveParenthesesToFront(name);
    ReplacePrefix(name, YString("MIDI controllers - Controller "), YString("MIDI controllers - "));
    ReplacePrefix(name, YString("MIDI note controllers - Note controller "),
                  YString("MIDI note controllers - "));
}

void ApplyModulationRenameRules(YString& name) {
    using namespace YParameterNameResolverDetail;
    static const YString kMultiParameter("MultiParameter ");
    const int32_t position = name.FindNoCase(kMultiParameter, 0);
    if (position >= 0) {
        name.Replace(position, kMultiParameter.Length(), YString("Param "));
        // "MultiParameter 2 - Value" becomes "Param 2 - Value" and then "MultiParameters - Param 2
        // - Value", the form ResolveRenamed searches for. A bare "Param 12" has only 8 characters
        // and gets no section name.
        if (position == 0 && name.Length() > 9) name.Replace(0, 0, YString("MultiParameters - "));
    }
    RenameModulator(name);
}

int32_t FindReplacementParameter(YParameterNameSource& table, YString name, YString* chosenName) {
    using namespace YParameterNameResolverDetail;
    // The rules below rewrite name, and the log has to show the name that was asked for.
    const YString asked = name;
    // Names found by the first lookups need no log line.
    int32_t index = FindWithoutRenames(table, name);
    if (index >= 0) {
        if (chosenName) *chosenName = table.GetParameterRowName(index);
        return index;
    }
    bool similar = false;
    // An empty name would be the first row of every table; it names nothing.
    if (!name.IsEmpty() && table.GetParameterCount() > 0) {
        ApplyParameterRenameRules(name);
        index = ResolveRenamed(table, name, similar);
    }

    YString& log = table.GetReplacementLog();
    // From here on exactly one line is added per call, for an empty name too: the asked name, the
    // arrow, then the row or the not-found text. chosenName is left untouched when no row is
    // found.
    log.Append(asked).Append(YString::Static(kReplacementLogArrow));
    if (index >= 0) {
        const YString row = table.GetParameterRowName(index);
        if (chosenName) *chosenName = row;
        log.Append(row);
        if (similar) log.Append(YString::Static(kReplacementLogSimilarity));
    } else {
        log.Append(YString::Static(kReplacementLogNotFound));
    }
    log.Append(u'\n');
    return index;
}
