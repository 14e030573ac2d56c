// The "Copy Tags..." dialog: copies the tags, genres and priorities of the
// grooves of one MIDI library onto the corresponding grooves of another,
// on a connection to the groove database of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gui/widgets/ChoiceMenu.h"
#include "gui/widgets/CDialog.h"
#include "platform/vstgui/view/CTextLabel.h"

class SQLConnection;
class CIdMenu;

class TagsManager : public CDialog
{
public:
    static constexpr const char* kSameLibraryText = "Error: Same library!";
    static constexpr const char* kNoMatchText = "Error: Libraries dont match!";

    // Copies on a connection of its own on the user database's file (a
    // clone): none without the user database or when it cannot be opened,
    // and then no copy succeeds.
    TagsManager(SQLConnection* userDatabase, int32_t okTag, int32_t cancelTag);
    ~TagsManager() override;

    VSTGUI::CView* createView(const VSTGUI::CRect& rect, VSTGUI::CFrame* frame,
                              VSTGUI::CControlListener* listener) override;
    int32_t onControl(VSTGUI::CControl* control) override;

    CIdMenu* getFromMenu() const { return fromMenu.idMenu(); }
    CIdMenu* getToMenu() const { return toMenu.idMenu(); }
    VSTGUI::CTextLabel* getStatusLabel() const { return statusLabel; }
    SQLConnection* getConnection() const { return connection.get(); }

private:
    static std::string chosenLibraryId(const ChoiceMenu& menu);

    std::unique_ptr<SQLConnection> connection;
    int32_t okTag;
    int32_t cancelTag;
    ChoiceMenu fromMenu;
    ChoiceMenu toMenu;
    VSTGUI::CTextLabel* statusLabel = nullptr;
};
