#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "core/YString.h"
#include "parameters/YExpression.h"

// The value texts of a multiparameter in the "Expression" value mode: a
// template ("VMExpression") of plain text with braced fields such as
// "{x*100;1}%" or "{SR;0}", each an expression of x (the normalized value)
// and SR (the sample rate) with a format (decimals or a keyword such as
// "frequency"), and a reverse expression ("VMExpressionToValue") that turns
// a typed number into the normalized value. Both are compiled when their
// text changed (ignoring case and accents) and cached.
// Threads: the UI thread and the host's parameter-text thread; every
// operation runs under the object's own mutex. Never the audio thread.
class YValueTextExpressions {
public:
    YValueTextExpressions();
    YValueTextExpressions(const YValueTextExpressions&) = delete;
    YValueTextExpressions& operator=(const YValueTextExpressions&) = delete;

    // The text of x by the template; a template that does not compile shows
    // the fault's message ("Missing '}'") until it changes.
    YString FormatValue(const YString& templateText, double x, double sampleRate);
    // The normalized value of a typed text: the reverse expression of its
    // number, clamped to 0..1; without one (none, or not compiling) the
    // number itself, unclamped.
    double ParseValue(const YString& reverseText, const YString& text, double sampleRate);

private:
    struct Field {
        std::unique_ptr<YExpressionNode> expression;
        // Where the formatted value goes in the static text.
        int32_t position = 0;
        int32_t digits = 2;
        int32_t kind = 0;
    };

    void Compile(const YString& templateText);
    static YString FormatField(const Field& field, double w);

    std::mutex guard;
    YExpressionContext variables;
    double* x;
    double* sampleRateVariable;
    bool compiled = false;
    YString cachedTemplate;
    YString staticText;
    // In reverse order of their places, so that inserting keeps positions valid.
    std::vector<Field> fields;
    bool reverseCompiled = false;
    YString cachedReverse;
    std::unique_ptr<YExpressionNode> reverse;
};
