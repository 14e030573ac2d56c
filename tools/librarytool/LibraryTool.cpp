#include "tools/librarytool/LibraryTool.h"

#include <algorithm>
#include <functional>
#include <span>

#include "foundation/BufferedFile.h"
#include "sampledata/ContainerDirectory.h"
#include "tools/librarytool/ContainerWriter.h"
#include "foundation/DirIterator.h"
#include "sampledata/Farray.h"
#include "sampledata/FarrayRef.h"
#include "foundation/FileInfo.h"
#include "foundation/FileSystem.h"
#include "sampledata/DLXFileSystem.h"
#include "sampledata/GFSNode.h"
#include "sampledata/GFSRefCounted.h"
#include "sampledata/SampleFile.h"
#include "sampledata/WaveFormat.h"

namespace librarytool {

namespace {

bool readBytes(const std::string& path, std::vector<uint8_t>& out)
{
    BufferedFile* file = fileOpen(path.c_str(), "r");
    if (file == nullptr)
        return false;
    out.clear();
    uint8_t chunk[65536];
    size_t n;
    while ((n = fileRead(chunk, 1, sizeof chunk, file)) > 0)
        out.insert(out.end(), chunk, chunk + n);
    fileClose(file);
    return true;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    BufferedFile* file = fileOpen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    const bool written = fileWrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fileClose(file) == 0 && written;
}

bool endsWithNoCase(const std::string& text, const std::string& tail)
{
    if (text.size() < tail.size())
        return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char c = text[text.size() - tail.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != tail[i])
            return false;
    }
    return true;
}

}  // namespace

bool convertWaveBytes(const std::vector<uint8_t>& wav, const std::string& name, int packing, int bits,
                      std::vector<uint8_t>& packed)
{
    WaveInfo info;
    if (!parseWave(wav, info, name))
        return false;
    if (bits == 0)
        bits = info.isFloat() || info.bits == 32 ? 32 : std::max(16, info.bits);
    if (bits != 16 && bits != 24 && bits != 32)
        return false;
    // Integers go straight into packed storage of the target bits, so 16- and
    // 24-bit PCM keep every value.
    const SampleStorage storage{bits == 32 ? 0 : std::max(1, packing), bits == 16};
    Farray* right = nullptr;
    FarrayRef left(loadSampleData(wav, name, info.channels > 1 ? &right : nullptr, 0, 0, storage));
    FarrayRef rightRef(right);
    if (!left)
        return false;
    packed = encodePackedWave(*left, right, bits, packing);
    return !packed.empty();
}

bool convertWaveToPackedScaled(const std::string& wav, const std::string& packedPath, int packing, float gain)
{
    std::vector<uint8_t> bytes;
    WaveInfo info;
    if (!readBytes(wav, bytes) || !parseWave(bytes, info, wav))
        return false;
    Farray* right = nullptr;
    FarrayRef left(loadSampleData(bytes, wav, info.channels > 1 ? &right : nullptr, 0, 0));
    FarrayRef rightRef(right);
    if (!left || left->data() == nullptr)
        return false;
    for (Farray* channel : {left.get(), right})
        if (channel != nullptr)
            for (float& x : std::span<float>(channel->data(), size_t(channel->frames())))
                x *= gain;
    const std::vector<uint8_t> packed = encodePackedWave(*left, right, 24, packing);
    return !packed.empty() && writeBytes(packedPath, packed);
}

bool convertWaveToPacked(const std::string& wav, const std::string& packedPath, int packing, int bits)
{
    std::vector<uint8_t> bytes, packed;
    return readBytes(wav, bytes) && convertWaveBytes(bytes, wav, packing, bits, packed) &&
           writeBytes(packedPath, packed);
}

bool packFolder(const std::string& folder, const std::string& container, const PackOptions& options,
                PackReport* report)
{
    PackReport local;
    PackReport& r = report != nullptr ? *report : local;
    if (!isDirectory(folder)) {
        r.skipped.push_back(folder + ": not a folder");
        return false;
    }
    ContainerWriter writer(container, options.userHeader);
    if (!writer.ok()) {
        r.skipped.push_back(container + ": " + writer.lastError());
        return false;
    }
    bool ok = true;
    std::function<void(const std::string&, const std::string&)> walk = [&](const std::string& disk,
                                                                            const std::string& inside) {
        std::vector<std::string> names;
        DirIterator it(disk, "");
        for (const char* name = it.next(); name != nullptr; name = it.next())
            if (std::string_view(name) != "." && std::string_view(name) != "..")
                names.emplace_back(name);
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            const std::string path = disk + "/" + name;
            std::string entry = inside.empty() ? name : inside + "/" + name;
            const FileInfo info(path);
            if (info.attributes() & kFileAttributeLink) {
                r.skipped.push_back(entry + ": symbolic link");
                continue;
            }
            if (!ContainerDirectory::isValidName(name)) {
                r.skipped.push_back(entry + ": name a container cannot hold");
                continue;
            }
            if (info.isFolder()) {
                if (!writer.addFolder(entry)) {
                    r.skipped.push_back(entry + ": " + writer.lastError());
                    continue;
                }
                ++r.folders;
                walk(path, entry);
                continue;
            }
            std::vector<uint8_t> bytes;
            if (!readBytes(path, bytes)) {
                r.skipped.push_back(entry + ": unreadable");
                ok = false;
                continue;
            }
            if (options.convertWaves && endsWithNoCase(name, ".wav")) {
                std::vector<uint8_t> packed;
                if (convertWaveBytes(bytes, path, options.packing, options.bits, packed)) {
                    entry = entry.substr(0, entry.size() - 4) + ".bwpw";
                    bytes = std::move(packed);
                    ++r.converted;
                } else {
                    r.skipped.push_back(entry + ": not converted (unreadable WAV), stored as it is");
                }
            }
            if (!writer.addFile(entry, bytes)) {
                r.skipped.push_back(entry + ": " + writer.lastError());
                continue;
            }
            ++r.files;
        }
    };
    walk(folder, "");
    if (!writer.finish()) {
        r.skipped.push_back(container + ": " + writer.lastError());
        return false;
    }
    return ok;
}

bool listContainer(const std::string& container, std::vector<std::string>& lines)
{
    DLXFileSystem fs(container);
    if (!fs.valid())
        return false;
    std::function<void(const GFSNode*)> walk = [&](const GFSNode* folder) {
        DLXFileSystem& f = fs;
        std::vector<GFSNode*> nodes;
        f.list(folder, "*");
        for (const GFSNode* n = f.next(); n != nullptr; n = f.next()) {
            const_cast<GFSNode*>(n)->addRef();
            nodes.push_back(const_cast<GFSNode*>(n));
        }
        for (GFSNode* n : nodes) {
            lines.push_back(n->isFolder() ? n->path() + "/" : n->path() + " " + std::to_string(n->size()));
            if (n->isFolder())
                walk(n);
            n->release();
        }
    };
    GFSNode* root = fs.root();
    walk(root);
    GFSRef::release(root);
    return true;
}

bool verifyContainer(const std::string& container, std::vector<std::string>& problems)
{
    DLXFileSystem fs(container);
    if (!fs.valid()) {
        problems.push_back(container + ": not a valid container (see the error log)");
        return false;
    }
    std::vector<std::string> lines;
    listContainer(container, lines);
    for (const std::string& line : lines) {
        if (line.back() == '/')
            continue;
        const std::string path = line.substr(0, line.rfind(' '));
        std::vector<uint8_t> bytes;
        if (!fs.readFile(path, bytes))
            problems.push_back(path + ": unreadable or CRC mismatch");
    }
    return problems.empty();
}

}  // namespace librarytool
