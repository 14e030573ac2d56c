// The preset builder panel over the window (only with "Conveniences"), as
// the views, the dispatcher and the tests reach it: the part's
// (EditorPresetBuilder), and the pads' flag source the panel reads.
#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorPresetBuilder.h"

void Mrv2MainEditor::buildPresetBuilder()
{
    presetBuilder->buildPresetBuilder();
}

void Mrv2MainEditor::togglePresetBuilder()
{
    presetBuilder->togglePresetBuilder();
}

void Mrv2MainEditor::refreshPresetBuilder()
{
    presetBuilder->refreshPresetBuilder();
}

void Mrv2MainEditor::forgetPresetBuilder()
{
    presetBuilder->forgetPresetBuilder();
}

const PadFlagsSource* Mrv2MainEditor::padFlags() const
{
    return services->padFlagsSource.get();
}

CIdMenu* Mrv2MainEditor::getMixPresetMenu() const
{
    return presetBuilder->getMixPresetMenu();
}

bool Mrv2MainEditor::stepMixPreset(int32_t direction)
{
    return presetBuilder->stepMixPreset(direction);
}
