#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "graphics/opengl/YOpenGLTexture.h"
#include "graphics/opengl/tests/YOpenGLTestWindow.h"

// Images may die on any thread (a worker that loaded them, a host's thread):
// their textures leave the live list and queue their names under the queue's
// lock while the GUI thread makes new ones and empties the queue.
TEST(YOpenGLTextureThreads, ImagesDyingOnAnotherThreadLeaveTheListWhole) {
    YOpenGLTestWindow window(32, 32);
    ASSERT_TRUE(window.IsReady()) << window.Drawer().GetErrorText().ToUtf8();
    const int32_t before = YOpenGLTexture::LiveCount();
    constexpr int32_t kRounds = 20, kPerRound = 25;
    std::mutex lock;
    std::vector<std::unique_ptr<YBitmap>> handOver;
    std::atomic<bool> done{false};
    std::thread killer([&] {
        for (;;) {
            std::vector<std::unique_ptr<YBitmap>> batch;
            const bool last = done.load();
            {
                std::lock_guard<std::mutex> guard(lock);
                batch.swap(handOver);
            }
            batch.clear();
            if (last) return;
            std::this_thread::yield();
        }
    });
    std::vector<std::unique_ptr<YBitmap>> kept;
    for (int32_t round = 0; round < kRounds; ++round) {
        std::vector<std::unique_ptr<YBitmap>> made;
        window.Paint([&](YDrawer&) {
            for (int32_t i = 0; i < kPerRound; ++i) {
                made.push_back(std::make_unique<YBitmap>(8, 8));
                ASSERT_NE(YOpenGLTexture::Get(*made.back(), false), nullptr);
            }
        });
        kept.push_back(std::move(made.back()));
        made.pop_back();
        std::lock_guard<std::mutex> guard(lock);
        for (auto& b : made) handOver.push_back(std::move(b));
    }
    done.store(true);
    killer.join();
    EXPECT_EQ(YOpenGLTexture::LiveCount(), before + kRounds);
    kept.clear();
    window.Paint([](YDrawer&) {});
    EXPECT_EQ(YOpenGLTexture::LiveCount(), before);
    EXPECT_EQ(YOpenGLTexture::QueuedCount(), 0);
}
