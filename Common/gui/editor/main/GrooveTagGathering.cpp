/*
 * Turns a choice of folders or of result rows into one condition with "?" marks and a list of
 * values, then runs three queries over it: tags with their summed factory flags, distinct genres
 * and distinct priorities. The queries share the same condition and values, so the three answers
 * describe the same grooves. Each answer is reduced to text in a TagEditSelection. A failed query
 * is logged and read as having no rows, so its field gets the value for an empty result.
 */
#include "gui/editor/main/GrooveTagGathering.h"

#include <algorithm>
#include <cctype>

#include "foundation/Log.h"
#include "database/QueryOnce.h"
#include "database/ResultRow.h"

namespace {

// The rows of a bound query; a failed query counts as none.
std::vector<ResultRow> rowsOf(SQLConnection& connection, const std::string& sql, std::vector<std::string> values)
{
    std::vector<ResultRow> rows;
    std::string failure;
    if (groovedb::queryOnce(connection, sql, std::move(values), &rows, &failure) != 0) {
        logError("Tag edit: a query failed (%s)\n", failure.c_str());
        // Rows read before the failure are dropped too, so a partial result is not taken for the
        // whole selection.
        rows.clear();
    }
    return rows;
}

std::string firstValue(const ResultRow& row)
{
    return row.values.empty() ? std::string() : row.values[0];
}

// The one value all rows share, `many` when they differ, `none` without rows.
std::string sharedValue(const std::vector<ResultRow>& rows, const std::string& none, const std::string& many)
{
    if (rows.empty())
        return none;
    // The callers select DISTINCT values, so the row count is the number of different values:
    // priorities 3, 3, 3 arrive as one row and give "3", while 3 and 5 arrive as two and give
    // "multi.".
    return rows.size() == 1 ? firstValue(rows[0]) : many;
}

void takeTags(TagEditSelection& selection, const std::vector<ResultRow>& rows)
{
    for (const ResultRow& row : rows) {
        selection.tagIds.push_back(firstValue(row));
        // The second column is the sum over the tag's relations: "0" means none is a factory one,
        // "2" gives true. Both lists grow together, so an index fits both.
        selection.tagIsFactory.push_back(row.values.size() > 1 && row.values[1] != "0");
    }
}

bool isDecimalId(const std::string& text)
{
    // 19 digits is the length of the largest signed 64-bit number. Signs and spaces are refused,
    // as is an empty text.
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "?,?,…" for n values.
std::string placeholders(size_t n)
{
    std::string text;
    for (size_t i = 0; i < n; ++i)
        text += i ? ",?" : "?";
    return text;
}

}  // namespace

std::string folderLikePattern(const std::string& folder)
{
    std::string prefix = folder;
    // The closing separator keeps "Rock" from also matching "Rocksteady/".
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::string pattern;
    for (char c : prefix) {
        // "My_Loops" becomes "My\_Loops/%", so the underscore matches only itself.
        if (c == '\\' || c == '%' || c == '_')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

TagEditSelection gatherTagsForFolders(SQLConnection& connection, const std::vector<std::string>& folders,
                                      const std::string& anyGenreId)
{
    TagEditSelection selection;
    selection.targetIsPaths = true;
    selection.genre = anyGenreId;
    if (folders.empty())
        return selection;
    std::string where;
    std::vector<std::string> values;
    for (const std::string& folder : folders) {
        where += where.empty() ? "(" : " OR ";
        where += "PATHS.Path LIKE ? ESCAPE '\\'";
        // One value per "?", in the same order.
        values.push_back(folderLikePattern(folder));
    }
    where += ")";
    const std::string grooves = " FROM MIDIENTITY JOIN PATHS ON PATHS.ID = MIDIENTITY.PathID WHERE " + where;
    takeTags(selection, rowsOf(connection,
                               "SELECT REL_ENT_TAGS.TagID, SUM(REL_ENT_TAGS.IsFactory) FROM REL_ENT_TAGS WHERE "
                               "REL_ENT_TAGS.EntID IN (SELECT MIDIENTITY.ID" + grooves +
                                   ") GROUP BY REL_ENT_TAGS.TagID",
                               values));
    // The genre passed for "no rows" is still anyGenreId here.
    selection.genre =
        sharedValue(rowsOf(connection, "SELECT DISTINCT MIDIENTITY.GenreID" + grooves, values), selection.genre, "-1");
    selection.priority =
        sharedValue(rowsOf(connection, "SELECT DISTINCT MIDIENTITY.Prio" + grooves, values), "0", "multi.");
    return selection;
}

TagEditSelection gatherTagsForRows(SQLConnection& connection, const std::vector<std::string>& ids)
{
    TagEditSelection selection;
    std::vector<std::string> values;
    for (const std::string& id : ids) {
        if (isDecimalId(id))
            values.push_back(id);
        else
            logError("Tag edit: the result id '%s' is no row id; left out\n", id.c_str());
    }
    if (values.empty())
        return selection;
    const std::string in = "(" + placeholders(values.size()) + ")";
    takeTags(selection, rowsOf(connection,
                               "SELECT TagID, SUM(IsFactory) FROM REL_ENT_TAGS WHERE EntID IN " + in +
                                   " GROUP BY TagID",
                               values));
    const std::string rows = " FROM MIDIENTITY WHERE MIDIENTITY.ID IN " + in;
    selection.priority = sharedValue(rowsOf(connection, "SELECT DISTINCT MIDIENTITY.Prio" + rows, values), "0", "multi.");
    selection.genre = sharedValue(rowsOf(connection, "SELECT DISTINCT MIDIENTITY.GenreID" + rows, values), "-1", "-1");
    return selection;
}
