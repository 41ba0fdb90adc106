#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "graphics/YGeometry.h"
#include "parameters/envelope/YEnvelope.h"

class YEnvelopeGraph;
class YGraphEditor;

// The point commands of the envelope menu, each in the commit frame: the
// envelope's lock held exclusively for the edit (and the sort and update the
// command needs), then, with the lock free, one counter advance and one
// OnPointChanged of index -1 from the graph, then the editor's repaint. The
// selection is the menu's list: the selected points, or all of them.
// Threads: the GUI thread.
namespace YEnvelopePointCommands {

using Selection = std::vector<YEnvelopePoint*>;

enum class Order { kNone, kSort, kSortAndUpdate };

// The frame around any edit, in two guarded stages: the locked edit, then
// (afterEdit, when given, first) the announcement. A YException ends the
// stage it comes from silently, any other is reported as a system
// exception with the handler's context; a failed edit releases the lock
// and skips the announcement.
void Run(YEnvelopeGraph& graph, YGraphEditor* editor, Order order,
         const std::function<void(YEnvelope&)>& edit, const char* context = "YEnvelopePointCommands::Run",
         const std::function<void()>& afterEdit = {});

// The inner points of three or more evenly between the first and the last
// (fixed and locked inner points move too); sorts.
void Distribute(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points);
// Every point of the envelope without fixed y moves by up to a tenth of the
// y range, drawn from the process-wide generator; sorts and updates.
void Randomize(YEnvelopeGraph& graph, YGraphEditor* editor);
// x mirrored in the x range, fixed-x points kept; when the first and the last
// of several are both fixed in x they swap their y. Sorts and updates;
// afterEdit (the menu's re-collection of its selection) runs before the
// announcement.
void MirrorX(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points,
             const std::function<void()>& afterEdit = {});
// y mirrored in the y range, fixed-y points kept.
void MirrorY(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points);
// One flag bit (locked, integral curvature, lock sides, proportional) set or cleared.
void SetFlag(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, uint32_t flag, bool on,
             const char* context = "YEnvelopeGraphMenu::OnLockChange");
// The point type 0..12; other values are refused (nothing changes).
void SetType(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, int32_t type);
void SetFasterSmoothing(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points, bool on);
void ClearCurvature(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points);
void ClearSmoothing(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points);

// The menu's two closing commands. Insert: one point at the click position
// (editor pixels), as a double click puts it, then no drag goes on. Clear
// points: every listed point without fixed x or fixed y goes (the fixed end
// points stay, although the help speaks of all points).
void InsertAt(YEnvelopeGraph& graph, YGraphEditor& editor, YPoint at);
void ClearPoints(YEnvelopeGraph& graph, YGraphEditor* editor, const Selection& points,
                 const char* context = "YEnvelopeGraphMenu::ExecuteMenu");

// The whole envelope becomes the staircase of count steps (2..32): count + 1
// "Stairs" points evenly over the x range, the last repeating the last step.
// The first and the last point keep the fixed-x bit the old ones had; the
// levels are held to the y range (stored sequences are not trusted).
void FromSteps(YEnvelopeGraph& graph, YGraphEditor* editor, int32_t count, const double* values,
               const char* context = "YEnvelopeGraphMenu::OnStepSequencer");

} // namespace YEnvelopePointCommands
