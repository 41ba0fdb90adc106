/*
 * Builds and runs the popup that edits an envelope graph: rows of check boxes and command buttons,
 * plus curvature and smoothing panels when points are selected. ExecuteMenu drives it: the window
 * is fitted to the screen's work area, shown modally at the cursor, and the result number is then
 * turned into an insert or a clear. Most other choices act at once, through the point commands or
 * by writing to the envelope's view settings, while the window is still open. Fitting goes in
 * stages: one line per row if there is room, then wrapped rows, then the same rows moved into a
 * scroller. The layouts made while building are measured and later rebuilt by the fitting code, so
 * their order and kinds matter to it.
 */
#include "gui/graph/YEnvelopeGraphMenu.h"
#include "gui/graph/YEnvelopePresets.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "core/YException.h"
#include "graphics/YLabelContent.h"
#include "gui/controls/YButton.h"
#include "gui/controls/YCheckBox.h"
#include "gui/controls/YDescribedButton.h"
#include "gui/controls/YDescribedCheckBox.h"
#include "gui/controls/YListItem.h"
#include "gui/controls/YMenu.h"
#include "gui/controls/YScrollBar.h"
#include "gui/controls/YScrollerContainer.h"
#include "gui/controls/YSelector.h"
#include "gui/controls/YStaticControls.h"
#include "gui/core/YDialogServices.h"
#include "gui/core/YGUIBasics.h"
#include "gui/core/YStyleBase.h"
#include "gui/core/YSwitchItem.h"
#include "gui/core/YWindowSystem.h"
#include "gui/graph/YCurvatureKindPictures.h"
#include "gui/graph/YEnvelopeCSV.h"
#include "gui/graph/YEnvelopeGraph.h"
#include "gui/graph/YEnvelopePointCommands.h"
#include "gui/graph/YGraphEditor.h"
#include "gui/graph/YStepSequenceEditor.h"
#include "gui/layouts/YFlowLayout.h"
#include "gui/layouts/YObjectLayout.h"
#include "io/resources/YFileTypeFilter.h"

namespace {

namespace pf = YEnvelopePointFlags;
namespace commands = YEnvelopePointCommands;
constexpr int32_t kMenuCaptionNormal = 2;
constexpr int32_t kWindowType = 2;
constexpr int32_t kMenuLargeFont = 4;

// An on/off item that reports a change of its state (not the arrangement's
// calls with the state unchanged).
class MenuSwitch : public YSwitchItem {
public:
    // The bool behind state must hold its starting value before the item is made, because last is
    // read from it here. Setting it afterwards would make the next OnChange look like a change by
    // the user.
    MenuSwitch(const char* id, const char* caption, bool* state, std::function<void(bool)> changed)
        : YSwitchItem(YString::FromUtf8(id), YString::FromUtf8(caption), state, false),
          changed(std::move(changed)), last(*state) {}
    void OnChange() override {
        if (GetState() == last) return;
        // Stored before the callback runs, so an OnChange raised from inside the callback with the
        // same state returns at the check above instead of looping.
        last = GetState();
        if (changed) changed(last);
    }

private:
    std::function<void(bool)> changed;
    // The state last reported, not the state currently shown; the two differ only between a click
    // and the next OnChange.
    bool last;
};

YLabelRef MenuText(const char* text) {
    return YLabelRef(YString::FromUtf8(text), 24);
}

} // namespace

// Counts the locked points first, since BuildRows compares that count with the selection size to
// tick the Locked box. The panels come last and only for a non-empty selection.
YEnvelopeGraphMenu::YEnvelopeGraphMenu(YControl* parent, YEnvelopeGraph& envelopeGraph, YPoint position,
                                       std::vector<YEnvelopePoint*>& points, bool insertAllowed)
    : YPopupWindow(parent, YString::Static("EnvelopeMenu")), parentControl(parent),
      envelope(envelopeGraph.GetEnvelope()), graph(envelopeGraph), selection(points),
      mousePosition(position) {
    SetHelp(YString::FromUtf8("<name>Envelope graph menu</name> provides additional features which are used "
                              "to edit the graph. Open the "
                              "menu using right mouse button in the graph. Please note that if you select "
                              "some points in the graph, or "
                              "click on a point for example, the menu will be different and will cover only "
                              "those features related to "
                              "the selected set of points."));
    for (const YEnvelopePoint* p : selection) lockedCount += (p->flags & pf::kLocked) ? 1 : 0;
    const int32_t n = int32_t(selection.size());
    // Without an envelope the total counts as 0, so an empty selection then matches it and takes
    // the first caption.
    const int32_t all = envelope ? envelope->GetPointCount() : 0;
    YString caption;
    // Tested before the single-point case: in a graph with one point, selecting it gives n = 1 and
    // all = 1, and the caption speaks of all points.
    if (n == all) {
        caption = YString::FromUtf8("Properties of all points");
    } else if (n == 1) {
        caption = YString::FromUtf8("Point properties");
    } else {
        caption = YString::FromUtf8(("Properties of " + std::to_string(n) + " points").c_str());
    }
    SetCaption(caption, kMenuCaptionNormal);
    if (YEnvelopePresetService* presets = YEnvelopePresetService::Installed())
        presets->AttachPresets(*this, graph, 1, true);
    // A plain window, not a menu: its caption band shows the title and the
    // presets bar.
    controlType = kWindowType;
    // Made before BuildRows so that the button's layout precedes the rows. ScrollContent relies on
    // this: it declines to work unless layout 0 holds this button, and treats the layouts from 1
    // on as content.
    closeButton = AddCloseButton(nullptr);
    BuildRows(insertAllowed);
    if (n >= 1) BuildPanels();
}

// Pairs with the AttachPresets call in the constructor. The service is looked up again here, so
// one that is no longer installed is simply not called.
YEnvelopeGraphMenu::~YEnvelopeGraphMenu() {
    if (YEnvelopePresetService* presets = YEnvelopePresetService::Installed()) presets->DetachPresets(*this);
}

// Creates the button as a child of the menu and puts it in the newest layout of row. BuildRows
// passes the menu itself as row, so a button lands in whichever flow row was added last, and must
// be created before the next row is started. No handler is set here: the caller gives the button
// either a result value or an action.
YButton* YEnvelopeGraphMenu::AddCommand(YControl& row, const char* id, const char* caption, const char* help,
                                        bool large) {
    YButton* button = YButton::ConstructWithHandler(this, YString::FromUtf8(id), MenuText(caption), nullptr);
    if (large) button->fontIndex = kMenuLargeFont;
    if (help) button->SetHelp(YString::FromUtf8(help));
    if (YControlLayout* layout = row.GetLastLayout()) layout->Add(*button);
    return button;
}

// Adds four flow rows from top to bottom: modes, snapping, the large commands, the small commands.
// Which commands appear depends on the selection size and on insertAllowed, so the button members
// for skipped commands are not assigned here.
void YEnvelopeGraphMenu::BuildRows(bool insertAllowed) {
    const int32_t n = int32_t(selection.size());
    // Each row flows into more lines when the work area is too narrow for it.
    auto row = [&] {
        // Each new layout becomes the menu's last one, which is where add and AddCommand place
        // their controls. Keeping it in flowRows lets FitToWidth change the line width of the rows
        // later.
        flowRows.push_back(new YFlowLayout(this));
        return this;
    };
    auto add = [&](YControl& control) {
        if (YControlLayout* layout = GetLastLayout()) layout->Add(control);
    };
    // All check boxes share one change handler, and OnCheckChanged tells them apart by the control
    // in the record.
    auto connect = [&](YCheckBox* box) {
        box->controlEvents[kChangeEvent].ConnectMethod(this, &YEnvelopeGraphMenu::OnCheckChanged);
        add(*box);
        return box;
    };
    auto described = [&](const char* id, const char* title, const char* description, bool on) {
        YCheckBox* box = ConstructDescribedCheckBox(this, YString::FromUtf8(id), YString::FromUtf8(title),
                                                    YString::FromUtf8(description));
        // The state is set before connect hooks up the handler, so filling in the initial value
        // cannot reach OnCheckChanged and write back to the envelope.
        box->SetState(on ? 1 : 0);
        return connect(box);
    };
    // Falls back to default view settings when there is no envelope, so the boxes can still be
    // built.
    const YEnvelopeView view = envelope ? envelope->view : YEnvelopeView();

    row();
    drawingModeBox = described("DrawingMode", "Drawing mode",
                               "Drawing mode hides smoothing and curvatures and lets you draw the shape.",
                               view.drawingMode);
    // Ticked only if every selected point is locked: with 3 points selected and 2 of them locked
    // the box starts off, and ticking it then asks for the flag on the whole selection.
    lockedBox = described("Locked", "Locked", "Locked points cannot be moved or changed.", lockedCount == n);
    row();
    const char* snapText = "In snap to grid mode most operations are moved to the nearest grid.";
    snapXBox = described("SnaptogridX", "Snap to grid X", snapText, view.snapToGridX);
    snapXBox->SetHelp(YString::FromUtf8("<name>Snap to grid X</name> activates the snap to grid feature. "
                                        "Alternatively you can press <control>Alt</control> while dragging a "
                                        "point or selection."));
    snapYBox = described("SnaptogridY", "Snap to grid Y", snapText, view.snapToGridY);
    snapYBox->SetHelp(YString::FromUtf8("<name>Snap to grid Y</name> activates the snap to grid feature. "
                                        "Alternatively you can press <control>Alt</control> while dragging a "
                                        "point or selection."));
    // The grid-units buttons sit at the right inside their check boxes.
    auto gridButton = [&](YCheckBox* box, const char* id, int32_t icon, int32_t axis) {
        new YSideLayout(box, 1);
        YLabelRef picture(YString(), 24);
        YLabelContent::WritableOf(picture).SetIcon(icon);
        YButton* button = YButton::ConstructWithHandler(
            box, YString::FromUtf8(id), picture,
            std::make_shared<std::function<void()>>([this, axis] { OnGridUnits(axis); }));
        if (YControlLayout* layout = box->GetLastLayout()) layout->Add(*button);
        return button;
    };
    // The last argument is the axis that OnGridUnits receives on a click: 0 reads and writes the X
    // units, any other value the Y units.
    snapXButton = gridButton(snapXBox, "SnapX", 56, 0);
    snapYButton = gridButton(snapYBox, "SnapY", 57, 1);
    snapYButton->SetHelp(
        YString::FromUtf8("<name>Snap</name> button activates the snap to grid feature. "
                          "Alternatively you can press <control>Alt</control> while dragging a "
                          "point or selection."));

    YControl& third = *row();
    const int32_t count = envelope ? envelope->GetPointCount() : 0;
    if (insertAllowed) {
        insertButton =
            AddCommand(third, "Insert", "Insert points",
                       "<name>Insert point</name> button creates a point at mouse position.", true);
        // This button carries a result instead of an action. Nothing is inserted while the menu
        // runs; CarryOut acts on the number once PlaceAtCursor has returned it.
        insertButton->resultValue = kResultInsert;
        // Disabled at the limit: with MaxPoints at 100, a graph of 99 points still allows an
        // insert and one of 100 does not.
        insertButton->SetEnabled(count < graph.MaxPoints);
    }
    AddCommand(third, "StepSequencer", "Step sequencer",
               "<name>Step sequencer</name> button generates the envelope from step sequencer.", true)
        ->SetAction(std::make_shared<std::function<void()>>([this] { OnStepSequencer(); }));
    if (n >= 1) {
        clearButton = AddCommand(third, "", "Clear points",
                                 "<name>Clear points</name> button deletes all points.", true);
        // Like the insert button, this one is served by CarryOut after the modal run, not by an
        // action here.
        clearButton->resultValue = kResultClear;
        clearButton->SetEnabled(count > graph.MinPoints);
    }

    YControl& fourth = *row();
    auto action = [&](YButton* button, std::function<void()> run) {
        button->SetAction(std::make_shared<std::function<void()>>(std::move(run)));
    };
    // Null when the parent is not a graph editor. The actions below capture the pointer as it is
    // and hand it to the commands, so it has to stay valid for as long as the menu can be clicked.
    YGraphEditor* editor = dynamic_cast<YGraphEditor*>(parentControl);
    if (n >= 3)
        action(AddCommand(fourth, "", "Distribute points",
                          "<name>Distribute points</name> button makes all points equally spaced.", false),
               [this, editor] { commands::Distribute(graph, editor, selection); });
    if (n >= 1) {
        action(AddCommand(fourth, "", "Randomize",
                          "<name>Randomize</name> button slightly modifies the Y coordinates.", false),
               [this, editor] { commands::Randomize(graph, editor); });
        action(AddCommand(fourth, "", "Mirror X",
                          "<name>Mirror X</name> button inverts the X coordinates of all points.", false),
               [this, editor] {
                   // The selection is collected again in the new point
                   // order before anyone hears of the change.
                   commands::MirrorX(graph, editor, selection, [this] { OnGlobalChange(); });
               });
        action(AddCommand(fourth, "", "Mirror Y",
                          "<name>Mirror Y</name> button inverts the Y coordinates of all points.", false),
               [this, editor] { commands::MirrorY(graph, editor, selection); });
    }
    const char* csvFormat =
        " CSV file is a simple text format, which has multiple lines with X and Y coordinates "
        "delimited by ';'. For example: <p>0.275;0.2<p>0.438;0.5<p>0.775;0.67";
    // The joined help text is a temporary string. Its c_str() pointer stays valid to the end of
    // the full statement, and AddCommand converts it to a YString before that.
    action(
        AddCommand(fourth, "", "Export CSV",
                   (std::string("<name>Export CSV</name> feature lets you export the graph to a CSV file.") +
                    csvFormat)
                       .c_str(),
                   false),
        [this] { ExportCSV(); });
    action(AddCommand(fourth, "", "Import CSV",
                      (std::string(
                           "<name>Import CSV</name> feature lets you select a CSV file and imports the graph "
                           "points from it.") +
                       csvFormat)
                          .c_str(),
                      false),
           [this] { ImportCSV(); });
    action(AddCommand(fourth, "", "Expression evaluator",
                      "<name>Expression evaluator</name> lets you generate points based on a mathematic "
                      "formula. The only input variable is 'x', so as an example you may write "
                      "'ln(x^3 + 1) - sin(x*x)'.",
                      false),
           [this] { OnExpressionEvaluator(); });
    action(AddCommand(fourth, "", "Analyse audio",
                      "<name>Analyse audio</name> lets you analyse a portion of an audio file at specified "
                      "intervals, extract its level envelope and use those levels to construct the graph's "
                      "curve.",
                      false),
           [this] { OnAnalyseAudio(); });
}

// Needs a non-empty selection, since the starting values are taken from its front element. The
// controls show the state of that first point even where the other points differ, while a change
// made here goes to the whole selection.
void YEnvelopeGraphMenu::BuildPanels() {
    // The pictures have to be drawn before the loop below hands each selector item the address of
    // its own mask in kindIcons.
    YCurvatureKindPictures::DrawAll(kindIcons);
    const YEnvelopePoint& first = *selection.front();
    YGraphEditor* editor = dynamic_cast<YGraphEditor*>(parentControl);

    new YSideLayout(this, 2);
    auto* curvature = new YPanel(this, YString::Static("Curvature"), true);
    curvaturePanel = curvature;
    curvature->SetCaption(YString::Static("Curvature"), kMenuCaptionNormal);
    if (YControlLayout* layout = GetLastLayout()) layout->Add(*curvature);
    new YSideLayout(curvature, 2);
    curvatureSelector = new YSelector(curvature, YString::Static("Value"), nullptr, false, false);
    // Items are added in the order of the type numbers, so an item's position equals its point
    // type. SetSelected(first.type) and the GetSelected call in OnCurvatureChange both depend on
    // that.
    for (int32_t type = 0; type < kEnvelopePointTypeCount; ++type) {
        YLabelRef label(YString::FromUtf8(GetEnvelopePointType(type).name), 9);
        YLabelContent& content = YLabelContent::WritableOf(label);
        content.SetAlphaMask(&kindIcons[size_t(type)], 1);
        content.image.position = YLabelImage::kAbove;
        curvatureSelector->AddItem(label);
    }
    // Selected before the handler is connected, so that showing the current type does not run
    // OnCurvatureChange and rewrite the types of the selection.
    curvatureSelector->SetSelected(first.type, false);
    curvatureSelector->controlEvents[kChangeEvent].ConnectMethod(this, &YEnvelopeGraphMenu::OnCheckChanged);
    if (YControlLayout* layout = curvature->GetLastLayout()) layout->Add(*curvatureSelector);
    const YString clearCurvatureText =
        YString::FromUtf8("Sets the curvature to the default value, a straight line.");
    YButton* clearCurvature =
        ConstructDescribedButton(curvature, YString::Static("Clear"), YString::Static("Clear curvature"),
                                 clearCurvatureText, std::make_shared<std::function<void()>>([this, editor] {
                                     commands::ClearCurvature(graph, editor, selection);
                                 }));
    clearCurvature->SetHelp(clearCurvatureText);
    // Below the kinds, in a row of its own.
    (new YSideLayout(curvature, 2))->Add(*clearCurvature);
    // Assigned before the switch is constructed, because MenuSwitch takes its comparison value
    // from this member right away.
    integralCurvature = first.flags & pf::kIntegralCurvature;
    auto* integral = new MenuSwitch("IntegralCurvature", "Integral curvature", &integralCurvature,
                                    [this, editor](bool on) {
                                        commands::SetFlag(graph, editor, selection, pf::kIntegralCurvature,
                                                          on, "YEnvelopeGraphMenu::OnIntegralCurvature");
                                    });
    integralCurvatureItem = integral;
    curvature->AttachItem(integral);

    new YSideLayout(this, 2);
    auto* smoothing = new YPanel(this, YString::Static("Smoothing"), true);
    smoothing->SetCaption(YString::Static("Smoothing"), kMenuCaptionNormal);
    if (YControlLayout* layout = GetLastLayout()) layout->Add(*smoothing);
    // These three members, like integralCurvature above, must be filled in before their switches
    // are made from their addresses.
    lockSides = first.flags & pf::kLockSides;
    proportional = first.flags & pf::kProportional;
    // Unlike the two flags above, this one is derived from the smoothing type: type 1 shows as on,
    // any other type as off. It therefore has its own command instead of SetFlag.
    fasterSmoothing = first.smoothingType == 1;
    lockSidesItem = new MenuSwitch("LockSides", "Lock sides", &lockSides, [this, editor](bool on) {
        commands::SetFlag(graph, editor, selection, pf::kLockSides, on,
                          "YEnvelopeGraphMenu::OnLockSidesChange");
    });
    proportionalItem = new MenuSwitch("Proportional", "Proportional", &proportional, [this, editor](bool on) {
        commands::SetFlag(graph, editor, selection, pf::kProportional, on,
                          "YEnvelopeGraphMenu::OnProportionalChange");
    });
    fasterSmoothingItem =
        new MenuSwitch("FasterSmoothness", "Faster smoothing", &fasterSmoothing, [this, editor](bool on) {
            commands::SetFasterSmoothing(graph, editor, selection, on);
        });
    smoothing->AttachItem(lockSidesItem);
    smoothing->AttachItem(proportionalItem);
    smoothing->AttachItem(fasterSmoothingItem);
    new YSideLayout(smoothing, 2);
    const YString clearSmoothingText =
        YString::FromUtf8("Sets the smoothing length to zero, thus smoothing is disabled.");
    YButton* clearSmoothing =
        ConstructDescribedButton(smoothing, YString::Static("Clear"), YString::Static("Clear smoothing"),
                                 clearSmoothingText, std::make_shared<std::function<void()>>([this, editor] {
                                     commands::ClearSmoothing(graph, editor, selection);
                                 }));
    clearSmoothing->SetHelp(clearSmoothingText);
    if (YControlLayout* layout = smoothing->GetLastLayout()) layout->Add(*clearSmoothing);
}

// Shared handler of the check boxes and the curvature selector. The locked box and the selector
// change points; the drawing mode and the two snap boxes fall through to OnGlobalChange, which
// changes view settings. A box connected later without a branch of its own would also end there.
void YEnvelopeGraphMenu::OnCheckChanged(YControlRecord* record) {
    if (!record) return;
    if (record->control == lockedBox) {
        OnLockChange();
    } else if (record->control == curvatureSelector) {
        OnCurvatureChange();
    } else {
        OnGlobalChange();
    }
}

// Copies all three view boxes into the envelope, whichever of them changed, then asks for a
// repaint and collects the selection again. MirrorX also uses it as its callback, where the fresh
// selection is the part that matters.
void YEnvelopeGraphMenu::OnGlobalChange() {
    if (!envelope) return;
    if (drawingModeBox) envelope->view.drawingMode = drawingModeBox->GetState() == 1;
    if (snapXBox) envelope->view.snapToGridX = snapXBox->GetState() == 1;
    if (snapYBox) envelope->view.snapToGridY = snapYBox->GetState() == 1;
    if (parentControl) parentControl->InvalidateControl();
    graph.CollectSelection(selection);
}

// Applies the box's new state to the whole selection: state 1 sets the locked flag on the points,
// any other state removes it.
void YEnvelopeGraphMenu::OnLockChange() {
    if (!lockedBox) return;
    commands::SetFlag(graph, dynamic_cast<YGraphEditor*>(parentControl), selection, pf::kLocked,
                      lockedBox->GetState() == 1);
}

void YEnvelopeGraphMenu::OnCurvatureChange() {
    if (!curvatureSelector) return;
    commands::SetType(graph, dynamic_cast<YGraphEditor*>(parentControl), selection,
                      curvatureSelector->GetSelected());
}

// Lists the choices for one axis: id 0 to disable, then 3 to 16, which makes 15 entries. Each id
// is the unit count itself, so the popup's result needs no translation. A current value outside
// this list, such as 20, leaves no entry checked.
std::vector<YEnvelopeGraphMenu::GridUnitsEntry> YEnvelopeGraphMenu::GridUnitsEntries(int32_t current) {
    std::vector<GridUnitsEntry> entries;
    entries.push_back({0, YString::FromUtf8("Disable"), current == 0});
    for (int32_t units = 3; units <= 16; ++units)
        entries.push_back({units, YString::FromInteger(units), current == units});
    return entries;
}

// Shows the popup and passes its result on. Storing is left to ApplyGridUnits, which also decides
// what counts as no choice, so nothing is checked here.
void YEnvelopeGraphMenu::OnGridUnits(int32_t axis) {
    if (!envelope) return;
    const int32_t current = axis ? envelope->view.overrideUnitsY : envelope->view.overrideUnitsX;
    YMenu popup(this, YString());
    for (const GridUnitsEntry& entry : GridUnitsEntries(current))
        popup.AddItem(YListItem::FromTextAndIcon(entry.text, entry.checked ? 93 : 92, entry.id, false));
    popup.ShowModal();
    ApplyGridUnits(axis, popup.resultId);
}

// Stores a choice for one axis. A negative id leaves the setting alone; 3 to 100 is stored as it
// is; everything else becomes 0, the value of the Disable entry. So 16 gives 16, while 2 and 101
// both give 0.
void YEnvelopeGraphMenu::ApplyGridUnits(int32_t axis, int64_t chosen) {
    if (!envelope || chosen < 0) return;
    const int32_t units = chosen >= 3 && chosen <= 100 ? int32_t(chosen) : 0;
    (axis ? envelope->view.overrideUnitsY : envelope->view.overrideUnitsX) = units;
    // The new units are already stored by now. Only the marks and the repaint need an editor, so
    // another kind of parent gets the setting without them.
    if (auto* editor = dynamic_cast<YGraphEditor*>(parentControl)) {
        graph.RefreshUnitMarks(*editor);
        editor->InvalidateControl();
    }
}

void YEnvelopeGraphMenu::ExportCSV() {
    if (!envelope || !parentControl) return;
    YFileTypeFilterList filters;
    filters.Add(YString::Static("CSV files"), YString::Static("csv"));
    const YString path =
        YDialogServices::Get().ChooseFile(*parentControl, YString::Static("ImportCSV"), true,
                                          YString::Static("Export a CSV file"), &filters, {});
    // An empty path means that no file was chosen, and the export ends without a message.
    if (path.IsEmpty()) return;
    try {
        YEnvelopeCSV::Export(*envelope, path.ToUtf8());
    } catch (const YException& e) {
        // The text is kept in lastMessage as well as shown. Only YException is handled here; other
        // exceptions pass on to the caller.
        lastMessage = e.GetMessage();
        YDialogServices::Get().ShowErrorBox(*parentControl, lastMessage);
    }
}

void YEnvelopeGraphMenu::ImportCSV() {
    if (!envelope || !parentControl) return;
    YFileTypeFilterList filters;
    filters.Add(YString::Static("CSV files"), YString::Static("csv;txt"));
    // The check box in the dialog is linked to this local copy, which must outlive the ChooseFile
    // call. The remembered choice in replaceOnImport is not touched while the dialog is open.
    int8_t replace = replaceOnImport ? 1 : 0;
    const auto addReplaceBox = [&replace](YControl& panel) {
        auto* box = new YCheckBox(&panel, YString::Static("Replace"),
                                  YLabelRef(YString::Static("Replace existing points"), 24),
                                  YValueLink<int8_t>::To(&replace));
        box->SetHelp(
            YString::Static("<name>Replace existing points</name> option makes the import replace the "
                            "existing points. If you switch this off, the new points will be added to "
                            "the current set of points."));
        (new YSideLayout(&panel, 2))->Add(*box);
    };
    const YString path =
        YDialogServices::Get().ChooseFile(*parentControl, YString::Static("ImportCSV"), false,
                                          YString::Static("Import a CSV file"), &filters, addReplaceBox);
    if (path.IsEmpty()) return;
    // Taken over only after a path has been chosen, so switching the box and then cancelling does
    // not alter the default for the next import.
    replaceOnImport = replace != 0;
    try {
        // MaxPoints is passed along so that the import knows the graph's limit on points, the same
        // limit that disables the insert button.
        const auto result = YEnvelopeCSV::Import(*envelope, path.ToUtf8(), replaceOnImport, graph.MaxPoints);
        // Listeners are told and a repaint is requested before the message box opens, so neither
        // has to wait until the user dismisses it.
        graph.NotifyAllChanged();
        parentControl->InvalidateControl();
        lastMessage = result.message;
        YDialogServices::Get().ShowInformationBox(*parentControl, lastMessage, YString());
    } catch (const YException& e) {
        lastMessage = e.GetMessage();
        YDialogServices::Get().ShowErrorBox(*parentControl, lastMessage);
    }
}

void YEnvelopeGraphMenu::OnStepSequencer() {
    if (!envelope) return;
    // A negative count marks steps that have not been set up yet. The first use starts with 8
    // steps, all at the envelope's base level; later uses find a count of 0 or more and keep the
    // graph's stored steps.
    if (graph.StepCount < 0) {
        graph.StepCount = 8;
        // The trip through float rounds the base level to single precision before it is stored as
        // a double.
        for (double& value : graph.StepValues) value = double(float(envelope->view.baseY));
    }
    GuardBorder("YEnvelopeGraphMenu::OnStepSequencer", [&] {
        auto owned = std::make_unique<YStepSequenceEditor>(
            this, YString::Static("EnvelopeStepSequencerEditor"), YString::Static("Step sequencer"),
            &graph.StepCount, graph.StepValues, nullptr);
        YStepSequenceEditor& editor = *owned;
        editor.Graph.MinValue = envelope->GetMinY();
        editor.Graph.MaxValue = envelope->GetMaxY();
        editor.Graph.DefaultValue = envelope->view.baseY;
        // Publishes the editor for the time of its modal run. The guard below resets the pointer
        // on every way out, by return or exception, and because it is declared after owned it is
        // destroyed first: stepEditor is null before the editor goes away.
        stepEditor = &editor;
        struct Clear {
            YStepSequenceEditor*& editor;
            ~Clear() { editor = nullptr; }
        } clear{stepEditor};
        // Any result other than 1 leaves the envelope unchanged and the menu open. With 1 the
        // envelope is generated from the steps and the menu closes too.
        if (editor.ShowModal() != 1) return;
        commands::FromSteps(graph, dynamic_cast<YGraphEditor*>(parentControl), graph.StepCount,
                            graph.StepValues);
        CloseWithResult(1);
    });
}

void YEnvelopeGraphMenu::OnExpressionEvaluator() {
    // The evaluator is supplied from outside through a global hook. If none is set, the click does
    // nothing.
    if (auto& run = YEnvelopeGraphMenuHooks::Global().expressionEvaluator) run(*this, graph);
}

void YEnvelopeGraphMenu::OnAnalyseAudio() {
    if (auto& run = YEnvelopeGraphMenuHooks::Global().analyseAudio) run(*this, graph);
}

// Acts on the result of the modal run. Inserting needs a real editor, since it is dereferenced,
// whereas clearing passes the pointer on even when it is null. A result that matches neither case
// changes nothing, which covers a plain close.
void YEnvelopeGraphMenu::CarryOut(int32_t result) {
    YGraphEditor* editor = dynamic_cast<YGraphEditor*>(parentControl);
    if (result == kResultInsert && editor) {
        commands::InsertAt(graph, *editor, mousePosition);
    } else if (result == kResultClear) {
        commands::ClearPoints(graph, editor, selection);
    }
}

// Arranges the kinds in one row or in a grid. A count that holds all kinds switches the vertical
// flag off and resets columns to 1; a smaller count switches it on and is raised to at least 1.
// The cached minimal size must be dropped afterwards, or the next measurement would use the old
// arrangement.
void YEnvelopeGraphMenu::SetKindColumns(int32_t columns) {
    if (!curvatureSelector) return;
    if (columns >= kEnvelopePointTypeCount) {
        curvatureSelector->selectorFlags &= uint8_t(~YSelector::kVertical);
        curvatureSelector->columns = 1;
    } else {
        curvatureSelector->selectorFlags |= YSelector::kVertical;
        curvatureSelector->columns = std::max(columns, 1);
    }
    curvatureSelector->InvalidateMinimalSize();
}

void YEnvelopeGraphMenu::WrapDescriptions(int32_t line) {
    // The two boxes of a row keep sharing it while their paragraphs wrap to
    // no less than about half their length; else they go one a line, and
    // wrap only where a line is narrower than one of them.
    const std::array<YCheckBox*, 4> boxes{drawingModeBox, lockedBox, snapXBox, snapYBox};
    const int32_t gap = flowRows.empty() ? 0 : flowRows[0]->Gap();
    const int32_t half = (line - gap) / 2;
    for (size_t pair = 0; pair < 4; pair += 2) {
        bool shared = true;
        for (size_t i = pair; i < pair + 2; ++i)
            shared = shared && half - labelFrames[i] >= labelWidths[i] * 45 / 100;
        for (size_t i = pair; i < pair + 2; ++i) {
            if (!boxes[i]) continue;
            const int32_t room = (shared ? half : line) - labelFrames[i];
            boxes[i]->labelWrapWidth = room < labelWidths[i] ? std::max(room, 1) : 0;
            boxes[i]->InvalidateMinimalSize();
        }
    }
}

void YEnvelopeGraphMenu::Remeasure() {
    // Sizes left from a narrower try would hold the rows at its heights.
    ResetClientLayoutSizes();
    ComputeMinimalSize();
}

// Width the layouts ask for plus rowsFrame. It reads the layouts directly instead of minimalSize,
// which also covers the caption band and so could not show whether the rows alone fit.
int32_t YEnvelopeGraphMenu::RowsWidth() {
    YLayoutMeasure measured;
    for (int32_t i = 0; i < GetLayoutCount(); ++i) GetLayout(i)->Measure(*this, measured, kMinimalExtents);
    return measured.consumedWidth + measured.innerWidth + rowsFrame;
}

// Lays the rows out for a given width. It first resets everything to the unwrapped form, so it can
// be called again with another width and does not build on the earlier result. A width below 1
// stops there, which FitToWorkArea uses when it has no area to fit to.
void YEnvelopeGraphMenu::FitToWidth(int32_t width) {
    // Where it fits, every row keeps one line and the kinds one row.
    for (YFlowLayout* row : flowRows) row->SetLineWidth(0);
    for (YCheckBox* box : {drawingModeBox, lockedBox, snapXBox, snapYBox})
        if (box) box->labelWrapWidth = 0;
    SetKindColumns(kEnvelopePointTypeCount);
    Remeasure();
    // The one-line rows are wider than the caption band: what the window
    // adds to them is its frame.
    rowsFrame = 0;
    // RowsWidth adds rowsFrame itself, which is why the member is zeroed just before: otherwise
    // the frame of an earlier call would be subtracted from the new one.
    rowsFrame = std::max(0, minimalSize.x - RowsWidth());
    if (width < 1 || RowsWidth() <= width) return;
    // What each described box's label takes unwrapped, and what the box
    // adds around it.
    {
        const std::array<YCheckBox*, 4> boxes{drawingModeBox, lockedBox, snapXBox, snapYBox};
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (!boxes[i]) continue;
            labelWidths[i] = boxes[i]->GetPreferredSize().x;
            // What remains of the box's outer width once the label is taken off: a minimal width
            // of 220 with borders of 5 and a label of 200 gives 220 + 10 - 200 = 30.
            labelFrames[i] = boxes[i]->minimalSize.x + 2 * boxes[i]->effectiveLayoutBorder.x - labelWidths[i];
        }
    }
    // The kinds' cells keep their size: a cell and the frame around the
    // selector's row of them, from the one-row layout.
    int32_t cell = 0, kindFrame = 0;
    if (curvatureSelector && curvaturePanel) {
        const int32_t row = curvatureSelector->GetPreferredSize().x;
        // Raised to at least 1 because flowTo divides by it. A cell of 0 means there is no
        // curvature panel, and flowTo then skips the kinds.
        cell = std::max(1, row / kEnvelopePointTypeCount);
        kindFrame = curvaturePanel->minimalSize.x - row;
    }
    const auto flowTo = [&](int32_t line) {
        for (YFlowLayout* row : flowRows) row->SetLineWidth(line);
        WrapDescriptions(line);
        if (cell > 0) {
            const int32_t n = kEnvelopePointTypeCount;
            // Fits as many kinds across as the line holds, then evens out the rows. Suppose 8
            // kinds, cells of 50 and a frame of 24: a line of 274 holds (274 - 24) / 50 = 5
            // across, which takes 2 rows, and 8 kinds over 2 rows give 4 columns. The grid becomes
            // 4 and 4 instead of 5 and 3.
            const int32_t across = std::clamp((line - kindFrame) / cell, 1, n);
            const int32_t rows = (n + across - 1) / across;
            SetKindColumns((n + rows - 1) / rows);
        }
        Remeasure();
    };
    // The lines take the width less the window's frame and the rows' own
    // borders, learnt from what the rows still lack: a second round fits.
    // The caption band does not flow; on a screen narrower than it, its
    // title gives way.
    int32_t line = width - rowsFrame;
    for (int32_t round = 0; round < 8 && line >= 1; ++round) {
        flowTo(line);
        const int32_t rows = RowsWidth();
        if (rows <= width || line == 1) return;
        line = std::max(1, line - (rows - width));
    }
}

// Creates the scroller once and hidden, so that its bar can be measured before it is known whether
// scrolling is needed. The result is true in every case, which lets the call stand inside a
// condition.
bool YEnvelopeGraphMenu::MakeScroller() {
    if (!scroller) {
        scroller = new YScrollerContainer(this, YString::Static("Scroller"),
                                          YScrollerContainer::kHorizontal | YScrollerContainer::kVertical, 0);
        // Out of the measurements until the rows move in.
        scroller->Clear(YControlFlag::Visible);
    }
    return true;
}

// Moves the rows into the scroller, once per menu. It returns false, with nothing changed, if this
// was done before, if the Close button is not in the first layout, or if a layout is of a kind it
// cannot rebuild. All checks therefore come before the first change.
bool YEnvelopeGraphMenu::ScrollContent() {
    if (scrolling || !closeButton || GetLayoutCount() < 2 || GetLayout(0)->IndexOf(closeButton) < 0)
        return false;
    // The layouts below the Close row, each with its controls in order: only
    // the two kinds the menu builds.
    struct Band {
        bool flows;
        int32_t lineWidth;
        std::vector<YControl*> controls;
    };
    std::vector<Band> bands;
    // The bands are recorded first because the steps below reparent the controls and delete the
    // layouts, after which the grouping could no longer be read. The line width is kept too, so
    // the rows wrap inside the scroller as they were fitted.
    for (int32_t i = 1; i < GetLayoutCount(); ++i) {
        YControlLayout* layout = GetLayout(i);
        auto* flow = dynamic_cast<YFlowLayout*>(layout);
        auto* side = dynamic_cast<YSideLayout*>(layout);
        if (!flow && !(side && side->direction == 2)) return false;
        Band band{flow != nullptr, flow ? flow->GetLineWidth() : 0, {}};
        for (int32_t k = 0; k < layout->GetControlCount(); ++k)
            band.controls.push_back(layout->GetControl(k));
        bands.push_back(std::move(band));
    }
    MakeScroller();
    scroller->Set(YControlFlag::Visible);
    scrolling = true;
    YControl& inner = *scroller->GetInner();
    // Everything but the caption band's panel, the Close button and the
    // scroller moves into the scroller, in the same bands.
    std::vector<YControl*> moved;
    // Collected into a list before any child is moved, since reparenting while walking the child
    // list by index would skip some of them.
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        YControl* child = GetChild(i);
        if (child != closeButton && child != scroller && child->GetId() != "CaptionPanel")
            moved.push_back(child);
    }
    for (YControl* child : moved) child->SetParent(&inner);
    // The layouts are deleted only now, with the bands saved and the controls moved. The Close row
    // and the scroller then get new ones on the window itself.
    DeleteLayouts();
    auto* closeRow = new YSideLayout(this, 3);
    closeRow->space = 0;
    closeRow->Add(*closeButton);
    closeButton->MakeDefault();
    (new YObjectLayout(this, 1))->Add(*scroller);
    // The old entries refer to the layouts just deleted, so they are dropped and replaced with the
    // rows made on the scroller's inner control.
    flowRows.clear();
    for (const Band& band : bands) {
        YControlLayout* layout = nullptr;
        if (band.flows)
            layout = flowRows.emplace_back(new YFlowLayout(&inner, band.lineWidth));
        else
            layout = new YSideLayout(&inner, 2);
        for (YControl* control : band.controls) layout->Add(*control);
    }
    InvalidateMinimalSize();
    return true;
}

// Sizes the window for a work area, in order: wrap to its width, wrap again with room for a scroll
// bar if the result is too tall, and scroll if it still does not fit. Once scrolling, a further
// call skips the wrapping and only sets the size again, from the remembered scrolledSize.
void YEnvelopeGraphMenu::FitToWorkArea(const YRect& area) {
    // An empty area means there is nothing to fit to, so the menu takes its natural unwrapped
    // size.
    if (area.IsEmpty()) {
        FitToWidth(0);
        SetSize(minimalSize.x, minimalSize.y);
        return;
    }
    // Compares in 64 bits and caps the limit at kNoBound before narrowing, so a very large area
    // cannot overflow the 32-bit result.
    const auto within = [](int32_t length, int64_t limit) {
        return int32_t(std::min<int64_t>(length, std::min<int64_t>(limit, kNoBound)));
    };
    if (!scrolling) {
        FitToWidth(within(kNoBound, area.Width()));
        // Rows that will scroll up and down leave room for the scroll bar
        // beside them, so that they need not scroll sideways too.
        if (minimalSize.y > area.Height() && MakeScroller()) {
            // For an area of 800 by 600 and a menu 720 high, a bar of 16 with a gap of 4 makes the
            // second fit use 780 instead of 800.
            const int32_t bar =
                scroller->GetVerticalBar()->GetPreferredSize().x + scroller->GetLayout(0)->Gap();
            FitToWidth(within(kNoBound, area.Width() - bar));
        }
    }
    // Never larger than the work area: on a screen too small for the menu
    // even so, the rows scroll inside a window that keeps to the screen.
    const YPoint needed = scrolling ? scrolledSize : YPoint{RowsWidth(), minimalSize.y};
    if ((needed.x > area.Width() || needed.y > area.Height()) && ScrollContent()) {
        // Sideways only where the rows are wider than the screen.
        scroller->directions = uint8_t((needed.x > area.Width() ? YScrollerContainer::kHorizontal : 0) |
                                       (needed.y > area.Height() ? YScrollerContainer::kVertical : 0));
        // Saved for later calls, which take it as the needed size in place of a new measurement.
        scrolledSize = needed;
        // The window keeps the size given here, not its least one.
        Clear(YControlFlag::GrowToMinimal);
        ComputeMinimalSize();
    }
    // At least what the content and the window need, but capped by the area: a needed height of
    // 900 in an area 600 high gives 600, and the scroller takes up the rest.
    SetSize(within(std::max(needed.x, minimalSize.x), area.Width()),
            within(std::max(needed.y, minimalSize.y), area.Height()));
}

// Entry point for showing the menu. The size has to be final before PlaceAtCursor runs, because
// the placement inside the work area depends on it. CarryOut runs inside the same guard, so
// exceptions from inserting or clearing are handled like those from the menu.
void YEnvelopeGraphMenu::ExecuteMenu() {
    // A YException ends the menu quietly; any other is reported.
    GuardBorder("YEnvelopeGraphMenu::ExecuteMenu", [&] {
        // Fitted to the work area under the cursor, placed at the cursor
        // inside it, then run modally.
        if (YWindowSystem* system = YGUIBasics::InstalledWindowSystem();
            system && Has(YControlFlag::HasNativeWindow)) {
            // The position is read once and used both for moving the window and for choosing the
            // work area, so the two agree even if the pointer moves in between.
            const YPoint at = system->GetCursorScreenPos();
            // Sizing holds a window to the monitor it is on: first to the
            // pointer's monitor, so that the menu is not held to another one.
            system->SetPosition(*this, at);
            FitToWorkArea(system->GetWorkAreaAtPoint(&at));
        }
        CarryOut(PlaceAtCursor());
    });
}
