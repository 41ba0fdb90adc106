#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Product preset files for the command line: the product's own code, built
// into the tool, turns a ".preset" file into a state chunk that the loaded
// plug-in takes through its host interface, and a state chunk back into a
// ".preset" file. Everything in the chunk that the preset does not hold
// (bypass, oversampling, the other slot) stays as it was.
// Throws RenderError with the product's message when a file or chunk cannot
// be read or written.

// Reads a state chunk (from the file at path) as the plug-in would, so that
// one it refuses stops the tool with the product's reason before anything
// is rendered.
void CheckStateChunk(const std::vector<uint8_t>& state, const std::string& path);
// The chunk with the preset file at path applied to it.
std::vector<uint8_t> ApplyPresetFile(const std::vector<uint8_t>& state, const std::string& path);
// Writes the preset that the chunk's settings make to path (text XML).
void SavePresetFile(const std::vector<uint8_t>& state, const std::string& path);
