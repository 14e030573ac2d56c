// The groove database scripts beside the database tests (generator and
// oracle), as the provider's tests call them.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database/SQLMidiConnection.h"
#include "tests/support/TestSupport.h"

namespace providertest {

// The script's standard output.
inline std::string groovePython(const std::string& script, const std::string& arguments)
{
    return testsupport::runCommand(std::string(testsupport::kPython) + " "
                                   + testsupport::shellQuote(std::string(GROOVE_DATA_DIR) + "/" + script) + " "
                                   + arguments)
        .output;
}

// Decimal ids as a JSON array of numbers.
inline std::string idsJson(const std::vector<std::string>& ids)
{
    std::string json = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        json += (i ? "," : "") + ids[i];
    return json + "]";
}

// A generated groove database (the generator's arguments after the file)
// with its search data built.
inline void makeSearchableGrooveDatabase(const std::string& file, const std::string& arguments)
{
    groovePython("make_groove_db.py", testsupport::shellQuote(file) + " " + arguments);
    SQLMidiConnection connection(file, nullptr);
    ASSERT_EQ(connection.open(0, 0, true), 0);
    ASSERT_EQ(connection.rebuildFullText(), 0);
    connection.close();
}

}  // namespace providertest
