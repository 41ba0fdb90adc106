#pragma once

// Puts the companion modules in place of their stand-ins in every module
// catalogue made afterwards: the rows "Utility" and "Ratio".
// Threads: the UI thread, at start-up.
void RegisterCompanionModules();
