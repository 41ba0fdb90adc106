#pragma once

// Puts the companion modules in place of their stand-ins in every module
// catalogue made afterwards: the rows "Utility", "Ratio" and "Saturator"
// (which the old name "Limiter" and the drum identity reach too), "SatMB"
// (also named "SaturatorMB") and "RatioMB".
// Threads: the UI thread, at start-up.
void RegisterCompanionModules();
