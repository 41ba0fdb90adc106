#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/YAlphaMask.h"
#include "gui/core/YPopupWindow.h"
#include "parameters/envelope/YEnvelope.h"

class YButton;
class YCheckBox;
class YEnvelopeGraph;
class YFlowLayout;
class YScrollerContainer;
class YSelector;
class YStepSequenceEditor;
class YSwitchItem;

// The context window of an envelope graph for one set of points: the
// envelope's options (drawing mode, snap to grid), the Locked flag, the
// commands that make or reshape points, the curvature kind of the points
// with a picture of each kind and the smoothing options. Every control acts
// at once through YEnvelopePointCommands; Insert points and Clear points end
// the window, and ExecuteMenu carries them out. Built afresh for each right
// click and destroyed by the caller.
// Threads: the GUI thread.
class YEnvelopeGraphMenu : public YPopupWindow {
public:
    static constexpr int32_t kResultInsert = 10, kResultClear = 12;

    YEnvelopeGraphMenu(YControl* parent, YEnvelopeGraph& graph, YPoint mousePosition,
                       std::vector<YEnvelopePoint*>& selection, bool insertAllowed);
    ~YEnvelopeGraphMenu() override;

    // Shows the window at the mouse, fitted to the work area there, runs it
    // and carries out its result.
    void ExecuteMenu();
    // Lets the rows flow into more lines and the kinds into more rows until
    // they fit into a window of that width (window pixels), where that can
    // be; a width the menu fits in keeps one line a row. The caption band
    // does not flow: on a screen narrower than it its title gives way.
    // For a menu whose rows do not scroll yet.
    void FitToWidth(int32_t width);
    // FitToWidth for the area's width, then the window takes its least
    // size, held to the area. Where even that is larger than the area, the
    // rows and panels move into a scroller (for good) and the window takes
    // as much of the area as they need.
    void FitToWorkArea(const YRect& area);
    // Carries out a closing result (10 insert, 12 clear points).
    void CarryOut(int32_t result);

    // The handlers behind the controls.
    void OnGlobalChange();
    void OnLockChange();
    void OnCurvatureChange();
    // The grid-units popup of the "SnapX" (axis 0) or "SnapY" button.
    void OnGridUnits(int32_t axis);
    // The popup's entries for the current units: (id, text, checked);
    // "Disable" is id 0, then 3 to 16.
    struct GridUnitsEntry {
        int32_t id;
        YString text;
        bool checked;
    };
    static std::vector<GridUnitsEntry> GridUnitsEntries(int32_t current);
    // Takes the popup's choice: below 0 keeps the units, below 3 disables
    // the grid; then the editor's grid marks follow.
    void ApplyGridUnits(int32_t axis, int64_t chosen);
    // The file window through the dialog services; import adds its
    // "Replace" box to the window's panel.
    void ExportCSV();
    void ImportCSV();
    // The "StepSequencer" button: the step sequence editor on the graph's own
    // sequence (8 steps at the neutral line at first use), run modally; Ok
    // turns the sequence into the envelope's points and ends the menu with 1.
    void OnStepSequencer();
    // The formula and audio-level windows through YEnvelopeGraphMenuHooks.
    void OnExpressionEvaluator();
    void OnAnalyseAudio();

    YControl* parentControl;
    YEnvelope* envelope;
    YEnvelopeGraph& graph;
    std::vector<YEnvelopePoint*>& selection;
    YPoint mousePosition;
    int32_t lockedCount = 0;
    YCheckBox* drawingModeBox = nullptr;
    YCheckBox* snapXBox = nullptr;
    YCheckBox* snapYBox = nullptr;
    YCheckBox* lockedBox = nullptr;
    YButton* snapXButton = nullptr;
    YButton* snapYButton = nullptr;
    YButton* insertButton = nullptr;
    YButton* clearButton = nullptr;
    YSelector* curvatureSelector = nullptr;
    YControl* curvaturePanel = nullptr;
    YButton* closeButton = nullptr;
    // The viewport of the rows on a screen too small for them (hidden until
    // they move in); null else.
    YScrollerContainer* scroller = nullptr;
    bool IsScrolling() const noexcept { return scrolling; }
    // The rows of check boxes and command buttons, top to bottom.
    std::vector<YFlowLayout*> flowRows;
    YSwitchItem* integralCurvatureItem = nullptr;
    YSwitchItem* lockSidesItem = nullptr;
    YSwitchItem* proportionalItem = nullptr;
    YSwitchItem* fasterSmoothingItem = nullptr;
    std::array<YAlphaMask, kEnvelopePointTypeCount> kindIcons;
    // The step sequence editor while OnStepSequencer runs it.
    YStepSequenceEditor* stepEditor = nullptr;
    bool replaceOnImport = true;
    YString lastMessage;

private:
    void OnCheckChanged(YControlRecord* record);
    YButton* AddCommand(YControl& row, const char* id, const char* caption, const char* help, bool large);
    void BuildRows(bool insertAllowed);
    void BuildPanels();
    // The kinds in a grid of that many columns; all of them: one row.
    void SetKindColumns(int32_t columns);
    // The described boxes' paragraphs wrapped for lines of that width.
    void WrapDescriptions(int32_t line);
    // The least size again, from the controls' least sizes alone.
    void Remeasure();
    // The least width of the window for its rows and panels, the caption
    // band left out (at the last Remeasure).
    int32_t RowsWidth();
    int32_t rowsFrame = 0;
    // Moves the rows and panels into a scroller between the caption and
    // the Close row; false (nothing moved) when they are there already or
    // the window holds layouts the menu did not make.
    bool ScrollContent();
    // The scroller, made hidden when there is none.
    bool MakeScroller();
    // The window's least size before its rows scrolled.
    YPoint scrolledSize;
    bool scrolling = false;

    // The described boxes' unwrapped label widths and their frames, in the
    // order drawing mode, locked, snap X, snap Y.
    std::array<int32_t, 4> labelWidths{}, labelFrames{};

    // The switches' states, owned here for the items.
    bool integralCurvature = false, lockSides = false, proportional = false, fasterSmoothing = false;
};
