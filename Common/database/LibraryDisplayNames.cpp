#include "database/LibraryDisplayNames.h"

#include <algorithm>

#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"

std::string LibraryDisplayNames::displayName(std::string name, bool alreadyFormatted)
{
    if (!alreadyFormatted)
        name = capitalizeGrooveName(grooveDisplayName(name, -1, false), 1);
    if (!legacyNamesRead_)
    {
        legacyNamesRead_ = true;
        const std::string table = registryReadString(kLegacyNamesSetting).value_or("");
        std::vector<std::string> names;
        size_t start = 0;
        while (!table.empty() && start <= table.size())
        {
            const size_t end = std::min(table.find('|', start), table.size());
            names.push_back(table.substr(start, end - start));
            start = end + 1;
        }
        if (names.size() % 2 != 0)
            logError("The setting %s holds an old name without a current one: '%s'\n", kLegacyNamesSetting,
                     names.back().c_str());
        for (size_t i = 0; i + 1 < names.size(); i += 2)
            legacyNames_.emplace_back(names[i], names[i + 1]);
    }
    for (const auto& [legacy, current] : legacyNames_)
    {
        if (name == legacy)
            return current;
    }
    return name;
}
