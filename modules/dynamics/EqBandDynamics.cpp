/*
 * Holds the reset values of a band's dynamic settings and moves them to and from XML.
 * BandDynamicsSettingsIO runs the same sequence of calls in both directions, with the store
 * deciding whether fields are written or read. Values at their defaults are mostly left out, so
 * the default used for writing and the one used for reading must agree. The link grid is not sized
 * by loading: ResizeLinkGrid has to give it the channel count first, because only cells that exist
 * are looked up.
 */
#include "modules/dynamics/EqBandDynamics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/YKeywordTable.h"
#include "dsp/YAttributeStore.h"
#include "io/xml/YXMLItem.h"
#include "parameters/YStore.h"

namespace EqBandDynamicsDetail {

// Each name's position is its enum value, and the same words are written to and searched for in
// stored settings. Reordering or rewording them changes what saved bands load as.
const char* const kModeNames[EqBandDynamics::kModeCount] = {"Filtered compensated", "Filtered",
                                                            "Entire spectrum"};
const char* const kShapeNames[EqBandDynamics::kShapeCount] = {"Linear", "Squared", "Logarithmic"};

using namespace YAttributeStore;

// The link grid cell's attribute: joined indices up to 10 channels, else
// separated by '_' so that names stay unique.
YHashedString LinkGridKey(int32_t row, int32_t column, bool separated) {
    // Joined names would give cells (1, 11) and (11, 1) the same key, LinkGrid111; separated they
    // are LinkGrid1_11 and LinkGrid11_1. Two full-length integers still fit the buffer.
    char name[48];
    if (separated)
        std::snprintf(name, sizeof name, "LinkGrid%d_%d", int(row), int(column));
    else
        std::snprintf(name, sizeof name, "LinkGrid%d%d", int(row), int(column));
    // An owned copy: the key outlives the buffer.
    return Key(YString::ConstructAnsi(name));
}

// The reset curve: two straight points from 0 to 1.
bool IsRisingLine(const YEnvelope& curve) {
    // The comparisons are exact, so a curve that is only nearly the default counts as changed and
    // is written out.
    if (curve.GetPointCount() != 2) return false;
    const YEnvelopePoint& a = curve.GetPoint(0);
    const YEnvelopePoint& b = curve.GetPoint(1);
    return a.y == 0.0 && b.y == 1.0 && a.c == 0.0 && b.c == 0.0;
}

void StoreLinkGrid(YXMLStore& store, EqBandDynamics& dynamics) {
    std::vector<std::vector<float>>& grid = dynamics.LinkGrid;
    const bool separated = int32_t(grid.size()) > EqBandDynamics::kJoinedLinkGridChannels;
    for (size_t i = 0; i < grid.size(); i++) {
        for (size_t j = 0; j < grid[i].size(); j++) {
            float& cell = grid[i][j];
            if (store.IsWriting()) {
                // Fully linked cells are skipped: a 2 by 2 grid whose only other value is 0.25 at
                // row 0, column 1 stores just LinkGrid01.
                if (std::fabs(double(cell) - 1.0) < 1e-10) continue;
                store.item->SetAttribute(LinkGridKey(int32_t(i), int32_t(j), separated),
                                         RealValue(double(cell)));
                continue;
            }
            // Reading takes the separated name first, then the joined one,
            // which grids of up to 10 channels always use.
            const YXMLAttribute* a = store.item->FindAttribute(LinkGridKey(int32_t(i), int32_t(j), true));
            if (!a) a = store.item->FindAttribute(LinkGridKey(int32_t(i), int32_t(j), false));
            const double number = a ? a->GetValue().GetDouble() : 1.0;
            // The finite test comes before the clamp because a NaN would pass through it. A stored
            // 1.7 loads as 1, and NaN loads as 1 as well.
            cell = std::isfinite(number) ? float(std::clamp(number, 0.0, 1.0)) : 1.0f;
        }
    }
}

} // namespace EqBandDynamicsDetail

using namespace EqBandDynamicsDetail;

EqBandDynamics::EqBandDynamics() {
    Reset(0.8746168546108438);
}

// The item pointer is left alone, since it says who holds the record and is not a setting.
void EqBandDynamics::Reset(double defaultQ) {
    Enabled = true;
    Depth = 0.0;
    Attack = 0.0;
    Release = 0.0;
    RMSLength = 0.002;
    PeakHold = 0.002;
    Threshold = 0.0;
    LevelGain = 0.0;
    LinkChannels = 1.0;
    DetectorDelay = 0.0;
    Transient = 0.0;
    // The grid returns to two channels whatever its size was, so wider layouts need ResizeLinkGrid
    // again after a reset.
    LinkGrid.assign(2, std::vector<float>(2, 1.0f));
    LinkGridEnabled = false;
    Mode = kFilteredCompensated;
    Shape = kSquared;
    InputMeasurement = false;
    SideChain = false;
    // This is log10 of 20 Hz, and the low-pass value below is log10 of 20000 Hz, so the reset
    // band-pass spans the full range its parameters allow.
    HighPass = 1.3010299956639813;
    HighPassQ = defaultQ;
    LowPass = 4.301029995663981;
    LowPassQ = defaultQ;
    BandPassEnabled = false;
    GainShape.SetLine(0.0, 1.0);
    GainShapeEnabled = false;
    GainShapeShift = 0.0;
    GainShapeScale = 1.0;
    HarmonicsByFundamental = false;
}

void EqBandDynamics::ResizeLinkGrid(int32_t n) {
    n = std::max(n, 0);
    LinkGrid.resize(size_t(n));
    // Rows added by the resize above start empty and are filled with 1 here, while older rows only
    // gain columns. Going from 2 to 3 channels keeps four cells and adds five ones; shrinking
    // discards cells for good.
    for (std::vector<float>& row : LinkGrid) row.resize(size_t(n), 1.0f);
}

float EqBandDynamics::LinkWeight(int32_t row, int32_t column) const noexcept {
    // The column is checked against its own row, after the row index is known to be valid. Falling
    // back to 1 means that a grid not yet resized reads as fully linked.
    if (row < 0 || column < 0 || size_t(row) >= LinkGrid.size() ||
        size_t(column) >= LinkGrid[size_t(row)].size())
        return 1.0f;
    return LinkGrid[size_t(row)][size_t(column)];
}

const char* EqBandDynamics::ModeName(int32_t mode) noexcept {
    // An out-of-range code gets the first name, so the result is never null and can be written as
    // it is.
    return mode >= 0 && mode < kModeCount ? kModeNames[mode] : kModeNames[0];
}

const char* EqBandDynamics::ShapeName(int32_t shape) noexcept {
    return shape >= 0 && shape < kShapeCount ? kShapeNames[shape] : kShapeNames[0];
}

int32_t EqBandDynamics::FindMode(const YString& text) {
    // The table is built on the first call and shared by later ones.
    static YKeywordTable<kModeCount> table(kModeNames);
    return table.Find(text);
}

int32_t EqBandDynamics::FindShape(const YString& text) {
    static YKeywordTable<kShapeCount> table(kShapeNames);
    return table.Find(text);
}

// The caller must pass the same defaultQ when saving and loading: a Q equal to it is left out, and
// would otherwise come back as a different value.
void BandDynamicsSettingsIO(EqBandDynamics& d, YXMLStore& store, double defaultQ) {
    const bool writing = store.IsWriting();
    Bool(store, "Dynamics.Enabled", d.Enabled, true);
    Real(store, "Dynamics.Depth", d.Depth, 0.0, -24.0, 24.0);
    Real(store, "Dynamics.Attack", d.Attack, 0.0, 0.0, 1.0);
    Real(store, "Dynamics.Release", d.Release, 0.0, 0.0, 10.0);
    Real(store, "Dynamics.RMSLength", d.RMSLength, 0.002, 0.0, 1.0);
    Real(store, "Dynamics.PeakHold", d.PeakHold, 0.002, 0.0, 1.0);
    Real(store, "Dynamics.Threshold", d.Threshold, 0.0, 0.0, 1.0);
    Real(store, "Dynamics.LevelGain", d.LevelGain, 0.0, -24.0, 24.0);
    Real(store, "Dynamics.LinkChannels", d.LinkChannels, 1.0, 0.0, 1.0);
    Real(store, "Dynamics.DetectorDelay", d.DetectorDelay, 0.0, 0.0, 1.0);
    Real(store, "Dynamics.Transient", d.Transient, 0.0, 0.0, 1.0);
    if (writing) {
        // Mode and shape are stored as words, and code 0 is left out.
        if (d.Mode != 0)
            Set(*store.item, "Dynamics.Mode", TextValue(YString::Static(EqBandDynamics::ModeName(d.Mode))));
        if (d.Shape != 0)
            Set(*store.item, "Dynamics.Shape",
                TextValue(YString::Static(EqBandDynamics::ShapeName(d.Shape))));
    } else {
        const YVariant* mode = Find(*store.item, "Dynamics.Mode");
        // An unknown word gives -1, which the max turns into mode 0, the same result as an absent
        // attribute.
        d.Mode = mode ? std::max(EqBandDynamics::FindMode(mode->GetString()), 0) : 0;
        const YVariant* shape = Find(*store.item, "Dynamics.Shape");
        if (!shape) {
            // Writing leaves out kLinear because it is code 0, so an absent shape has to mean
            // linear here, even though Reset chooses kSquared. Using the reset value would turn
            // each saved linear band into a squared one.
            d.Shape = EqBandDynamics::kLinear;
        } else {
            const int32_t found = EqBandDynamics::FindShape(shape->GetString());
            // A word that is present but unknown loads as kSquared, unlike an absent one.
            d.Shape = found >= 0 ? found : EqBandDynamics::kSquared;
        }
    }
    Bool(store, "Dynamics.InputMeasurement", d.InputMeasurement, false);
    Bool(store, "Dynamics.SideChain", d.SideChain, false);
    Bool(store, "Dynamics.BandPassEnabled", d.BandPassEnabled, false);
    Real(store, "Dynamics.HighPass", d.HighPass, 1.3010299956639813, 1.3010299956639813, 4.301029995663981);
    Real(store, "Dynamics.HighPassQ", d.HighPassQ, defaultQ, 0.0, 1.0);
    Real(store, "Dynamics.LowPass", d.LowPass, 4.301029995663981, 1.3010299956639813, 4.301029995663981);
    Real(store, "Dynamics.LowPassQ", d.LowPassQ, defaultQ, 0.0, 1.0);
    Bool(store, "Dynamics.GainShapeEnabled", d.GainShapeEnabled, false);

    // The curve and its shift and scale are written whenever they differ
    // from their defaults, so a band saved with the curve switched off keeps
    // it; on reading, absent means default.
    const bool shapeIsDefault = std::fabs(d.GainShapeShift) < 1e-10 &&
                                std::fabs(d.GainShapeScale - 1.0) < 1e-10 && IsRisingLine(d.GainShape);
    // Reading always enters this block, so shapeIsDefault, which then describes the record before
    // loading, has no effect.
    if (!writing || d.GainShapeEnabled || !shapeIsDefault) {
        Real(store, "Dynamics.GainShapeShift", d.GainShapeShift, 0.0, -1.0, 1.0);
        Real(store, "Dynamics.GainShapeScale", d.GainShapeScale, 1.0, -10.0, 10.0);
        static const YString kShapeItem = YString::Static("DynamicGainShape");
        // Writing creates the element when needed; reading only searches, so loading does not add
        // to the document, and the pointer can be null only then.
        YXMLItem* shapeItem =
            writing ? &store.item->GetOrAddSubItem(kShapeItem) : store.item->FindSubItem(kShapeItem);
        if (shapeItem) {
            YXMLStore sub = MakeSubStore(store, *shapeItem);
            d.GainShape.Store(sub, !writing);
        } else {
            // Without a stored curve the line is set explicitly, or a curve already in the record
            // would survive the load.
            d.GainShape.SetLine(0.0, 1.0);
        }
        // A stored element without points also falls back to the rising line, so a load does not
        // leave the curve empty.
        if (!writing && d.GainShape.GetPointCount() == 0) d.GainShape.SetLine(0.0, 1.0);
    }

    Bool(store, "Dynamics.LinkGridEnabled", d.LinkGridEnabled, false);
    // The grid is written whenever a cell differs from 1 and read whether
    // or not it is switched on: absent cells read 1.
    StoreLinkGrid(store, d);
    Bool(store, "Dynamics.HarmonicsByFundamental", d.HarmonicsByFundamental, false);
}
