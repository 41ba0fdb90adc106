/*
 * Maps the names of GUI description elements and value types to creators, and walks a description
 * so that the matching creator builds each child. A build of the registry runs the built-in
 * registrations and those queued by InstallRoom and Install; one installed later runs at once on
 * the existing registry. Reading recurses: CreateChildren calls a creator, which may call
 * CreateChildren again for the elements below.
 */
#include "gui/description/YGUIElementRegistry.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "core/YException.h"
#include "core/YFormatter.h"
#include "core/YHashedString.h"
#include "core/YTextCompare.h"
#include "gui/core/YControl.h"
#include "io/xml/YVariant.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

namespace {

// Up to this many entries a bucket is searched from its front when a creator
// is inserted; larger buckets are bisected.
constexpr int32_t kLinearInsertLimit = 7;

// Insertion, replacement and lookup all rely on this one order. Names that compare equal must also
// hash alike, or Find would search the wrong bucket.
int32_t CompareNames(const YString& first, const YString& second) noexcept {
    return CompareTextNoCase(first, second);
}

} // namespace

// --- YCreatorMap ---

template <typename Creator, int32_t Buckets>
int32_t YCreatorMap<Creator, Buckets>::BucketOf(const YString& name) noexcept {
    // The mask acts as a remainder because Buckets is a power of two: with 32 buckets hash 77 goes
    // to bucket 77 & 31 = 13.
    return int32_t(YNameHash(name) & uint32_t(Buckets - 1));
}

template <typename Creator, int32_t Buckets>
void YCreatorMap<Creator, Buckets>::InsertSorted(std::unique_ptr<Creator> creator) {
    YPointerArray<Creator>& bucket = buckets[BucketOf(creator->GetName())];
    const YString& name = creator->GetName();
    const int32_t n = bucket.Count();
    int32_t position = n;
    if (n <= kLinearInsertLimit) {
        for (int32_t i = 0; i < n; ++i)
            if (CompareNames(bucket[i]->GetName(), name) >= 0) {
                position = i;
                break;
            }
    } else if (CompareNames(bucket[n - 1]->GetName(), name) > 0) {
        if (CompareNames(bucket[0]->GetName(), name) >= 0) {
            position = 0;
        } else {
            // bucket[low] is less than the name, bucket[high] greater.
            int32_t low = 0, high = n - 1;
            // Both ends were compared above, so the name lies strictly between them. Inserting h
            // into a c e g i k m o moves (low, high) from (0, 7) to (3, 7), (3, 5) and (3, 4),
            // which gives position 4, before i. An equal name ends the search early, and the new
            // creator goes in front of it.
            position = -1;
            while (high != low + 1) {
                const int32_t middle = low + (high - low) / 2;
                const int32_t order = CompareNames(bucket[middle]->GetName(), name);
                if (order == 0) {
                    position = middle;
                    break;
                }
                (order < 0 ? low : high) = middle;
            }
            if (position < 0) position = high;
        }
    }
    // Ownership passes only after InsertAt has succeeded; if it throws, the unique_ptr still
    // deletes the creator.
    bucket.InsertAt(position, creator.get());
    creator.release();
    ++count;
}

template <typename Creator, int32_t Buckets>
void YCreatorMap<Creator, Buckets>::Replace(std::unique_ptr<Creator> creator) {
    YPointerArray<Creator>& bucket = buckets[BucketOf(creator->GetName())];
    // Runs backwards so that a removal shifts only entries already checked, and through the whole
    // bucket because InsertSorted admits duplicates. Pointers to the deleted creators that Find
    // gave out earlier become invalid.
    for (int32_t i = bucket.Count() - 1; i >= 0; --i) {
        if (CompareNames(bucket[i]->GetName(), creator->GetName()) != 0) continue;
        delete bucket[i];
        bucket.RemoveAt(i, false);
        --count;
    }
    InsertSorted(std::move(creator));
}

template <typename Creator, int32_t Buckets>
Creator* YCreatorMap<Creator, Buckets>::Find(const YString& name) const noexcept {
    const YPointerArray<Creator>& bucket = buckets[BucketOf(name)];
    if (bucket.IsEmpty()) return nullptr;
    int32_t low = 0, high = bucket.Count() - 1;
    while (high > low) {
        const int32_t middle = low + (high - low) / 2;
        const int32_t order = CompareNames(bucket[middle]->GetName(), name);
        if (order == 0) return bucket[middle];
        if (order < 0)
            low = middle + 1;
        else
            high = middle - 1;
    }
    // low passes high only when the entry at low has just compared greater than the name, as with
    // two entries and a name before both.
    if (low > high) return nullptr;
    return CompareNames(bucket[low]->GetName(), name) == 0 ? bucket[low] : nullptr;
}

template <typename Creator, int32_t Buckets> void YCreatorMap<Creator, Buckets>::Clear() noexcept {
    count = 0;
    for (YPointerArray<Creator>& bucket : buckets) {
        for (Creator* creator : bucket) delete creator;
        bucket.RemoveAll();
        bucket.Free();
    }
}

// The member definitions are in this .cpp, so another creator type or bucket count needs its own
// instantiation here to link.
template class YCreatorMap<YGUIElementCreator, 32>;
template class YCreatorMap<YGUIValueTypeCreator, 8>;

// --- YGUIElementRegistry ---

namespace {

// A static local is made on the first call, so static initializers elsewhere can install in
// whatever order they run.
std::vector<YGUIElementRegistry::Extension>& Extensions() {
    static std::vector<YGUIElementRegistry::Extension> extensions;
    return extensions;
}

std::vector<YGUIElementRegistry::Extension>& Rooms() {
    static std::vector<YGUIElementRegistry::Extension> rooms;
    return rooms;
}

// Set by the first registry built. The rooms install theirs while the
// program starts, before any registry: they must not make the library's
// globals that early, which would then be destroyed after what they use.
std::atomic<bool> registryBuilt{false};

// Adds a registration once; a registry that exists runs it at once.
void AddRegistration(std::vector<YGUIElementRegistry::Extension>& list,
                     YGUIElementRegistry::Extension registration) {
    if (std::find(list.begin(), list.end(), registration) != list.end()) return;
    list.push_back(registration);
    if (YGlobalRegistry::Get().GetElementRegistrySlot()) registration(YGUIElementRegistry::Get());
}

} // namespace

YGUIElementRegistry::YGUIElementRegistry() {
    registryBuilt.store(true, std::memory_order_release);
    // A registration that fails (memory) leaves the maps to delete what they hold.
    RegisterLayoutElements(*this);
    RegisterControlElements(*this);
    for (Extension room : Rooms()) room(*this);
    RegisterValueTypes(*this);
    // Extensions come last because Replace removes only creators already present; a built-in
    // registered afterwards would stand beside the replacement.
    for (Extension extension : Extensions()) extension(*this);
}

void YGUIElementRegistry::InstallRoom(Extension registration) {
    // The flag stays true after the registry is destroyed; AddRegistration then finds the slot
    // empty and only records the room for the next build.
    if (registryBuilt.load(std::memory_order_acquire)) {
        AddRegistration(Rooms(), registration);
        return;
    }
    std::vector<Extension>& rooms = Rooms();
    if (std::find(rooms.begin(), rooms.end(), registration) == rooms.end()) rooms.push_back(registration);
}

void YGUIElementRegistry::Install(Extension extension) {
    AddRegistration(Extensions(), extension);
}

YGUIElementRegistry::~YGUIElementRegistry() {
    valueTypes.Clear();
    elements.Clear();
}

YGUIElementRegistry& YGUIElementRegistry::Get() {
    std::unique_ptr<YGlobalObject>& slot = YGlobalRegistry::Get().GetElementRegistrySlot();
    // The slot is filled only once the constructor has returned, so a registration must use the
    // reference it is given: calling Get during the build would start another build.
    if (!slot) slot = std::make_unique<YGUIElementRegistry>();
    return static_cast<YGUIElementRegistry&>(*slot);
}

YGUIElementCreator* YGUIElementRegistry::Find(const YXMLItem& element) const noexcept {
    return elements.Find(element.GetName());
}

void YGUIElementRegistry::CreateChildren(YControl& parent, YXMLItem& element, bool inLayout) const {
    // Every nesting of elements passes here: the depth is counted to stop
    // before the stack runs out.
    static thread_local int32_t depth = 0;
    if (!element.GetFirstSubItem()) return;
    if (depth >= kMaxNesting) {
        YFormatter formatter(YString("The GUI description nests its elements deeper than {0} levels."));
        formatter.AddInt(kMaxNesting);
        throw YException::FromFormatter(YString(), formatter, YException::kData);
    }
    // The destructor lowers the count on an exception too, so a failed description costs the
    // thread no levels. Calls that find depth 0 to 255 go on, one that finds 256 throws; elements
    // without children returned before the check.
    struct Level {
        Level() noexcept { ++depth; }
        ~Level() { --depth; }
    } level;
    for (YXMLItem* child = element.GetFirstSubItem(); child; child = child->GetNext())
        if (const YGUIElementCreator* creator = Find(*child)) creator->Create(parent, *child, inLayout);
}

std::unique_ptr<YValueBase> YGUIElementRegistry::CreateValue(YXMLItem& element) const {
    static const YHashedString kType("type");
    const YString type = element.GetRequiredAttribute(kType).GetString();
    const YGUIValueTypeCreator* creator = FindValueType(type);
    return creator ? creator->Create(element) : nullptr;
}

// Every binary that links the GUI pulls this definition in (the library asks
// the linker for the symbol), so that a control's element makes its children.
extern "C" const bool ylibDescriptionInstalled = [] {
    // Get runs when a control reads its children, not at program start, so installing the reader
    // builds no registry.
    YControl::SetChildElementReader([](YControl& control, YXMLItem& element) {
        YGUIElementRegistry::Get().CreateChildren(control, element, false);
    });
    return true;
}();
