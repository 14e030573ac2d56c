// The main editor's answers to its tap panel part's questions, and the
// browser area's slides they start.
#include "gui/editor/main/KnockseekTapPanelHost.h"

#include "gui/editor/main/Mrv2MainEditor.h"
#include "gui/editor/main/EditorServices.h"
#include "gui/editor/main/KnockseekPanelHost.h"
#include "gui/editor/main/KnockseekTapPanel.h"

#include "rhythmsearch/Knockseek.h"
#include "platform/vstgui/view/AnimationTargets.h"
#include "platform/vstgui/view/AnimationTimingFunctions.h"
#include "platform/vstgui/view/Animator.h"
#include "platform/vstgui/view/CFrame.h"
#include "gui/widgets/ControlAnimations.h"

using namespace VSTGUI;

namespace {

// Builds the tap panel around one editor and lets the panel reach back into that editor through
// virtual calls. The factory wraps the editor in an answering object, which the panel owns beside
// direct references to the editor's state. A call from the panel reads or drives the editor at
// that moment, so no frame or track is cached here. Both kinds of area slide end in one helper and
// differ only in whether the editor listens. The editor has to outlive the panel, since the
// answers hold it by plain reference.
constexpr float kAreaCurve = 3.f;   // exponent of the browser area's power timing curve

// With a listener, it hears of the animation's start and end.
void animateArea(CFrame* frame, CView* view, const char* name, const CRect& target,
                 Animation::IAnimationTargetListener* listener = nullptr)
{
    // Without a frame the slide is dropped altogether: the target size is not applied directly
    // either, so the view stays as it was.
    if (!frame || !view)
        return;
    Animation::Animator* animator = frame->getAnimator();
    if (!animator)
        return;
    // The animator takes over the target and the timing function created here; this code never
    // deletes them.
    Animation::IAnimationTarget* sizing = listener ? new ViewSizeAnimationWithListener(target, true, listener)
                                                   : new Animation::ViewSizeAnimation(target, true);
    // The way covered is the elapsed share of the time, cubed: at half time the view has gone 0.5
    // * 0.5 * 0.5 = 0.125 of it, so the slide starts slowly and ends fast. A new slide of the same
    // view under the same name replaces the running one.
    animator->addAnimation(view, name, sizing,
                           new Animation::PowerTimingFunction(Mrv2MainEditor::kAreaAnimationTime, kAreaCurve));
}

}  // namespace

// Nested in the befriended class, so the editor's private members are open to it as well.
class KnockseekTapPanelHost::Answers final : public KnockseekTapPanel::Host
{
public:
    explicit Answers(Mrv2MainEditor& editor) : editor(editor) {}
    InstrumentSongLink* songLink() override { return editor.getSongLink(); }
    SongMidiTrack* shownSongTrack() override { return editor.songTrack; }
    CFrame* frame() override { return editor.frame; }
    CControlListener* controlListener() override { return &editor; }
    bool isBuilt() override { return editor.isBuilt(); }
    bool isEditorOpen() override { return editor.isEditorOpen(); }
    bool isStandaloneHost() override { return editor.isStandaloneHost(); }
    bool isSongPlaying() override { return editor.isSongPlaying(); }
    bool audioThreadLeft() override { return editor.audioThreadLeft(); }
    void showAlert(const char* text) override { editor.showAlert(text); }
    void shrinkBrowser() override { editor.shrinkBrowser(); }
    void restoreBrowser() override { editor.restoreBrowser(); }
    void showDrumsUnderTapPanel(bool shown) override { editor.showDrumsUnderTapPanel(shown); }
    void setActiveGrooveSource(int32_t source) override { editor.setActiveGrooveSource(source); }
    void updateTempoDisplay(bool force, bool whole) override { editor.updateTempoDisplay(force, whole); }
    void showTimeSignature() override { editor.showTimeSignature(); }
    void bringViewToFront(CView* view) override { editor.bringViewToFront(view); }
    void setTapRecorderActive(bool on) override { editor.setTapRecorderActive(on); }
    void setTapRecorder(Knockseek* recorder) override { editor.setTapRecorder(recorder); }
    // The call inside is globally qualified because this member's name hides the free function.
    void animateArea(CView* view, const char* name, const CRect& target) override
    {
        ::animateArea(editor.frame, view, name, target);
    }
    std::unique_ptr<KnockseekPanelHost> makePanelHost() override
    {
        // Each call makes a new host that works on the editor's tap part and services, so both
        // must exist by then.
        return std::make_unique<KnockseekPanelHost>(editor, *editor.tapPart, *editor.services,
                                                    editor.songBlockListener());
    }
    KitPieceViews& pieceViews() override { return *editor.pieceViews; }
    bool isBlockEditing() override { return editor.isBlockEditing(); }
    void leaveEditMode() override { editor.leaveEditMode(); }
    void raiseViewsOverPages() override { editor.raiseViewsOverPages(); }
    bool conveniencesOn() override { return editor.conveniencesOn(); }
    void layoutBrowserArea(bool searchPage) override { editor.layoutBrowserArea(searchPage); }
    void fitGroovePanel() override { editor.fitGroovePanel(); }
    void animateAreaReporting(CView* view, const char* name, const CRect& target) override
    {
        ::animateArea(editor.frame, view, name, target, &editor);
    }

private:
    Mrv2MainEditor& editor;
};

std::unique_ptr<KnockseekTapPanel> KnockseekTapPanelHost::makeTapPanel(Mrv2MainEditor& editor)
{
    // Every pointer dereferenced here must already be set, and its object must outlive the panel,
    // which keeps references to them.
    return std::make_unique<KnockseekTapPanel>(std::make_unique<Answers>(editor), *editor.tapPanel, *editor.services,
                                               editor.session->pageState(), editor.session->grooveSource(),
                                               editor.session->flags(), *editor.savedState,
                                               *editor.sharedImages, *editor.songArea, *editor.transportPart,
                                               *editor.pageViews, *editor.updateState);
}
