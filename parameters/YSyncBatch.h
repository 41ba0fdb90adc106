#pragma once
#include <utility>
#include <vector>

// A pass over many parameters that synchronise their current values (the
// host table's, after a load): a parameter bound to a whole settings record
// (a generator's, an envelope's) asks for that record's commit, and within
// the pass each record commits once, at its end, where every row used to
// commit it again.
// Threads: a pass belongs to the thread that opens it; a commit asked for
// outside one, or on another thread, runs at once.
class YSyncBatch {
public:
    using CommitFunction = void (*)(void* record);

    // Opens the thread's pass; a pass opened within another joins it.
    YSyncBatch();
    // Runs what Run did not (also when an exception ends the pass early).
    ~YSyncBatch();
    YSyncBatch(const YSyncBatch&) = delete;
    YSyncBatch& operator=(const YSyncBatch&) = delete;

    // The commits asked for so far, each once, in the order first asked.
    void Run();
    // commit(record) now, or once at the end of the thread's pass.
    static void Commit(void* record, CommitFunction commit);

private:
    YSyncBatch* outer = nullptr;
    std::vector<std::pair<void*, CommitFunction>> pending;
};
