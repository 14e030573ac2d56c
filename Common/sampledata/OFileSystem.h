// A disk folder as a virtual file system.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "sampledata/GFileSystem.h"

// A disk folder as a file system.
class OFileSystem : public GFileSystem
{
public:
    explicit OFileSystem(std::string_view folder);
    int kind() const override { return kFolder; }
    const std::string& folder() const { return folder_; }
    GFSStream* openStream(const GFSNode* node) override;
    // From now on a path that resolves outside the folder (a symbolic link
    // along it leads out) names nothing, as a ".." part does; each refused
    // path is logged once. A link that stays inside is followed.
    void refuseLinksOut();

protected:
    GFSNode* lookup(const std::string& normalisedPath) override;
    void children(const GFSNode& folder, std::string_view pattern, std::vector<GFSNode*>& out) override;
    bool identifyNode(const GFSNode& node, FileIdentity& out) override;

private:
    std::string diskPath(const std::string& inside) const;
    bool staysInside(const std::string& inside);
    std::string folder_;
    std::string realFolder_;   // with refuseLinksOut: the folder, every link resolved
    bool linksRefused_ = false;
    std::mutex refusedMutex_;
    std::vector<std::string> refused_;   // logged already
    std::map<std::string, std::string> realFolders_;   // a folder inside -> its real path ("" unresolved)
};
