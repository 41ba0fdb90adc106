#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YLibraryGlobal.h"
#include "core/YStringHashMap.h"
#include "io/resources/YResourceLibrary.h"
#include "io/streams/YMemoryStream.h"
#include "runtime/YLock.h"
#include "runtime/YThread.h"

class YOpenGLTexture;

// Base of the objects that the library globals own for the drawing and GUI
// code (image records, cached fonts, named objects, the element registry),
// so that the globals can delete them without knowing their kinds.
class YGlobalObject {
public:
    virtual ~YGlobalObject() = default;
};

// One pair of the product's named-text table: NUL-terminated Latin-1 texts.
struct YNamedTextPair {
    const char* name;
    const char* text;
};

// What the product embeds in the library. The product's static initialiser
// fills it before any module exists; the first module loads it.
struct YEmbeddedData {
    // A resource library laid out as YResourceLibrary reads it, used in place.
    const void* resourceLibrary = nullptr;
    int32_t resourceLibrarySize = 0;
    // Bytes offered read-only as the data blob stream.
    const void* dataBlob = nullptr;
    int32_t dataBlobSize = 0;
    // Ended by a pair whose name is null.
    const YNamedTextPair* namedTexts = nullptr;
};
YEmbeddedData& GetEmbeddedData() noexcept;

// Ends of the logarithmic 20 Hz to 20 kHz axis of the equaliser graphs and
// the side-chain harmonics: log10(20) and log10(20000).
constexpr double kFrequencyScaleLow = 1.3010299956639813;
constexpr double kFrequencyScaleHigh = 4.301029995663981;

// The process-wide state of the framework that outlives any module: shared
// locks, the two worker pools, the global resource library, the registered
// images, the named texts and a few shared tables. Made when the library
// loads, filled by the first module, emptied when the last module goes,
// destroyed when the library unloads. The text encodings keep their own
// tables, and the node pools of XML items, attributes and buffers are
// process-wide objects of their own.
// Threads: LoadEmbeddedResources and ReleaseAll run under the registry lock
// (module creation and last release); the named texts are filled before the
// first module exists and only read afterwards. Every other table is guarded
// by the lock named beside it, or by its users.
class YGlobalRegistry {
public:
    // Deepest nesting of named-text references that GetExpandedText follows.
    static constexpr int32_t kMaxExpansionDepth = 32;
    // References that one GetExpandedText call expands at most; texts that
    // refer to one another many times over cannot blow up the result.
    static constexpr int32_t kMaxExpansions = 4096;

    static YGlobalRegistry& Get();
    YGlobalRegistry(const YGlobalRegistry&) = delete;
    YGlobalRegistry& operator=(const YGlobalRegistry&) = delete;

    // Loads the embedded resource library, data blob and named texts, raises
    // the second pool's priority and switches the event lock on; does
    // nothing while it is on. A damaged blob throws and leaves it off.
    void LoadEmbeddedResources();
    // Stops and joins the worker pools and frees the shared tables and the
    // global resource library; the locks and the image map stay, and the next
    // first module loads the embedded data again.
    void ReleaseAll();
    // On from the first module's loading of the embedded data until the
    // last module goes. The event lock itself is always taken by its users.
    bool IsEventLockSwitchedOn() const noexcept { return eventLockSwitch.load(); }

    // The named text with every "{{{name}}}" reference replaced by that
    // name's expanded text; an unknown name gives the empty text, an unclosed
    // "{{{" stays. A reference to a text that is being expanded already, or
    // deeper than kMaxExpansionDepth, or past kMaxExpansions, expands to
    // nothing.
    YString GetExpandedText(const YString& name) const;

    YCriticalSection& GetRegistryLock() noexcept { return registryLock; }
    YCriticalSection& GetGUILock() noexcept { return guiLock; }
    YCriticalSection& GetWindowsLock() noexcept { return windowsLock; }
    // 0: general parallel work; 1: priority Highest, kept empty.
    YThreadPool& GetWorkerPool(int32_t index) noexcept { return workerPools[index]; }
    YResourceLibrary& GetResourceLibrary() noexcept { return resourceLibrary; }
    YMemoryStream& GetDataBlobStream() noexcept { return dataBlobStream; }
    const YStringHashMap2& GetNamedTexts() const noexcept { return namedTexts; }
    YStringHashMap<YGlobalObject>& GetImageMap() noexcept { return imageMap; }
    YStringHashMap<YGlobalObject>& GetNamedObjects() noexcept { return namedObjects; }
    // Cached fonts, under the font list lock.
    std::vector<std::unique_ptr<YGlobalObject>>& GetFontList() noexcept { return fontList; }
    YCriticalSection& GetFontListLock() noexcept { return fontListLock; }
    // The GUI element registry, which YGUIElementRegistry::Get makes on first use.
    std::unique_ptr<YGlobalObject>& GetElementRegistrySlot() noexcept { return elementRegistry; }
    // OpenGL texture names waiting for deletion, under the texture queue lock.
    std::vector<uint32_t>& GetTextureDeleteQueue() noexcept { return textureDeleteQueue; }
    YCriticalSection& GetTextureQueueLock() noexcept { return textureQueueLock; }
    std::vector<YOpenGLTexture*>& GetLiveTextures() noexcept { return liveTextures; }

private:
    struct Expansion;

    friend class YLibraryGlobal<YGlobalRegistry>;
    YGlobalRegistry();
    ~YGlobalRegistry();
    YString Expand(const YString& name, Expansion& expansion) const;

    // Declared first, destroyed last.
    YStringHashMap<YGlobalObject> imageMap;
    YCriticalSection registryLock;
    YThreadPool workerPools[2];
    std::vector<std::unique_ptr<YGlobalObject>> fontList;
    YCriticalSection fontListLock;
    YCriticalSection guiLock;
    YCriticalSection windowsLock;
    std::unique_ptr<YGlobalObject> elementRegistry;
    std::vector<uint32_t> textureDeleteQueue;
    YCriticalSection textureQueueLock;
    std::vector<YOpenGLTexture*> liveTextures;
    YStringHashMap<YGlobalObject> namedObjects;
    YResourceLibrary resourceLibrary;
    YMemoryStream dataBlobStream;
    YStringHashMap2 namedTexts;
    std::atomic<bool> eventLockSwitch{false};
};
