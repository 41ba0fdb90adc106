/*
 * Installs two global envelope menu hooks, each an instance of one function template that builds
 * its dialog on the stack, runs it modally and reports a YException from either step.
 */
#include "gui/dialogs/YEnvelopeMenuDialogs.h"

#include "core/YException.h"
#include "gui/dialogs/YExpressionDialog.h"
#include "gui/dialogs/YMessageBox.h"
#include "gui/dialogs/YSampleLevelDialog.h"
#include "gui/graph/YEnvelopeGraph.h"

namespace {

template <typename Dialog> void RunDialog(YControl& menu, YEnvelopeGraph& graph) {
    try {
        Dialog dialog(&menu, graph);
        dialog.ShowModal();
    } catch (const YException& e) {
        ShowErrorBox(menu, YLabelRef(e.GetMessage(), 24));
    }
}

} // namespace

void InstallEnvelopeMenuDialogs() {
    YEnvelopeGraphMenuHooks& hooks = YEnvelopeGraphMenuHooks::Global();
    hooks.expressionEvaluator = &RunDialog<YExpressionDialog>;
    hooks.analyseAudio = &RunDialog<YSampleLevelDialog>;
}
