#include "io/module/YGlobalRegistry.h"

#include "core/YException.h"
#include "core/YLibraryGlobal.h"
#include "core/YSmallBlockAllocator.h"
#include "io/text/YTextEncoding.h"
#include "runtime/YEvent.h"

namespace YGlobalRegistryDetail {

constinit YEmbeddedData embeddedData;

// The globals exist from load on, as the other static objects do.
[[maybe_unused]] const bool builtAtLoad = (YGlobalRegistry::Get(), true);

} // namespace YGlobalRegistryDetail

// What one GetExpandedText call has gone through so far.
struct YGlobalRegistry::Expansion {
    // The texts being expanded, outermost first.
    std::vector<const YString*> open;
    int32_t expansions = 0;
};

YEmbeddedData& GetEmbeddedData() noexcept {
    return YGlobalRegistryDetail::embeddedData;
}

YGlobalRegistry& YGlobalRegistry::Get() {
    static YLibraryGlobal<YGlobalRegistry> registry;
    return registry.Get();
}

YGlobalRegistry::YGlobalRegistry() {
    // Static objects that the teardown below still uses are made first, so
    // that they are destroyed after it: the event lists and queue (the
    // workers' events detach from them), the encodings, and the pools that
    // the tables and the resource library give their nodes and blocks back to.
    YEventLock();
    YPendingEventQueue::Global();
    { YEventReceiver makesTheDispatchList; }
    YTextEncoding::Find(YString());
    GetXMLItemPool();
    GetXMLAttributePool();
    GetBufferPool();
    ReleaseSmallBlockPools();
}

YGlobalRegistry::~YGlobalRegistry() {
    GuardBorder("YGlobalRegistry::~YGlobalRegistry", [&] { ReleaseAll(); });
    // The members go in reverse order, the image map last.
}

void YGlobalRegistry::LoadEmbeddedResources() {
    YScopedLock hold(registryLock);
    if (eventLockSwitch.load()) return;
    const YEmbeddedData& embedded = GetEmbeddedData();
    if (embedded.resourceLibrary && embedded.resourceLibrarySize > 0) {
        // Read in place; the library keeps views into the product's bytes.
        YMemoryStream blob(const_cast<void*>(embedded.resourceLibrary), embedded.resourceLibrarySize);
        YResourceLibrary::LoadFromBlob(resourceLibrary, blob);
    }
    if (embedded.dataBlob && embedded.dataBlobSize > 0) {
        dataBlobStream.FreeStorage();
        dataBlobStream.AttachExternal(const_cast<void*>(embedded.dataBlob), embedded.dataBlobSize);
    }
    if (embedded.namedTexts) {
        for (int32_t i = 0; i < INT32_MAX && embedded.namedTexts[i].name; ++i) {
            const YNamedTextPair& pair = embedded.namedTexts[i];
            const YString name = YString::ConstructAnsi(pair.name);
            const YString text = YString::ConstructAnsi(pair.text ? pair.text : "");
            if (YString* existing = namedTexts.Find(name))
                *existing = text;
            else
                namedTexts.Set(name, text);
        }
    }
    workerPools[1].SetPriority(YThreadPriority::Highest);
    eventLockSwitch.store(true);
}

void YGlobalRegistry::ReleaseAll() {
    YScopedLock hold(registryLock);
    eventLockSwitch.store(false);
    for (YThreadPool& pool : workerPools) pool.Shutdown();
    elementRegistry.reset();
    {
        YScopedLock fonts(fontListLock);
        fontList.clear();
        fontList.shrink_to_fit();
    }
    {
        YScopedLock textures(textureQueueLock);
        textureDeleteQueue.clear();
        textureDeleteQueue.shrink_to_fit();
    }
    liveTextures.clear();
    liveTextures.shrink_to_fit();
    namedObjects.ClearEntries(false, true);
    resourceLibrary.Clear();
    dataBlobStream.FreeStorage();
    YTextEncoding::ReleaseTables();
    namedTexts.Clear(false, true);
}

YString YGlobalRegistry::GetExpandedText(const YString& name) const {
    Expansion expansion;
    return Expand(name, expansion);
}

YString YGlobalRegistry::Expand(const YString& name, Expansion& expansion) const {
    const YString* found = namedTexts.Find(name);
    if (!found) return YString();
    for (const YString* open : expansion.open)
        if (open == found) return YString();
    if (int32_t(expansion.open.size()) >= kMaxExpansionDepth || expansion.expansions >= kMaxExpansions)
        return YString();
    ++expansion.expansions;
    expansion.open.push_back(found);

    static const YString opener("{{{"), closer("}}}");
    YString result = *found;
    int32_t start = 0;
    for (;;) {
        const int32_t open = result.FindNoCase(opener, start);
        if (open < 0) break;
        const int32_t close = result.FindNoCase(closer, open + 3);
        if (close < 0) break;
        const YString inner = result.Mid(open + 3, close - open - 3);
        result.Replace(open, close + 3 - open, Expand(inner, expansion));
        start = open;
    }
    expansion.open.pop_back();
    return result;
}
