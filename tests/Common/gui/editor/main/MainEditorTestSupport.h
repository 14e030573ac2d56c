// What the main editor's tests share: the colour a skin image is drawn in
// by the skin generator, and an instrument entry that builds the instrument
// with a chosen editor class.
#pragma once

#include "../EditorHostEntry.h"
#include "AudioEffect.h"
#include "Mrv2Editor.h"
#include "Zod2Idiz.h"

namespace maineditortest {

using editortest::skinColour;

// The plug-in entry with the editor factory in force only while the
// instrument is made.
template <Mrv2Editor* (*Factory)(Zod2Idiz*)>
AEffect* entryWithEditor(audioMasterCallback host)
{
    setEditorFactory(Factory);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

}  // namespace maineditortest
