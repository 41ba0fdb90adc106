#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/YArray.h"
#include "graphics/YGeometry.h"
#include "graphics/YMixingMode.h"
#include "gui/graph/YGraph.h"
#include "gui/scales/YScaleMarks.h"
#include "parameters/envelope/YEnvelope.h"
#include "parameters/envelope/YEnvelopeEvaluator.h"
#include "runtime/YLock.h"

class YEnvelopeGraph;
class YLabelRef;

// What a preset collection or menu needs of whoever shows an envelope: the
// envelope, its lock and the announcement of a change by sender.
class YEnvelopeHolder {
public:
    virtual YEnvelope* GetEnvelope() = 0;
    // Null without an envelope or when the envelope is not shared.
    virtual YLock* GetEnvelopeLock() = 0;
    virtual void NotifyAllChanged() = 0;

protected:
    ~YEnvelopeHolder() = default;
};

// Replacements of the envelope menu (YEnvelopeGraphMenu) for owners and
// tests that show their own; unset, a right click runs the menu and the
// manual documents it.
struct YEnvelopeGraphMenuHooks {
    // Builds, runs and destroys the menu for the points at the position.
    std::function<void(YEnvelopeGraph&, YGraphEditor&, YPoint, std::vector<YEnvelopePoint*>&, bool insert)>
        showMenu;
    // Opens the menu for the points as a sub-window page of the manual.
    std::function<void(YEnvelopeGraph&, YGraphEditor&, YManualGenerator&, std::vector<YEnvelopePoint*>&)>
        documentMenu;
    // The menu's "Expression evaluator" and "Analyse audio" windows, which
    // live in the dialogs room above the graphs (InstallEnvelopeMenuDialogs);
    // each runs modally over the menu for the graph.
    std::function<void(YControl&menu, YEnvelopeGraph&)> expressionEvaluator, analyseAudio;

    static YEnvelopeGraphMenuHooks& Global() noexcept;
};

// The graph that shows one envelope in a graph editor and edits it with the
// mouse: points, selections, curvature handles, smoothing controllers and
// whole lines, drawing and erasing by columns, the wheel on the smoothing,
// Ctrl+A and Delete, and the context menu on a right click.
// Every read of the envelope takes its lock shared and every change takes it
// exclusively, only for the edit itself: announcements (a counter advance,
// then OnPointChanged at once) run with the lock free, and no lock is held
// across a menu, a dialog or a repaint. No edit writes a non-finite number
// into a point; a zero-width interval, bound or range keeps the old value.
// Threads: the GUI thread; audio code may evaluate the envelope meanwhile.
class YEnvelopeGraph : public YGraph, public YEnvelopeHolder {
public:
    // Graph flags of their own (the envelope graph's flag byte).
    static constexpr uint8_t kOwnsEnvelope = 0x01;
    static constexpr uint8_t kNotifyImmediately = 0x04;
    static constexpr uint8_t kFillUnderCurve = 0x10;
    static constexpr int32_t kPointers = 16;

    enum DragKind : int32_t {
        kRectangle = 0,
        kPoint = 1,
        kSelection = 2,
        kCurvature = 3,
        kLine = 4,
        kSmoothingLeft = 5,
        kSmoothingRight = 6
    };

    // One edit record per pointer: 0 the mouse, 1..15 touch points.
    struct PointerState {
        // -1: edits nothing; for a line its left point; 0 for a rubber band.
        int32_t index = -1;
        int32_t kind = kPoint;
        // Edits were counted but not yet announced.
        bool Changed = false;
        YPoint last;
        // Fine adjustment: the cursor is held still.
        bool Fine = false;
    };

    // pixel = (value + offset) * scale + pixel; scaleY is negative.
    struct Mapping {
        double offsetX = 0, scaleX = 1, invScaleX = 1, pixelX = 0;
        double offsetY = 0, scaleY = -1, invScaleY = -1, pixelY = 0;
        double invRangeX = 1, invRangeY = 1;
        double minX = 0, maxX = 1, minY = 0, maxY = 1;
    };

    using PointTextFunction = void (*)(YString& text, YEnvelopeGraph& graph, const YEnvelopePoint& point);

    YEnvelopeGraph();
    ~YEnvelopeGraph() override;
    YEnvelopeGraph(const YEnvelopeGraph&) = delete;
    YEnvelopeGraph& operator=(const YEnvelopeGraph&) = delete;

    // --- Envelope ---
    // A new empty envelope of the graph's own.
    void CreateOwnEnvelope();
    // Attaches envelope (borrowed unless own); the old one goes when owned.
    // Neither prepares nor announces.
    void SetEnvelope(YEnvelope* newEnvelope, bool own);
    YEnvelope* GetEnvelope() override { return envelope; }
    YLock* GetEnvelopeLock() override { return envelope ? envelope->GetLock() : nullptr; }

    // --- Graph operations ---
    void GetRange(double& minimumX, double& maximumX, double& minimumY, double& maximumY) override;
    void Paint(YGraphEditor& editor, YDrawer& drawer) override;
    int32_t OnEvent(YGraphEditor& editor, YInputEvent& event) override;
    int32_t GetMouseCursor(YGraphEditor& editor, YPoint at, void*) override;
    void GetHelp(YXMLItem& item) override;
    void AddManualSubPages(YGraphEditor& editor, YManualGenerator& generator) override;
    void OnViewChanged(YGraphEditor& editor) override;
    bool SaveToXML(YXMLItem& item) override;
    void LoadFromXML(YXMLItem& item) override;

    // --- Notification ---
    // A counter advance, then OnPointChanged at once with index -1.
    void NotifyAllChanged() override;
    void NotifyPointChanged(int32_t index);
    // With NotifyImmediately clear only counts (announced at release).
    void NotifyPointerChange(PointerState& state);

    // --- Geometry, on integer editor pixels; -1 for no hit ---
    void UpdateMapping(YGraphEditor& editor);
    void RefreshUnitMarks(YGraphEditor& editor);
    int32_t HitTestPoint(YGraphEditor& editor, bool wide, int32_t x, int32_t y);
    int32_t HitTestCurvatureHandle(YGraphEditor& editor, bool wide, int32_t x, int32_t y);
    int32_t HitTestLine(YGraphEditor& editor, bool wide, int32_t x, int32_t y);
    int32_t HitTestSmoothing(YGraphEditor& editor, bool wide, int32_t x, int32_t y, bool& left);
    void GetCurvatureHandle(int32_t interval, double& x, double& y);
    static void ComputeCurvatureHandle(const YEnvelope& on, YEnvelopeEvaluator& with, int32_t interval,
                                       double& x, double& y);
    static void GetSmoothingRange(const YEnvelope& on, int32_t index, double& left, double& right);
    void GetSmoothingBounds(int32_t index, double& left, double& right);
    double PixelToX(YGraphEditor& editor, double pixel, bool snap);
    double PixelToY(YGraphEditor& editor, double pixel, bool snap);
    double PixelOfX(double x) const noexcept {
        return (x + mapping.offsetX) * mapping.scaleX + mapping.pixelX;
    }
    double PixelOfY(double y) const noexcept {
        return (y + mapping.offsetY) * mapping.scaleY + mapping.pixelY;
    }
    // x0, y0, x1, y1 of the visible part in envelope units.
    void GetVisibleRange(YRectF& range, YGraphEditor& editor);
    // The selected points, or every point when none is selected.
    void CollectSelection(std::vector<YEnvelopePoint*>& list);

    // --- Edits behind the mouse and the menu ---
    // A point at the pixel position, the pointer's dragged point from now
    // on; direction < 0 removes the left neighbour when it lies on the line
    // drawn, > 0 the right one.
    void InsertPoint(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t direction,
                     bool onCurve);
    bool DeletePointAt(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y);
    void DrawSweep(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t y, int32_t lastX);
    void EraseSweep(YGraphEditor& editor, int32_t pointer, int32_t x, int32_t lastX);
    void ShowMenu(YGraphEditor& editor, YPoint at, std::vector<YEnvelopePoint*>& list, bool insertAllowed);
    // The pointer edits nothing from now on (the menu's Insert ends with it).
    void ResetPointer(int32_t pointer);

    // --- Presets ("yenvelope") ---
    // The envelope (under its lock shared) and its range as "minx", "maxx",
    // "miny" and "maxy"; true.
    bool SavePreset(YXMLItem& preset);
    // The envelope read under its lock held exclusively, then one
    // announcement with the lock free; true.
    bool LoadPreset(YXMLItem& preset);

    // --- Preset pictures ---
    // The label of a stored envelope preset: a picture of its curve fitted
    // into this graph's ranges, in control's style colours.
    bool MakePresetLabel(YXMLItem& preset, YLabelRef& label, YControl& control);
    // Reads a stored preset into picture, its points moved from the ranges
    // they were saved with into picture's ranges.
    static void LoadPresetInto(YXMLItem& preset, YEnvelope& picture);
    // The curve over the whole drawer in its colour 1; nothing below 3 x 3.
    static void PaintEnvelopePreview(const YEnvelope& envelope, YDrawer& drawer, YMixingMode mode);

    // Pixels as the hit tests take them (truncated) and as painting does
    // (nearest); far values stay inside the integer range.
    static int32_t TruncatedPixel(double pixel) noexcept;
    static int32_t NearestPixel(double pixel) noexcept;
    // Neither both fixed nor locked.
    static bool IsEditable(const YEnvelopePoint& point) noexcept;
    // None of fixed x, fixed y and locked.
    static bool IsDeletable(const YEnvelopePoint& point) noexcept;

    const PointerState& GetPointerState(int32_t pointer) const { return pointers[size_t(pointer)]; }
    const Mapping& GetMapping() const noexcept { return mapping; }
    YEnvelopeEvaluator& GetEvaluator() noexcept { return evaluator; }

    // A double-click deletion needs more points than MinPoints; an insertion
    // fewer than MaxPoints.
    int32_t MinPoints = 0;
    int32_t MaxPoints = 0x7FFFFFFF;
    PointTextFunction PointTextCallback = nullptr;
    // Rubber band corners in envelope units; corner 0 is where it started.
    double SelectionRect[4] = {0, 0, 0, 0};
    // The menu's step sequencer memory: count -1 until first use.
    int32_t StepCount = -1;
    double StepValues[32] = {};
    YScaleMarks UnitMarksX, UnitMarksY;
    uint8_t envelopeFlags = 0x3E;

private:
    friend class YEnvelopeGraphPainting;
    int32_t Scaled(YGraphEditor& editor, int32_t length) const;
    static void ResetPointer(PointerState& state, YPoint last);
    void MovePoints(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys);
    void DragCurvature(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys);
    void DragLine(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys);
    void DragSmoothing(YGraphEditor& editor, PointerState& state, int32_t x);
    int32_t OnLeftDown(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys,
                       bool wide);
    int32_t OnMove(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, uint8_t keys, bool wide);
    int32_t OnRightUp(YGraphEditor& editor, int32_t x, int32_t y, bool wide);
    int32_t OnDoubleClick(YGraphEditor& editor, PointerState& state, int32_t x, int32_t y, bool wide);
    int32_t OnWheel(YGraphEditor& editor, int32_t x, int32_t y, int32_t delta);
    void Announce(PointerState& state);
    void Repaint(YGraphEditor& editor);

    YEnvelope* envelope = nullptr;
    Mapping mapping;
    std::array<PointerState, kPointers> pointers{};
    YEnvelopeEvaluator evaluator;
    YCriticalSection marksLock;
    YAlignedArray<YPointF, 32> FillPoints;
};
