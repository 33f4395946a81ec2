/*
 * Decides from SalvoKeyEntry and SalvoMode which list the preset moves through, lists that list's
 * entries, checks that an entry taken earlier still holds, and moves the preset.
 * PresetChoiceKindOf is the one decision the other three functions consult, so choices gathered
 * before a mode change fail IsStillPresetChoice afterwards.
 */
#include "operations/PresetChoices.h"

#include "display/MainWindowDrawing.h"
#include "display/Selector.h"

#include <algorithm>

namespace routelet {

PresetChoiceKind PresetChoiceKindOf(const PanelState& s) {
    // Key entry comes before salvo mode; salvo mode counts as on whenever SalvoMode is not
    // isFalse.
    if (isTrue(s.SalvoKeyEntry)) return PresetChoiceKind::None;
    if (!isFalse(s.SalvoMode)) return PresetChoiceKind::Salvos;
    return PresetChoiceKind::Sources;
}

std::vector<PresetChoice> PresetChoices(const PanelState& s) {
    std::vector<PresetChoice> choices;
    switch (PresetChoiceKindOf(s)) {
        case PresetChoiceKind::Sources:
            for (const int p : OfferedSourcePositions(s)) choices.push_back({p, s.SourceList[static_cast<std::size_t>(p)]});
            break;
        case PresetChoiceKind::Salvos:
            for (int p = 0; p < SalvoEntryCount(s); ++p)
                choices.push_back({p, s.SalvoNames[static_cast<std::size_t>(p)]});
            break;
        case PresetChoiceKind::None:
            break;
    }
    return choices;
}

bool IsStillPresetChoice(const PanelState& s, PresetChoiceKind kind, const PresetChoice& choice) {
    // The kind recorded with the choice must still be the current one; after that only the
    // position and its name are compared, so a new table holding the same name at the same
    // position still passes.
    if (kind != PresetChoiceKindOf(s)) return false;
    switch (kind) {
        case PresetChoiceKind::Sources:
            return IsOffered(s, choice.position) &&
                   s.SourceList[static_cast<std::size_t>(choice.position)] == choice.name;
        case PresetChoiceKind::Salvos:
            return choice.position >= 0 && choice.position < SalvoEntryCount(s) &&
                   s.SalvoNames[static_cast<std::size_t>(choice.position)] == choice.name;
        case PresetChoiceKind::None:
            break;
    }
    return false;
}

void MovePresetTo(Panel& panel, int position) {
    PanelState& s = panel.state;
    if (s.NoSystem || s.SalvoShown != SalvoResult::None) return;
    switch (PresetChoiceKindOf(s)) {
        case PresetChoiceKind::Sources:
            if (IsOffered(s, position)) SetPresetToSourcePosition(s, position);
            break;
        case PresetChoiceKind::Salvos:
            if (position >= 0 && position < SalvoEntryCount(s)) SetPresetToSalvoPosition(s, position);
            break;
        case PresetChoiceKind::None:
            // In key entry the position becomes a key number offset by FirstKeyNumber and clamped
            // to the key range: position 0, or any negative position, gives FirstKeyNumber.
            s.Preset.key = std::clamp(position + FirstKeyNumber, FirstKeyNumber, LastKeyNumber);
            break;
    }
    // The window is drawn even when the position was refused.
    DrawMainWindow(panel);
}

}  // namespace routelet
