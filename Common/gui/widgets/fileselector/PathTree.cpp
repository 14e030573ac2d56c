// The linked-folder tree of the file columns.
#include "gui/widgets/fileselector/PathTree.h"

// Stores linked paths as a tree with one component per level and turns a path back into its
// target. This function peels off the first component, and insert, removeBelow and resolve apply
// it level by level until the rest is empty. An empty rest marks the last component, so "a/"
// addresses the same node as "a".
std::string_view splitPathComponent(std::string_view path, std::string_view& rest)
{
    const size_t cut = path.find_first_of("/\\");
    if (cut == std::string_view::npos) {
        rest = {};
        return path;
    }
    rest = path.substr(cut + 1);
    return path.substr(0, cut);
}

PathTree* PathTree::child(std::string_view childName) const
{
    for (const auto& c : children)
        if (c->name == childName)
            return c.get();
    return nullptr;
}

PathTree* PathTree::insert(std::string_view path, const char* newTarget, void* newPayload, int newFlags,
                           const char* newExtra)
{
    std::string_view rest;
    const std::string_view head = splitPathComponent(path, rest);
    // The flags are passed down unchanged, so with kNewNode each component of the path gets a
    // fresh node. New children go in front, and child therefore finds the newest of equal names.
    PathTree* node = (newFlags & kNewNode) ? nullptr : child(head);
    if (!node) {
        children.insert(children.begin(), std::make_unique<PathTree>(std::string(head)));
        node = children.front().get();
    }
    if (!rest.empty())
        return node->insert(rest, newTarget, newPayload, newFlags, newExtra);
    node->hasTarget_ = newTarget != nullptr;
    node->target = newTarget ? newTarget : "";
    node->payload = newPayload;
    node->flags = newFlags;
    node->extra = newExtra ? newExtra : "";
    return node;
}

void PathTree::remove(std::string_view path)
{
    removeBelow(path);
}

bool PathTree::removeBelow(std::string_view path)
{
    std::string_view rest;
    const std::string_view head = splitPathComponent(path, rest);
    for (auto it = children.begin(); it != children.end(); ++it) {
        PathTree* node = it->get();
        if (node->name != head)
            continue;
        if (rest.empty()) {
            node->hasTarget_ = false;
            node->target.clear();
        } else {
            node->removeBelow(rest);
        }
        // A node that still has children stays as a way to them. Erasing invalidates the iterator,
        // so the loop has to end right after it.
        if (!node->hasTarget_ && node->children.empty())
            children.erase(it);
        break;
    }
    return !hasTarget_ && children.empty();
}

void PathTree::resolve(std::string_view path, std::string& out, void** outPayload) const
{
    const PathTree* level = this;
    while (!path.empty()) {
        std::string_view rest;
        const std::string_view head = splitPathComponent(path, rest);
        const PathTree* node = level->child(head);
        if (!node) {
            out.push_back('/');
            out.append(path);
            return;
        }
        if (node->hasTarget_) {
            // A target discards the text built so far: with "packs" linked to "/Vol/P", the path
            // "packs/rock" gives "/Vol/P" and then "/Vol/P/rock".
            out = node->target;
        } else {
            out.push_back('/');
            out.append(node->name);
        }
        if (outPayload)
            *outPayload = node->payload;
        level = node;
        path = rest;
    }
}
