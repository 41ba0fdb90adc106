#pragma once
#include <cstdint>

#include "core/YString.h"

// Random preset names from the word lists.

// One word of "WORDLIST<list>.txt" in the user data folder (the shipped
// lists are installed there when missing); the word after a random byte
// position, so the first line is never drawn. Throws for an empty list.
YString PickRandomWord(int32_t list);
// A word of list 1, a blank and a word of list 2 (drawn first), lower
// case with a capital first letter.
YString MakeRandomPresetName();
