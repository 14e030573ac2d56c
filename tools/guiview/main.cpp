// marovia-guiview: shows a registered view tree ("kit" unless named) in a
// top-level window or inside the window --parent names, or writes the
// headless render of the same tree with --png. Control changes are printed,
// one line each, so that scripts can follow what reached the listener.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CFrame.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "platform/vstgui/headless/HeadlessBackend.h"
#include "platform/vstgui/headless/HeadlessFrame.h"
#include "foundation/Log.h"
#include "platform/vstgui/x11/RunLoop.h"
#include "tools/guiview/trees/ViewTreeRegistry.h"
#include "platform/vstgui/x11/X11Backend.h"
#include "platform/vstgui/x11/X11Frame.h"

using namespace VSTGUI;

namespace {

const char* const kUsage =
    "usage: marovia-guiview [TREE] [options]\n"
    "  --list              print the registered trees and end\n"
    "  --png FILE          write the tree's headless render as PNG and end (no display needed)\n"
    "  --parent XID        open inside this X window (decimal or 0x...) instead of a window of its own\n"
    "  --quit-after MS     close the window after MS milliseconds\n"
    "The tree's control changes are printed as \"valueChanged tag T value V [text \\\"...\\\"]\".\n";

// Returns 2 so that main can hand the result straight back as its exit status. Failures after the
// command line has been accepted exit with 1 instead, and a script can tell the two apart.
int usageError(const std::string& message)
{
    std::fprintf(stderr, "marovia-guiview: %s\n%s", message.c_str(), kUsage);
    return 2;
}

// Passed to the tree's builder in both the PNG and the window branch. It holds no state, so one
// instance can serve every control of a tree.
class PrintingListener : public CControlListener
{
public:
    void valueChanged(CControl* control) override
    {
        // A text field's content is its text rather than its number, so the cast picks out the
        // controls whose line carries both.
        if (auto* field = dynamic_cast<CTextEdit*>(control))
            std::printf("valueChanged tag %d value %g text \"%s\"\n", control->getTag(),
                        static_cast<double>(control->getValue()), field->getText());
        else
            std::printf("valueChanged tag %d value %g\n", control->getTag(), static_cast<double>(control->getValue()));
        // Output to a pipe is buffered in blocks, so without the flush a script reading it would
        // see the changes late, perhaps at exit.
        std::fflush(stdout);
    }
};

// The whole text must be a number: "12ms" fails because end stops at the 'm'. Base 0 lets the
// prefix choose the radix, so "0x1a" gives 26, "26" gives 26 and "010", read as octal, gives 8.
// value may be overwritten even when the result is false.
bool parseNumber(const std::string& text, unsigned long long& value)
{
    // strtoull accepts a minus sign and wraps the result, so "-1" would come back as the largest
    // value and has to be refused here.
    if (text.empty() || text[0] == '-')
        return false;
    // strtoull sets errno on overflow but does not clear it on success; an older error would make
    // a good number look bad.
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 0);
    return errno == 0 && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv)
{
    setConsoleMode(true);
    std::string treeName = "kit";
    std::string pngPath;
    unsigned long long parent = 0;
    long long quitAfter = -1;
    bool treeGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read the
        // value again as a tree name. False when the option is the last word.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string text;
        unsigned long long number = 0;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--list") {
            for (const std::string& name : guiview::viewTreeNames())
                std::printf("%s\t%s\n", name.c_str(), guiview::findViewTree(name)->description.c_str());
            return 0;
        } else if (arg == "--png") {
            if (!value(pngPath))
                return usageError("--png needs a file");
        } else if (arg == "--parent") {
            // Zero is refused because parent == 0 is how the code below recognises that no parent
            // was given.
            if (!value(text) || !parseNumber(text, parent) || parent == 0)
                return usageError("--parent needs a window id");
        } else if (arg == "--quit-after") {
            if (!value(text) || !parseNumber(text, number))
                return usageError("--quit-after needs milliseconds");
            quitAfter = static_cast<long long>(number);
        } else if (arg.rfind("--", 0) == 0) {
            // Searching back from position 0 can match only at the start, so this is a prefix
            // test. A word with one dash, such as "-x", goes on as a tree name.
            return usageError("unknown option " + arg);
        } else if (!treeGiven) {
            treeName = arg;
            treeGiven = true;
        } else {
            return usageError("more than one tree given");
        }
    }
    // Looked up after all arguments are read, so the tree's name may stand before or after the
    // options.
    const guiview::ViewTree* tree = guiview::findViewTree(treeName);
    if (!tree)
        return usageError("no tree named '" + treeName + "' (see --list)");

    // Declared ahead of the backends and frames, so it is destroyed after them and the controls'
    // pointer to it stays good.
    PrintingListener listener;
    if (!pngPath.empty()) {
        // No call passes the backend to the frame; it is reached again through Backend::of. It is
        // therefore made before the frame, and as a local it is still there when the frame is
        // released.
        Headless::Backend backend;
        auto* frame = new CFrame(tree->size, nullptr, nullptr);
        tree->build(frame, &listener);
        // The result is kept so that the frame is released once, before either return.
        const bool written = Headless::Backend::of(frame)->renderToPNG(pngPath);
        frame->forget();
        if (!written) {
            std::fprintf(stderr, "marovia-guiview: cannot write %s\n", pngPath.c_str());
            return 1;
        }
        return 0;
    }

    X11::Backend backend;
    // The X window id travels in the pointer parameter as a plain number; null asks for a
    // top-level window.
    auto* frame = new CFrame(tree->size, parent ? reinterpret_cast<void*>(static_cast<uintptr_t>(parent)) : nullptr,
                             nullptr);
    X11::X11Frame* window = X11::Backend::of(frame);
    // Tested before the tree is built, since without a window there is nothing to show or run.
    if (!window) {
        frame->forget();
        std::fprintf(stderr, "marovia-guiview: no window (is DISPLAY set, does the parent exist?)\n");
        return 1;
    }
    window->setTitle("Marovia guiview: " + tree->name);
    tree->build(frame, &listener);
    // Printed and flushed before the loop blocks, so a script can address the window while it is
    // open.
    std::printf("window 0x%lx\n", static_cast<unsigned long>(window->window()));
    std::fflush(stdout);
    X11::RunLoop loop;
    loop.run(frame, {}, quitAfter);
    frame->forget();
    return 0;
}
