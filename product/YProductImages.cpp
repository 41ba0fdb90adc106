#include "product/YProductImages.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "core/YException.h"
#include "core/YString.h"
#include "graphics/YImageEntry.h"

namespace {

// Decodes the entries several at a time, the largest first: one after
// another they took two thirds of the first editor's opening. Each entry
// is a worker's alone until the workers are joined. A failure leaves its
// entry unloaded, so that the editor's own load meets it and reports it.
void DecodeAll(std::vector<YImageEntry*> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const YImageEntry* a, const YImageEntry* b) { return a->dataSize > b->dataSize; });
    std::atomic<size_t> next{0};
    const auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < entries.size();) {
            try {
                entries[i]->GetBitmap();
            } catch (const YException&) {
                entries[i]->loaded = false;
            }
        }
    };
    const size_t workers = std::min<size_t>({std::thread::hardware_concurrency(), 8, entries.size()});
    std::vector<std::thread> threads;
    try {
        for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    } catch (const std::system_error&) {
        // Without more threads the rest is decoded here.
    }
    work();
    for (std::thread& thread : threads) thread.join();
}

} // namespace

void RegisterProductImages() {
    // Set before the first registration, so that a failing image is not
    // tried again by every later editor.
    static bool registered = false;
    if (registered) return;
    registered = true;
    YImageRegistry& registry = GetGlobalImageRegistry();
    std::vector<YImageEntry*> entries;
    for (size_t i = 0; i < kProductImageCount; ++i) {
        const YString name = YString::FromUtf8(kProductImages[i].name);
        const YEmbeddedImage& image = kProductImages[i];
        if (image.frameEnds) {
            RegisterImageFrames(registry, name, image.data, image.frameEnds, image.frameCount);
            continue;
        }
        RegisterImageResource(registry, name, image.data, int32_t(image.size));
        if (YImageEntry* entry = registry.Find(name)) entries.push_back(entry);
    }
    DecodeAll(std::move(entries));
}
