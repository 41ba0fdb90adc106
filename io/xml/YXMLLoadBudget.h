#pragma once
#include <cstdint>

// What one tree load may build from outside bytes. Every element and every
// attribute becomes a pool node of some hundred bytes, so without a bound a
// compressed chunk of a few hundred kilobytes could make tens of millions of
// them and take the host's memory. The defaults lie far above any real
// state, preset, style or description, which hold some ten thousand nodes
// and a few megabytes of text.
struct YXMLLoadLimits {
    // Elements plus attributes (processing instructions' attributes too).
    int64_t nodes = 2000000;
    // XML text: characters of names, values and text. YBX: bytes of names
    // and of value records, which binary values dominate.
    int64_t text = int64_t(256) << 20;
    // Bytes that a compressed document may inflate to (the process-wide
    // inflate limit applies too).
    int64_t inflated = int64_t(256) << 20;

    // Each limit the smaller of the two.
    constexpr YXMLLoadLimits Within(const YXMLLoadLimits& other) const noexcept {
        return {nodes < other.nodes ? nodes : other.nodes, text < other.text ? text : other.text,
                inflated < other.inflated ? inflated : other.inflated};
    }
};

// Sets the limits of the tree loads on the calling thread while it lives and
// then restores those before it; for tests and fuzz targets that need limits
// that small inputs can reach.
// Threads: the thread that made it; scopes nest.
class YXMLLoadLimitsScope {
public:
    explicit YXMLLoadLimitsScope(const YXMLLoadLimits& limits) noexcept;
    ~YXMLLoadLimitsScope();
    YXMLLoadLimitsScope(const YXMLLoadLimitsScope&) = delete;
    YXMLLoadLimitsScope& operator=(const YXMLLoadLimitsScope&) = delete;

    // The calling thread's limits: the innermost scope's, else the defaults.
    static YXMLLoadLimits Current() noexcept;

private:
    YXMLLoadLimits previous;
};

// The count of the tree that a reader is building, against the calling
// thread's limits when the budget was made, or the tighter of those and the
// limits of the kind of document being read (each reader of outside files
// passes what such a file can be). Passing a limit throws
// YException code 256 ("The document holds more than {0} elements and
// attributes.", "... characters of text.", "The document inflates to more
// than {0} bytes." or "The document is larger than {0} bytes.") and marks
// the budget, so that a
// loader that tries several forms stops at a refusal for size instead of
// reading the same bytes as another form.
// Threads: one load on one thread.
class YXMLLoadBudget {
public:
    YXMLLoadBudget() noexcept : limits(YXMLLoadLimitsScope::Current()) {}
    explicit YXMLLoadBudget(const YXMLLoadLimits& documentLimits) noexcept
        : limits(YXMLLoadLimitsScope::Current().Within(documentLimits)) {}

    // Counts one element or attribute, before its node is taken.
    void AddNode() {
        if (++nodes > limits.nodes) Exceed(false);
    }
    void AddText(int64_t length) {
        text += length;
        if (text > limits.text) Exceed(true);
    }
    // Counts from 0 again for the next tree of the load; the mark stays.
    void Restart() noexcept { nodes = text = 0; }
    bool WasExceeded() const noexcept { return exceeded; }
    const YXMLLoadLimits& GetLimits() const noexcept { return limits; }
    // Marks the budget and throws as a count past a limit does.
    [[noreturn]] void Exceed(bool forText);
    // The same for a compressed document that inflates past its limit:
    // "The document inflates to more than {0} bytes.".
    [[noreturn]] void ExceedInflated();
    // The same for the bytes of a document that is not compressed (plain
    // YBX, a '$' line's base64), which may be no more than a compressed one
    // inflates to: "The document is larger than {0} bytes.". A reader calls
    // it before it holds more of them.
    [[noreturn]] void ExceedSize();

private:
    YXMLLoadLimits limits;
    int64_t nodes = 0;
    int64_t text = 0;
    bool exceeded = false;
};

// The counts of one tree that a reader builds, kept in the reader's frame
// (registers) instead of the budget, which the reader's stores into the tree
// could change as far as the compiler can tell. Counts from 0 against the
// budget's limits and refuses through it, as the budget's own counts would.
// Threads: the reading thread.
class YXMLLoadTally {
public:
    explicit YXMLLoadTally(YXMLLoadBudget& budget) noexcept
        : budget(budget), nodesLeft(budget.GetLimits().nodes), textLeft(budget.GetLimits().text) {}

    void AddNode() {
        if (--nodesLeft < 0) budget.Exceed(false);
    }
    void AddText(int64_t length) {
        textLeft -= length;
        if (textLeft < 0) budget.Exceed(true);
    }
    // Whether a source of this many bytes stays within the limits whatever
    // it holds, when each node takes bytesPerNode of its bytes or more and
    // each byte counts once as text at most: its reader need not count.
    bool Bounds(int64_t bytes, int64_t bytesPerNode) const noexcept {
        return bytes <= textLeft && bytes / bytesPerNode <= nodesLeft;
    }

private:
    YXMLLoadBudget& budget;
    int64_t nodesLeft;
    int64_t textLeft;
};
