#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "core/YString.h"

class YControl;
class YXMLItem;

// An attribute name with its case-insensitive name hash (0 for the empty
// name), by which element readers compare names hash first.
struct YAttributeKey {
    uint32_t hash = 0;
    YString text;

    void Assign(const YString& name);
};

// Builds the object of one element of a GUI description inside a parent
// control and lets it read its attributes; a control is answered, null for
// layouts and other objects.
class YGUIElementCreator {
public:
    // With it, a created control that is not its parent's client-layout
    // control joins the parent's last layout.
    static constexpr int32_t kAddToLayout = 1;

    virtual ~YGUIElementCreator() = default;
    virtual YControl* Create(YControl& parent, YXMLItem& element, int32_t option) = 0;

    // Hands a new control to its parent's last layout (then the layout reads
    // the control's element) when option asks for it.
    static void JoinLayout(YControl& control, YXMLItem& element, int32_t option);
};

// The element types of GUI descriptions by name (case ignored). A new
// registry knows the layout elements ("grid", "top", "left", "right",
// "bottom", "corner", "vertical", "horizontal", "overlay" and
// "occupyborder"); the control kinds register themselves.
// Threads: the GUI thread.
class YGUIElementRegistry {
public:
    YGUIElementRegistry();
    ~YGUIElementRegistry();
    YGUIElementRegistry(const YGUIElementRegistry&) = delete;
    YGUIElementRegistry& operator=(const YGUIElementRegistry&) = delete;

    // Replaces a creator of the same name.
    void Register(const YString& name, std::unique_ptr<YGUIElementCreator> creator);
    YGUIElementCreator* Find(const YString& name) const;

    // Creates every sub-element of element inside parent with the option;
    // unknown names are skipped.
    void CreateChildren(YControl& parent, YXMLItem& element, int32_t option);

private:
    struct Entry {
        YString name;
        std::unique_ptr<YGUIElementCreator> creator;
    };
    std::vector<Entry> entries;
};

// A creator of control kind T, made with (parent, id "IDNotDefined") and
// then reading the element.
template <typename T> class YControlCreator : public YGUIElementCreator {
public:
    YControl* Create(YControl& parent, YXMLItem& element, int32_t option) override {
        auto* control = new T(&parent, YString::Static("IDNotDefined"));
        try {
            control->ReadAttributes(element);
            JoinLayout(*control, element, option);
        } catch (...) {
            delete control;
            throw;
        }
        return control;
    }
};
