/*
 * Runs a Python script over a file of requests and turns the lines it prints into lists of numbers
 * found by key. A script that fails leaves its output in the error text instead of answers.
 */
#include "tests/support/PythonReference.h"

#include <charconv>
#include <sstream>

#include "tests/support/TestSupport.h"

namespace testsupport {

const std::vector<double>& ReferenceAnswers::at(const std::string& key) const
{
    // Static, so that the reference returned for an unknown key stays valid.
    static const std::vector<double> none;
    const auto found = values.find(key);
    return found != values.end() ? found->second : none;
}

bool havePythonModules(const std::string& modules)
{
    std::string imports;
    std::istringstream names(modules);
    std::string name;
    // "numpy scipy" becomes "import numpy; import scipy; ", and one failed import makes the exit
    // code nonzero.
    while (names >> name)
        imports += "import " + name + "; ";
    return runCommand(std::string(kPython) + " -c " + shellQuote(imports) + " 2>/dev/null").exitCode == 0;
}

ReferenceAnswers runPythonReference(const std::string& script, const std::string& requests)
{
    ReferenceAnswers answers;
    TempDir dir;
    const std::string path = dir.file("requests.txt");
    writeFile(path, requests);
    const CommandResult result =
        runCommand(std::string(kPython) + ' ' + shellQuote(script) + ' ' + shellQuote(path) + " 2>&1");
    if (result.exitCode != 0) {
        answers.error = "reference script failed: " + result.output;
        return answers;
    }
    std::istringstream lines(result.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string key;
        if (!(in >> key))
            continue;
        // A key that appears on several lines collects the numbers of them all.
        std::vector<double>& numbers = answers.values[key];
        std::string token;
        while (in >> token) {
            // A token that cannot be read as a number counts as 0.0, so the later ones keep their
            // positions.
            double v = 0.0;
            std::from_chars(token.data(), token.data() + token.size(), v);
            numbers.push_back(v);
        }
    }
    return answers;
}

std::string referenceNumber(double value)
{
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace testsupport
