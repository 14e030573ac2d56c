// A "bwfs" container file as a virtual file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sampledata/GFileSystem.h"

class ContainerFile;

// A "bwfs" container file as a file system. Valid when the file opens and
// its header and directory pass every check (a failure is logged with the
// reason). Streams keep the file open after the file system is gone.
class DLXFileSystem : public GFileSystem
{
public:
    explicit DLXFileSystem(std::string_view path);
    ~DLXFileSystem() override;
    int kind() const override { return kContainer; }
    const std::vector<uint8_t>& userHeader() const;
    size_t userHeaderLength() const { return userHeader().size(); }
    // A MIDI library: a user header of at least 5 bytes that begins "MIDI" + 0.
    bool isMidiLibrary() const;
    GFSStream* openStream(const GFSNode* node) override;

protected:
    GFSNode* lookup(const std::string& normalisedPath) override;
    void children(const GFSNode& folder, std::string_view pattern, std::vector<GFSNode*>& out) override;
    bool identifyNode(const GFSNode& node, FileIdentity& out) override;

private:
    std::shared_ptr<ContainerFile> file_;
};
