/*
 * Builds a modular plug-in that holds a single module, looked up by kind in the catalogue and
 * placed once the base class is initialised. A YException on the way becomes a warning box instead
 * of reaching the caller.
 */
#include "hosts/vst3/YProductStandIn.h"

#include "core/YException.h"
#include "core/YFormatter.h"
#include "io/module/YWarningBox.h"
#include "plugin/core/YPluginAutomation.h"
#include "plugin/core/YUndoHistory.h"
#include "plugin/modular/YModuleCatalogue.h"

// Only the pointer is kept, so the moduleKind text must stay alive until Initialize has read it.
YProductStandIn::YProductStandIn(const YPluginCreationInfo& info, const char* moduleKind)
    : YAudioPluginModular(nullptr), moduleKind(moduleKind) {
    options.defaultChannelCount = 2;
    SetNames(info.productName, YString());
}

void YProductStandIn::Initialize() {
    // Outside the try block: an exception from the base initialisation goes to the caller.
    YAudioPluginModular::Initialize();
    try {
        const YModuleFactoryRecord* kind =
            GetCatalogue().FindFactoryRecord(YString::ConstructAnsi(moduleKind));
        if (!kind)
            ThrowYException(
                YFormatter(YString::ConstructAnsi("The module {0} is missing from the catalogue."))
                    .AddText(YString::ConstructAnsi(moduleKind))
                    .GetResult());
        // Building the product is no user's step: it leaves nothing to undo.
        YPluginUndo& undo = GetAutomation().GetUndo();
        undo.RaiseSuppression();
        try {
            CreateProcessor(0, 0, *kind, true);
        } catch (...) {
            // Lowered on the failing path too, since a suppression left raised would outlast this
            // call.
            undo.LowerSuppression();
            throw;
        }
        undo.LowerSuppression();
    } catch (const YException& e) {
        ShowWarningBoxRef(
            YFormatter(YString::ConstructAnsi("Could not create the module of {0}.\n\nError: {1}"))
                .AddText(GetNames().displayName)
                .AddText(e.GetMessage())
                .GetResult());
    }
}
