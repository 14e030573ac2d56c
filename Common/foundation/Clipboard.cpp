#include "foundation/Clipboard.h"

#include <mutex>

namespace {

struct Backends
{
    std::mutex mutex;
    ClipboardBackend clipboard;
    DragBackend drag;
};

Backends& backends()
{
    static Backends b;
    return b;
}

}  // namespace

void setClipboardBackend(ClipboardBackend backend)
{
    Backends& b = backends();
    std::lock_guard lock(b.mutex);
    b.clipboard = std::move(backend);
}

void setDragBackend(DragBackend backend)
{
    Backends& b = backends();
    std::lock_guard lock(b.mutex);
    b.drag = std::move(backend);
}

int copyTextToClipboard(std::string_view text, void* window)
{
    ClipboardBackend backend;
    {
        Backends& b = backends();
        std::lock_guard lock(b.mutex);
        backend = b.clipboard;
    }
    return backend ? backend(text, window) : 0;
}

int startFileDrag(std::string_view path)
{
    DragBackend backend;
    {
        Backends& b = backends();
        std::lock_guard lock(b.mutex);
        backend = b.drag;
    }
    // The drag runs a modal loop; no lock may be held meanwhile.
    return backend ? backend(path) : 0;
}
