/*
 * Turns the text of a formula into a tree of nodes and computes it against a table of variables.
 * The parser keeps one stack of finished operands and one of waiting operators; an arriving
 * operator first folds the waiting ones that bind at least as tightly into nodes, which call the
 * routines of the operator table. Variables are looked up by name while parsing and kept as
 * indices, so evaluation needs a context with the same variables in the same order. Syntax errors
 * throw during parsing; evaluation itself is noexcept.
 */
#include "parameters/YExpression.h"
#include "core/YRandom.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <initializer_list>
#include <iterator>

#include "core/YException.h"
#include "io/xml/YXMLItem.h"

namespace YExpressionDetail {

// Operands below this magnitude count as zero and false; divisors and
// logarithm arguments are floored to it so that evaluation never fails.
constexpr double kTiny = 1e-10;
// The double nearest to 1 / 4294967295: rand's scale from 32 random bits.
constexpr double kRandomScale = 2.3283064370807974e-10;
// ln(x) * kLogToUnit - kLogOffset maps 20 Hz .. 20 kHz onto 0..1.
constexpr double kLogToUnit = 0.14476482730108395;
constexpr double kLogOffset = 0.4336766652213271;
constexpr double kLnThousand = 6.907755278982137;
constexpr double kLnTwenty = 2.995732273553991;
constexpr double kLnTwentyThousand = 9.903487552536127;
// 20 / ln 10, and below it the reciprocal ln 10 / 20, so that decibel conversions need only a
// natural logarithm or exponential.
constexpr double kNeperToDecibel = 8.685889638065037;
constexpr double kDecibelToNeper = 0.11512925464970228;
// Above every priority in the operator table, so the last reduction leaves no operator waiting.
constexpr uint32_t kFinishPriority = 65535;

bool IsTrue(double value) noexcept {
    // Negative values count as true as well; NaN fails the comparison and counts as false.
    return std::fabs(value) >= kTiny;
}

double Truth(bool value) noexcept {
    return value ? 1.0 : 0.0;
}

double To01(double a, double b, double c) noexcept {
    // Also works for a reversed range: with b = 10 and c = 0, an a of 10 gives 0 and an a of 0
    // gives 1.
    return std::max(std::min((a - b) / (c - b), 1.0), 0.0);
}

double Random(double a) noexcept {
    const uint32_t bits = GlobalRandom.NextRaw();
    // All bits set would scale to exactly 1, so that one draw becomes 0 and the result stays below
    // a for a positive a.
    const double unit = bits == 0xFFFFFFFFu ? 0.0 : double(bits) * kRandomScale;
    return a * unit;
}

// The routines of the operator table; a, b and c are the operands in source order.
double Negate(double a, double, double) noexcept {
    return -a;
}
double Not(double a, double, double) noexcept {
    return Truth(!IsTrue(a));
}
double Add(double a, double b, double) noexcept {
    return a + b;
}
double Subtract(double a, double b, double) noexcept {
    return a - b;
}
double Multiply(double a, double b, double) noexcept {
    return a * b;
}
double Divide(double a, double b, double) noexcept {
    // Keeps the sign of a tiny negative divisor: 1 / 0 gives 1e10, while 1 / -1e-12 gives -1e10.
    const double divisor = std::fabs(b) < kTiny ? (b < 0 ? -kTiny : kTiny) : b;
    return a / divisor;
}
double Power(double a, double b, double) noexcept {
    return std::pow(a, b);
}
double Remainder(double a, double b, double) noexcept {
    // The floor keeps fmod from returning NaN for a zero divisor. The result takes the sign of a:
    // -7 % 3 is -1.
    return std::fmod(a, std::max(b, kTiny));
}
double Max(double a, double b, double) noexcept {
    return std::max(a, b);
}
double Min(double a, double b, double) noexcept {
    return std::min(a, b);
}
double Limit(double a, double b, double c) noexcept {
    // The lower bound is applied last and wins when the bounds cross: limit(5, 10, 0) gives 10.
    return std::max(std::min(c, a), b);
}
double ToUnit(double a, double b, double c) noexcept {
    return To01(a, b, c);
}
double FromUnit(double a, double b, double c) noexcept {
    return std::max(std::min(b + (c - b) * a, c), b);
}
double ToBipolar(double a, double b, double c) noexcept {
    return 2 * To01(a, b, c) - 1;
}
double FromBipolar(double a, double b, double c) noexcept {
    // Moves -1..1 to 0..1 before scaling, so fromm11(0, 10, 20) gives 15, the middle of the range;
    // ToBipolar takes 15 back to 0.
    return std::max(std::min(b + (c - b) * (a * 0.5 + 0.5), c), b);
}
double SquareRoot(double a, double, double) noexcept {
    return std::sqrt(std::max(a, 0.0));
}
double Square(double a, double, double) noexcept {
    return a * a;
}
double Absolute(double a, double, double) noexcept {
    return std::fabs(a);
}
double Exponential(double a, double, double) noexcept {
    return std::exp(a);
}
double Sine(double a, double, double) noexcept {
    return std::sin(a);
}
double Cosine(double a, double, double) noexcept {
    return std::cos(a);
}
double Tangent(double a, double, double) noexcept {
    return std::tan(a);
}
double HyperbolicSine(double a, double, double) noexcept {
    return std::sinh(a);
}
double HyperbolicCosine(double a, double, double) noexcept {
    return std::cosh(a);
}
double HyperbolicTangent(double a, double, double) noexcept {
    return std::tanh(a);
}
double Inverse(double a, double, double) noexcept {
    return 1 / a;
}
double ArcSine(double a, double, double) noexcept {
    return std::asin(a);
}
double ArcCosine(double a, double, double) noexcept {
    return std::acos(a);
}
double ArcTangent(double a, double, double) noexcept {
    return std::atan(a);
}
double NaturalLog(double a, double, double) noexcept {
    return std::log(std::max(a, kTiny));
}
double DecimalLog(double a, double, double) noexcept {
    return std::log10(std::max(a, kTiny));
}
double LogToBase(double a, double b, double) noexcept {
    // The base is the second operand: log(8, 2) gives 3.
    return std::log(std::max(a, kTiny)) / std::log(std::max(b, kTiny));
}
double Sign(double a, double, double) noexcept {
    // Compares with exact zero, not with kTiny as IsTrue does, so sgn(1e-20) is 1 although the
    // same value counts as false.
    return a == 0 ? 0.0 : a < 0 ? -1.0 : 1.0;
}
double Floor(double a, double, double) noexcept {
    return std::floor(a);
}
double Ceiling(double a, double, double) noexcept {
    return std::ceil(a);
}
double Round(double a, double, double) noexcept {
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(a + 0.5);
}
double RandomTimes(double a, double, double) noexcept {
    return Random(a);
}
double FrequencyToUnit(double a, double, double) noexcept {
    // The position is logarithmic: 200 Hz, one of the three decades above 20 Hz, gives 1/3.
    return std::max(std::min(std::log(std::max(a, kTiny)) * kLogToUnit - kLogOffset, 1.0), 0.0);
}
double UnitToFrequency(double a, double, double) noexcept {
    // Clamped before the exponential, so a position far outside 0..1 ends at 20 or 20000 Hz and
    // cannot overflow; 0.5 gives about 632 Hz.
    return std::exp(std::clamp(a * kLnThousand + kLnTwenty, kLnTwenty, kLnTwentyThousand));
}
double ToDecibels(double a, double, double) noexcept {
    // The floor makes zero and negative levels read as -200 dB instead of minus infinity or NaN.
    return std::log(std::max(a, kTiny)) * kNeperToDecibel;
}
double FromDecibels(double a, double, double) noexcept {
    return std::exp(a * kDecibelToNeper);
}
double Equal(double a, double b, double) noexcept {
    return Truth(std::fabs(a - b) < kTiny);
}
double NotEqual(double a, double b, double) noexcept {
    return Truth(std::fabs(a - b) >= kTiny);
}
double Less(double a, double b, double) noexcept {
    // The comparisons share a margin of kTiny, within which two values count as equal: 1 < 1 +
    // 1e-12 is false, while <= and >= are both true for that pair.
    return Truth(a < b - kTiny);
}
double LessOrEqual(double a, double b, double) noexcept {
    return Truth(a <= b + kTiny);
}
double Greater(double a, double b, double) noexcept {
    return Truth(b < a - kTiny);
}
double GreaterOrEqual(double a, double b, double) noexcept {
    return Truth(b <= a + kTiny);
}
double And(double a, double b, double) noexcept {
    return Truth(IsTrue(a) && IsTrue(b));
}
double Or(double a, double b, double) noexcept {
    return Truth(IsTrue(a) || IsTrue(b));
}
double ExclusiveOr(double a, double b, double) noexcept {
    return Truth(IsTrue(a) != IsTrue(b));
}
double Choice(double a, double b, double c) noexcept {
    // Only picks between results: both b and c have been evaluated by the time this runs.
    return IsTrue(a) ? b : c;
}

// Searched from the top: the prefix rows come first and count only where an
// operand is expected.
constexpr YExpressionOperator kOperators[] = {
    {"-", 1, 0, false, Negate},
    {"!", 1, 0, false, Not},
    {"+", 2, 40, false, Add},
    {"-", 2, 40, false, Subtract},
    {"*", 2, 30, false, Multiply},
    {"/", 2, 30, false, Divide},
    {"^", 2, 20, false, Power},
    {"%", 2, 20, false, Remainder},
    {"max", 2, 10, true, Max},
    {"min", 2, 10, true, Min},
    {"limit", 3, 10, true, Limit},
    {"to01", 3, 10, true, ToUnit},
    {"from01", 3, 10, true, FromUnit},
    {"tom11", 3, 10, true, ToBipolar},
    {"fromm11", 3, 10, true, FromBipolar},
    {"sqrt", 1, 10, true, SquareRoot},
    {"sqr", 1, 10, true, Square},
    {"abs", 1, 10, true, Absolute},
    {"exp", 1, 10, true, Exponential},
    {"sin", 1, 10, true, Sine},
    {"cos", 1, 10, true, Cosine},
    {"tan", 1, 10, true, Tangent},
    {"sinh", 1, 10, true, HyperbolicSine},
    {"cosh", 1, 10, true, HyperbolicCosine},
    {"tanh", 1, 10, true, HyperbolicTangent},
    {"inv", 1, 10, true, Inverse},
    {"asin", 1, 10, true, ArcSine},
    {"acos", 1, 10, true, ArcCosine},
    {"atan", 1, 10, true, ArcTangent},
    {"ln", 1, 10, true, NaturalLog},
    {"log10", 1, 10, true, DecimalLog},
    {"log", 2, 10, true, LogToBase},
    {"sgn", 1, 10, true, Sign},
    {"floor", 1, 10, true, Floor},
    {"ceil", 1, 10, true, Ceiling},
    {"round", 1, 10, true, Round},
    {"rand", 1, 10, true, RandomTimes},
    {"f01", 1, 10, true, FrequencyToUnit},
    {"ffrom01", 1, 10, true, UnitToFrequency},
    {"todb", 1, 10, true, ToDecibels},
    {"fromdb", 1, 10, true, FromDecibels},
    {"==", 2, 50, false, Equal},
    {"!=", 2, 50, false, NotEqual},
    {"<", 2, 50, false, Less},
    {"<=", 2, 50, false, LessOrEqual},
    {">", 2, 50, false, Greater},
    {">=", 2, 50, false, GreaterOrEqual},
    {"&&", 2, 60, false, And},
    {"||", 2, 60, false, Or},
    {"^^", 2, 60, false, ExclusiveOr},
    // Closes everything pending to its left; never becomes a node.
    {"?", 0, 100, false, nullptr},
    {":", 3, 100, false, Choice},
};
// Catches a row added or lost by accident; a deliberate change to the table has to change this
// number too.
static_assert(std::size(kOperators) == 52);
// Must equal the number of unary sign rows at the top of the table. FindOperator skips that many
// when an operand has just ended, which is how the "-" in 5-3 finds Subtract and not Negate.
constexpr size_t kPrefixRows = 2;

struct NamedConstant {
    const char* name;
    double value;
};
constexpr NamedConstant kConstants[] = {{"pi", 3.141592653589793},
                                        {"e", 2.718281828459045},
                                        {"ln2", 0.6931471805599453},
                                        {"sqrt2", 1.4142135623730951}};

bool IsDigit(char16_t c) noexcept {
    return c >= u'0' && c <= u'9';
}

bool IsLetter(char16_t c) noexcept {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Characters that continue an operator token after its first one.
bool ContinuesOperator(char16_t c) noexcept {
    // Stopping at '-', '!' and '(' splits an operator from the operand after it: "*-x" gives "*"
    // first, and "&&!x" gives "&&". The first character is taken without this test, so "!=" still
    // comes out whole.
    return !IsLetter(c) && !IsDigit(c) && c != u'!' && c != u'(' && c != u'-' && c != u',';
}

char16_t LowerAscii(char16_t c) noexcept {
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Whole-text equality with 'A' to 'Z' compared without case.
bool EqualsNoCase(const YString& token, const char* name) noexcept {
    int32_t i = 0;
    for (; name[i]; ++i)
        if (i >= token.Length() || LowerAscii(token[i]) != LowerAscii(char16_t(uint8_t(name[i]))))
            return false;
    return i == token.Length();
}

// The folding of variable names: accents to base letters, then 'A' to 'Z' lowered.
char16_t FoldName(char16_t c) noexcept {
    return LowerAscii(FoldAccent(c));
}

YString Concatenate(std::initializer_list<YString> parts) {
    YString result;
    for (const YString& part : parts) result.Append(part);
    return result;
}

} // namespace YExpressionDetail

using namespace YExpressionDetail;

// ---- YExpressionContext ----

const YExpressionContext::Entry& YExpressionContext::EntryAt(int32_t index) const noexcept {
    // Entries past the inline ones sit in blocks that double in size, and the bit width of the
    // index names the block. If kInlineEntries were 8, index 20 would have width 5 against 4, so
    // block 1, slot 20 - 16 = 4. This works only while kInlineEntries is a power of two.
    if (index < kInlineEntries) return inlineEntries[index];
    constexpr int kInlineBits = std::bit_width(uint32_t(kInlineEntries));
    const int block = std::bit_width(uint32_t(index)) - kInlineBits;
    return blocks[size_t(block)][index - (kInlineEntries << block)];
}

// Growing adds blocks and never moves existing entries. The addresses AddVariable hands out, and
// entries that point at their own value, depend on that.
void YExpressionContext::EnsureEntryCapacity(int32_t count) {
    // Each new block doubles the total, which is kInlineEntries << blocks.size().
    while (int64_t(kInlineEntries) << blocks.size() < int64_t(count))
        blocks.push_back(std::make_unique<Entry[]>(size_t(kInlineEntries) << blocks.size()));
}

YExpressionContext::Entry& YExpressionContext::AppendEntry(const YString& name) {
    const int32_t index = GetCount();
    // Room is made before the name is added, so an allocation that throws here leaves no name
    // without an entry.
    EnsureEntryCapacity(index + 1);
    names.push_back(name);
    return EntryAt(index);
}

double* YExpressionContext::AddVariable(const YString& name, double initialValue) {
    Entry& entry = AppendEntry(name);
    entry.value = initialValue;
    // The entry points at its own storage, so owned and bound variables can both be reached
    // through pointer.
    entry.pointer = &entry.value;
    entry.bound = 0;
    return &entry.value;
}

void YExpressionContext::BindVariable(const YString& name, double* value) {
    Entry& entry = AppendEntry(name);
    entry.value = 0;
    // A null pointer falls back to the entry's own value of 0. Otherwise the caller's number is
    // used in place and must outlive its use through this context.
    entry.pointer = value ? value : &entry.value;
    entry.bound = value ? 1 : 0;
}

void YExpressionContext::Reserve(int32_t n) {
    if (n <= 0) return;
    EnsureEntryCapacity(n);
    names.reserve(size_t(n));
}

void YExpressionContext::Clear() {
    // Swapping with empty vectors releases the memory as well. Pointers from AddVariable into the
    // blocks dangle afterwards, and indices held by trees parsed earlier no longer name their
    // variables.
    std::vector<YString>().swap(names);
    std::vector<std::unique_ptr<Entry[]>>().swap(blocks);
}

int32_t YExpressionContext::Find(const YString& name) const noexcept {
    // The first match wins. Adding a name does not check for duplicates, so a later variable whose
    // name folds to the same text cannot be reached by name.
    for (size_t i = 0; i < names.size(); ++i) {
        const YString& candidate = names[i];
        if (candidate.Length() != name.Length()) continue;
        int32_t at = 0;
        while (at < name.Length() && FoldName(candidate[at]) == FoldName(name[at])) ++at;
        if (at == name.Length()) return int32_t(i);
    }
    return -1;
}

// ---- Nodes ----

namespace YExpressionDetail {

int32_t DepthBelow(std::initializer_list<const YExpressionNode*> operands) noexcept {
    int32_t depth = 0;
    for (const YExpressionNode* operand : operands) depth = std::max(depth, operand->GetDepth());
    // One more than the deepest operand, kept in the node so that the parser can check the depth
    // without walking the tree.
    return depth + 1;
}

} // namespace YExpressionDetail

double YExpressionConstant::Evaluate(const YExpressionContext&) const noexcept {
    return value;
}

double YExpressionVariable::Evaluate(const YExpressionContext& context) const noexcept {
    return context.Read(index);
}

// The base is initialised before the members, so DepthBelow still reads the operand through the
// parameter before it is moved away. The binary and ternary nodes rely on the same order.
YExpressionUnary::YExpressionUnary(const YExpressionOperator& row,
                                   std::unique_ptr<YExpressionNode> a) noexcept
    : YExpressionNode(DepthBelow({a.get()})), row(row), a(std::move(a)) {}

double YExpressionUnary::Evaluate(const YExpressionContext& context) const noexcept {
    return row.routine(a->Evaluate(context), 0, 0);
}

YExpressionBinary::YExpressionBinary(const YExpressionOperator& row, std::unique_ptr<YExpressionNode> a,
                                     std::unique_ptr<YExpressionNode> b) noexcept
    : YExpressionNode(DepthBelow({a.get(), b.get()})), row(row), a(std::move(a)), b(std::move(b)) {}

double YExpressionBinary::Evaluate(const YExpressionContext& context) const noexcept {
    // Both sides always, left first: there is no short-circuit, and rand draws in source order.
    const double first = a->Evaluate(context);
    const double second = b->Evaluate(context);
    return row.routine(first, second, 0);
}

YExpressionTernary::YExpressionTernary(const YExpressionOperator& row, std::unique_ptr<YExpressionNode> a,
                                       std::unique_ptr<YExpressionNode> b,
                                       std::unique_ptr<YExpressionNode> c) noexcept
    : YExpressionNode(DepthBelow({a.get(), b.get(), c.get()})), row(row), a(std::move(a)), b(std::move(b)),
      c(std::move(c)) {}

double YExpressionTernary::Evaluate(const YExpressionContext& context) const noexcept {
    // Named locals fix the order from left to right, since C++ leaves the order of call arguments
    // open. All three operands run, so a rand in the branch that is not chosen still draws a
    // number.
    const double first = a->Evaluate(context);
    const double second = b->Evaluate(context);
    const double third = c->Evaluate(context);
    return row.routine(first, second, third);
}

// ---- YExpressionParser ----

std::unique_ptr<YExpressionNode> YExpressionParser::Parse(YString text, const YExpressionContext& context) {
    // Every space goes, including those between digits, so "1 2" reads as 12; error messages show
    // the text in this stripped form.
    text.RemoveWhitespace();
    YExpressionParser parser(text, context);
    Node root = parser.ParseSubexpression(1);
    // A ')' or ',' without an opening parenthesis ends the outermost level early: "1)+2" stops
    // after the ')' and fails here.
    if (parser.position < text.Length()) parser.Fail("Expression '", "' terminated before ending.");
    return root;
}

void YExpressionParser::Fail(const char* before, const char* after) const {
    // The code after each call counts on this not returning; the end of ParseSubexpression, for
    // one, would otherwise take the front of an empty vector.
    ThrowYException(Concatenate({YString::Static(before), text, YString::Static(after)}));
}

const YExpressionOperator* YExpressionParser::FindOperator(const YString& token,
                                                           bool prefixAllowed) const noexcept {
    // With prefixAllowed the whole table is searched, not just the prefix rows, since a function
    // name may also stand where an operand is expected. Names match in full, so "log" cannot hit
    // "log10".
    for (size_t row = prefixAllowed ? 0 : kPrefixRows; row < std::size(kOperators); ++row)
        if (EqualsNoCase(token, kOperators[row].name)) return &kOperators[row];
    return nullptr;
}

YExpressionParser::Node YExpressionParser::ParseNumber() {
    const int32_t start = position;
    if (text[position] == u'-') ++position;
    while (IsDigit(text.At(position)) || text.At(position) == u'.') ++position;
    if (text.At(position) == u'e' || text.At(position) == u'E') {
        ++position;
        // The exponent needs an explicit sign: "1e+5" is read, "1e5" throws.
        if (text.At(position) != u'+' && text.At(position) != u'-')
            ThrowYException(YString("Invalid floating point number."));
        ++position;
        while (IsDigit(text.At(position))) ++position;
    }
    return std::make_unique<YExpressionConstant>(text.Mid(start, position - start).ToReal());
}

YExpressionParser::Node YExpressionParser::ParseSubexpression(int32_t nesting) {
    // Parentheses and function arguments each recurse once, so this bounds the parser's own stack
    // use.
    if (nesting > kMaxNesting) Fail("Expression '", "' is nested too deeply.");
    std::vector<Node> values;
    std::vector<const YExpressionOperator*> operators;
    // Set after an operator that is not a function. It starts out false because the empty value
    // stack already marks the beginning as a place for a prefix operator.
    bool operandExpected = false;
    const int32_t end = text.Length();
    while (position < end) {
        const char16_t c = text[position];
        if (c == u'(') {
            ++position;
            values.push_back(ParseSubexpression(nesting + 1));
            operandExpected = false;
            continue;
        }
        // Either character ends this level and is consumed here, so the caller goes on right
        // behind it. A function argument and a parenthesised group end the same way.
        if (c == u')' || c == u',') {
            ++position;
            break;
        }
        // A minus after an operator becomes part of the number, as in 2*-3. At the start of a
        // level it goes through Negate instead, which binds tighter than '^', so -3^2 is (-3)^2 =
        // 9 either way.
        if (IsDigit(c) || (c == u'-' && operandExpected && IsDigit(text.At(position + 1)))) {
            values.push_back(ParseNumber());
            operandExpected = false;
            continue;
        }

        const int32_t start = position;
        if (IsLetter(c)) {
            // Digits may follow the first letter, which keeps "log10" and "from01" in one token.
            // The loop has no bound of its own and relies on what At returns past the end.
            do ++position;
            while (IsLetter(text.At(position)) || IsDigit(text.At(position)));
        } else {
            do ++position;
            while (position < end && ContinuesOperator(text[position]));
        }
        const YString token = text.Mid(start, position - start);
        // Constants are tried before operators, and operators before variables, all without case.
        // A variable called "e", "PI" or "max" therefore cannot be reached from a formula.
        if (IsLetter(c)) {
            const auto constant =
                std::find_if(std::begin(kConstants), std::end(kConstants),
                             [&](const NamedConstant& k) { return EqualsNoCase(token, k.name); });
            if (constant != std::end(kConstants)) {
                values.push_back(std::make_unique<YExpressionConstant>(constant->value));
                operandExpected = false;
                continue;
            }
        }

        const YExpressionOperator* row = FindOperator(token, values.empty() || operandExpected);
        if (!row) {
            // Unknown names and tokens read as 0 rather than failing.
            const int32_t index = context.Find(token);
            if (index >= 0)
                values.push_back(std::make_unique<YExpressionVariable>(index));
            else
                values.push_back(std::make_unique<YExpressionConstant>(0.0));
            operandExpected = false;
            continue;
        }

        // Runs before the new operator is pushed, and a lower priority number binds tighter. In
        // 2*3+1 the '+' (40) folds the waiting '*' (30) into a node; in 1+2*3 the '*' leaves the
        // '+' waiting until the end.
        ReduceOperators(operators, values, row->priority, true);
        // '?' has no operands and stays off the stack. Its work was the reduction above, which in
        // x>1?2:3 closes the comparison so that ':' later finds the condition, 2 and 3 as its
        // three values.
        if (row->arity > 0) operators.push_back(row);
        if (!row->isFunction) {
            operandExpected = true;
            continue;
        }
        // A function name must be followed directly by its parenthesis, which is skipped here so
        // that the first argument starts a level of its own.
        if (text.At(position) != u'(') Fail("Invalid function in '", "'.");
        ++position;
        // Takes exactly as many arguments as the row asks for. An empty one, as in max(1,), fails
        // in the nested call. The function itself waits on the operator stack and becomes a node
        // in a later reduction.
        for (int32_t i = 0; i < row->arity; ++i) values.push_back(ParseSubexpression(nesting + 1));
    }

    // Not lenient any more: a prefix operator still without an operand, as in a lone "-", throws
    // here.
    ReduceOperators(operators, values, kFinishPriority, false);
    if (values.empty()) Fail("Expression '", "' is empty.");
    // Operands with no operator between them end up here, as in "2(3)", and so does a '?' without
    // its ':'.
    if (values.size() > 1) Fail("Expression '", "' could not be completely parsed.");
    return std::move(values.front());
}

void YExpressionParser::ReduceOperators(std::vector<const YExpressionOperator*>& operators,
                                        std::vector<Node>& values, uint32_t priority, bool lenient) const {
    // Equal priorities are folded too, so operators group from the left: 8-3-2 is 3, and 2^3^2 is
    // 64.
    while (!operators.empty() && operators.back()->priority <= priority) {
        const YExpressionOperator& row = *operators.back();
        const size_t arity = size_t(row.arity);
        if (values.size() < arity) {
            // Lets prefix operators wait for their operand, as in -!x or -sqrt(4).
            if (lenient && arity < 2) return;
            ThrowYException(Concatenate({YString("Not enough arguments for '"), YString::Static(row.name),
                                         YString("' in '"), text, YString("'.")}));
        }
        const size_t first = values.size() - arity;
        int32_t depth = 0;
        for (size_t i = first; i < values.size(); ++i) depth = std::max(depth, values[i]->GetDepth());
        // Separate from the nesting limit, because a long chain such as 1+1+1 leans ever deeper to
        // the left without a single parenthesis. Evaluating and destroying the tree recurse to
        // this depth.
        if (depth >= kMaxTreeDepth) Fail("Expression '", "' is nested too deeply.");

        Node node;
        if (arity == 1)
            node = std::make_unique<YExpressionUnary>(row, std::move(values[first]));
        else if (arity == 2)
            node = std::make_unique<YExpressionBinary>(row, std::move(values[first]),
                                                       std::move(values[first + 1]));
        else
            node = std::make_unique<YExpressionTernary>(
                row, std::move(values[first]), std::move(values[first + 1]), std::move(values[first + 2]));
        // Drops the slots emptied by the moves; the new node then takes the place of its operands
        // and can be an operand of the next operator.
        values.resize(first);
        values.push_back(std::move(node));
        operators.pop_back();
    }
}
