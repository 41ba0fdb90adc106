#pragma once

// Puts the generator editors in place of their stand-ins in the GUI
// description registry: "signalgeneratoreditor" builds a
// YSignalGeneratorEditor with a generator of its own. Idempotent; GUI
// thread, before the descriptions that use it are read.
void InstallGeneratorEditorElements();
