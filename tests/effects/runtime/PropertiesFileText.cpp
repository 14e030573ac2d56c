/*
 * Writes property files as plain text and reads them back through a Python script, so tests can
 * compare stored values as sorted lines.
 */
#include "tests/effects/runtime/PropertiesFileText.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

void writePropertiesFile(const std::string& path, const std::string& valueElements)
{
    // The elements are inserted verbatim, so callers must escape attribute values themselves.
    testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n" + valueElements +
                                     "</PROPERTIES>\n");
}

std::string storedProperties(const std::string& path, bool asJson)
{
    // With -c, argv[1] is the path and argv[2] the mode. Sorting keys hides their stored order:
    // {"b":1,"a":2} prints as {"a": 2, "b": 1}.
    const std::string script =
        "import sys, json, xml.etree.ElementTree as ET\n"
        "as_json = sys.argv[2] == 'json'\n"
        "values = ET.parse(sys.argv[1]).getroot().findall('VALUE')\n"
        "for v in sorted(values, key=lambda v: v.get('name')):\n"
        "    text = v.get('val')\n"
        "    print(v.get('name') + '=' + (json.dumps(json.loads(text), sort_keys=True) if as_json else text))\n";
    const auto result =
        testsupport::runCommand(std::string(testsupport::kPython) + " -c " + testsupport::shellQuote(script) + " " +
                                testsupport::shellQuote(path) + (asJson ? " json" : " text"));
    // A failed run is reported here, but the function still returns whatever was printed.
    EXPECT_EQ(result.exitCode, 0) << path;
    return result.output;
}
