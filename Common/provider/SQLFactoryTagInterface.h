// What the editor's factory tag settings tell the groove database provider:
// the values imports write into library grooves, and the progress notice of
// large table changes.
#pragma once

#include <string>

class SQLFactoryTagInterface
{
public:
    virtual ~SQLFactoryTagInterface() = default;

    // Whether grooves imported from libraries carry factory tags.
    virtual bool isFactoryImport() = 0;
    // Called every 100th change of the groove table while a scan or import
    // writes; count is the number of changes so far.
    virtual void onGrooveTableChanges(int count) = 0;
};
