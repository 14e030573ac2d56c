// What the library walk asks of the groove database its background job adds
// grooves to: the rows of each groove file it finds, queued for the job's
// run.
#pragma once

#include <string>
#include <vector>

class KitPieceProvider;
class MidiFile;
class PieceVendor;

class LibraryGrooveImport
{
public:
    // Analyses a groove file of an installed library and queues its rows as
    // one unit of the pending statements: the unit lands whole or not at
    // all when the job runs them. The entity selection, or empty when the
    // file cannot be analysed or a tag id is empty or no number (nothing
    // queued then).
    virtual std::string addLibraryGroove(std::string name, std::string path, std::string fileName,
                                         std::string libraryPath, std::string libraryVersion, std::string header,
                                         std::string genreId, const MidiFile& file, const PieceVendor& mapping,
                                         const KitPieceProvider& catalogue, bool analyseWords,
                                         std::vector<std::string> tagIdsToAdd,
                                         std::vector<std::string> tagIdsToRemove, bool isFactory,
                                         std::string extraInfo, std::string prio) = 0;

protected:
    ~LibraryGrooveImport() = default;
};
