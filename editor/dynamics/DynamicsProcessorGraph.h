#pragma once
#include <cstdint>

#include "core/YString.h"
#include "gui/graph/YBandRecordGraph.h"
#include "modules/dynamics/EqBandDisplay.h"

class DynamicsProcessorBase;
class EqBandItem;

using DynamicsGraphRecord = YBandPointRecord;
using DynamicsGraphPress = YBandPointPress;

// The dynamics equaliser's bands as points to drag (x: log10 of the
// frequency, y: gain in dB) with their width handles (q) and dynamic-gain
// handles (the band dynamics' Depth): the band point graph over the
// processor's band items, under its ramp lock, soloing the dragged band.
// Threads: the GUI thread.
class DynamicsProcessorGraph : public YBandRecordGraph, public EqBandDisplay {
public:
    // One record per pointer the editor reports; other pointer numbers are ignored.
    static constexpr int32_t kPointers = 15;
    static constexpr int32_t kBaseRadius = 8;

    explicit DynamicsProcessorGraph(DynamicsProcessorBase* processor = nullptr);
    DynamicsProcessorGraph(const DynamicsProcessorGraph&) = delete;
    DynamicsProcessorGraph& operator=(const DynamicsProcessorGraph&) = delete;

    DynamicsProcessorBase* GetProcessor() const noexcept { return processor; }
    EqBandItem& Band(int32_t i) const;

    // LowSlope and HighSlope have no width; the pass, notch and all-pass
    // types no dynamic gain.
    static bool HasWidth(int32_t type) noexcept;
    static bool HasDynamicGain(int32_t type) noexcept;
    // The near and far handle distances (Dmin, Dmax) of the editor's style.
    static void HandleDistances(YGraphEditor& editor, int32_t& near, int32_t& far);
    // "Q 0.71", or the width as a percentage for the higher-order shelves.
    static YString BandWidthText(const EqBandItem& band);
    static YString DynamicGainText(const EqBandItem& band);

    // The band point graph's help with the right button's filter type menu.
    void GetHelp(YXMLItem& list) override;

    // The processor's names of the band point graph's options and events.
    uint8_t& handleFlags = handleOptions;
    uint8_t& behaviourFlags = displayOptions;
    // The handle radius of the last paint, in pixels.
    int32_t& handleRadius = scaledMarkerRadius;
    YEvent<YBandPointRecord>& SelectionChanged = OnPointSelected;
    YEvent<YBandPointRecord>& PointClicked = OnPointClicked;
    YEvent<YBandPointRecord>& PointRightClicked = OnPointMenu;
    YEvent<YBandPointRecord>& BandChanged = OnPointChanged;
    YEvent<YBandPointRecord>& BandEnabled = OnPointEnabled;
    YEvent<YBandPointPress>& PointDragStarted = OnPointPressed;
    YEvent<YBandPointPress>& WidthDragStarted = OnWidthHandlePressed;
    YEvent<YBandPointPress>& DepthDragStarted = OnDynamicHandlePressed;

private:
    // The processor's band items, its ramp lock and its update.
    class Records : public YBandRecords {
    public:
        explicit Records(DynamicsProcessorGraph& graph) : graph(graph) {}
        int32_t BandCount() override;
        YBandRecord Band(int32_t i) override;
        YGraphPointList& BandList() override;
        YLock* Lock() override;
        void ResetPlacedBand(int32_t i) override;
        void TakeOverLoadedBand(int32_t i) override;
        void BandsLoaded() override;
        YString WidthText(int32_t i) override;

    private:
        DynamicsProcessorGraph& graph;
    };

    DynamicsProcessorBase* processor;
    Records records{*this};
};
