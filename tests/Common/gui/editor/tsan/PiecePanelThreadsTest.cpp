// The properties panel's last incoming note under ThreadSanitizer: the
// instrument's MIDI input hands notes over from the audio thread while the
// GUI thread's idle work shows them; only an atomic passes between them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "gui/widgets/BitmapCache.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "gui/widgets/Label.h"
#include "gui/editor/kit/PiecePropertyView.h"
#include "tests/Common/gui/editor/kit/QuietPanelHost.h"

namespace {

using namespace VSTGUI;

using QuietHost = paneltest::QuietPanelHost;

TEST(PiecePanelThreads, NotesFromTheAudioThreadFlashAtTheNextIdleWithoutARace)
{
    Headless::Backend backend;
    BitmapCache images;
    QuietHost host;
    PiecePropertyView panel(nullptr, &host, nullptr, images);
    panel.showMapping(true, false);
    std::atomic<bool> done {false};
    std::thread audio([&] {
        for (int i = 0; i < 2000; ++i)
            panel.setIncomingNote(36 + i % 12);
        panel.setIncomingNote(132);   // controller 4 comes last
        done = true;
    });
    while (!done)
        panel.idleUpdate();
    audio.join();
    panel.idleUpdate();
    EXPECT_EQ(panel.getShownNote(), 132);
    EXPECT_STREQ(panel.getMidiInResult()->getText(), "CC4");
}

}  // namespace
