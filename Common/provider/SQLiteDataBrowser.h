// The browser's refresh interface: two flags the browser acts on at its
// next idle call.
#pragma once

class SQLiteDataBrowser
{
public:
    virtual ~SQLiteDataBrowser() = default;
    virtual void setResultsDirty() = 0;
    virtual void setViewDirty() = 0;
};
