// The editor's entry calls of the search page's question and the developer's
// query page; SearchPageEntry answers them.
#include "gui/editor/main/Mrv2MainEditor.h"

#include <string>

#include "gui/editor/main/SearchPageEntry.h"

ModalPage* Mrv2MainEditor::askToAddMountsToSearch(bool ask)
{
    return searchEntry->askToAddMountsToSearch(ask);
}

void Mrv2MainEditor::answerMountsQuestion(bool openSettings)
{
    searchEntry->answerMountsQuestion(openSettings);
}

CustomQueryText Mrv2MainEditor::readCustomQuery(const std::string& path)
{
    return SearchPageEntry::readCustomQuery(path);
}

CustomQueryResult Mrv2MainEditor::runCustomQuery()
{
    return searchEntry->runCustomQuery();
}

void Mrv2MainEditor::buildQueryPage()
{
    searchEntry->buildQueryPage();
}
