/*
 * Compiles the expression text into a tree on the UI thread and evaluates that tree for each
 * sample on the audio thread. Compile puts the result into pending, TakeNewest moves it to active
 * and the replaced one to retired, and CollectRetired deletes that, so each object has one owner
 * at a time. The names used for parsing and each channel's context hold the same variables in the
 * same order. Process feeds the tree through the slots Prepare obtained from those contexts.
 */
#include "modules/companions/YUtilityExpression.h"

#include <algorithm>
#include <cmath>

#include "core/YException.h"
#include "modules/companions/YUtilitySetup.h"

namespace YUtilityExpressionDetail {

// The expression's variables in their order: x, x1..x4, y1..y4, p1, p2, SR, N.
const char* const kVariables[] = {"x", "x1", "x2", "x3", "x4", "y1", "y2", "y3", "y4", "p1", "p2", "SR", "N"};
// Zero-based position of "SR" in kVariables. Prepare also assigns slots by position, so a
// reordered list needs this constant and those branches changed with it.
constexpr int32_t kRateVariable = 11;

} // namespace YUtilityExpressionDetail

YString YExpressionTextParameter::GetText() const {
    // The result can differ greatly from the stored expression: "0.5*x" gives "0", and ".5*x"
    // gives an empty text. Code that needs the real expression has to use GetValueText, as
    // RingsForever does.
    const YString& text = GetValueText();
    int32_t start = 0;
    for (int32_t i = 0; i < text.Length(); ++i)
        if (text[i] == u'\\' || text[i] == u'/') start = i + 1;
    int32_t end = text.Length();
    // The search stops at start, so a dot before the last separator cuts nothing: "a.b/c.d.e"
    // gives "c.d".
    for (int32_t i = end - 1; i >= start; --i)
        if (text[i] == u'.') {
            end = i;
            break;
        }
    return text.Mid(start, end - start);
}

YUtilityExpression::YUtilityExpression()
    : parameter1(YValueCell<double>(0.0), 0.0, 1.0), parameter2(YValueCell<double>(0.0), 0.0, 1.0) {
    using namespace YUtilityExpressionDetail;
    // The variables in the order every channel's context adds them.
    for (const char* name : kVariables) names.AddVariable(YUtilitySetup::Text(name), 0);
    // Set after the names are filled, because Compile parses against them. The handler keeps this,
    // which stays valid because the class cannot be copied.
    expression.SetChangeHandler([this](const YString& text) { Compile(text); });
}

YUtilityExpression::~YUtilityExpression() {
    // The three slots never hold the same object, so each is deleted once; an empty slot is a
    // harmless delete of null. The audio thread must have stopped using this object by now.
    CollectRetired();
    delete pending.exchange(nullptr);
    delete active;
}

void YUtilityExpression::Create(YUtilitySetup& setup) {
    setup.Section(
        expressionEnabled, "Expression", "ExpressionEnabled",
        "<name>Expression panel</name> lets you perform processing based on mathematical "
        "expressions. Please note that this processing is much slower than using standard components "
        "and also the audio quality may be worse. However it may be useful for specific purposes or "
        "testing new ideas.");
    YString expressionHelp = YUtilitySetup::Text(
        "<name>Expression</name> defines the mathematical expression to use. The expression is "
        "calculated on every sample and the output is limited to a range of -1 ... +1 to avoid "
        "problems with invalid formulas. Some hosts do not let keyboard events pass in which case "
        "you may need to edit the formula in a text editor and then copy & paste it into the plugin. "
        "The following variables are provided: <p><value>x</value> equals the current input "
        "sample.<p><value>x1,x2,x3,x4</value> are the previous input "
        "samples.<p><value>y1,y2,y3,y4</value> are the previous output "
        "samples.<p><value>p1,p2</value> equal parameter values.<p><value>sr</value> equals the "
        "current sampling rate.<p><value>n</value> equals the index of current sample starting from "
        "the initialization.<p><p>");
    expressionHelp.Append(YUtilitySetup::Named("F_Expressions"));
    expressionHelp.Append(YUtilitySetup::Text(
        "<p><p><example>Example 1: the following expression implements a special case of a biquad "
        "filter:<p>0.3*x + 0.2*x1 - 0.3*x2 - 0.1*y1 + 0.4*y2</example><p><p><example>Example 2: the "
        "following expression implements a 1000Hz sine wave generator:<p>sin(1000 * 2 * pi * n / "
        "sr)</example>"));
    YTextParameter::SetupText(expression, &setup.Owner(), YUtilitySetup::Text("Expression"),
                              YUtilitySetup::Text("Expression"), expressionHelp, YString());
    setup.Real(parameter1, 0.0, "Parameter 1", "Param1",
               "<name>Parameter 1</name> defines the variable <value>p1</value> (0..1), which may be used "
               "in the expression.");
    setup.Real(parameter2, 0.0, "Parameter 2", "Param2",
               "<name>Parameter 2</name> defines the variable <value>p2</value> (0..1), which may be used "
               "in the expression.");
}

void YUtilityExpression::Prepare(int32_t count, double sampleRate) {
    using namespace YUtilityExpressionDetail;
    // Clearing first gives every channel a new context, so the sample history and N start again
    // from 0.
    channels.clear();
    channels.resize(size_t(count));
    for (Channel& channel : channels) {
        channel.context = std::make_unique<YExpressionContext>();
        YExpressionContext& c = *channel.context;
        for (int32_t k = 0; k < int32_t(std::size(kVariables)); ++k) {
            double* slot =
                c.AddVariable(YUtilitySetup::Text(kVariables[k]), k == kRateVariable ? sampleRate : 0.0);
            // Positions 0 to 4 fill x[0] to x[4] and 5 to 8 fill y[1] to y[4], so "y2" at position
            // 6 lands in y[2] and y[0] stays null. "SR" gets no slot because its value is set here
            // once; a new rate needs another Prepare.
            if (k <= 4)
                channel.x[k] = slot;
            else if (k <= 8)
                channel.y[k - 4] = slot;
            else if (k == 9)
                channel.p1 = slot;
            else if (k == 10)
                channel.p2 = slot;
            else if (k == 12)
                channel.n = slot;
        }
    }
}

void YUtilityExpression::Compile(const YString& text) {
    auto compiled = std::make_unique<Compiled>();
    valid = true;
    // Empty text counts as valid. Both it and a failed parse still hand over a Compiled with a
    // null tree, which makes the audio thread drop the old expression and leave the signal
    // unchanged.
    if (!text.IsEmpty()) {
        try {
            compiled->tree = YExpressionParser::Parse(text, names);
        } catch (const YException&) {
            valid = false;
        }
    }
    // TakeNewest refuses to swap while retired is occupied, so emptying it here lets the new
    // expression in.
    CollectRetired();
    // What comes back is an earlier result the audio thread never took. After the exchange it can
    // no longer reach it, so deleting it here is sound.
    delete pending.exchange(compiled.release(), std::memory_order_acq_rel);
}

void YUtilityExpression::CollectRetired() {
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
}

bool YUtilityExpression::RingsForever() const noexcept {
    // An expression can read its own past output or the sample index, so it may go on sounding
    // without input.
    return expressionEnabled.IsOn() && valid && !expression.GetValueText().IsEmpty();
}

void YUtilityExpression::Process(float* x, int32_t n, Channel& channel) noexcept {
    // Needs a non-null active and tree, which the inline overload checks before calling. The two
    // parameters are read once, so they hold still for the whole block.
    const YExpressionNode& tree = *active->tree;
    const YExpressionContext& context = *channel.context;
    *channel.p1 = parameter1.GetCurrentValue();
    *channel.p2 = parameter2.GetCurrentValue();
    double** xs = channel.x;
    double** ys = channel.y;
    for (int32_t i = 0; i < n; ++i) {
        *xs[0] = x[i];
        // This unclamped value goes into the output history: a result of 3 is heard as 1, but the
        // next sample reads y1 as 3. The history then shifts from oldest to newest, so nothing is
        // overwritten before it is copied.
        const double v = tree.Evaluate(context);
        // NaN needs its own test because clamp's comparisons are false for it and would let it
        // through.
        x[i] = std::isnan(v) ? 1.0f : std::clamp(float(v), -1.0f, 1.0f);
        *xs[4] = *xs[3];
        *xs[3] = *xs[2];
        *xs[2] = *xs[1];
        *xs[1] = *xs[0];
        *ys[4] = *ys[3];
        *ys[3] = *ys[2];
        *ys[2] = *ys[1];
        *ys[1] = v;
        *channel.n += 1;
    }
    // A NaN or infinity left in the history could feed back into every later block. Slot 0 is
    // skipped because the next sample overwrites it.
    for (int k = 1; k <= 4; ++k) {
        if (!std::isfinite(*xs[k])) *xs[k] = 0;
        if (!std::isfinite(*ys[k])) *ys[k] = 0;
    }
}
