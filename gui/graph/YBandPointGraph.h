#pragma once
#include <cstdint>
#include <functional>

#include "gui/graph/YBandRecordGraph.h"

class YBitmap;
class YFilterBandGraph;
class YHarmonics;

// The band equaliser's bands (YFilterBandGraph) as points in its frequency
// and gain plane: the band point graph over the equaliser's band records,
// with its marker images, its readout formatter and its listened band.
// Threads: the GUI thread.
class YBandPointGraph : public YBandRecordGraph {
public:
    static constexpr int32_t kPointers = kMaxPointers;

    explicit YBandPointGraph(YFilterBandGraph* owner = nullptr);

    YFilterBandGraph* GetOwner() const noexcept { return owner; }
    YHarmonics& Band(int32_t i) const;

    // Widths and gains do not apply to every filter type.
    static bool HasWidth(int32_t type) noexcept { return type < 0 || type > 11 || !((0x8C0 >> type) & 1); }
    static bool HasGain(int32_t type) noexcept { return type >= 0 && type <= 3; }

    // The default shape of a band that a double click activates.
    static void ResetBandParameters(YHarmonics& band);
    static YString BandQText(const YHarmonics& band);
    static YString FormatDynamicGain(const YHarmonics& band);

    // The text of a dragged band's readout, when the owner installs one;
    // otherwise the editor's coordinate text of the band's point.
    std::function<YString(const YBandPointGraph& graph, int32_t band)> readoutFormatter;
    // Band i's marker image (not owned), null or empty for a disc.
    const YBitmap* const* markerImages = nullptr;
    int32_t markerImageCount = 0;

protected:
    YString PointReadout(YGraphEditor& editor, int32_t band) override;

private:
    // The equaliser's bands, its lock and its filter rebuild.
    class Records : public YBandRecords {
    public:
        explicit Records(YBandPointGraph& graph) : graph(graph) {}
        int32_t BandCount() override;
        YBandRecord Band(int32_t i) override;
        YGraphPointList& BandList() override;
        YLock* Lock() override;
        void ResetPlacedBand(int32_t i) override;
        void TakeOverLoadedBand(int32_t i) override;
        void BandsLoaded() override;
        YString WidthText(int32_t i) override;

    private:
        YBandPointGraph& graph;
    };

    YFilterBandGraph* owner;
    Records records{*this};
};

// The band point graph of the band equaliser: its help adds the right
// button's filter type menu.
class YFilterBandPointGraph : public YBandPointGraph {
public:
    using YBandPointGraph::YBandPointGraph;
    void GetHelp(YXMLItem& list) override;
};
