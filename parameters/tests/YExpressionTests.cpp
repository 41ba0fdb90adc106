/*
 * Compiles formula texts into trees and checks their values, fault messages, name lookup, depth
 * limits and random draws. A text is parsed against a context of variables, and the resulting tree
 * is evaluated with that same context, so a variable changed after parsing shows in the next
 * evaluation. The helpers evaluate a text in one step, return the message it fails with, build
 * long texts and step the random state forwards or backwards. The tests with rand seed the shared
 * generator first, as their expected values follow from its state.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "core/YException.h"
#include "core/YRandom.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YExpression.h"

namespace YExpressionTestsDetail {

// Parsing and evaluation must see the same context, because the tree reads variables from it
// instead of holding their values.
double Evaluate(const std::string& text, const YExpressionContext& context) {
    const std::unique_ptr<YExpressionNode> root = YExpressionParser::Parse(YString::FromUtf8(text), context);
    return root->Evaluate(context);
}

double Evaluate(const std::string& text) {
    const YExpressionContext context;
    return Evaluate(text, context);
}

// The message a text fails with, or "compiled" when it compiles.
std::string CompileMessage(const std::string& text, const YExpressionContext& context) {
    // Parsing alone is tried, never evaluation, so a message returned here is a syntax or nesting
    // fault.
    try {
        YExpressionParser::Parse(YString::FromUtf8(text), context);
    } catch (const YException& e) {
        // The exception carries its whole text in the message; a filled context would be a change
        // in how faults are reported.
        EXPECT_TRUE(e.GetContext().IsEmpty()) << text;
        return e.GetMessage().ToUtf8();
    }
    return "compiled";
}

std::string Repeat(const std::string& part, int count) {
    std::string result;
    for (int i = 0; i < count; ++i) result += part;
    return result;
}

std::string Join(std::initializer_list<std::string> parts) {
    std::string result;
    for (const std::string& part : parts) result += part;
    return result;
}

// The next value of the shared 48-bit random state.
uint64_t NextRandomState(uint64_t state) {
    // The product may wrap at 2^64 without harm: 2^48 divides 2^64, so the low 48 bits kept by the
    // mask are still right.
    return (state * 25214903917ULL + 11) & ((uint64_t(1) << 48) - 1);
}

// The state whose successor is target: the multiplier is odd, so it has an
// inverse modulo 2^64 (Newton's iteration doubles the correct bits each step).
uint64_t PreviousRandomState(uint64_t target) {
    // An odd number is its own inverse modulo 8, so the start has 3 correct bits. Five doublings
    // give 6, 12, 24, 48 and 96, more than the 64 needed.
    uint64_t inverse = 25214903917ULL;
    for (int i = 0; i < 5; ++i) inverse *= 2 - 25214903917ULL * inverse;
    // Undoes the step in reverse order, first the added 11 and then the multiplier. The
    // subtraction may wrap, which the mask makes harmless.
    return ((target - 11) * inverse) & ((uint64_t(1) << 48) - 1);
}

} // namespace YExpressionTestsDetail

using namespace YExpressionTestsDetail;

// The table fixes the grammar by example. Equal priorities group from the left, powers included,
// and a leading minus binds tighter than any operator after it.
TEST(YExpressionTests, EvaluatesTexts) {
    struct Case {
        const char* text;
        double value;
    };
    const double e = 2.718281828459045, pi = 3.141592653589793;
    // In the rows below, a divisor nearer to zero than 1e-10 is pushed out to that size: 10/0
    // becomes 10 / 1e-10 = 1e11, and 1/-0.00000000001 keeps its sign and gives -1e10. The
    // remainder differs, as a negative divisor is also raised to 1e-10, hence fmod(7, 1e-10) for
    // 7%-2. Rounding sends halves upwards, so 2.5 gives 3 but -2.5 gives -2.
    for (const Case& c :
         {// Priorities and grouping.
          // So 2^3^2 is (2^3)^2 = 64 and -2^2 is (-2)^2 = 4, while 0-2^2 subtracts the power and
          // gives -4. For the same reason 2*-3^2 is 2 * 9 = 18.
          Case{"1+2*3", 7}, Case{"(1+2)*3", 9}, Case{"2^3^2", 64}, Case{"-2^2", 4}, Case{"0-2^2", -4},
          Case{"2*-3^2", 18}, Case{"2--1", 3}, Case{"2*-3", -6}, Case{"1-2-3", -4}, Case{"8/2/2", 2},
          Case{"2+3*4^2", 50}, Case{"7%4*2", 6}, Case{"1+2<4&&3", 1}, Case{"-(2)", -2}, Case{"-!0", -1},
          Case{"-sqrt(4)", -2}, Case{"!!5", 1}, Case{"sqrt(4)^2", 4}, Case{"2^-1", 0.5}, Case{"--1", 1},
          Case{"1<2==1", 1},
          // The choice: everything left of '?' is one value, ':' waits for the rest.
          Case{"1?2:3", 2}, Case{"0?2:3", 3}, Case{"0.00000000001?2:3", 3}, Case{"0?2:3+1", 4},
          Case{"1?2+1:3", 3}, Case{"1+1?5:6", 5}, Case{"1?0:1?5:6", 6},
          // Guards and tolerances.
          Case{"10/0", 1e11}, Case{"1/-0.00000000001", -1e10}, Case{"7%0", std::fmod(7, 1e-10)},
          Case{"7%-2", std::fmod(7, 1e-10)}, Case{"-7%2", -1}, Case{"ln(0)", std::log(1e-10)},
          Case{"ln(-5)", std::log(1e-10)}, Case{"sqrt(-4)", 0}, Case{"0.1+0.2==0.3", 1}, Case{"1<1", 0},
          Case{"1<=1", 1}, Case{"1>1", 0}, Case{"1>=1", 1}, Case{"2>1", 1}, Case{"1!=1", 0},
          Case{"1!=1.001", 1}, Case{"1&&0", 0}, Case{"1||0", 1}, Case{"1^^1", 0}, Case{"1^^0", 1},
          // Functions.
          Case{"max(1,2)", 2}, Case{"min(3,-1)", -1}, Case{"limit(5,0,1)", 1}, Case{"limit(0.5,1,0)", 1},
          Case{"to01(15,10,20)", 0.5}, Case{"to01(25,10,20)", 1}, Case{"tom11(10,10,20)", -1},
          Case{"from01(0.5,10,20)", 15}, Case{"from01(2,10,20)", 20}, Case{"fromm11(0,10,20)", 15},
          Case{"sqr(3)", 9}, Case{"abs(-3)", 3}, Case{"exp(0)", 1}, Case{"inv(4)", 0.25}, Case{"log(8,2)", 3},
          Case{"log10(1000)", 3}, Case{"sgn(-3)", -1}, Case{"sgn(0)", 0}, Case{"sgn(0.5)", 1},
          Case{"floor(-1.5)", -2}, Case{"ceil(1.2)", 2}, Case{"round(2.5)", 3}, Case{"round(-2.5)", -2},
          Case{"cos(0)+tanh(0)", 1}, Case{"todb(1)", 0}, Case{"fromdb(0)", 1}, Case{"ffrom01(-1)", 20},
          Case{"f01(1)", 0}, Case{"f01(1e+9)", 1},
          // Names, constants, literals and blanks.
          Case{"SIN(PI/2)", 1}, Case{"e", e}, Case{"Pi", pi}, Case{"LN2", 0.6931471805599453},
          Case{"sqrt2*sqrt2", 2}, Case{"foo+1", 1}, Case{"1E-2", 0.01}, Case{"1e+5", 100000},
          Case{"1.2.3", 1.2}, Case{"1.", 1}, Case{"max(1,2", 2}, Case{"(1+2", 3}, Case{"1+2)", 3},
          Case{"max 1", 0}, Case{"1 000", 1000}, Case{"s in(pi / 2)", 1}, Case{"\t1\n+\r2", 3},
          Case{"1e+999", HUGE_VAL}}) {
        // Unknown names count as 0, so foo+1 is 1, and max 1 becomes the unknown name max1 once
        // its blank is dropped. The comparison allows a few units in the last place, and equal
        // infinities pass it, which the 1e+999 row needs.
        EXPECT_DOUBLE_EQ(Evaluate(c.text), c.value) << c.text;
    }
}

TEST(YExpressionTests, EvaluatesTheScaleConversionsClosely) {
    struct Case {
        const char* text;
        double value;
    };
    // todb(0) is -200 because the input is held at 1e-10 and 20 * log10(1e-10) = -200. The
    // frequency scale is logarithmic from 20 to 20000, so its middle is 20 * sqrt(1000), about
    // 632.46.
    for (const Case& c : {Case{"todb(0)", -200}, Case{"fromdb(-6)", 0.501187233627}, Case{"f01(20)", 0},
                          Case{"f01(20000)", 1}, Case{"ffrom01(0.5)", 632.455532034}, Case{"ffrom01(0)", 20},
                          Case{"ffrom01(2)", 20000}, Case{"todb(0.5)", -6.020599913}, Case{"fromdb(20)", 10}})
        EXPECT_NEAR(Evaluate(c.text), c.value, 1e-9) << c.text;
}

TEST(YExpressionTests, ReturnsSpecialValuesUnchanged) {
    // Unlike the '/' operator, inv has no guard around zero, so infinity comes through. In
    // log(2,1) the logarithm of the base is 0, with the same result.
    EXPECT_EQ(Evaluate("inv(0)"), HUGE_VAL);
    EXPECT_TRUE(std::isnan(Evaluate("asin(2)")));
    EXPECT_EQ(Evaluate("log(2,1)"), HUGE_VAL);
    const double negativeZero = Evaluate("-0");
    EXPECT_EQ(negativeZero, 0);
    // Zero and negative zero compare equal, so only the sign bit shows that the minus was applied.
    EXPECT_TRUE(std::signbit(negativeZero));
}

TEST(YExpressionTests, ReportsSyntaxFaultsWithTheTextWithoutBlanks) {
    struct Case {
        const char* text;
        const char* message;
    };
    const YExpressionContext context;
    // An exponent needs an explicit sign: 1e+5 is a number, but 1e5 and 2exp(1) fail at the letter
    // e. The number messages do not quote the text. A number must also start with a digit, which
    // is why 1+.2 is refused. A surplus ')' is tolerated at the very end, as in 1+2), but not
    // before further text, as in 1+2)*3.
    for (const Case& c : {
             Case{"", "Expression '' is empty."},
             Case{" \t\n ", "Expression '' is empty."},
             Case{"()", "Expression '()' is empty."},
             Case{"max(,1)", "Expression 'max(,1)' is empty."},
             Case{"max(1", "Expression 'max(1' is empty."},
             Case{"1e5", "Invalid floating point number."},
             Case{"2e", "Invalid floating point number."},
             Case{"2exp(1)", "Invalid floating point number."},
             Case{"max", "Invalid function in 'max'."},
             Case{"sin + 1", "Invalid function in 'sin+1'."},
             Case{"*2", "Not enough arguments for '*' in '*2'."},
             Case{"a : b", "Not enough arguments for ':' in 'a:b'."},
             Case{"max(1)+2", "Not enough arguments for '+' in 'max(1)+2'."},
             Case{"-", "Not enough arguments for '-' in '-'."},
             Case{"*2+3", "Not enough arguments for '*' in '*2+3'."},
             Case{"(1)(2)", "Expression '(1)(2)' could not be completely parsed."},
             Case{"2pi", "Expression '2pi' could not be completely parsed."},
             Case{"1 +. 2", "Expression '1+.2' could not be completely parsed."},
             Case{"1!", "Expression '1!' could not be completely parsed."},
             Case{"max(1,2,3)", "Expression 'max(1,2,3)' could not be completely parsed."},
             Case{"1,2", "Expression '1,2' terminated before ending."},
             Case{"1+2)*3", "Expression '1+2)*3' terminated before ending."},
         })
        EXPECT_EQ(CompileMessage(c.text, context), c.message) << c.text;
}

TEST(YExpressionTests, ReadsVariablesAtEvaluation) {
    YExpressionContext context;
    // The returned pointer leads to the context's own slot for x, so writing through it later
    // changes what the tree reads.
    double* x = context.AddVariable(YString("x"), 2);
    double bound = 10;
    context.BindVariable(YString("Gain"), &bound);
    // A variable bound to null can be looked up and reads 0, so the first result is 2 * 10 + 0 =
    // 20. Names match without regard to case.
    context.BindVariable(YString("unset"), nullptr);
    const std::unique_ptr<YExpressionNode> root = YExpressionParser::Parse(YString("X*gain+unset"), context);
    EXPECT_EQ(root->Evaluate(context), 20);
    *x = 3;
    // Bound variables are read through the pointer at each evaluation, so bound must outlive the
    // uses of the tree. Here the result is 3 * -1 + 0 = -3.
    bound = -1;
    EXPECT_EQ(root->Evaluate(context), -3);
    EXPECT_EQ(context.GetCount(), 3);
}

TEST(YExpressionTests, LooksNamesUpWithFunctionsAndConstantsFirst) {
    YExpressionContext context;
    // The names e and max can be added without complaint, but the built-in meaning hides them in
    // texts.
    context.AddVariable(YString("e"), 5);
    context.AddVariable(YString("max"), 5);
    context.AddVariable(YString(u"\u00C9t\u00E9"), 7); // Été
    context.AddVariable(YString("ete"), 8);
    context.AddVariable(YString("v1"), 9);
    context.AddVariable(YString("V1"), 10);
    EXPECT_DOUBLE_EQ(Evaluate("e", context), 2.718281828459045);
    EXPECT_EQ(CompileMessage("max+1", context), "Invalid function in 'max+1'.");
    EXPECT_EQ(Evaluate("ETE", context), 7); // accents folded, the first match wins
    EXPECT_EQ(Evaluate("v1", context), 9);
    // Find takes the name as it is. Blanks are dropped by the parser, not by the lookup.
    EXPECT_EQ(context.Find(YString("v 1")), -1);
    // '_' does not continue a name: v, the unknown token _ and 1 are three values.
    EXPECT_EQ(CompileMessage("v_1", context), "Expression 'v_1' could not be completely parsed.");
}

TEST(YExpressionTests, KeepsVariableAddressesWhileTheTableGrows) {
    YExpressionContext context;
    // Reserving makes room only; the count stays 0.
    context.Reserve(20);
    EXPECT_EQ(context.GetCount(), 0);
    std::vector<double*> slots;
    double bound = 0;
    std::unique_ptr<YExpressionNode> early;
    for (int i = 0; i < 1000; ++i) {
        YString name("v");
        name.Append(YString::FromInteger(i));
        // Parsed while the table holds just v0 and v1, so the last check shows that a tree
        // survives the later growth.
        if (i == 2) early = YExpressionParser::Parse(YString("v0+v1"), context);
        // Variable 500 is bound to the test's own number and gets no entry in slots, so from there
        // on slots[j] belongs to variable j + 1; slots[500] holds 501.
        if (i == 500)
            context.BindVariable(name, &bound);
        else
            slots.push_back(context.AddVariable(name, i));
    }
    for (size_t j = 0; j < slots.size(); ++j) EXPECT_EQ(*slots[j], double(j < 500 ? j : j + 1)) << j;
    // Slots handed out before the growth still feed the trees.
    const std::unique_ptr<YExpressionNode> root =
        YExpressionParser::Parse(YString("v0+v15+v16+v500+v999"), context);
    // v500 reads bound, which is still 0, so the sum is 1030.
    EXPECT_EQ(root->Evaluate(context), 0 + 15 + 16 + 0 + 999);
    *slots[0] = 1000;
    *slots[15] = 2000;
    *slots[16] = 3000;
    bound = 4000;
    *slots.back() = 5000;
    // The five new values, 1000 to 5000, add up to 15000. The early tree sees the new v0 and the
    // old v1: 1000 + 1.
    EXPECT_EQ(root->Evaluate(context), 15000);
    EXPECT_EQ(early->Evaluate(context), 1001);
}

TEST(YExpressionTests, ClearForgetsEveryVariable) {
    YExpressionContext context;
    for (int i = 0; i < 40; ++i) {
        YString name("v");
        name.Append(YString::FromInteger(i));
        context.AddVariable(name, 1);
    }
    const std::unique_ptr<YExpressionNode> root = YExpressionParser::Parse(YString("v39+1"), context);
    // The tree still refers to v39 after this, so its next evaluation gives 0 + 1 = 1.
    context.Clear();
    EXPECT_EQ(context.GetCount(), 0);
    EXPECT_EQ(context.Find(YString("v39")), -1);
    // Not allowed, but an index past the table reads 0 instead of stale memory.
    EXPECT_EQ(root->Evaluate(context), 1);
    // The context can be filled again after Clear, and the slot handed out is live as before.
    double* x = context.AddVariable(YString("x"), 4);
    EXPECT_EQ(Evaluate("x", context), 4);
    *x = 5;
    EXPECT_EQ(Evaluate("x", context), 5);
}

TEST(YExpressionTests, RejectsDeepNestingInsteadOfExhaustingTheStack) {
    struct Case {
        std::string text;
        bool compiles;
    };
    const int depth = YExpressionParser::kMaxTreeDepth;
    // Two limits are at work. Open parentheses and calls may nest 199 deep but not 200, closed or
    // not. The tree may be kMaxTreeDepth levels deep: a chain of depth - 1 additions leans to the
    // left and, with its innermost number, has exactly that many levels, so one more addition
    // fails.
    const std::vector<Case> cases = {
        {Join({Repeat("(", 199), "1", Repeat(")", 199)}), true},
        {Join({Repeat("(", 200), "1"}), false},
        {Join({Repeat("sin(", 199), "0"}), true},
        {Join({Repeat("sin(", 200), "0"}), false},
        {Repeat("(", 100000), false},
        {Join({"1", Repeat("+1", depth - 1)}), true},
        {Join({"1", Repeat("+1", depth)}), false},
        {Join({Repeat("-", depth - 1), "1"}), true},
        {Join({Repeat("-!", 5000), "1"}), false},
        {Join({Repeat("1?1:", 2000), "1"}), false},
        {Join({Repeat("1+(", 150), "1"}), true},
    };
    const YExpressionContext context;
    for (const Case& c : cases) {
        // The failure output prints the length of the text, since the longest one has 100000
        // characters.
        const std::string message = CompileMessage(c.text, context);
        if (c.compiles)
            EXPECT_EQ(message, "compiled") << c.text.size();
        else
            EXPECT_EQ(message, Join({"Expression '", c.text, "' is nested too deeply."})) << c.text.size();
    }
    // Evaluating at the limit proves that the deepest accepted trees can also be walked. The sum
    // is 1 + (depth - 1) = depth.
    EXPECT_EQ(Evaluate(Join({"1", Repeat("+1", depth - 1)})), depth);
    // The result is -1 because depth - 1 is odd; an odd limit would turn it into 1.
    EXPECT_EQ(Evaluate(Join({Repeat("-", depth - 1), "1"})), -1);
    EXPECT_EQ(Evaluate(Join({Repeat("1+(", 150), "1"})), 151);
}

TEST(YExpressionTests, RandDrawsFromTheSharedStateOnEveryEvaluation) {
    const YExpressionContext context;
    const std::unique_ptr<YExpressionNode> root = YExpressionParser::Parse(YString("rand(1)"), context);
    const uint64_t seed = 0x123456789ABCULL;
    GlobalRandom.Seed(seed);
    // A draw uses the upper 32 of the 48 state bits, hence the shift by 16. The factor is 1 /
    // (2^32 - 1), which maps them onto 0 to 1.
    const uint64_t first = NextRandomState(seed), second = NextRandomState(first);
    EXPECT_DOUBLE_EQ(root->Evaluate(context), double(first >> 16) * 2.3283064370807974e-10);
    EXPECT_DOUBLE_EQ(root->Evaluate(context), double(second >> 16) * 2.3283064370807974e-10);

    // Both branches of a choice draw.
    GlobalRandom.Seed(seed);
    // The condition picks rand(4), yet its value comes from the second state, because rand(1) has
    // already used the first.
    EXPECT_DOUBLE_EQ(Evaluate("0?rand(1):rand(4)"), 4 * double(second >> 16) * 2.3283064370807974e-10);

    // The largest draw gives 0, so the result stays below a.
    GlobalRandom.Seed(PreviousRandomState(0xFFFFFFFF0000ULL | 0x1234));
    // The low bits 0x1234 are shifted out, so the draw is the full 0xFFFFFFFF, which would scale
    // to exactly 1.
    EXPECT_EQ(root->Evaluate(context), 0);
    GlobalRandom.Seed(PreviousRandomState(0xFFFFFFFE0000ULL));
    EXPECT_LT(root->Evaluate(context), 1);
    // This evaluates the tree again and so tests the draw after the one checked above, not the
    // same number.
    EXPECT_GT(root->Evaluate(context), -1);
}

TEST(YExpressionTests, ReadsNumbersTheSameInAnyLocale) {
    // The copy is needed, as a later setlocale call may overwrite the string the pointer leads to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE.UTF-8 locale";
    // German number format has a decimal comma, so a locale-dependent reader would stop at the
    // point in 1.5 or accept 1,5. The results are collected first and checked once the previous
    // locale is back.
    const double half = Evaluate("1.5*2"), small = Evaluate("1E-2"), pi = Evaluate("pi/2*2");
    const std::string comma = CompileMessage("1,5", YExpressionContext());
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(half, 3);
    EXPECT_EQ(small, 0.01);
    EXPECT_DOUBLE_EQ(pi, 3.141592653589793);
    EXPECT_EQ(comma, "Expression '1,5' terminated before ending.");
}
