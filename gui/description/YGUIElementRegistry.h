#pragma once
#include <cstdint>
#include <memory>

#include "core/YArray.h"
#include "core/YString.h"
#include "io/module/YGlobalRegistry.h"

class YControl;
class YValueBase;
class YXMLItem;

// Builds the object of one element type of a GUI description inside a
// parent control: a layout appended to the parent's layouts, or a child
// control. With inLayout a new control joins the parent's last layout.
class YGUIElementCreator {
public:
    explicit YGUIElementCreator(const YString& name) : name(name) {}
    virtual ~YGUIElementCreator() = default;
    YGUIElementCreator(const YGUIElementCreator&) = delete;
    YGUIElementCreator& operator=(const YGUIElementCreator&) = delete;

    const YString& GetName() const noexcept { return name; }
    virtual void Create(YControl& parent, YXMLItem& element, bool inLayout) const = 0;

private:
    YString name;
};

// Builds the value object of one value type from the element ("value" or
// "maxvalue" below a value control) that names the type.
class YGUIValueTypeCreator {
public:
    explicit YGUIValueTypeCreator(const YString& name) : name(name) {}
    virtual ~YGUIValueTypeCreator() = default;
    YGUIValueTypeCreator(const YGUIValueTypeCreator&) = delete;
    YGUIValueTypeCreator& operator=(const YGUIValueTypeCreator&) = delete;

    const YString& GetName() const noexcept { return name; }
    // A new value that has read the element; the caller owns it.
    virtual std::unique_ptr<YValueBase> Create(YXMLItem& element) const = 0;

private:
    YString name;
};

// Creators by name in Buckets buckets (a power of two) chosen by the low bits
// of the name hash; each bucket is kept in ascending name order (case and
// accents ignored) and searched by bisection. Owns its creators.
template <typename Creator, int32_t Buckets> class YCreatorMap {
public:
    static_assert(Buckets > 0 && (Buckets & (Buckets - 1)) == 0, "a power of two");

    YCreatorMap() = default;
    YCreatorMap(const YCreatorMap&) = delete;
    YCreatorMap& operator=(const YCreatorMap&) = delete;
    ~YCreatorMap() { Clear(); }

    // Takes the creator into its bucket, beside any creator of the same name.
    void InsertSorted(std::unique_ptr<Creator> creator);
    // Takes the creator in place of every creator of its name.
    void Replace(std::unique_ptr<Creator> creator);
    // The creator of the name, or null; never throws.
    Creator* Find(const YString& name) const noexcept;
    void Clear() noexcept;

    int32_t GetCount() const noexcept { return count; }
    static int32_t BucketOf(const YString& name) noexcept;
    const YPointerArray<Creator>& GetBucket(int32_t index) const noexcept { return buckets[index]; }

private:
    YPointerArray<Creator> buckets[Buckets];
    int32_t count = 0;
};

// The element types of GUI descriptions: 47 element names that build layouts
// and controls, and 30 value types that value controls look up by their
// "type" attribute. There is one registry for the process, built on first
// use and read-only after it; the library state deletes it when the last
// module goes, and the next use builds a new one.
// Threads: the GUI thread; lookups may run at once, never while the
// registry is built or destroyed.
class YGUIElementRegistry : public YGlobalObject {
public:
    // Registers every element and value type.
    YGUIElementRegistry();
    ~YGUIElementRegistry() override;

    // The registry of the process, built on the first call. A build that
    // fails keeps nothing and throws on.
    static YGUIElementRegistry& Get();

    // Used while the registry is built: one creator per call; a second
    // creator of a name is kept beside the first.
    void Register(std::unique_ptr<YGUIElementCreator> creator) { elements.InsertSorted(std::move(creator)); }
    // Elements of libraries above the GUI (the editors that hold a plug-in's
    // objects) in place of the built-in placeholders of their names: every
    // build of the registry runs the installed registrations after its own,
    // and Install runs it on a registry that exists already.
    using Extension = void (*)(YGUIElementRegistry&);
    static void Install(Extension extension);
    // The control elements of the GUI's rooms above the description
    // language (controls, graph, dialogs), each installed by its room
    // wherever the GUI is linked: a build of the registry runs them after
    // its own control elements, before the value types and the extensions.
    static void InstallRoom(Extension registration);
    void Replace(std::unique_ptr<YGUIElementCreator> creator) { elements.Replace(std::move(creator)); }
    void RegisterValueType(std::unique_ptr<YGUIValueTypeCreator> creator) {
        valueTypes.InsertSorted(std::move(creator));
    }

    // The creator of the element's name, or null.
    YGUIElementCreator* Find(const YXMLItem& element) const noexcept;
    YGUIElementCreator* FindElement(const YString& name) const noexcept { return elements.Find(name); }
    YGUIValueTypeCreator* FindValueType(const YString& name) const noexcept { return valueTypes.Find(name); }
    // The value object of a value control's "value" or "maxvalue" element:
    // made by the creator of its required attribute "type" (YException
    // "Could not find required attribute ({0})." without it), or null for a
    // type that is not registered.
    std::unique_ptr<YValueBase> CreateValue(YXMLItem& element) const;

    // Elements of a description nest at most this deep.
    static constexpr int32_t kMaxNesting = 256;

    // Creates every child element of element inside parent, in document
    // order; children without a creator are skipped with their sub-trees.
    // Deeper than kMaxNesting levels throws YException (code 256).
    void CreateChildren(YControl& parent, YXMLItem& element, bool inLayout) const;

    const YCreatorMap<YGUIElementCreator, 32>& GetElementMap() const noexcept { return elements; }
    const YCreatorMap<YGUIValueTypeCreator, 8>& GetValueTypeMap() const noexcept { return valueTypes; }

private:
    YCreatorMap<YGUIElementCreator, 32> elements;
    YCreatorMap<YGUIValueTypeCreator, 8> valueTypes;
};

// The registrations of the three groups, in the registry's order: the 10
// layout elements, the control elements (4 here, the rooms' 33 after them:
// 37) and the 30 value types.
void RegisterLayoutElements(YGUIElementRegistry& registry);
void RegisterControlElements(YGUIElementRegistry& registry);
void RegisterValueTypes(YGUIElementRegistry& registry);
