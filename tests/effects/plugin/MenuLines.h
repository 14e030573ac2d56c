// Test helper: a popup menu as text, one line per item, "path/text id on|off",
// each submenu's items after its own line; separators left out.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>
#include <vector>

inline std::vector<std::string> menuLines(const juce::PopupMenu& menu, const std::string& path = "")
{
    std::vector<std::string> lines;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            continue;
        const std::string text = path + item.text.toStdString();
        lines.push_back(text + " " + std::to_string(item.itemID) + (item.isEnabled ? " on" : " off"));
        if (item.subMenu != nullptr)
            for (auto& line : menuLines(*item.subMenu, text + "/"))
                lines.push_back(line);
    }
    return lines;
}
