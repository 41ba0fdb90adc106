#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"

// The arithmetic expression language of multiparameter values and links, the
// utility module's user expressions, value-text readers and the envelope
// graph's curve generator. A text such as limit(x*2-1,0,1) is compiled once
// into a tree of nodes and then evaluated against a table of named variables
// whose values the caller writes between evaluations.
// Threads: nothing here is locked; the owner of a context and its trees
// serialises compiling, writing variable values and evaluating.

// The named variables that a caller fills and then passes to both compiling
// and evaluation. A variable's index is its position in insertion order.
// Entries keep their addresses from the moment they are added until Clear,
// however many more are added: callers keep the slot that AddVariable gives.
class YExpressionContext {
public:
    YExpressionContext() = default;
    YExpressionContext(const YExpressionContext&) = delete;
    YExpressionContext& operator=(const YExpressionContext&) = delete;

    // Adds a variable that reads its own slot, set to initialValue; returns
    // the slot, which the caller writes before each evaluation.
    double* AddVariable(const YString& name, double initialValue);
    // Adds a variable that reads the caller's double, which must stay alive as
    // long as trees compiled against this context are evaluated. A null
    // pointer binds the variable to its own slot (value 0).
    void BindVariable(const YString& name, double* value);
    // Makes room for n variables in both lists; the variables stay as they are.
    void Reserve(int32_t n);
    // Forgets every variable and frees their storage. Trees compiled against
    // the context must not be evaluated afterwards.
    void Clear();

    int32_t GetCount() const noexcept { return int32_t(names.size()); }
    const YString& GetName(int32_t index) const { return names[size_t(index)]; }
    // Index of the first variable whose name equals name without regard to
    // case (accented letters folded), or -1.
    int32_t Find(const YString& name) const noexcept;
    // The value the indexed variable reads now; 0 for an index outside the
    // table, so a tree evaluated against the wrong context still never fails.
    // Audio thread (through evaluation): no allocation, no lock.
    double Read(int32_t index) const noexcept {
        if (uint32_t(index) >= uint32_t(names.size())) return 0;
        return *EntryAt(index).pointer;
    }

private:
    // One variable: its own slot, the double evaluation reads (the slot or
    // caller storage) and whether that double is the caller's.
    struct Entry {
        double value = 0;
        double* pointer = nullptr;
        uint32_t bound = 0;
    };

    // The first kInlineEntries entries live in the object; entry i beyond them
    // lives in block k = bit_width(i) - 5, which holds kInlineEntries << k
    // entries and never moves, so no entry moves when the table grows.
    static constexpr int32_t kInlineEntries = 16;

    const Entry& EntryAt(int32_t index) const noexcept;
    Entry& EntryAt(int32_t index) noexcept {
        return const_cast<Entry&>(static_cast<const YExpressionContext*>(this)->EntryAt(index));
    }
    Entry& AppendEntry(const YString& name);
    void EnsureEntryCapacity(int32_t count);

    Entry inlineEntries[kInlineEntries];
    std::vector<std::unique_ptr<Entry[]>> blocks;
    std::vector<YString> names;
};

// One row of the operator table: prefix operators, binary operators, the
// named functions called with parentheses, comparisons, logic and the choice.
// A smaller priority binds more tightly.
struct YExpressionOperator {
    using Routine = double (*)(double a, double b, double c) noexcept;

    const char* name;
    int32_t arity;
    uint32_t priority;
    bool isFunction;
    Routine routine;
};

// A compiled expression: a tree whose root the caller owns; every node owns
// its operands. Evaluation allocates nothing and never fails: a result may be
// infinite or not a number and is returned as it is.
// Audio thread: Evaluate may run per block; the tree depth is bounded at
// compile time, so the recursive walk has a bounded stack.
class YExpressionNode {
public:
    virtual ~YExpressionNode() = default;
    // Evaluates against the context the tree was compiled with.
    virtual double Evaluate(const YExpressionContext& context) const noexcept = 0;
    // Levels of nodes from this one down to its deepest leaf (a leaf is 1).
    int32_t GetDepth() const noexcept { return depth; }

protected:
    explicit YExpressionNode(int32_t depth) noexcept : depth(depth) {}

private:
    int32_t depth;
};

// A number literal, a named constant or an unknown name (0).
class YExpressionConstant final : public YExpressionNode {
public:
    explicit YExpressionConstant(double value) noexcept : YExpressionNode(1), value(value) {}
    double Evaluate(const YExpressionContext& context) const noexcept override;

private:
    double value;
};

// A variable of the context, read at the moment of evaluation.
class YExpressionVariable final : public YExpressionNode {
public:
    explicit YExpressionVariable(int32_t index) noexcept : YExpressionNode(1), index(index) {}
    double Evaluate(const YExpressionContext& context) const noexcept override;

private:
    int32_t index;
};

// An operator row applied to one, two or three operands in source order.
class YExpressionUnary final : public YExpressionNode {
public:
    YExpressionUnary(const YExpressionOperator& row, std::unique_ptr<YExpressionNode> a) noexcept;
    double Evaluate(const YExpressionContext& context) const noexcept override;

private:
    const YExpressionOperator& row;
    std::unique_ptr<YExpressionNode> a;
};

class YExpressionBinary final : public YExpressionNode {
public:
    YExpressionBinary(const YExpressionOperator& row, std::unique_ptr<YExpressionNode> a,
                      std::unique_ptr<YExpressionNode> b) noexcept;
    double Evaluate(const YExpressionContext& context) const noexcept override;

private:
    const YExpressionOperator& row;
    std::unique_ptr<YExpressionNode> a, b;
};

class YExpressionTernary final : public YExpressionNode {
public:
    YExpressionTernary(const YExpressionOperator& row, std::unique_ptr<YExpressionNode> a,
                       std::unique_ptr<YExpressionNode> b, std::unique_ptr<YExpressionNode> c) noexcept;
    double Evaluate(const YExpressionContext& context) const noexcept override;

private:
    const YExpressionOperator& row;
    std::unique_ptr<YExpressionNode> a, b, c;
};

// Compiles expression texts. Keeps no state between calls.
class YExpressionParser {
public:
    // Parentheses and function arguments may nest this deep, and a compiled
    // tree may have this many levels of nodes (1+1+1... and -(-(-... count
    // too); deeper texts from stored data fail instead of exhausting the stack.
    static constexpr int32_t kMaxNesting = 200;
    static constexpr int32_t kMaxTreeDepth = 1000;

    // Compiles text against the names of context's variables (their values
    // are not read); the variables must be added before and the context must
    // outlive the tree. Throws YException on a syntax fault; nothing is
    // returned or leaked then.
    static std::unique_ptr<YExpressionNode> Parse(YString text, const YExpressionContext& context);

private:
    YExpressionParser(const YString& text, const YExpressionContext& context) noexcept
        : text(text), context(context) {}

    using Node = std::unique_ptr<YExpressionNode>;

    // Parses from position up to and including the next ')' or ',' at this
    // level, or to the end of the text; returns the one resulting value.
    Node ParseSubexpression(int32_t nesting);
    // Builds the pending operators of priority at most priority into values;
    // lenient stops at a prefix operator that lacks its operand.
    void ReduceOperators(std::vector<const YExpressionOperator*>& operators, std::vector<Node>& values,
                         uint32_t priority, bool lenient) const;
    Node ParseNumber();
    const YExpressionOperator* FindOperator(const YString& token, bool prefixAllowed) const noexcept;
    [[noreturn]] void Fail(const char* before, const char* after) const;

    const YString& text;
    const YExpressionContext& context;
    int32_t position = 0;
};
