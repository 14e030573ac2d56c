#include "database/LibraryMergeSql.h"

namespace groovedb {

namespace {

// Instrument groups of a hit-pattern row.
constexpr int kPatternGroups = 26;

// Every join is a CROSS JOIN, which SQLite keeps in the order written: the
// source's rows drive each statement and every other table is one index
// lookup per row. Left to itself the planner, which knows the target's
// statistics but not the source's, may scan the whole target instead.

// A folder of a database from outside names a place below one of the
// folders its placeholder stands for; any other text (an absolute path)
// would reach a file anywhere on the disk.
constexpr const char* kPortableFolder =
    "(substr(SP.Path,1,10)='_MRV2MIDI_' or substr(SP.Path,1,17)='_MRV2MYMIDIFILES_'"
    " or substr(SP.Path,1,14)='MRV2_FAVORITES')";

// Which folders of B a statement takes: only portable ones from a library's
// own database; all of them from another groove database of this program.
enum class Folders
{
    portableOnly,
    any,
};

// A groove S of B joined to the target's file name F, folder P and library L.
std::string grooveKeys(Folders folders)
{
    return std::string(" cross join B.FILENAMES SF on(SF.ID=S.FilenameID) cross join main.FILENAMES F on(F.Name=SF.Name)"
                       " cross join B.PATHS SP on(SP.ID=S.PathID) cross join main.PATHS P on(P.Path=SP.Path")
           + (folders == Folders::portableOnly ? std::string(" and ") + kPortableFolder : std::string())
           + ") cross join B.LIBRARY SL on(SL.ID=S.LibraryID) cross join main.LIBRARY L on(L.Path=SL.Path)";
}

// ... and to the target's groove M with that unique key.
constexpr const char* kTargetGroove =
    " cross join main.MIDIENTITY M on(M.FilenameID=F.ID and M.PathID=P.ID and M.LibraryID=L.ID)";

// The named values of a groove S in the target: header, power hand, time
// signature, resolution, genre. Inner joins: a groove with an empty or
// dangling reference is not copied.
constexpr const char* kGrooveValues =
    " cross join B.HEADER SH on(SH.ID=S.HeaderID) cross join main.HEADER H on(H.Name=SH.Name)"
    " cross join B.KITPIECES SK on(SK.ID=S.PowerHandID) cross join main.KITPIECES K on(K.Name=SK.Name)"
    " cross join B.TIMESIGS ST on(ST.ID=S.TimeSigID) cross join main.TIMESIGS T on(T.Name=ST.Name)"
    " cross join B.RESOLUTION SR on(SR.ID=S.ResolutionID) cross join main.RESOLUTION R on(R.Name=SR.Name)"
    " cross join B.GENRE SG on(SG.ID=S.GenreID) cross join main.GENRE G on(G.Name=SG.Name)";

std::string grooveInsert(const char* where, Folders folders)
{
    return std::string("INSERT into main.MIDIENTITY(Name,FilenameID,PathID,LibraryID,HeaderID,PowerHandID,Tempo,"
                       "Intensity,Intensity2,TimeSigID,Length,ExtraInfo,Prio,ResolutionID,GenreID)"
                       " select S.Name,F.ID,P.ID,L.ID,H.ID,K.ID,S.Tempo,S.Intensity,S.Intensity2,T.ID,S.Length,"
                       "S.ExtraInfo,S.Prio,R.ID,G.ID from B.MIDIENTITY S")
           + grooveKeys(folders) + kGrooveValues + where + ";";
}

std::string kitPieceAssignments(const char* where, Folders folders)
{
    return std::string("INSERT into main.REL_ENT_KITS(EntID,KitID) select M.ID,K.ID from B.REL_ENT_KITS SA"
                       " cross join B.MIDIENTITY S on(S.ID=SA.EntID)")
           + grooveKeys(folders) + kTargetGroove
           + " cross join B.KITPIECES SK on(SK.ID=SA.KitID) cross join main.KITPIECES K on(K.Name=SK.Name)" + where
           + ";";
}

std::string tagAssignments(const char* where, Folders folders)
{
    return std::string("INSERT into main.REL_ENT_TAGS(EntID,TagID,IsFactory) select M.ID,T.ID,SA.IsFactory"
                       " from B.REL_ENT_TAGS SA cross join B.MIDIENTITY S on(S.ID=SA.EntID)")
           + grooveKeys(folders) + kTargetGroove
           + " cross join B.TAGS ST on(ST.ID=SA.TagID) cross join B.TAGGROUP SG on(SG.ID=ST.GroupID)"
             " cross join main.TAGGROUP G on(G.Name=SG.Name)"
             " cross join main.TAGS T on(T.Name=ST.Name and T.GroupID=G.ID)"
           + where + ";";
}

std::string hitPatterns(const char* where, Folders folders)
{
    return "INSERT into main.MIDINOW_MAT(EntID," + patternColumns("") + ") select M.ID," + patternColumns("SM.")
           + " from B.MIDINOW_MAT SM cross join B.MIDIENTITY S on(S.ID=SM.EntID)" + grooveKeys(folders) + kTargetGroove + where
           + ";";
}

// The distinct values of one name table that the library's grooves use.
std::string usedNames(const char* table, const char* column, const char* reference)
{
    return std::string("INSERT into main.") + table + "(" + column + ") select distinct SN." + column
           + " from B.MIDIENTITY S cross join B.LIBRARY SL on(SL.ID=S.LibraryID) cross join B." + table
           + " SN on(SN.ID=S." + reference + ") where SL.Path=?1;";
}

}  // namespace

std::string patternColumns(const char* prefix)
{
    std::string columns;
    auto add = [&](const std::string& name) {
        if (!columns.empty())
            columns += ',';
        columns += prefix;
        columns += name;
    };
    for (const char* fixed : {"Length", "LeadIx", "firstPHCount", "secPHCount", "firstPHPatt", "secPHPatt"})
        add(fixed);
    for (int group = 0; group < kPatternGroups; ++group)
    {
        const std::string number = std::to_string(group);
        for (const char* kind : {"firstCount", "secCount", "firstPatt", "secPatt"})
            add(kind + number);
    }
    return columns;
}

const std::vector<std::string>& wholeMergeStatements()
{
    static const std::vector<std::string> statements = {
        "INSERT into main.FILENAMES(Name) select Name from B.FILENAMES;",
        std::string("INSERT into main.PATHS(Path) select SP.Path from B.PATHS SP where ") + kPortableFolder + ";",
        "INSERT into main.LIBRARY(Name,FormattedName,Path,Version) select Name,FormattedName,Path, -1 from B.LIBRARY;",
        "INSERT into main.HEADER(Name) select Name from B.HEADER;",
        "INSERT into main.GENRE(Name) select Name from B.GENRE;",
        "INSERT into main.TIMESIGS(Name) select Name from B.TIMESIGS;",
        "INSERT into main.KITPIECES(Name) select Name from B.KITPIECES;",
        "INSERT into main.RESOLUTION(Name) select Name from B.RESOLUTION;",
        grooveInsert("", Folders::portableOnly),
        kitPieceAssignments("", Folders::portableOnly),
        "INSERT into main.TAGGROUP(Name, IsFactory) select Name,IsFactory from B.TAGGROUP;",
        "INSERT into main.TAGS(Name, GroupID, IsFactory) select ST.Name,G.ID,ST.IsFactory from B.TAGS ST"
        " cross join B.TAGGROUP SG on(SG.ID=ST.GroupID) cross join main.TAGGROUP G on(G.Name=SG.Name);",
        tagAssignments("", Folders::portableOnly),
        hitPatterns("", Folders::portableOnly),
    };
    return statements;
}

std::string foldersLeftBehindQuery()
{
    return std::string("select count(*) from B.PATHS SP where not ") + kPortableFolder + ";";
}

const std::vector<std::string>& libraryCopyStatements()
{
    static const std::vector<std::string> statements = {
        usedNames("FILENAMES", "Name", "FilenameID"),
        usedNames("PATHS", "Path", "PathID"),
        "INSERT into main.LIBRARY(Name,FormattedName,Path) select SL.Name,SL.FormattedName,SL.Path from B.LIBRARY SL"
        " where SL.Path=?1 and exists(select 1 from B.MIDIENTITY S where S.LibraryID=SL.ID);",
        usedNames("HEADER", "Name", "HeaderID"),
        usedNames("GENRE", "Name", "GenreID"),
        usedNames("TIMESIGS", "Name", "TimeSigID"),
        usedNames("KITPIECES", "Name", "PowerHandID"),
        usedNames("RESOLUTION", "Name", "ResolutionID"),
        grooveInsert(" where SL.Path=?1", Folders::any),
        kitPieceAssignments(" where SL.Path=?1", Folders::any),
        tagAssignments(" where SL.Path=?1", Folders::any),
        hitPatterns(" where SL.Path=?1", Folders::any),
    };
    return statements;
}

}  // namespace groovedb
