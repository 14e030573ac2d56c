// The instrument factory, which the VST2 entry, the AAX wrapper, the tools
// and the tests call: a new, unopened instrument calling back through
// audioMaster, answered as its effect base; null (with a log line) when it
// cannot be made. effClose ends it.
#pragma once

#include "platform/vst2/AEffect.h"

class AudioEffect;

AudioEffect* createInstrument(audioMasterCallback audioMaster);
