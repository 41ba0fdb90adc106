#pragma once
#include <cstdint>

#include "core/YString.h"
#include "runtime/YLock.h"

// An object whose links address rows of a plug-in's host table and keep the
// row's id name, so that they find their rows again whenever the table is
// rebuilt: a multiparameter or a modulator (any number of links), a MIDI or
// note controller (one target). The plug-in lists them through
// YAudioPlugin::GetLinkOwner.
// Threads: the UI thread (table rebuilds), under the owner's lock.
class YTargetLinkOwner {
public:
    enum Kind : int32_t {
        // A link without a name gets row 0 and goes out of use.
        kLinks,
        // A controller without a name gets no row (-1).
        kController,
    };
    struct Link {
        YString targetName;
        int32_t targetIndex = -1;
        bool inUse = false;
    };

    virtual Kind GetLinkOwnerKind() const = 0;
    // The owner's own lock; null when it has none.
    virtual YLock* GetLinkLock() = 0;
    virtual int32_t GetLinkCount() const = 0;
    virtual Link& GetLink(int32_t index) = 0;

protected:
    ~YTargetLinkOwner() = default;
};
