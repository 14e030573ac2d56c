// The editor's commands of the mixer page, the library and user preset
// menus, the kit presets, the kit pieces and the hi-hat controls, as the
// dispatcher, the menus and the tests reach them: each is the preset
// commands part's (EditorPresetCommands).
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPresetCommands.h"

// Passes each call on with its arguments unchanged and returns what the preset commands part
// answers, so the rules and the state of these commands live in that part. The first two calls
// need no object of it. The others go through presetCommands without testing it, so the part must
// exist before a control, a menu or a test can reach them. The dispatcher calls many of these
// after it has settled press, release and menu choice.
std::optional<int32_t> Mrv2MainEditor::neighbourProgram(int32_t current, int32_t direction, int32_t count,
                                                        const std::function<std::optional<std::string>(int32_t)>& nameOf)
{
    return EditorPresetCommands::neighbourProgram(current, direction, count, nameOf);
}

int32_t Mrv2MainEditor::hiHatAuditionVelocity(float sliderValue)
{
    return EditorPresetCommands::hiHatAuditionVelocity(sliderValue);
}

// --- mixer -----------------------------------------------------------------------------------------

void Mrv2MainEditor::refreshMixerView()
{
    presetCommands->refreshMixerView();
}

void Mrv2MainEditor::setAudiencePerspective(bool audience)
{
    presetCommands->setAudiencePerspective(audience);
}

void Mrv2MainEditor::applyRelativeVolume(int32_t strip)
{
    presetCommands->applyRelativeVolume(strip);
}

// The id is kNoMenuId when the dispatcher found no chosen entry in the strip's menu, so the part
// has to cope with that value as well.
void Mrv2MainEditor::stripOutputChosen(int32_t strip, int32_t id)
{
    presetCommands->stripOutputChosen(strip, id);
}

// --- library and user presets -------------------------------------------------------------------------

void Mrv2MainEditor::userPresetRequested(int32_t index)
{
    presetCommands->userPresetRequested(index);
}

void Mrv2MainEditor::userPresetListChanged()
{
    presetCommands->userPresetListChanged();
}

bool Mrv2MainEditor::saveUserPreset(const std::string& name)
{
    return presetCommands->saveUserPreset(name);
}

void Mrv2MainEditor::libraryPresetChosen(int32_t program)
{
    presetCommands->libraryPresetChosen(program);
}

// The dispatcher sends -1 for the previous preset and 1 for the next, once per click, on the
// release.
void Mrv2MainEditor::stepPreset(int32_t direction)
{
    presetCommands->stepPreset(direction);
}

// --- memory, kit pieces, hi-hat ----------------------------------------------------------------------------

void Mrv2MainEditor::memoryPageAnswered()
{
    presetCommands->memoryPageAnswered();
}

void Mrv2MainEditor::kitPresetApplied()
{
    presetCommands->kitPresetApplied();
}

bool Mrv2MainEditor::saveKitLayout()
{
    return presetCommands->saveKitLayout();
}

void Mrv2MainEditor::hiHatButtonChosen(bool open)
{
    presetCommands->hiHatButtonChosen(open);
}

void Mrv2MainEditor::percussionSwitched(int32_t index, float value)
{
    presetCommands->percussionSwitched(index, value);
}

void Mrv2MainEditor::hiHatSliderMoved(int32_t piece, int32_t articulation, float value)
{
    presetCommands->hiHatSliderMoved(piece, articulation, value);
}

void Mrv2MainEditor::hiHatNotePlayed(int32_t piece)
{
    presetCommands->notePlayed(piece);
}

// Reads the part's flag without clearing it, so asking twice changes nothing.
bool Mrv2MainEditor::isHiHatAuditionPending() const
{
    return presetCommands->hiHatAuditioned;
}

int32_t Mrv2MainEditor::getSelectedPiece() const
{
    return presetCommands->selectedPiece;
}
