#pragma once
#include <cstdint>

// Lets fundamentals stand out from their harmonics in a magnitude spectrum:
// each bin is weighted towards the energy found at its second and third
// multiples, by amount (0 changes nothing, 1 keeps a bin only in proportion
// to that energy), and the result is scaled back to the loudest bin's level.
// scratch holds count floats (the untouched copy both passes read).
// Threads: any; touches only its arguments.
void DeharmonizeSpectrum(float* magnitudes, int32_t count, double amount, float* scratch) noexcept;
