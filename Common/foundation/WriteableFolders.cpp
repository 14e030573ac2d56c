#include "foundation/WriteableFolders.h"

#include "foundation/FileSystem.h"
#include "foundation/Registry.h"
#include "foundation/KnownFolders.h"

namespace {

constexpr const char* kProductSubfolder = "/Brantwick/Marovia";
constexpr size_t kMaxPathChars = 260;   // longer folder paths are not built

std::string setting(const char* name)
{
    return registryRead(2, name).value_or(std::string());
}

std::string productFolderBelow(SpecialFolderKind kind)
{
    const std::string base = specialFolder(kind);
    if (base.empty())
        return {};
    std::string path = base + kProductSubfolder;
    if (path.size() >= kMaxPathChars)
        return {};
    makeDirectories(path, 0, 1);   // used whether or not it could be made
    return path;
}

}  // namespace

WriteableFolders resolveWriteableFolders(const std::string& home, bool* settingsComplete)
{
    std::string user = setting("WriteablePath");
    std::string common = setting("WriteableComPath");
    std::string documents = setting("WriteableDocPath");
    const bool complete = !user.empty() && !common.empty() && !documents.empty();
    if (settingsComplete != nullptr)
        *settingsComplete = complete;
    if (!complete) {
        if (user.empty())
            user = productFolderBelow(SpecialFolderKind::UserAppData);
        if (documents.empty())
            documents = productFolderBelow(SpecialFolderKind::Documents);
        if (common.empty())
            common = productFolderBelow(SpecialFolderKind::CommonAppData);
    }
    const auto first = [&](const std::string& a, const std::string& b) {
        return !a.empty() ? a : !b.empty() ? b : home;
    };
    WriteableFolders folders;
    folders.user = !user.empty() ? user : first(documents, common);
    folders.common = !common.empty() ? common : first(user, documents);
    folders.documents = !documents.empty() ? documents : first(user, common);
    return folders;
}
