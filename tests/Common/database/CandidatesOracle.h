// The song-part candidates of a list of cases as data/candidates_oracle.py
// reads them from the base tables, compared with the lists a connection
// gave; shared by the database's tests and the Songwright's.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TestSupport.h"

namespace candidatetest {

struct CandidateCase
{
    std::string groove;
    int part = 0;
    int count = 0;
};

// Expects ours[i] (candidate ids in order) to equal the oracle's answer to
// cases[i] over the database; scratch is a file the cases are written to.
inline void expectOracleCandidates(const std::string& database, const std::string& scratch,
                                   const std::vector<CandidateCase>& cases,
                                   const std::vector<std::vector<std::string>>& ours)
{
    ASSERT_EQ(cases.size(), ours.size());
    std::string json = "[";
    for (const CandidateCase& c : cases)
        json += (json.size() > 1 ? "," : "") + std::string("[") + c.groove + "," + std::to_string(c.part) + ","
                + std::to_string(c.count) + "]";
    testsupport::writeFile(scratch, json + "]");
    const auto oracle = testsupport::runCommand(
        std::string(testsupport::kPython) + " "
        + testsupport::shellQuote(std::string(MAROVIA_SOURCE_DIR) + "/tests/Common/database/data/candidates_oracle.py")
        + " " + testsupport::shellQuote(database) + " " + testsupport::shellQuote(scratch));
    ASSERT_EQ(oracle.exitCode, 0) << oracle.output;
    std::istringstream expected(oracle.output);
    for (size_t i = 0; i < ours.size(); ++i)
    {
        std::string line;
        ASSERT_TRUE(std::getline(expected, line));
        std::string mine;
        for (const std::string& id : ours[i])
            mine += (mine.empty() ? "" : " ") + id;
        EXPECT_EQ(mine, line) << "case " << i << ": groove " << cases[i].groove << ", part " << cases[i].part
                              << ", count " << cases[i].count;
    }
}

}  // namespace candidatetest
