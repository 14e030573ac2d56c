#include "database/LibraryExportSql.h"

#include <utility>

#include "database/GrooveSchema.h"

namespace groovedb {

namespace {

// The library's id; ?1 is its path.
constexpr const char* kLibrary = "(select ID from main.LIBRARY where Path = ?1)";

PendingStatement withLibraryPath(std::string sql, const std::string& libraryPath)
{
    return {std::move(sql), {libraryPath}, true, 0, 0};
}

// "(select <column> from the library's grooves)".
std::string ofGrooves(const char* column)
{
    return std::string("(select ") + column + " from main.MIDIENTITY where LibraryID = " + kLibrary + ")";
}

}  // namespace

std::vector<PendingStatement> libraryExportStatements(const std::string& libraryPath)
{
    std::vector<PendingStatement> statements;
    for (const char* table : {"PATHS", "TAGGROUP", "FILENAMES", "LIBRARY", "KITPIECES", "TIMESIGS", "HEADER", "GENRE",
                              "RESOLUTION"})
        statements.push_back({std::string("DELETE from B.") + table + ";", {}, false, 0, 0});

    const std::string grooves = ofGrooves("ID");
    // The power hands too: a groove may be played with a piece it has no
    // assignment of.
    statements.push_back(withLibraryPath(
        "insert into B.KITPIECES(ID, Name) select ID, Name from main.KITPIECES where ID in("
        "select KitID from main.REL_ENT_KITS where EntID in" + grooves + " union select PowerHandID from "
        "main.MIDIENTITY where LibraryID = " + kLibrary + ")", libraryPath));
    statements.push_back(withLibraryPath("insert into B.LIBRARY(ID, Name, FormattedName, Path, Version) select ID, Name,"
                                         " FormattedName, Path, Version from main.LIBRARY where Path = ?1",
                                         libraryPath));
    const std::pair<const char*, const char*> lookups[] = {
        {"GENRE(ID, Name) select ID, Name from main.GENRE", "GenreID"},
        {"HEADER(ID, Name) select ID, Name from main.HEADER", "HeaderID"},
        {"FILENAMES(ID, Name) select ID, Name from main.FILENAMES", "FilenameID"},
        {"PATHS(ID, Path) select ID, Path from main.PATHS", "PathID"},
        {"TIMESIGS(ID, Name) select ID, Name from main.TIMESIGS", "TimeSigID"},
        // The grooves keep their resolution ids, which need not be those of
        // a new file's fixed rows.
        {"RESOLUTION(ID, Name) select ID, Name from main.RESOLUTION", "ResolutionID"},
    };
    for (const auto& [insert, column] : lookups)
        statements.push_back(
            withLibraryPath(std::string("insert into B.") + insert + " where ID in" + ofGrooves(column), libraryPath));

    // Favorite is left to its default 0.
    static constexpr const char* kGrooveColumns = "ID, Name, FileNameID, PathID, LibraryID, HeaderID, PowerHandID, "
                                                  "Tempo, Intensity, Intensity2, TimeSigID, Length, ExtraInfo, Prio, "
                                                  "ResolutionID, GenreID";
    statements.push_back(withLibraryPath(std::string("insert into B.MIDIENTITY(") + kGrooveColumns + ") select "
                                             + kGrooveColumns + " from main.MIDIENTITY where LibraryID = " + kLibrary,
                                         libraryPath));
    const std::string tagsOfGrooves = "(select TagID from main.REL_ENT_TAGS where EntID in" + grooves + ")";
    statements.push_back(withLibraryPath("insert into B.TAGGROUP(ID, Name, IsFactory) select ID, Name, IsFactory"
                                         " from main.TAGGROUP where ID in(select GroupID from main.TAGS where ID in"
                                             + tagsOfGrooves + ")",
                                         libraryPath));
    statements.push_back(withLibraryPath("insert into B.TAGS(ID, Name, GroupID, IsFactory) select ID, Name, GroupID,"
                                         " IsFactory from main.TAGS where ID in" + tagsOfGrooves,
                                         libraryPath));
    statements.push_back(withLibraryPath("insert into B.REL_ENT_TAGS(EntID, TagID, IsFactory) select EntID, TagID,"
                                         " IsFactory from main.REL_ENT_TAGS where EntID in" + grooves,
                                         libraryPath));
    statements.push_back(withLibraryPath("insert into B.REL_ENT_KITS(EntID, KitID) select EntID, KitID"
                                         " from main.REL_ENT_KITS where EntID in" + grooves,
                                         libraryPath));

    std::string patternColumns = "EntID, Length, LeadIx, firstPHCount, secPHCount, firstPHPatt, secPHPatt";
    for (int group = 0; group < 26; ++group)
    {
        const std::string n = std::to_string(group);
        patternColumns += ", firstCount" + n + ", secCount" + n + ", firstPatt" + n + ", secPatt" + n;
    }
    statements.push_back(withLibraryPath("insert into B.MIDINOW_MAT(" + patternColumns + ") select " + patternColumns
                                             + " from main.MIDINOW_MAT where EntID in" + grooves,
                                         libraryPath));
    // The fixed resolutions every groove database starts with, under ids of
    // their own where the library's grooves use none of them.
    for (const char* resolution : grooveschema::kResolutionNames)
        statements.push_back({"insert into B.RESOLUTION(Name) values(?1)", {resolution}, true, 0, 0});
    return statements;
}

}  // namespace groovedb
