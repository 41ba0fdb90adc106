// Compiles hostile expression texts against a context with own and bound
// variables and evaluates every text that compiles: compiling may only fail
// with YException, and neither compiling, evaluating nor destroying a tree
// may crash, whatever the nesting.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/YException.h"
#include "parameters/YExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Every byte is one Latin-1 character, so blanks, control codes and
    // accented letters all reach the parser.
    std::u16string units(size, u'\0');
    for (size_t i = 0; i < size; ++i) units[i] = char16_t(data[i]);

    static double bound = 0.5;
    YExpressionContext context;
    double* x = context.AddVariable(YString("x"), 0.25);
    context.BindVariable(YString("SR"), &bound);
    context.AddVariable(YString(u"\u00E9t\u00E9"), -1);
    std::unique_ptr<YExpressionNode> root;
    try {
        root = YExpressionParser::Parse(YString(std::u16string_view(units)), context);
    } catch (const YException&) {
        return 0;
    }
    if (!root || root->GetDepth() < 1 || root->GetDepth() > YExpressionParser::kMaxTreeDepth) std::abort();
    root->Evaluate(context);
    *x = -1e300;
    root->Evaluate(context);
    return 0;
}
