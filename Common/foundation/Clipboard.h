// The clipboard and file drag-and-drop, which only the GUI layer can reach:
// it registers its backends here, and the rest of the program calls through.
#pragma once

#include <functional>
#include <string_view>

// Puts the text on the clipboard, owned by the window; 1 on success, 0 on failure.
using ClipboardBackend = std::function<int(std::string_view text, void* window)>;
// Drags one file (offered for copy and move) until it is dropped or given up;
// answers the drop effect, or 0 when nothing took it.
using DragBackend = std::function<int(std::string_view path)>;

void setClipboardBackend(ClipboardBackend backend);
void setDragBackend(DragBackend backend);

// 0 while no backend is registered.
int copyTextToClipboard(std::string_view text, void* window);
int startFileDrag(std::string_view path);
