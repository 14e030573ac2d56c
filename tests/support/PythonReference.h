// Reference values from a Python script run with the Debian interpreter
// (numpy, scipy): the test writes one request per line, the script answers one
// line per request, "key number number …".
#pragma once

#include <map>
#include <string>
#include <vector>

namespace testsupport {

struct ReferenceAnswers
{
    std::string error;  // empty when the script ran and answered
    std::map<std::string, std::vector<double>> values;

    bool ok() const { return error.empty(); }
    // The numbers for key; empty when the script gave none.
    const std::vector<double>& at(const std::string& key) const;
};

// True when /usr/bin/python3 can import every module named (space-separated,
// "numpy scipy.optimize").
bool havePythonModules(const std::string& modules);

// Writes requests to a scratch file, runs `script` on it and parses the
// answer lines.
ReferenceAnswers runPythonReference(const std::string& script, const std::string& requests);

// A number in the shortest text that reads back to the same double,
// independent of the C locale.
std::string referenceNumber(double value);

}  // namespace testsupport
