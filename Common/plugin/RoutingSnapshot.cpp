/*
 * Resets the routing record, turns its routes into a channel mask and sorts bus names into effect
 * kinds by the words they contain.
 */
#include "plugin/RoutingSnapshot.h"

#include <algorithm>
#include <cctype>
#include <string>

void RoutingSnapshot::clear()
{
    library = -1;
    mappedLibrary = -1;
    for (int i = 0; i < kMicChannels; ++i)
        channelMap[size_t(i)] = int8_t(i);
    // -1 means no route; 0 would count as one in routedMicMask.
    routes.fill(-1);
    outputKinds.fill(-1);
    busRoutes.clear();
}

void RoutingSnapshot::routedMicMask(ChannelMask& mask) const
{
    mask.clear();
    for (int i = 0; i < kMicChannels; ++i)
        if (routes[size_t(i)] != -1)
            mask.set(i);
}

int classifyBusName(std::string_view text)
{
    std::string name(text.substr(0, std::min<size_t>(text.size(), 31)));
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    auto holds = [&](std::initializer_list<const char*> parts) {
        return std::any_of(parts.begin(), parts.end(),
                           [&](const char* part) { return name.find(part) != std::string::npos; });
    };
    // The first group that matches decides, so "Plate Comp" is kind 1, although "comp" alone would
    // give 2.
    if (holds({"reverb", "plate", "delay", "echo"}))
        return 1;
    if (holds({"comp", "dist", "dirt", "crush"}))
        return 2;
    if (holds({"phase", "flang", "choru"}))
        return 3;
    return 0;
}
