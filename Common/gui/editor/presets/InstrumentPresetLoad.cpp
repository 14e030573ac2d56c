/*
 * Answers the preset menus' interfaces by handing calls on to the instrument, its editor link, its
 * options or its switches, and keeps no state beyond references to them, which must outlive this
 * object.
 */
#include "gui/editor/presets/InstrumentPresetLoad.h"

#include "plugin/EditorLink.h"
#include "plugin/HostOptions.h"
#include "plugin/SettingSwitches.h"
#include "plugin/SongTrackPlug.h"

float InstrumentPresetLoad::masterVolume()
{
    return instrument.songTrackGain();
}

void InstrumentPresetLoad::setMasterVolume(float gain)
{
    instrument.setMasterVolume(gain);
}

bool InstrumentPresetLoad::raisePresetLoading()
{
    return editorLink.raisePresetLoading();
}

void InstrumentPresetLoad::lowerPresetLoading(bool nested)
{
    editorLink.lowerPresetLoading(nested);
}

bool InstrumentPresetLoad::waitForAudioBlock()
{
    return instrument.waitForAudioBlock();
}

bool InstrumentPresetLoad::suspendProcessing()
{
    return instrument.suspendProcessing();
}

bool InstrumentPresetLoad::resumeProcessing()
{
    return instrument.resumeProcessing();
}

void InstrumentPresetLoad::refreshMixer()
{
    // Processing is suspended: the routing is rebuilt in place.
    instrument.rebuildWhenInactive();
}

bool InstrumentPresetLoad::lockFront()
{
    return instrument.lockFront();
}

void InstrumentPresetLoad::unlockFront()
{
    instrument.unlockFront();
}

bool InstrumentPresetLoad::presetSetsRouting() const
{
    // The setting is read straight from the options, where any nonzero value counts as on, while
    // changes go through the switches because options is held const.
    return options.userPresetRoutes != 0;
}

void InstrumentPresetLoad::setPresetSetsRouting(bool on)
{
    switches.setUserPresetRoutes(on);
}
