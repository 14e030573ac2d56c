// The instrument carrying the test editor, opened in a host's window on the
// X11 backend; a press of the kick button opens a dialog page.
#include "platform/vst2/AEffect.h"
#include "platform/vst2/AudioEffect.h"
#include "tests/Common/gui/editor/TestEditor.h"
#include "platform/vst2/VstOpcodes.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "plugin/InstrumentFactory.h"
#include "plugin/Zod2Idiz.h"

namespace {

class WindowTestEditor : public editortest::TestEditor
{
public:
    explicit WindowTestEditor(Gorvik* plug) : TestEditor(plug) { dialogOnKick = true; }
    ~WindowTestEditor() override { close(); }

    bool open(void* parentWindow) override
    {
        if (!parentWindow)
            return false;
        if (!backend)
            backend = VSTGUI::X11::Backend::acquire();
        return TestEditor::open(parentWindow);
    }
    void close() override
    {
        if (frame)
            TestEditor::close();
        backend.reset();
    }

private:
    std::shared_ptr<VSTGUI::X11::Backend> backend;
};

Mrv2Editor* makeEditor(Zod2Idiz* instrument)
{
    return new WindowTestEditor(instrument);
}

}  // namespace

extern "C" VST_EXPORT AEffect* VSTPluginMain(audioMasterCallback host)
{
    if (!host || host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
        return nullptr;
    setEditorFactory(&makeEditor);
    AudioEffect* effect = createInstrument(host);
    setEditorFactory(nullptr);
    return effect ? effect->getAeffect() : nullptr;
}
