#pragma once
#include "core/YString.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YValue.h"

// A store in the writing direction that carries its own root element: the
// settings menu's "Save plugin settings" writes the plug-in's settings into it
// and saves the root to a file. The root carries neither the preset nor the
// randomizer mark, so a store run into it writes a complete state, parameters
// that presets leave out included. It is never switched to reading, and its
// tree lives exactly as long as the store.
// Threads: the one thread that constructed it.
class YWritingStore : public YXMLStore {
public:
    // Fails only when the name cannot be copied; nothing remains then.
    explicit YWritingStore(const YString& rootName);
    // The item points into this object, so the store cannot move.
    YWritingStore(const YWritingStore&) = delete;
    YWritingStore& operator=(const YWritingStore&) = delete;
    // Destroying the root releases everything written into the tree.
    ~YWritingStore() = default;

    YXMLItem& GetRoot() noexcept { return root; }
    const YXMLItem& GetRoot() const noexcept { return root; }

private:
    YXMLItem root;
};
