#pragma once
#include "core/YString.h"

struct YXMLStore;

// The identity of a preset collection's current preset, which the objects
// that own a collection keep with their own settings: the preset's ID in its
// collection (parts separated by '~', the last part the preset's name;
// empty when no preset is current) and its name.
// Threads: the thread that saves or loads the owner's state.
struct YCurrentPreset {
    YString name;
    YString presetID;

    // The ID and the name it ends with.
    void SetID(const YString& id);
    // The part of id after its last '~'; the whole ID without one.
    static YString NameOf(const YString& id);
};

// Writes "CurrentPresetID" (only when the ID is not empty; the name is
// never written) or reads it, the name from "CurrentPresetName" when the
// item has one, else from the ID.
void StoreCurrentPreset(YCurrentPreset& preset, YXMLStore& store);
