// The entries the operator may make the preset, whatever way he reaches them:
// the selector's steps, typing a name on the selector, or the source finder.
// In crosspoint mode these are the offered sources (IsOffered), in salvo
// selection every salvo, in key entry none: there the preset is a key number.
#pragma once

#include "ground/Panel.h"

#include <string>
#include <string_view>
#include <vector>

namespace routelet {

enum class PresetChoiceKind { Sources, Salvos, None };

struct PresetChoice {
    int position = 0;  // list position: the selector's value for this entry
    std::string name;  // as the preset window shows it
};

PresetChoiceKind PresetChoiceKindOf(const PanelState& s);

// Every entry the preset may move to, in list order.
std::vector<PresetChoice> PresetChoices(const PanelState& s);

// Whether `choice`, taken from PresetChoices earlier, may still become the
// preset: the tables may have been replaced since (a new name table, a mode
// change while a window was open).
bool IsStillPresetChoice(const PanelState& s, PresetChoiceKind kind, const PresetChoice& choice);

// Makes the entry at `position` (a selector value) the preset and draws it;
// a source position must be offered. Nothing happens without switcher
// tables or while a salvo result shows.
void MovePresetTo(Panel& panel, int position);

}  // namespace routelet
