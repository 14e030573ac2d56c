// SQLMidiDataProvider's entry calls that its parts carry out: each forwards
// to the part whose data it works on.
#include "provider/SQLMidiDataProvider.h"

#include <string>

#include "provider/ProviderResultList.h"
#include "provider/ProviderRhythmSearch.h"
#include "provider/SQLMainPageBridge.h"

// Result columns ----------------------------------------------------------------

void SQLMidiDataProvider::buildResultColumns()
{
    resultList->buildResultColumns();
}

void SQLMidiDataProvider::resetResultColumnLayout()
{
    resultList->resetResultColumnLayout(rhythmSearch->knockseekPattern != nullptr, onlineSearchMode);
}

void SQLMidiDataProvider::hideResultColumn(const std::string& title)
{
    resultList->hideVisibleColumn(title);
}

void SQLMidiDataProvider::hideResultColumnById(int sortId)
{
    resultList->hideVisibleColumnById(sortId);
}

void SQLMidiDataProvider::showResultColumn(const std::string& title, int position)
{
    resultList->showResultColumn(title, position, isOnlineSearchActive());
}

void SQLMidiDataProvider::showResultColumnById(int sortId, int position)
{
    resultList->showResultColumnById(sortId, position, isOnlineSearchActive());
}

void SQLMidiDataProvider::setResultColumnWidth(int index, int width)
{
    resultList->setResultColumnWidth(index, width);
}

void SQLMidiDataProvider::moveResultColumn(int from, int to)
{
    resultList->moveVisibleColumn(from, to);
}

// Rhythm search ----------------------------------------------------------------

bool SQLMidiDataProvider::writeKnockseekPatternFile(const std::string& path)
{
    return rhythmSearch->writeKnockseekPatternFile(path, bridge != nullptr ? bridge->getCurrentTempo() : 120.0);
}
