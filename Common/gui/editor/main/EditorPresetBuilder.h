// The preset builder panel over the window (only with "Conveniences"): the
// panel, built hidden with the hidden hit zone that shows it, its toggle and
// refresh, and the panel's view of the instrument (PresetBuilderHost), made
// at the first opening that builds the panel and kept across openings. The
// frame owns the panel; GUI thread only.
//
// The part holds the editor's buildPresetBuilder, togglePresetBuilder,
// refreshPresetBuilder, forgetPresetBuilder, getMixPresetMenu and
// stepMixPreset; the editor keeps each as a forward.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

class BitmapCache;
class CIdMenu;
class PresetBuilderHost;
class Zod2Idiz;
struct EditorPageViews;
struct EditorFlags;
struct EditorPageState;
namespace VSTGUI {
class CControlListener;
class CFrame;
}  // namespace VSTGUI

class EditorPresetBuilder
{
public:
    static constexpr int32_t kTagBuilderToggle = 126;  // the hidden hit zone's command
    static constexpr int32_t kBuilderTop = 50;         // px
    static constexpr int32_t kBuilderBottom = 568;     // px

    // What the panel reaches: the editor's instrument pointer (null once it
    // shut down) and frame, the opening's page views, the window's
    // width (pageState), "Conveniences" (flags), the images kept across openings, the listener
    // the hit zone reports to, and the maker of the panel's host.
    struct Window
    {
        Zod2Idiz* const& instrument;
        VSTGUI::CFrame* const& frame;
        EditorPageViews& pageViews;
        EditorPageState& pageState;
        EditorFlags& flags;
        BitmapCache& images;
        VSTGUI::CControlListener* listener;
        int32_t windowHeight;  // px
        std::function<std::unique_ptr<PresetBuilderHost>()> makeHost;
    };
    explicit EditorPresetBuilder(Window window);
    ~EditorPresetBuilder();

    void buildPresetBuilder();
    // To the front, hidden when it shows, else shown.
    void togglePresetBuilder();
    void refreshPresetBuilder();
    void forgetPresetBuilder();
    // The preset builder's mix preset menu (none without a host) and its step.
    CIdMenu* getMixPresetMenu() const;
    bool stepMixPreset(int32_t direction);

private:
    Window window;
    std::unique_ptr<PresetBuilderHost> host;
};
