#include "parameters/YSyncBatch.h"

#include <algorithm>

namespace YSyncBatchDetail {

thread_local YSyncBatch* gOpenPass = nullptr;

} // namespace YSyncBatchDetail

using namespace YSyncBatchDetail;

YSyncBatch::YSyncBatch() : outer(gOpenPass) {
    if (!outer) gOpenPass = this;
}

YSyncBatch::~YSyncBatch() {
    if (outer) return;
    gOpenPass = nullptr;
    for (const auto& [record, commit] : pending) {
        try {
            commit(record);
        } catch (...) {
            // The pass is already ending with an exception of its own.
        }
    }
}

void YSyncBatch::Run() {
    if (outer) return;
    gOpenPass = nullptr;
    // A commit that throws leaves the rest to the destructor.
    while (!pending.empty()) {
        const auto [record, commit] = pending.front();
        pending.erase(pending.begin());
        commit(record);
    }
    gOpenPass = this;
}

void YSyncBatch::Commit(void* record, CommitFunction commit) {
    YSyncBatch* pass = gOpenPass;
    if (!pass) {
        commit(record);
        return;
    }
    const std::pair<void*, CommitFunction> entry{record, commit};
    if (std::find(pass->pending.begin(), pass->pending.end(), entry) == pass->pending.end())
        pass->pending.push_back(entry);
}
