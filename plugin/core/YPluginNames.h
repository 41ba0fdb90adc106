#pragma once
#include "core/YString.h"

// The module description record a plug-in is made from (the modular engine's
// description stands behind it once that exists).
struct YModuleDescription {
    YString name;
    YString id;
};

// The names of a plug-in: the description it was made from, with copies of
// its name and id, and the names that hosts, the editor and the host table's
// messages show (all taken from the description until the names are set),
// and the category.
// Threads: written at construction on the UI thread; read on any thread.
struct YPluginNames {
    explicit YPluginNames(const YModuleDescription* record) : description(record) {
        if (description) {
            descriptionName = description->name;
            descriptionId = description->id;
        }
        displayName = descriptionName;
        modulePathName = descriptionName;
        moduleId = descriptionId;
    }

    const YModuleDescription* description = nullptr;
    YString descriptionName;
    YString descriptionId;
    YString displayName;
    // This plug-in's part of the module path ("Band 1").
    YString modulePathName;
    YString moduleId;
    // The effect category a module offers itself under ("Dynamics").
    YString category;

    // A module's or product's identity: id becomes the id and every name,
    // newCategory the category.
    void Assign(const YString& id, const YString& newCategory) {
        descriptionName = descriptionId = displayName = modulePathName = moduleId = id;
        category = newCategory;
    }
};
