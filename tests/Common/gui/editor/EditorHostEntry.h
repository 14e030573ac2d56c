// What the editor tests that host a whole instrument share: an entry for
// the test host whose instrument takes its editor from a factory, the entries
// with the main editor and with the test editor, host options naming the host
// product, the colour-coded skin's colours, and reading back a picture of the
// host's window.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/vst2/AudioEffect.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CColor.h"
#include "plugin/Mrv2Editor.h"
#include "gui/editor/main/EditorProviderBridge.h"
#include "gui/editor/main/Mrv2MainEditor.h"
#include "plugin/MidiFolderPaths.h"
#include "tools/skingen/SkinPainter.h"
#include "tools/skingen/SkinTable.h"
#include "tests/Common/gui/editor/TestEditor.h"
#include "tools/testhost/TestHost.h"
#include "tools/testkit/TestKit.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace editortest {

// The instrument made with the editor of Factory (the factory is installed
// only while the instrument is made).
template <Mrv2Editor* (*Factory)(Zod2Idiz*)>
AEffect* instrumentEntryWith(audioMasterCallback host)
{
    setEditorFactory(Factory);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}

inline Mrv2Editor* makeMainEditor(Zod2Idiz* instrument)
{
    return new Mrv2MainEditor(instrument);
}

inline Mrv2Editor* makeTestEditor(Zod2Idiz* instrument)
{
    return new TestEditor(instrument);
}

inline constexpr auto mainEditorEntry = &instrumentEntryWith<&makeMainEditor>;
inline constexpr auto testEditorEntry = &instrumentEntryWith<&makeTestEditor>;

// The instrument the host loaded.
inline Zod2Idiz* instrumentOf(const testhost::TestHost& host)
{
    return dynamic_cast<Zod2Idiz*>(static_cast<AudioEffect*>(host.effect()->object));
}

// The instrument's parts a provider bridge reads, as the main editor hands
// them over; none for no instrument.
inline EditorProviderBridge::InstrumentParts bridgePartsOf(Zod2Idiz* instrument)
{
    if (!instrument)
        return {};
    return {instrument, instrument, &instrument->midiFolderPaths(), instrument};
}

// The test kit (microphones Kick, Snare, OH and Room, with its pictures)
// installed under root as "Test Kit", then the instrument with the main
// editor loaded and started in the host.
inline ::testing::AssertionResult startMainEditorOnTestKit(testhost::TestHost& host, const std::string& root)
{
    testkit::KitSpec spec;
    spec.graphics = true;
    if (!testkit::installAddOnLibrary(root, spec, "MVX2_TestKit", "Test Kit"))
        return ::testing::AssertionFailure() << "the test kit was not installed";
    if (!host.loadEntry(mainEditorEntry) || !host.start())
        return ::testing::AssertionFailure() << host.error();
    return ::testing::AssertionSuccess();
}

// "Marovia" makes the instrument see the standalone program as its host.
inline testhost::HostOptions hostNamed(const char* product)
{
    testhost::HostOptions options;
    options.product = product;
    return options;
}

// Look number index of a skin image as the colour-coded skin paints it.
inline VSTGUI::CColor skinColour(const std::string& name, int index = 0)
{
    const skingen::Rgba c = skingen::testColour(skingen::resourceName(name), index);
    return {c.red, c.green, c.blue, c.alpha};
}

inline VSTGUI::SharedPointer<VSTGUI::CBitmap> readPng(const std::string& path)
{
    const std::filesystem::path p(path);
    return VSTGUI::owned(
        new VSTGUI::CBitmap(VSTGUI::CResourceDescription(p.filename().string()), p.parent_path().c_str()));
}

}  // namespace editortest
