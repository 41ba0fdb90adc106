#pragma once
#include <cstdint>

#include "core/YString.h"

struct YXMLStore;
class YHostParameterTable;
class YMIDIController;
class YMIDINoteController;

// The stored form of one MIDI controller and of one note controller: one
// attribute per setting, written only when it differs from its default. A
// load holds every number to its range ("Controller" 0..150, channels
// 0..16, keys 0..127) and looks the target row up by "ParameterName" in
// table (a former name is replaced by today's); an item without a name
// resets the controller.
// Threads: the UI thread, inside the plug-in's state store.
void StoreMIDIController(YMIDIController& controller, YXMLStore& store, YHostParameterTable& table);
void StoreMIDINoteController(YMIDINoteController& controller, YXMLStore& store, YHostParameterTable& table);
