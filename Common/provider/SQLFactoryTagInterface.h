// What the editor's factory tag settings give the groove database provider:
// the values imports write into library grooves, and a change notice.
#pragma once

#include <string>

class SQLFactoryTagInterface
{
public:
    virtual ~SQLFactoryTagInterface() = default;

    // The Prio value of imported library grooves; may be empty.
    virtual std::string getPrio() = 0;
    // The GenreID value of imported library grooves; may be empty.
    virtual std::string getGenreId() = 0;
    // A flag handed to the groove writer.
    virtual bool getFlag() = 0;
    // Called after every file the library walk hands over and for every
    // 100th groove change.
    virtual void markChanged() = 0;
};
