#pragma once

// Lets every envelope menu open the expression evaluator and the audio level
// window (YEnvelopeGraphMenuHooks); a YException while one runs is shown in
// an error box. Idempotent. GUI thread, before the first menu.
void InstallEnvelopeMenuDialogs();
