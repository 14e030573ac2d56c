// The query hand-over part: a result row made from a query's columns and
// placed among the rows waiting for the idle step (in score order during a
// rhythm search), and the rhythm ranking's matches handed between threads.
#include "provider/ProviderQueryHandOver.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "database/GrooveLibraryList.h"
#include "database/QueryCancellation.h"
#include "foundation/Log.h"
#include "provider/FilterColumn.h"
#include "provider/ProviderResultList.h"
#include "provider/GrooveLibraryFolders.h"
#include "provider/ProviderTypes.h"

namespace {

double parseDecimal(const std::string& text)
{
    // Locale-free: the database writes '.' whatever the C locale says.
    double value = 0.0;
    const char* p = text.c_str();
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + (*p - '0');
    if (*p == '.')
    {
        double scale = 0.1;
        for (++p; *p >= '0' && *p <= '9'; ++p, scale *= 0.1)
            value += (*p - '0') * scale;
    }
    return negative ? -value : value;
}

}  // namespace

std::vector<std::string> ProviderQueryHandOver::getKnockseekMatchIds() const
{
    std::lock_guard<std::mutex> guard(incomingLock_);
    return knockseekMatchIds;
}

std::vector<float> ProviderQueryHandOver::getKnockseekMatchDistances() const
{
    std::lock_guard<std::mutex> guard(incomingLock_);
    return knockseekMatchDistances;
}

void ProviderQueryHandOver::setKnockseekRanking(std::vector<std::string> ids, std::vector<float> distances)
{
    distances.resize(ids.size(), 0.0f);
    std::lock_guard<std::mutex> guard(incomingLock_);
    knockseekMatchIds = std::move(ids);
    knockseekMatchDistances = std::move(distances);
}

bool ProviderQueryHandOver::makeRow(int columnCount, const char* const* values, MidiEntityInfo& row) const
{
    if (columnCount != ProviderTypes::kRowColumnCount)
    {
        logError("Groove search: a row of %d columns was refused (%d expected)\n", columnCount, ProviderTypes::kRowColumnCount);
        return false;
    }
    auto text = [values](int i) { return values[i] != nullptr ? std::string(values[i]) : std::string(); };
    std::string* const fields[] = {
        &row.entityId,    &row.name,           &row.fileName,     &row.path,          &row.pathId,
        &row.libraryName, &row.libraryFormattedName, &row.libraryPath, &row.libraryVersion, &row.libraryId,
        &row.headerName,  &row.headerId,       &row.powerHandName, &row.powerHandId,  &row.tempo,
        &row.intensity,   &row.intensity2,     &row.timeSigId,    &row.timeSigName,   &row.length,
        &row.extraInfo,   &row.favorite,       &row.resolutionId, &row.resolutionName, &row.genreId,
        &row.genreName,   &row.kitCount};
    for (int i = 0; i < 27; ++i)
        *fields[i] = text(i);
    row.noLibraryVersion = row.libraryVersion.empty();
    const RowContext& c = rowContext_;
    row.normalizedIntensity = (std::floor(parseDecimal(row.intensity)) + 1.0 - c.intensityMin) / c.intensitySpan;
    row.normalizedIntensity2 = (std::floor(parseDecimal(row.intensity2)) + 1.0 - c.intensity2Min) / c.intensity2Span;
    row.matchScore = -1.0f;
    row.fileAvailable = true;
    // The file itself is checked on the GUI thread, where the editor's path
    // mapping may be asked.
    row.fileChecked = !c.checkFiles;
    row.libraryInstalled = false;
    return true;
}

void ProviderQueryHandOver::storeRow(MidiEntityInfo row)
{
    const RowContext& c = rowContext_;
    row.libraryInstalled = std::find(c.installedLibraryPaths.begin(), c.installedLibraryPaths.end(), row.libraryPath)
                           != c.installedLibraryPaths.end();
    std::lock_guard<std::mutex> guard(incomingLock_);
    if (c.matchIds.empty())
    {
        incomingResults.push_back(std::move(row));
    }
    else
    {
        const auto hit = std::find(c.matchIds.begin(), c.matchIds.end(), row.entityId);
        if (hit != c.matchIds.end())
            row.matchScore = std::max(0.0f, 100.0f - c.matchDistances[static_cast<size_t>(hit - c.matchIds.begin())]);
        auto place = incomingResults.end();
        if (!incomingResults.empty() && c.sortByScore) {
            const float score = row.matchScore;
            place = c.scoreDescending
                        ? std::find_if(incomingResults.begin(), incomingResults.end(),
                                       [score](const MidiEntityInfo& r) { return r.matchScore < score; })
                        : std::find_if(incomingResults.begin(), incomingResults.end(),
                                       [score](const MidiEntityInfo& r) { return r.matchScore >= score; });
        }
        incomingResults.insert(place, std::move(row));
    }
}

void ProviderQueryHandOver::onQueryDone()
{
    // No further rows are taken until the next search clears the flag.
    if (QueryCancellation* connection = searchingConnection_.load(std::memory_order_acquire))
        connection->setCancelled(true);
    queryFinished_.store(true, std::memory_order_release);
}

void ProviderQueryHandOver::takeIncomingResults(std::vector<MidiEntityInfo>& shown)
{
    {
        std::lock_guard<std::mutex> guard(incomingLock_);
        shown.swap(incomingResults);
        // The next page is appended behind a copy of what is shown.
        incomingResults = shown;
    }
}

void ProviderQueryHandOver::takeRankingForRows()
{
    {
        // The rhythm thread publishes its ranking under the same lock.
        std::lock_guard<std::mutex> guard(incomingLock_);
        rowContext_.matchIds = knockseekMatchIds;
        rowContext_.matchDistances = knockseekMatchDistances;
    }
    rowContext_.matchDistances.resize(rowContext_.matchIds.size(), 0.0f);
}

void ProviderQueryHandOver::publishRanking(const std::vector<std::string>& ids, const std::vector<float>& distances)
{
    {
        std::lock_guard<std::mutex> guard(incomingLock_);
        rankedIds = ids;
        rankedDistances = distances;
        knockseekMatchIds = ids;
        knockseekMatchDistances = distances;
    }
}

void ProviderQueryHandOver::prepareRowContext(const ProviderResultList& resultList, const FilterValueRanges& ranges,
                                              bool checkFiles, const GrooveLibraryList* userLibraries)
{
    takeRankingForRows();
    rowContext_.sortByScore = resultList.sortByScore;
    rowContext_.scoreDescending = resultList.scoreDescending;
    rowContext_.checkFiles = checkFiles;
    rowContext_.intensityMin = ranges.intensityMin;
    rowContext_.intensitySpan =
        ranges.intensityMax - ranges.intensityMin;
    rowContext_.intensity2Min = ranges.intensity2Min;
    rowContext_.intensity2Span =
        ranges.intensity2Max - ranges.intensity2Min;
    // A copy: the query thread must not read the connection's list while
    // the GUI thread refreshes it.
    rowContext_.installedLibraryPaths =
        userLibraries != nullptr ? userLibraries->libraryPaths() : std::vector<std::string>();
}

void ProviderQueryHandOver::checkResultFiles(std::vector<MidiEntityInfo>& rows, GrooveLibraryFolders* folders)
{
    if (folders == nullptr)
        return;
    for (MidiEntityInfo& row : rows)
    {
        if (row.fileChecked)
            continue;
        row.fileChecked = true;
        const std::string path = folders->getResultPath(row);
        std::vector<std::string> parts;
        size_t start = 0;
        for (size_t slash; (slash = path.find('/', start)) != std::string::npos; start = slash + 1)
            parts.push_back(path.substr(start, slash - start));
        parts.push_back(path.substr(start));
        row.fileAvailable = folders->filePartsExist(parts);
    }
    // The copy the next page is appended to keeps the answers.
    std::lock_guard<std::mutex> guard(incomingLock_);
    if (incomingResults.size() == rows.size()) {
        for (size_t i = 0; i < rows.size(); ++i)
        {
            incomingResults[i].fileAvailable = rows[i].fileAvailable;
            incomingResults[i].fileChecked = true;
        }
    }
}
