// What opens links and files with the desktop's programs (the editor).
#pragma once

class ShellOpener
{
public:
    virtual ~ShellOpener() = default;
    virtual bool shellOpen(const char* target, const char* workingFolder) = 0;
};
