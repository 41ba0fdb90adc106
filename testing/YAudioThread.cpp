/*
 * Runs the callback in a loop on its own thread and reports progress through atomics.
 */
#include "testing/YAudioThread.h"

#include <utility>

YAudioThread::YAudioThread(std::function<void(int32_t block)> block, int32_t minimumBlocks,
                           int32_t maximumBlocks)
    : thread([this, run = std::move(block), minimumBlocks, maximumBlocks] {
          // The maximum caps the minimum, and a stop request counts only after the minimum: with 3
          // and 10, Stop during block 0 yields 3 blocks.
          for (int32_t n = 0; n < maximumBlocks && (n < minimumBlocks || !stopping.load()); ++n) {
              run(n);
              blocks.fetch_add(1);
          }
          done.store(true);
      }) {}

YAudioThread::~YAudioThread() {
    Stop();
}

void YAudioThread::WaitForBlocks(int32_t count) const {
    const int32_t target = blocks.load() + count;
    while (blocks.load() < target) std::this_thread::yield();
}

int32_t YAudioThread::Stop() {
    stopping.store(true);
    if (thread.joinable()) thread.join();
    return blocks.load();
}
