// The plug-in's editor: the main editor window drawn by the X11 backend,
// which is taken while a window is open and given back when it closes.
#include "VST/WindowEditor.h"

#include <memory>

#include "gui/editor/main/Mrv2MainEditor.h"
#include "platform/vstgui/x11/X11Backend.h"

namespace {

class WindowEditor : public Mrv2MainEditor
{
public:
    using Mrv2MainEditor::Mrv2MainEditor;
    ~WindowEditor() override { close(); }

    bool open(void* parentWindow) override
    {
        if (!parentWindow)
            return false;   // a plug-in window always lives in its host's window
        if (!backend)
            backend = VSTGUI::X11::Backend::acquire();
        if (!backend)
            return false;
        return Mrv2MainEditor::open(parentWindow);
    }
    void close() override
    {
        if (frame)
            Mrv2MainEditor::close();
        backend.reset();
    }

private:
    std::shared_ptr<VSTGUI::X11::Backend> backend;
};

}  // namespace

Mrv2Editor* createWindowEditor(Zod2Idiz* instrument)
{
    return new (std::nothrow) WindowEditor(instrument);
}
