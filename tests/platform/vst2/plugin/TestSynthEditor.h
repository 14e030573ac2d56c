// The test synth's editor: the widget kit's test tree ("kit") in the host's
// window through the X11 backend. The last control change that reaches its
// listener goes into the synth's report.
#pragma once

#include <memory>

#include "platform/vstgui/view/AEffGUIEditor.h"
#include "platform/vstgui/view/CControlListener.h"
#include "tests/platform/vst2/plugin/TestSynthProtocol.h"

namespace VSTGUI::X11 {
class Backend;
}

class TestSynthEditor : public AEffGUIEditor, public VSTGUI::CControlListener
{
public:
    TestSynthEditor(AudioEffect* effect, TestSynthReport& report);
    ~TestSynthEditor() override;

    // False when no window could be made in the host's window.
    bool open(void* ptr) override;
    void close() override;
    // Resizes the open editor's frame (the host is asked to follow).
    bool resize(int32_t width, int32_t height);
    void valueChanged(VSTGUI::CControl* control) override;

private:
    TestSynthReport& report;
    std::shared_ptr<VSTGUI::X11::Backend> backend;
};
