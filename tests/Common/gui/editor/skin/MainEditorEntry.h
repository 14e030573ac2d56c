// The instrument with the main editor, for the tests that look at the editor
// in the product's skin (the editor factory is in force only while the
// instrument is made).
#pragma once

#include "gui/editor/main/Mrv2MainEditor.h"
#include "platform/vst2/AEffect.h"
#include "platform/vst2/AudioEffect.h"
#include "plugin/Mrv2Editor.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace skintest {

inline Mrv2Editor* makeMainEditor(Zod2Idiz* instrument)
{
    return new Mrv2MainEditor(instrument);
}

inline AEffect* mainEditorEntry(audioMasterCallback host)
{
    setEditorFactory(&makeMainEditor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

}  // namespace skintest
