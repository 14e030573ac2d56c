/*
 * Replaces the built-in resource table with weight texts held in memory, redirects the logs to a
 * temporary folder and builds piece layouts from text. Each change to the weight items rebuilds
 * the whole table and installs it again, because its entries are raw pointers into the stored
 * names and texts. Loads that should see the test's items must therefore run while the
 * WeightResources object lives. The log readers work on the files in the folder that the LogFolder
 * constructor set.
 */
#include "tests/Common/rhythmsearch/RhythmTestSupport.h"

#include <algorithm>

#include "foundation/ConfigFile.h"
#include "foundation/Log.h"
#include "foundation/Resources.h"

namespace rhythmtest {

WeightResources::WeightResources() = default;

WeightResources::~WeightResources()
{
    // The empty table brings back the program's entries before items_, which the installed
    // pointers refer to, is destroyed.
    setResourceTableForTesting({});
}

void WeightResources::put(const std::string& name, std::string text)
{
    // Dropping an earlier item of the same name keeps names unique, so a lookup cannot meet the
    // replaced text.
    remove(name);
    items_.emplace_back(name, std::make_unique<std::string>(std::move(text)));
    install();
}

void WeightResources::remove(const std::string& name)
{
    items_.erase(std::remove_if(items_.begin(), items_.end(), [&](const auto& item) { return item.first == name; }),
                 items_.end());
    // The installed table still points into the erased text, so it is rebuilt even when nothing
    // matched.
    install();
}

void WeightResources::putSet(const std::string& digits, int inputSize, int hiddenSize, std::mt19937& random)
{
    std::string upper = digits;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    put("W" + upper, weightText(inputSize, hiddenSize, random));
    put("C" + upper, weightText(1, inputSize, random));
    put("B" + upper, weightText(1, hiddenSize, random));
}

void WeightResources::install()
{
    table_.clear();
    for (const auto& [name, text] : items_)
    {
        const auto* begin = reinterpret_cast<const unsigned char*>(text->c_str());
        table_.push_back({"ConfigFile", name.c_str(), begin, begin + text->size()});
    }
    // An empty span would bring back the program's table with its shipped
    // weights; one entry of no type keeps the test's table in place.
    if (table_.empty())
        table_.push_back({nullptr, nullptr, nullptr, nullptr});
    setResourceTableForTesting(table_);
}

LogFolder::LogFolder()
{
    setConsoleMode(false);
    setLogFolder(dir_.path());
    openDebugLog();
}

LogFolder::~LogFolder()
{
    closeDebugLog();
    setLogFolder("");
}

std::string LogFolder::errors() const
{
    return testsupport::readFile(dir_.file("errlog.doc"));
}

std::string LogFolder::debug() const
{
    return testsupport::readFile(dir_.file("logfile.doc"));
}

int LogFolder::resourceReads(const std::string& name) const
{
    const std::string text = debug();
    // The closing newline keeps a name from matching a longer one: "W4" does not count the line
    // for "W44".
    const std::string line = "Found resource for: " + name + "\n";
    int count = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

VendorPtr vendorFromText(const std::string& text)
{
    VendorPtr vendor(new PieceVendor);
    ConfigFile file(text, "layout");
    vendor->readText(file);
    return vendor;
}

VendorPtr vendorOf(const std::string& product, const std::vector<std::string>& names, int firstNote)
{
    std::string text = "Product \"" + product + "\"\n";
    for (size_t i = 0; i < names.size(); ++i)
        text += "name \"" + names[i] + "\" {\n note " + std::to_string(firstNote + static_cast<int>(i)) + "\n}\n";
    return vendorFromText(text);
}

}  // namespace rhythmtest
