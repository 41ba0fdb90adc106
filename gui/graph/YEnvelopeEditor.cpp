/*
 * Opens a window in which the caller's envelope is edited directly, not on a copy. The constructor
 * sets the percent scales and lends the envelope to the graph, then Build copies the opening
 * state, connects the change handler and creates the graph editor. Each point change comes back
 * through OnEnvelopeChanged, which repaints and raises the window's change event. Only Cancel
 * needs work at the end: it writes the opening copy back.
 */
#include "gui/graph/YEnvelopeEditor.h"

#include <cmath>

#include "gui/controls/YButton.h"
#include "gui/core/YExecuteOnChange.h"
#include "gui/core/YWindowsModule.h"
#include "gui/graph/YEnvelopePresets.h"
#include "gui/graph/YGraphEditor.h"

namespace {

constexpr int32_t kCaptionNormal = 2;

// Rounds to whole percent, so 0.256 gives 26. The negated test also catches NaN, which gives 0
// like values too large for the cast.
int32_t EditorPercent(double value) {
    const double scaled = std::rint(100 * value);
    if (!(scaled > -1e9 && scaled < 1e9)) return 0;
    return int32_t(scaled);
}

YControl* ContextOfOwner(YControl* owner) {
    YWindowsModule* module = owner ? owner->GetModule() : nullptr;
    return module ? module->GetContextControl() : owner;
}

} // namespace

YEnvelopeEditor::YEnvelopeEditor(YControl* owner, const YString& controlId, const YString& caption,
                                 YEnvelope& edited)
    : YControl(ContextOfOwner(owner), controlId), envelope(edited) {
    // An owner that is itself a context record lends no window, so the editor then opens without
    // an owner window.
    YControl* ownerWindow = owner && !owner->Has(YControlFlag::ContextRecord) ? owner->GetRoot() : nullptr;
    OpenWindow(ownerWindow, caption, true, {0, 0}, {1, 1}, false);
    MarksX.SetIntegerRange(EditorPercent(envelope.GetMinX()), EditorPercent(envelope.GetMaxX()), 20);
    MarksY.SetIntegerRange(EditorPercent(envelope.GetMinY()), EditorPercent(envelope.GetMaxY()), 20);
    Graph.SetEnvelope(&envelope, false);
    Build();
}

YEnvelopeEditor::~YEnvelopeEditor() {
    if (YEnvelopePresetService* presets = YEnvelopePresetService::Installed()) presets->DetachPresets(*this);
    envelope.OnPointChanged.Disconnect(this);
    if (GraphEditor) {
        // The scales are members of this window and end with it, so the child editor must not keep
        // pointers to them.
        GraphEditor->marksX = nullptr;
        GraphEditor->marksY = nullptr;
    }
    // The child editor goes with the control tree; the graph forgets it first.
    Graph.SetEnvelope(nullptr, false);
}

void YEnvelopeEditor::Build() {
    Clear(YControlFlag::AutoSaveState);
    Clear(YControlFlag::SaveSubControlState);
    SetCaptionType(kCaptionNormal);
    // F1 shows the window's help page.
    helpFlags |= kShowHelp;
    {
        auto hold = YScopedLock::IfAny(envelope.GetLock(), true, 0);
        OpeningCopy.CopyFrom(envelope);
    }
    envelope.OnPointChanged.ConnectMethod(this, &YEnvelopeEditor::OnEnvelopeChanged);
    GraphEditor = new YGraphEditor(this, YString::Static("EnvelopeEditorGraph"));
    GraphEditor->SetHelp(YString::FromUtf8("<name>Graph editor</name> lets you edit the envelope graph."));
    GraphEditor->AddGraph(&Graph, true);
    GraphEditor->minimalClientSize = {400, 400};
    GraphEditor->marksX = &MarksX;
    GraphEditor->marksY = &MarksY;
    SetClientLayoutControl(GraphEditor);
    // Ok has nothing to do, because the edits are already in the envelope.
    AddOkCancelButtons(
        1, &okButton, [] {}, [this] { OnCancel(); });
    if (YEnvelopePresetService* presets = YEnvelopePresetService::Installed())
        presets->AttachPresets(*this, Graph, 1, true);
}

void YEnvelopeEditor::OnEnvelopeChanged(YEnvelopePointChangeRecord*) {
    if (GraphEditor) GraphEditor->Refresh();
    ExecuteOnChange(*this);
}

void YEnvelopeEditor::OnCancel() {
    {
        // The audio side may be reading: the copy goes in under an exclusive hold.
        auto hold = YScopedLock::IfAny(envelope.GetLock(), true, 1);
        const YEnvelopeView view = OpeningCopy.view;
        envelope.CopyFrom(OpeningCopy);
        envelope.view = view;
        envelope.Update();
    }
    // The counter advances once the lock is free. The handler is not relied on here, so the
    // repaint and the change event follow directly.
    envelope.BumpChangeCounter();
    if (GraphEditor) GraphEditor->Refresh();
    ExecuteOnChange(*this);
}

YString YEnvelopeEditor::FormatTwoDecimals(double value) {
    return YString::FromReal(value, 2);
}
