// The last column of a groove chain: the kit pieces the chosen groove plays,
// under the title row "KIT PIECES"; the chosen pieces form one piece filter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gui/widgets/fileselector/MVPFileSelector.h"

class PieceParser;
class PieceVendor;

class PieceSelector : public FileSelectorBase, public MouseCoordListener
{
public:
    static constexpr const char* kTitle = "KIT PIECES";

    PieceSelector(FSListener* listener, const char* groovePath, const VSTGUI::CRect& rect, int32_t widthLeft,
                  const FileSelectorStyle& style, PieceVendor* vendor, void* payload, GFileSystem* fileSystem,
                  int32_t ownerId = 0);
    ~PieceSelector() override;

    std::unique_ptr<FSEntry> createEntry(const char* name) override;
    void entrySelected(LSEntry* entry) override;
    void clicked(int32_t count) override;
    void listMouseMoved(LabelSelector* list, const VSTGUI::CPoint& where) override;
    void beforeWheelScroll(LabelSelector* list) override;
    bool selectPath(std::string_view name) override;

    // The names of the chosen rows, in row order (empty when not shown).
    std::vector<std::string> getPieceChoice() const;
    // Chooses every row whose text equals one of the names.
    void restorePieceChoice(const std::vector<std::string>& names);
    const PieceParser& pieceFilter() const { return *filter; }
    // Chooses or unchooses one row as a control click does.
    void toggle(FSEntry* entry);

    // MouseCoordListener.
    void mouseMoved(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;
    void mouseReleased(const VSTGUI::CPoint& where, VSTGUI::CButtonState buttons) override;

private:
    bool rowChosen(const FSEntry* entry) const;
    void rebuildFilter();

    PieceVendor* vendor;
    std::unique_ptr<PieceParser> filter;
};
