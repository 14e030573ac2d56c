// The editor's keyboard inside a host's window under Xvfb: a second X
// client plays the host (its window takes key events and records them),
// xdotool presses the keys. Keys the editor leaves alone reach the host;
// text fields take the keyboard focus and hand it back; national letters,
// layouts and compose sequences type what they show.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/x11/KeyboardInput.h"
#include "platform/vst2/VstKeyCodes.h"
#include "tests/platform/vstgui/x11/X11Fixture.h"

namespace x11test {
namespace {

// The host: a top-level window of another client that takes the keys and
// notes each as "press space", "release s ctrl".
class HostWindow
{
public:
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 300;

    HostWindow()
    {
        Display* d = client.display();
        XSetWindowAttributes attributes {};
        attributes.event_mask = KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask;
        attributes.background_pixel = BlackPixel(d, DefaultScreen(d));
        window = XCreateWindow(d, client.root(), 0, 0, kWidth, kHeight, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWEventMask | CWBackPixel, &attributes);
        XMapWindow(d, window);
        XEvent event;
        XWindowEvent(d, window, StructureNotifyMask, &event);   // mapped
        XSetInputFocus(d, window, RevertToPointerRoot, CurrentTime);
        XSync(d, False);
    }

    // What arrived since the last call.
    std::vector<std::string> keys()
    {
        Display* d = client.display();
        XSync(d, False);
        std::vector<std::string> seen;
        while (XPending(d) > 0) {
            XEvent event;
            XNextEvent(d, &event);
            if (event.type != KeyPress && event.type != KeyRelease)
                continue;
            const KeySym keysym = XkbKeycodeToKeysym(d, static_cast<KeyCode>(event.xkey.keycode), 0, 0);
            const char* name = XKeysymToString(keysym);
            std::string line = std::string(event.type == KeyPress ? "press " : "release ") + (name ? name : "?");
            if (event.xkey.state & ControlMask)
                line += " ctrl";
            seen.push_back(line);
        }
        return seen;
    }

    Window focus()
    {
        Window focused = None;
        int revert = 0;
        XGetInputFocus(client.display(), &focused, &revert);
        return focused;
    }

    xtest::Client client;
    Window window = None;
};

// A frame whose own shortcut is the Up key (as the editor's lists use the arrows).
class ShortcutFrame : public CFrame
{
public:
    using CFrame::CFrame;
    int32_t onKeyDown(VstKeyCode& key) override
    {
        if (key.virt == VKEY_UP) {
            ++upKeys;
            return 1;
        }
        return CFrame::onKeyDown(key);
    }
    int upKeys = 0;
};

class HostedEditor : public X11Test
{
protected:
    static constexpr CRect kEditorSize {0, 0, 300, 200};
    static constexpr CRect kFieldRect {20, 20, 220, 44};

    void SetUp() override
    {
        X11Test::SetUp();
        if (HasFatalFailure())
            return;
        host = std::make_unique<HostWindow>();
        auto* shortcuts = new ShortcutFrame(kEditorSize, reinterpret_cast<void*>(host->window), nullptr);
        frame = shortcuts;
        shortcutFrame = shortcuts;
        window = X11::Backend::of(frame);
        ASSERT_NE(window, nullptr);
        field = new CTextEdit(kFieldRect, &listener, 7, "");
        frame->addView(field);
        settle();
        host->keys();
    }

    void TearDown() override
    {
        closeFrame();
        host.reset();
        X11Test::TearDown();
    }

    // Presses the keys with xdotool and waits until the frame has read them.
    void press(const std::vector<std::string>& keys)
    {
        std::vector<std::string> arguments = {"key", "--delay", "10"};
        arguments.insert(arguments.end(), keys.begin(), keys.end());
        ASSERT_TRUE(xdotool(arguments));
        pump(150);
    }

    void openField()
    {
        ASSERT_TRUE(xdotool({"mousemove", "--sync", "60", "32"}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(pumpUntil([&] { return field->isOpenForTyping(); }));
    }

    std::unique_ptr<HostWindow> host;
    ShortcutFrame* shortcutFrame = nullptr;
    CTextEdit* field = nullptr;
    RecordingListener listener;
};

TEST_F(HostedEditor, KeysTheEditorLeavesReachTheHostWithThePointerOverIt)
{
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "150", "150"}));   // over the editor, away from the field
    press({"space"});
    EXPECT_EQ(host->keys(), (std::vector<std::string> {"press space", "release space"}));
    press({"ctrl+s"});
    EXPECT_EQ(host->keys(),
              (std::vector<std::string> {"press Control_L", "press s ctrl", "release Control_L ctrl", "release s"}));
    press({"F5"});   // a key the kit has no name for
    EXPECT_EQ(host->keys(), (std::vector<std::string> {"press F5", "release F5"}));

    // The editor's own shortcut stays with it, release and all.
    press({"Up"});
    EXPECT_EQ(shortcutFrame->upKeys, 1);
    EXPECT_TRUE(host->keys().empty());

    // Typing into an open field: the letters are the field's, Ctrl+S still the host's.
    openField();
    press({"k", "i", "c", "k"});
    EXPECT_EQ(field->getTypedText(), "kick");
    EXPECT_TRUE(host->keys().empty());
    press({"ctrl+s"});
    EXPECT_EQ(host->keys(),
              (std::vector<std::string> {"press Control_L", "press s ctrl", "release Control_L ctrl", "release s"}));
    EXPECT_EQ(field->getTypedText(), "kick");
}

TEST_F(HostedEditor, AnOpenFieldHoldsTheKeyboardFocusUntilItClosesOrTheEditorDoes)
{
    ASSERT_EQ(host->focus(), host->window);
    openField();
    EXPECT_EQ(host->focus(), window->window());

    // The pointer leaves the host's window altogether: typing still reaches the field.
    ASSERT_TRUE(xdotool({"mousemove", "--sync", "900", "700"}));
    press({"s", "n", "a", "r", "e"});
    EXPECT_EQ(field->getTypedText(), "snare");
    EXPECT_TRUE(host->keys().empty());
    press({"Return"});
    ASSERT_FALSE(field->isOpenForTyping());
    ASSERT_FALSE(listener.changes.empty());
    EXPECT_EQ(listener.changes.back().text, "snare");
    EXPECT_EQ(host->focus(), host->window) << "handed back when the field closed";

    // Another window took the focus meanwhile: a press in the open field takes it again.
    openField();
    XSetInputFocus(host->client.display(), host->window, RevertToPointerRoot, CurrentTime);
    XSync(host->client.display(), False);
    pump(50);
    ASSERT_TRUE(xdotool({"click", "1"}));
    pump(100);
    EXPECT_EQ(host->focus(), window->window());

    // The editor closes while the field is open: the host has the keyboard again.
    closeFrame();
    XSync(host->client.display(), False);
    EXPECT_EQ(host->focus(), host->window);
}

// Gives unused keys of the server's keyboard the key symbols, for good (as a
// layout of the user's would): xdotool then presses those keys as they are.
void mapSpareKeys(Display* d, const std::vector<KeySym>& keysyms)
{
    int low = 0, high = 0, perKey = 0;
    XDisplayKeycodes(d, &low, &high);
    KeySym* map = XGetKeyboardMapping(d, static_cast<KeyCode>(low), high - low + 1, &perKey);
    size_t next = 0;
    for (int code = high; code >= low && next < keysyms.size(); --code) {
        bool unused = true;
        for (int i = 0; i < perKey; ++i)
            unused = unused && map[(code - low) * perKey + i] == NoSymbol;
        if (!unused)
            continue;
        KeySym symbol = keysyms[next++];
        XChangeKeyboardMapping(d, code, 1, &symbol, 1);
    }
    XFree(map);
    XSync(d, False);
}

TEST_F(HostedEditor, NationalLettersLayoutsAndComposeTypeWhatTheyShow)
{
    ASSERT_TRUE(window->keyboardInput()->hasInputMethod());
    mapSpareKeys(host->client.display(), {XK_lstroke, XK_Cyrillic_zhe, XK_zcaron, XK_dead_acute});
    pump(100);
    openField();
    // Key symbols outside Latin-1, as Polish, Russian and Czech keyboards give them.
    press({"lstroke", "Cyrillic_zhe", "zcaron", "a"});
    EXPECT_EQ(field->getTypedText(), "\xC5\x82\xD0\xB6\xC5\xBE" "a");   // "łжža"

    // A dead key and its letter make one character.
    press({"dead_acute", "e"});
    EXPECT_EQ(field->getTypedText(), "\xC5\x82\xD0\xB6\xC5\xBE" "a" "\xC3\xA9");   // + "é"
    EXPECT_EQ(host->keys(), std::vector<std::string> {});

    // A Russian layout: the keys of a US keyboard's Q, W, E type Й, Ц, У.
    press({"BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace", "BackSpace"});
    ASSERT_EQ(field->getTypedText(), "");
    const KeyCode qKey = XKeysymToKeycode(host->client.display(), XK_q);
    ASSERT_EQ(xtest::run({"setxkbmap", "-display", xvfb->display(), "ru"}), 0);
    pump(100);
    // xdotool finds the letters on the layout's own keys (no key is borrowed for them).
    xtest::Client after;
    ASSERT_EQ(XKeysymToKeycode(after.display(), XK_Cyrillic_shorti), qKey);
    press({"Cyrillic_shorti", "Cyrillic_tse", "Cyrillic_u"});
    EXPECT_EQ(field->getTypedText(), "\xD0\xB9\xD1\x86\xD1\x83");   // "йцу"
    press({"Return"});
    EXPECT_EQ(listener.changes.back().text, "\xD0\xB9\xD1\x86\xD1\x83");
}

}  // namespace
}  // namespace x11test
