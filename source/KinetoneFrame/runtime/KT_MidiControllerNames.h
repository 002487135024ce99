#pragma once
// Display names of the MIDI continuous controllers 1 to 119 ("CC 1 Mod Wheel",
// "CC 3", ...), one fixed process-wide list.

#include "KT_NameCell.h"

#include <string>
#include <vector>

struct MidiControllerName {
    int number;
    std::string name;
};

/** The list of 119 controllers, numbers 1 to 119 in order; built on the first call, read-only after.
    [any] */
const std::vector<MidiControllerName>& getMidiControllerList();

/** A new array of the controller names alone, in list order, as 32-byte name cells. [any] */
std::vector<KT_NameCell> getMidiControllerNames();
