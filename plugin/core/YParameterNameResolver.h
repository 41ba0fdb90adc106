#pragma once
#include "core/YString.h"
#include "plugin/core/YParameterLookup.h"

#include <cstdint>

// The host parameter table as the name resolver sees it: the rows' id names
// in table order and the plug-in's own lookups. The plug-in implements it.
class YParameterNameSource {
public:
    virtual ~YParameterNameSource() = default;

    virtual int32_t GetParameterCount() const = 0;
    // The row's id name ("Band 1 - Gain"); empty outside the table.
    virtual YString GetParameterRowName(int32_t index) const = 0;
    // The exact lookup with its fallbacks and its warning box on a miss; -1 when not found.
    virtual int32_t FindParameter(const YString& name) = 0;
    // The exact lookup alone, without fallbacks or messages; -1 when not found.
    virtual int32_t LookupParameterName(const YString& name) const = 0;
    // May rewrite a name for a second lookup; true when it did.
    virtual bool TranslateParameterName(YString& name) = 0;
    // Word lists of the rows, emptied whenever the table is cleared.
    virtual YParameterWordCache& GetWordCache() = 0;
    // The replacement log of the plug-in context.
    virtual YString& GetReplacementLog() = 0;
};

// Separator between the name asked for and the chosen row in a log line.
inline constexpr char kReplacementLogArrow[] = "   >>>>   ";
// Appended to a log line whose row was chosen by word similarity.
inline constexpr char kReplacementLogSimilarity[] = "   (similarity!)";
// Stands for the row in a log line of a name that matched nothing.
inline constexpr char kReplacementLogNotFound[] = "(not found)";
// Shorter names are never matched as a part of a row's name: they would be
// found inside almost every row. The shortest prefix that the rename rules
// strip, "LFO ", has this length.
inline constexpr int32_t kMinimumPartialNameLength = 4;

// Turns a stored parameter name into the row that stands for it today:
// exact lookup, the rename rules of older versions, prefix and substring
// search, then word similarity. Returns -1 when nothing fits (an empty name,
// an empty table, a name that shares no word with any row): the caller drops
// the link. Every name resolved past the first lookups, and every name not
// found, adds one line to the replacement log. chosenName, when given,
// receives the chosen row's id name.
// Threads: the thread that loads settings (UI thread or a state load holding
// the plug-in's locks); it changes the log and the word cache without a lock.
int32_t FindReplacementParameter(YParameterNameSource& table, YString name, YString* chosenName = nullptr);

// The rename rules that need no table, applied in place, in the order the
// resolver applies them: the older section and word forms ("Equalizer band",
// parentheses, MIDI controller prefixes) ...
void ApplyParameterRenameRules(YString& name);
// ... and the older multiparameter and modulator forms ("MultiParameter 2 -
// Value", "LFO 3 - Value").
void ApplyModulationRenameRules(YString& name);
