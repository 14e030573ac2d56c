// Three modal pages of the editor: the progress of a song export with its
// cancel button, the prompt for the sound library's folder, and the page
// shown when the sounds to load do not fit into memory.
#pragma once

#include <cstdint>

#include "gui/widgets/CDialog.h"

namespace VSTGUI {
class CVuMeter;
}
class EditorBase35;
class SongEditorCalls;

class ProgressDialog : public CDialog
{
public:
    static constexpr int32_t kCancelTag = 801;

    explicit ProgressDialog(SongEditorCalls* editor) : editor(editor) {}

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
    void setExportProgress(float fraction);
    VSTGUI::CVuMeter* getProgressBar() const { return progressBar; }

private:
    SongEditorCalls* editor;
    VSTGUI::CVuMeter* progressBar = nullptr;
};

class SoundPromptPage : public ModalPage
{
public:
    static constexpr int32_t kBrowseTag = 27;
    static constexpr int32_t kBackgroundId = 154;

    SoundPromptPage(EditorBase35* editor, SongEditorCalls* calls) : editor(editor), calls(calls) {}

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;

private:
    EditorBase35* editor;
    SongEditorCalls* calls;
};

class MemLimitPage : public CDialog
{
public:
    static constexpr int32_t kCloseTag = 800;

    MemLimitPage(int32_t retryTag, SongEditorCalls* plug);

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;

private:
    int32_t retryTag;
    SongEditorCalls* plug;
};
