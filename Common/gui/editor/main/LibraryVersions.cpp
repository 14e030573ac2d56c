/*
 * Reads a version text from the folders and MIDI library containers directly below the MIDI
 * library folder and writes it to the LIBRARY rows of the same name. The scan yields pairs of name
 * and version, which the update step matches against the rows its connection lists. The
 * installed-versions call chains both over a cloned connection; writing one version by its id
 * needs no scan.
 */
#include "gui/editor/main/LibraryVersions.h"

#include <memory>

#include "sampledata/DLXFileSystem.h"
#include "sampledata/OFileSystem.h"
#include "kit/LibraryScan.h"
#include "foundation/Log.h"
#include "database/MidiEntityInfo.h"
#include "database/QueryOnce.h"
#include "database/MidiLibraryInfo.h"
#include "database/SQLConnection.h"

std::vector<std::pair<std::string, std::string>> scanMidiLibraryVersions(const std::string& midiLibraryFolder)
{
    std::vector<std::pair<std::string, std::string>> versions;
    if (midiLibraryFolder.empty())
        return versions;
    std::string folder = midiLibraryFolder;
    // "/midi" and "/midi/" both lead to "/midi/Rock" for an entry "Rock"; back() relies on the
    // empty check above.
    if (folder.back() != '/')
        folder += '/';
    OFileSystem top(folder);
    if (!top.valid())
        return versions;
    std::vector<std::pair<std::string, bool>> entries;
    if (top.listEntered("*"))
        while (top.next())
            entries.emplace_back(top.name(), top.isFolder());
    for (const auto& [name, isFolder] : entries) {
        if (name.empty() || name[0] == '.')
            continue;
        const std::string path = folder + name;
        if (isFolder) {
            OFileSystem library(path);
            if (library.valid())
                versions.emplace_back(name, readLibraryMinVersion(library));
            continue;
        }
        DLXFileSystem container(path);
        // The name is kept exactly as listed, since the update compares it with the row's Name
        // character by character.
        if (container.valid() && container.isMidiLibrary())
            versions.emplace_back(name, readLibraryMinVersion(container));
    }
    return versions;
}

int applyMidiLibraryVersions(SQLConnection& connection,
                             const std::vector<std::pair<std::string, std::string>>& versions)
{
    int updates = 0;
    // Rows sharing a name all take its version: two rows "Rock" and one pair "Rock" count as 2
    // updates.
    for (const MidiLibraryInfo& row : connection.getLibraries())
        for (const auto& [name, version] : versions) {
            if (name != row.name)
                continue;
            if (version.empty()) {
                // An unreadable "Aversion" must not wipe what the database knows.
                logError("Library '%s': its version file is unusable; the stored version %s is kept\n", name.c_str(),
                         row.version.c_str());
                continue;
            }
            // Zero means success here. A row that already held this version still counts, and a
            // failure is logged without stopping the rest.
            if (groovedb::queryOnce(connection, "UPDATE LIBRARY SET Version=? WHERE ID=?", {version, row.id}) == 0)
                ++updates;
            else
                logError("Library '%s': its version could not be written (%s)\n", name.c_str(),
                         connection.lastError().c_str());
        }
    connection.runPendingSql(false);
    return updates;
}

int applyInstalledLibraryVersions(SQLConnection& userDatabase, const std::string& midiLibraryFolder)
{
    const std::unique_ptr<SQLConnection> copy = userDatabase.clone(0);
    // The scan runs only once the clone exists, so a failed clone costs no disk access.
    return copy ? applyMidiLibraryVersions(*copy, scanMidiLibraryVersions(midiLibraryFolder)) : 0;
}

void setLibraryVersion(SQLConnection& connection, std::string identifier, std::string version)
{
    connection.buildUpdateStatement("LIBRARY", "Version", std::move(version), "ID", std::move(identifier));
}
