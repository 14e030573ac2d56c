// View trees by name: guiview shows any of them, in a window or as a PNG, and
// the test plug-in's editor shows one. A tree adds its views to a frame of
// its size; its controls report to the listener given.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vstgui/draw/CRect.h"

namespace VSTGUI {
class CControlListener;
class CFrame;
}

namespace guiview {

struct ViewTree
{
    std::string name;
    std::string description;
    VSTGUI::CRect size;   // the frame's size, from 0, 0
    std::function<void(VSTGUI::CFrame* frame, VSTGUI::CControlListener* listener)> build;
};

// False (and a log line) when the name is taken or the tree builds nothing.
bool registerViewTree(ViewTree tree);
// Null for an unknown name.
const ViewTree* findViewTree(std::string_view name);
std::vector<std::string> viewTreeNames();

}  // namespace guiview
