#pragma once

// Installs the FLAC form of generators' custom samples (YCustomSampleCodec)
// for the process; call once at start-up.
void InstallCustomSampleFLAC() noexcept;
