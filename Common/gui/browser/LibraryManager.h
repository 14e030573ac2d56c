// The "Manage Library Versions..." dialog: every MIDI library with its
// version in a field of its own, written to the database as soon as the
// field changes, and a button that fills the versions from the installed
// library files; on a connection to the groove database of its own.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/CDialog.h"

class SQLConnection;

// What the dialog asks of the main editor window.
class LibraryVersionSource
{
public:
    virtual ~LibraryVersionSource() = default;
    // Writes the version of every installed MIDI library to its library's
    // row.
    virtual void updateLibraryVersions() = 0;
};

class LibraryManager : public CDialog
{
public:
    // Rows of the list (pixels).
    static constexpr int kRowStep = 17;
    static constexpr int kRowHeight = 16;
    // A version field's tag: versionTag + kIdStep x the library id; the
    // editor's routing reads the bits above 2047 as an index.
    static constexpr int32_t kIdStep = 2048;

    // Lists the libraries through a connection of its own on the user
    // database's file (a clone): none without the user database or when it
    // cannot be opened, and then the list is empty.
    LibraryManager(SQLConnection* userDatabase, LibraryVersionSource* editor, int32_t baseTag);
    ~LibraryManager() override;

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;
    // Reads the library list again and shows each library's version.
    void refreshVersions();

    const std::vector<VSTGUI::CTextEdit*>& getVersionFields() const { return versionFields; }
    // The library id a version field stands for (empty for any other control).
    std::string libraryIdOf(const VSTGUI::CControl* control) const;
    int32_t getCloseTag() const { return closeTag; }
    int32_t getVersionTag() const { return versionTag; }
    int32_t getCopyTag() const { return copyTag; }
    SQLConnection* getConnection() const { return connection.get(); }

private:
    bool writeVersion(const std::string& libraryId, const std::string& version);

    std::vector<VSTGUI::CTextEdit*> versionFields;
    std::unique_ptr<SQLConnection> connection;
    LibraryVersionSource* editor;
    int32_t closeTag;
    int32_t versionTag;
    int32_t copyTag;
    // The library of each field, kept beside it: ids from 128 on cannot be
    // read back from the field's tag.
    std::map<const VSTGUI::CControl*, std::string> fieldLibrary;
};
