#pragma once
#include <cstdint>

#include "core/YString.h"

class YBitmap;
class YGraphPointList;
class YLock;

// One band as a band point graph reads and edits it: the point (selection,
// position, switch), the width its width handles drag and the dynamic gain
// its dynamic-gain handles drag, all the band's own fields.
struct YBandRecord {
    bool& selected;
    double& x;
    double& y;
    bool& enabled;
    // 0..1.
    double& width;
    // dB, -24..24.
    double& dynamicGain;
    // The band's type has a width: width handles, the wheel, the Q readout.
    bool hasWidth;
    // The type has a gain and the band's dynamics are on: dynamic-gain
    // handles and their readout.
    bool hasDynamicGain;
    // Drawn in place of the disc when it has a size; not owned.
    const YBitmap* image;
};

// The owner's side of a band point graph (YBandRecordGraph): its bands, the
// band list with the plane's ranges and the stored "point" items, the lock
// under which band values change, and what a placed or loaded band takes
// over. The band equaliser's bands and the dynamics processor's band items
// are two such owners.
// Threads: the GUI thread; the owner's filter builds read the bands under Lock().
class YBandRecords {
public:
    virtual ~YBandRecords() = default;

    virtual int32_t BandCount() = 0;
    virtual YBandRecord Band(int32_t i) = 0;
    virtual YGraphPointList& BandList() = 0;
    // Null: nothing is locked.
    virtual YLock* Lock() = 0;
    // A band that a double click places takes its default shape; its
    // position and switch stay, and what the filters read follows. Under
    // the lock.
    virtual void ResetPlacedBand(int32_t i) = 0;
    // After a load, under the lock: what the filters read follows the band.
    virtual void TakeOverLoadedBand(int32_t i) = 0;
    // After a load, with the lock released.
    virtual void BandsLoaded() = 0;
    // The readout line of the band's width, "Q 0.71".
    virtual YString WidthText(int32_t i) = 0;
};
