// Groove files become the values of their rows (GrooveAnalysis.h): tempo,
// meter, length, intensities, power hand, resolution, automatic tags, kit
// pieces and the two-bar pattern row, named by the kit pieces and tags a
// connection has cached.
#pragma once

#include <string>
#include <vector>

#include "database/GrooveDatabaseRecords.h"

class KitPieceProvider;
class MidiFile;
class MidiLoop;
class PieceVendor;
class SQLMidiConnectionHelper;
struct GrooveAnalysis;

class GrooveFileAnalysis
{
public:
    // The connection's cached tag ids that the analysis gives grooves, read
    // at each analysis.
    struct TagIds
    {
        const std::string& beat;
        const std::string& fill;
        const std::string& straight;
        const std::string& swing;
        const std::string& softHits;
        const std::string& mediumHits;
        const std::string& hardHits;
    };

    // services (the editor's) is not owned and may be null; kitPieceCache is
    // the connection's.
    GrooveFileAnalysis(SQLMidiConnectionHelper* services, const std::vector<KitPieceInfo>& kitPieceCache,
                       TagIds tagIds);

    // The analysis shared by the library add and the user add; false (logged
    // where the rules say so) when the groove cannot be stored.
    bool analyseGroove(const MidiFile& file, const PieceVendor& mapping, const KitPieceProvider& catalogue,
                       const std::string& path, const std::string& fileName, const std::string& extraInfo,
                       bool analyseWords, bool userGroove, GrooveAnalysis& result);
    // The cache entry of the first kit piece with exactly that name; null
    // without one.
    const KitPieceInfo* cachedKitPiece(const std::string& name) const;

private:
    // The pattern row: lead group, start bar and the columns of the (at
    // most) two bars.
    void analysePatternRow(const MidiLoop& loop, const MidiLoop& patternLoop, const KitPieceProvider& catalogue,
                           GrooveAnalysis& result);

    SQLMidiConnectionHelper* services_;
    const std::vector<KitPieceInfo>& kitPieceCache_;
    const TagIds tagIds_;
    // Mappings whose groups above 25 were reported, once each.
    std::vector<const void*> reportedWideMappings_;
};
