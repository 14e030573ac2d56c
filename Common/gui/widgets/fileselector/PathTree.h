// A small tree of "/"-separated path components: the linked folders (library
// packs, user folders) that the file columns merge into their listings, each
// node with an optional target path and an opaque payload.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The first component of a path (up to "/" or "\") and, in rest, what follows its separator.
std::string_view splitPathComponent(std::string_view path, std::string_view& rest);

class PathTree
{
public:
    // Flags of insert: bit 0 shows the node among the folders (or, in the
    // groove columns, decodes its name); bit 1 always makes a new node.
    static constexpr int kAmongFolders = 1;
    static constexpr int kNewNode = 2;

    PathTree() = default;
    explicit PathTree(std::string name) : name(std::move(name)) {}
    PathTree(const PathTree&) = delete;
    PathTree& operator=(const PathTree&) = delete;

    // The node at the last component gets copies of target, payload, flags
    // and extra; missing nodes on the way are made, new children first.
    PathTree* insert(std::string_view path, const char* target, void* payload, int flags, const char* extra);
    // Clears the target of the node at the path; nodes left without target
    // and children on the way back are deleted.
    void remove(std::string_view path);
    // Appends "/" and each component's name, or replaces the whole text with
    // a node's target; out payload is the last node's payload. At the first
    // component without node the rest is appended unchanged.
    void resolve(std::string_view path, std::string& out, void** payload) const;
    // Deletes every child with its subtree.
    void clear() { children.clear(); }

    PathTree* child(std::string_view childName) const;
    bool empty() const { return children.empty(); }
    bool hasTarget() const { return hasTarget_; }

    std::string extra;
    std::string name;
    std::string target;          // meaningful only with hasTarget()
    std::vector<std::unique_ptr<PathTree>> children;   // new children first
    void* payload = nullptr;
    int flags = 0;

private:
    // True when this node may be deleted by its parent.
    bool removeBelow(std::string_view path);
    bool hasTarget_ = false;
};
