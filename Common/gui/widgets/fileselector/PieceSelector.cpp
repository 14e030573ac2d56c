// The kit-piece column of a groove chain.
#include "gui/widgets/fileselector/PieceSelector.h"

#include <algorithm>
#include <memory>

#include "gui/widgets/fileselector/GrooveFileReader.h"
#include "midi/MidiLoop.h"
#include "kit/PieceParser.h"
#include "kit/PieceVendor.h"

using namespace VSTGUI;

// Builds the list of kit pieces that occur in one groove and keeps a note filter matching the
// chosen rows. The constructor reads the groove, tests the vendor's pieces against it and sorts
// the hits below a title row. A click or toggle changes a label, then entrySelected rebuilds the
// filter and tells the owner; restorePieceChoice does the same from a list of names. The choice
// itself is stored in the labels, so it can be read just while the column is shown.
PieceSelector::PieceSelector(FSListener* listener, const char* groovePath, const CRect& r, int32_t width,
                             const FileSelectorStyle& style, PieceVendor* vendor, void* payload,
                             GFileSystem* fileSystem, int32_t id)
    : FileSelectorBase(listener, r, id, style, nullptr, payload, fileSystem, {}), vendor(vendor),
      filter(std::make_unique<PieceParser>())
{
    widthLeft = width;
    setPath(groovePath);
    if (!vendor)
        return;
    setMulti(true);
    std::vector<std::unique_ptr<FSEntry>> rows;
    auto title = createEntry(kTitle);
    title->hidden = true;
    title->warning = true;
    title->setLinkPath("0");
    rows.push_back(std::move(title));

    std::unique_ptr<MidiLoop> loop;
    // Without a path or a readable loop the column still gets its title row, but no pieces.
    if (groovePath)
        loop = readMidiLoopFrom(fs, groovePath);
    if (loop) {
        for (size_t i = 0; i < vendor->pieceCount(); ++i) {
            const PieceParser* piece = vendor->getPiece(static_cast<int64_t>(i));
            if (!piece || !piece->occursIn(*loop, 0.0, -1.0, false))
                continue;
            auto row = createEntry(piece->name().c_str());
            // The rows share the groove as file name; the link path tells which piece a row stands
            // for.
            row->setFileName(groovePath);
            row->setLinkPath(piece->name().c_str());
            // The search starts behind the title, which thus stays first. The row goes before the
            // first greater name: Snare lands between Kick and Tom, and an equal name goes after
            // the one already there.
            const auto at = std::find_if(rows.begin() + 1, rows.end(), [&](const auto& e) {
                return caseInsensitiveCompare(row->linkPath, e->linkPath) < 0;
            });
            rows.insert(at, std::move(row));
        }
    }
    setEntries(std::move(rows));
}

PieceSelector::~PieceSelector() = default;

std::unique_ptr<FSEntry> PieceSelector::createEntry(const char* name)
{
    return std::make_unique<MVPLSEntry>(name, &style_, nullptr, this, style_.draggable);
}

bool PieceSelector::rowChosen(const FSEntry* entry) const
{
    // A row without a label counts as not chosen.
    return entry && entry->getLabel() && entry->getLabel()->showsSelected();
}

void PieceSelector::rebuildFilter()
{
    // Starting from empty drops the notes of rows that were unchosen since the last call.
    filter->clear();
    for (size_t i = 0; i < entryCount(); ++i) {
        const FSEntry* e = fsEntryAt(i);
        if (!e->hidden && rowChosen(e) && vendor)
            filter->addNotesOf(vendor->findPieceByName(e->getText()));
    }
}

void PieceSelector::entrySelected(LSEntry*)
{
    // The filter has to be ready before the owner is called, because the owner can read it through
    // pieceFilter.
    rebuildFilter();
    if (owner) {
        owner->selectionChanged(0);
        owner->pieceFilterChanged(this);
    }
}

void PieceSelector::toggle(FSEntry* entry)
{
    if (!entry || entry->hidden || !entry->getLabel())
        return;
    if (rowChosen(entry))
        entry->deselect();
    else
        entry->select();
    // Called directly so that unchoosing a row updates the filter and the owner too.
    entrySelected(entry);
}

std::vector<std::string> PieceSelector::getPieceChoice() const
{
    std::vector<std::string> names;
    if (!isShown())
        return names;
    for (size_t i = 0; i < entryCount(); ++i)
        if (!fsEntryAt(i)->hidden && rowChosen(fsEntryAt(i)))
            names.push_back(fsEntryAt(i)->getText());
    return names;
}

void PieceSelector::restorePieceChoice(const std::vector<std::string>& names)
{
    if (!isShown())
        return;
    filter->clear();
    if (!names.empty()) {
        // Every row the new groove plays is chosen, whatever names before it
        // are missing here.
        bool first = true;
        for (size_t i = 0; i < entryCount(); ++i) {
            FSEntry* e = fsEntryAt(i);
            if (e->hidden || std::find(names.begin(), names.end(), e->getText()) == names.end())
                continue;
            // The first match goes through the list's own selection; the further ones just have
            // their entry selected, so that they add to the choice.
            if (first) {
                selectUnlessSelected(e);
                first = false;
            }
            e->select();
            if (vendor)
                filter->addNotesOf(vendor->findPieceByName(e->getText()));
        }
    }
    // Sent for an empty name list as well, so the owner learns that the filter is now empty.
    if (owner)
        owner->pieceFilterChanged(this);
}

bool PieceSelector::selectPath(std::string_view name)
{
    for (size_t i = 0; i < entryCount(); ++i) {
        FSEntry* e = fsEntryAt(i);
        const std::string& t = e->getText();
        // Matches the whole text or a part that ends at a backslash: "Snare" finds "Snare" and
        // "Snare\Rim" but not "Snare 2".
        if (t.compare(0, name.size(), name) == 0 && (t.size() == name.size() || t[name.size()] == '\\')) {
            if (isShown())
                select(e);
            else
                selectUnlessSelected(e);
            return true;
        }
    }
    return false;
}

void PieceSelector::clicked(int32_t count)
{
    // A count of one is not passed on; entrySelected reports selections.
    if (count != 1 && owner)
        owner->fileClicked(count, this, 0);
}

void PieceSelector::listMouseMoved(LabelSelector*, const CPoint& where)
{
    const FSEntry* e = currentEntry();
    if (owner && !(e && e->folder))
        owner->rowMouseMoved(where, 0, 0);
}

void PieceSelector::beforeWheelScroll(LabelSelector*)
{
    if (owner)
        owner->resizeRequest(static_cast<int32_t>(rect.right - widthLeft - rect.left), ownerId);
}

void PieceSelector::mouseMoved(const CPoint& where, CButtonState buttons)
{
    // Moves without a pressed button are dropped, so the owner hears of drags and not of hovering.
    if (!owner || !(buttons & kAllMouseButtons))
        return;
    owner->rowMouseMoved(rowPointToPlacement(where), buttons, ownerId);
}

void PieceSelector::mouseReleased(const CPoint& where, CButtonState buttons)
{
    if (!owner)
        return;
    owner->rowMouseReleased(rowPointToPlacement(where), buttons, ownerId);
}
