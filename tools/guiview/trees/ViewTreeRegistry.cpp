/*
 * Keeps the view trees in one list that registration, lookup and the name listing share. A new
 * tree is checked for completeness and then for a name not yet taken, so a lookup has at most one
 * match.
 */
#include "tools/guiview/trees/ViewTreeRegistry.h"

#include <algorithm>
#include <deque>

#include "tools/guiview/trees/KitTestTree.h"
#include "foundation/Log.h"

namespace guiview {

namespace {

// A deque: registered trees never move, so pointers to them stay valid.
std::deque<ViewTree>& trees()
{
    // Filled on the first call, whichever function makes it, so a tree registered during static
    // initialisation in another source file still finds the list ready, with the built-in tree in
    // it.
    static std::deque<ViewTree> registered = [] {
        std::deque<ViewTree> builtIn;
        builtIn.push_back({kittree::kName, "the widget kit's test tree: background, kick button, label, text fields, "
                                           "a menu with a sub-menu, a scrolled list",
                           kittree::kSize, kittree::build});
        return builtIn;
    }();
    return registered;
}

}  // namespace

bool registerViewTree(ViewTree tree)
{
    if (tree.name.empty() || !tree.build || tree.size.width() <= 0 || tree.size.height() <= 0) {
        logError("A view tree without a name, a size or a builder was not registered\n");
        return false;
    }
    if (findViewTree(tree.name)) {
        logError("A view tree named '%s' is registered already\n", tree.name.c_str());
        return false;
    }
    trees().push_back(std::move(tree));
    return true;
}

const ViewTree* findViewTree(std::string_view name)
{
    for (const ViewTree& tree : trees())
        if (tree.name == name)
            return &tree;
    return nullptr;
}

std::vector<std::string> viewTreeNames()
{
    std::vector<std::string> names;
    for (const ViewTree& tree : trees())
        names.push_back(tree.name);
    // The list is in order of registration; sorting makes the output independent of it.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace guiview
