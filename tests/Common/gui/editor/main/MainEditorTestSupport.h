// What the main editor's tests share: the colour a skin image is drawn in
// by the skin generator, and an instrument entry that builds the instrument
// with a chosen editor class.
#pragma once

#include "AudioEffect.h"
#include "CColor.h"
#include "Mrv2Editor.h"
#include "SkinPainter.h"
#include "SkinTable.h"
#include "Zod2Idiz.h"

namespace maineditortest {

inline VSTGUI::CColor skinColour(const char* name, int index)
{
    const skingen::Rgba c = skingen::testColour(skingen::resourceName(name), index);
    return {c.red, c.green, c.blue, c.alpha};
}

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
