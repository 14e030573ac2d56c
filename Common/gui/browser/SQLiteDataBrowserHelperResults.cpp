// The helper's result list: widths, texts, drawing, mouse, sorting, auto-fit
// and keyboard selection.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "gui/browser/BrowserPanelServices.h"
#include "gui/browser/BrowserTheme.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "platform/vstgui/draw/COffscreenContext.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "database/GrooveResultBrowsing.h"
#include "database/MidiEntityInfo.h"
#include "foundation/GrooveNames.h"
#include "foundation/Log.h"
#include "kit/PieceVendor.h"
#include "provider/SQLMidiDataProvider.h"
#include "gui/browser/SQLiteDataBrowserHelper.h"
#include "gui/browser/WebshopPopup.h"

using namespace VSTGUI;

namespace {

// Result column ids with a meaning here.
constexpr int kName = 0, kLibrary = 1, kResolution = 2, kTempo = 3, kIntensity = 4, kIntensity2 = 5;
// These are values of sortId, not positions. A column's position changes when the user moves,
// hides or shows columns, so code that means a certain column compares sortId.
constexpr int kPowerHand = 6, kSign = 7, kBars = 8, kFamily = 11, kInstruments = 12, kWebshop = 13;
constexpr int kFavourite = 21, kPlay = 22, kScore = ResultColumn::kScoreSortId;

// Reads a whole number at the start of the text and ignores what follows it, so " 16 x" gives 16.
// Empty text, text without leading digits and a number too large for int all leave ok false and
// the value 0.
int parseInt(const std::string& text, bool& ok)
{
    int value = 0;
    const char* begin = text.data();
    // std::from_chars doesn't skip white space by itself, so leading blanks are passed over here.
    while (begin < text.data() + text.size() && *begin == ' ')
        ++begin;
    const auto result = std::from_chars(begin, text.data() + text.size(), value);
    ok = result.ec == std::errc() && result.ptr != begin;
    return value;
}

std::string titleCased(const std::string& text)
{
    return capitalizeGrooveName(text, 1);
}

}  // namespace

// Takes a position among the visible columns and gives null off either end. Most methods here rely
// on that null as their range check.
ResultColumn* SQLiteDataBrowserHelper::resultColumn(int32_t column) const
{
    const std::vector<ResultColumn*>& columns = provider->getVisibleResultColumns();
    return column >= 0 && column < static_cast<int32_t>(columns.size()) ? columns[static_cast<size_t>(column)]
                                                                        : nullptr;
}

// The pointer goes into the provider's own vector, so it holds just until the results change.
// After a call that may renew them, ask again instead of keeping it.
const MidiEntityInfo* SQLiteDataBrowserHelper::resultRow(int32_t row) const
{
    const std::vector<MidiEntityInfo>& rows = provider->getResults();
    return row >= 0 && row < static_cast<int32_t>(rows.size()) ? &rows[static_cast<size_t>(row)] : nullptr;
}

// A rhythm search counts as active as long as the provider holds a pattern. The score column's
// text and its sorting depend on this.
bool SQLiteDataBrowserHelper::isKnockseekSearch() const
{
    return provider->getKnockseekPattern() != nullptr;
}

// The row itself isn't looked at: a search is online or local as a whole, so one answer holds for
// all its rows.
bool SQLiteDataBrowserHelper::isOnlineRow(const MidiEntityInfo&) const
{
    return provider->isOnlineSearchActive();
}

// An online search can also list entries whose library is already installed. These count as
// downloaded and are treated like local ones.
bool SQLiteDataBrowserHelper::isNotDownloaded(const MidiEntityInfo& row) const
{
    return isOnlineRow(row) && !row.libraryInstalled;
}

void SQLiteDataBrowserHelper::selectResult(bool load)
{
    provider->selectResult(load);
}

bool SQLiteDataBrowserHelper::isDownloading() const
{
    return provider->isDownloadingOnlineMidi();
}

// True when the database is available and neither of the two user MIDI threads is running.
// openRowMenu hands this on to the context menu together with addInProgress.
bool SQLiteDataBrowserHelper::isDatabaseIdle() const
{
    return provider->isDatabaseAvailable() && !provider->isUserMidiThreadRunning()
           && !provider->isUserMidiRemoveThreadRunning();
}

// The entity id is tried first, so the highlight stays with the entry when sorting moves it to
// another row. The multi-selection holds row numbers and counts just when conveniences() is on.
bool SQLiteDataBrowserHelper::isSelectedRow(int32_t row) const
{
    const MidiEntityInfo* entry = resultRow(row);
    if (entry == nullptr)
        return false;
    // Without the test for an empty id, no selection at all would match an entry that has an empty
    // id itself.
    if (!provider->getSelectedEntityId().empty() && entry->entityId == provider->getSelectedEntityId())
        return true;
    if (conveniences())
    {
        const std::vector<int>& rows = const_cast<SQLMidiDataProvider*>(provider)->getSelectedRows();
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    }
    return false;
}

// Turns a length in beats and a signature into a bar count, or into quarters when it is shorter
// than a bar. "12" with "3/4" gives 12 / 0.75 = 16 quarters, so "4". "2" with "4/4" gives half a
// bar, so "2/4".
std::string SQLiteDataBrowserHelper::barsText(const std::string& lengthText, const std::string& signature)
{
    bool ok = false;
    const int beats = parseInt(lengthText, ok);
    // A length of zero gets the dash as well, the same as one that can't be read.
    if (!ok || beats == 0)
        return "-";
    const size_t slash = signature.find('/');
    if (slash == std::string::npos)
        return "-";
    bool numOk = false, denOk = false;
    const int numerator = parseInt(signature.substr(0, slash), numOk);
    const int denominator = parseInt(signature.substr(slash + 1), denOk);
    // Keeps zero out of both divisions below; a negative part is turned away too.
    if (!numOk || !denOk || numerator <= 0 || denominator <= 0)
        return "-";
    const double quarters = beats / (static_cast<double>(numerator) / denominator);
    const double bars = quarters / 4.0;
    char text[32];
    // The cast cuts off the rest: 18 beats in 4/4 are 4.5 bars and show as "4".
    if (bars >= 1.0)
        std::snprintf(text, sizeof text, "%i", static_cast<int>(bars));
    else
        std::snprintf(text, sizeof text, "%i/%i", static_cast<int>(quarters), 4);
    return text;
}

// The one source of cell texts: drawCell paints them, cellMouseMoved shows them as tooltip and
// headerDoubleClick measures them. A change here reaches all three.
std::string SQLiteDataBrowserHelper::resultCellText(int32_t column, int32_t row)
{
    const ResultColumn* header = resultColumn(column);
    const MidiEntityInfo* entry = resultRow(row);
    if (header == nullptr || entry == nullptr || !provider->isDatabaseAvailable())
        return {};
    // The opposite of isNotDownloaded. Names of entries that aren't installed are shown as they
    // came, the others are title-cased.
    const bool local = !isOnlineRow(*entry) || entry->libraryInstalled;
    switch (header->sortId)
    {
    case kName:
    {
        if (!local)
            return entry->name;
        std::string name = entry->name;
        // Works on a copy, so the entry keeps its '#' characters. The slashes are put in before
        // the title casing, which then sees the text as it will be shown.
        std::replace(name.begin(), name.end(), '#', '/');
        return titleCased(name);
    }
    case kLibrary:
        // The formatted name is preferred, with the plain library name as fallback when it is
        // empty.
        return entry->libraryFormattedName.empty() ? entry->libraryName : entry->libraryFormattedName;
    case kResolution:
        return entry->resolutionName;
    case kTempo:
        return entry->tempo;
    case kPowerHand:
        return entry->powerHandName;
    case kSign:
        return entry->timeSigName;
    case kInstruments:
        return entry->kitCount;
    case kFamily:
        return local ? titleCased(entry->headerName) : entry->headerName;
    case kBars:
        return barsText(entry->length, entry->timeSigName);
    case kScore:
    {
        // Scores mean something during a rhythm search; a value of -1 or less shows the dash even
        // then.
        if (!isKnockseekSearch() || entry->matchScore <= -1.0f)
            return "-";
        char text[32];
        // No decimals and at least two places: 87.6 becomes "88 %", and 5 becomes " 5 %" with a
        // leading blank.
        std::snprintf(text, sizeof text, "%2.f %%", static_cast<double>(entry->matchScore));
        return text;
    }
    // Columns shown as pictures end here with an empty text. drawSpecialCell paints those.
    default:
        return {};
    }
}

int32_t SQLiteDataBrowserHelper::getRowCount(FadrelDataBrowser*)
{
    // After a failure the list counts as empty, whatever results the provider still holds.
    if (provider->hasDatabaseFailed())
        return 0;
    return static_cast<int32_t>(provider->getResults().size());
}

int32_t SQLiteDataBrowserHelper::getColumnCount(FadrelDataBrowser*)
{
    return static_cast<int32_t>(provider->getVisibleResultColumns().size());
}

int32_t SQLiteDataBrowserHelper::getFixedColumnCount(FadrelDataBrowser*)
{
    return provider->getFixedResultColumnCount();
}

bool SQLiteDataBrowserHelper::getColumnWidthRange(int32_t column, int& minimum, int& maximum, FadrelDataBrowser*)
{
    if (resultColumn(column) == nullptr)
        return false;
    if (column < 2)
    {
        // Equal limits pin the two icon columns to one width.
        minimum = maximum = kFixedResultWidth;
        return true;
    }
    minimum = kMinResultWidth;
    maximum = browser != nullptr ? browser->getPanelWidth() : kMinResultWidth;
    return true;
}

// Gives the stored width, except that the last column is stretched when the columns together don't
// fill the holder. The stretch is worked out on each call and isn't stored, so it follows the
// holder's size.
int SQLiteDataBrowserHelper::getColumnWidth(int32_t column, FadrelDataBrowser*)
{
    const ResultColumn* header = resultColumn(column);
    if (header == nullptr)
        return 0;
    // The typed null names the FadrelDataBrowser form of the method, which doesn't read its
    // argument. The same cast is used further down.
    const int count = getColumnCount(static_cast<FadrelDataBrowser*>(nullptr));
    if (column != count - 1 || browser == nullptr)
        return header->width;
    int total = 0;
    for (const ResultColumn* c : provider->getVisibleResultColumns())
        total += c->width;
    const int holderWidth = browser->getResultHolderWidth();
    // With stored widths of 500 in all, 80 of them in the last column, and a holder of 600, 510 is
    // below 602 and the last column becomes 600 + 80 - 510 + 2 = 172. The columns then span 592,
    // which is 8 less than the holder.
    if (total + 10 < holderWidth + 2)
        return holderWidth + header->width - (total + 10) + 2;
    return header->width;
}

void SQLiteDataBrowserHelper::setColumnWidth(int32_t column, int width, FadrelDataBrowser*)
{
    provider->setResultColumnWidth(column, width);
}

void SQLiteDataBrowserHelper::getSeparator(int& width, CColor& colour, FadrelDataBrowser*)
{
    width = 0;
    colour = browsertheme::kListBackground;
}

// Adds up getColumnWidth and not the stored widths, so the stretched last column is included.
int SQLiteDataBrowserHelper::sumOfColumnWidths(FadrelDataBrowser* view)
{
    int sum = 0;
    for (int32_t i = 0; i < getColumnCount(view); ++i)
        sum += getColumnWidth(i, view);
    return sum;
}

// Paints from back to front: background, divider, sort arrow, icon, title. The title's right edge
// is moved in for the arrow, so the two don't overlap.
void SQLiteDataBrowserHelper::drawHeaderCell(CDrawContext* context, const CRect& rect, int32_t column,
                                             FadrelDataBrowser*)
{
    const ResultColumn* header = resultColumn(column);
    if (header == nullptr || !provider->isDatabaseAvailable())
        return;
    // The web-shop column keeps its own background, whatever its sorted flag says.
    CBitmap* background = header->sortId == kWebshop ? image.headerWebshop
                          : header->sorted           ? image.headerSelected
                                                     : image.headerBackground;
    drawBitmapTiled(background, context, rect);
    // Column 0 has no divider. The others get it at about half opacity, flush with their right
    // edge.
    if (column >= 1 && image.divider->getWidth() > 0)
        image.divider->draw(context, CRect(rect.right - image.divider->getWidth(), rect.top, rect.right, rect.bottom),
                            CPoint(), 128.f / 255.f);
    int titleRight = rect.right - 5;
    if (header->sorted)
    {
        // Direction 1 is descending and 0 ascending, as sortBy sets them.
        CBitmap* arrow = header->direction == 1 ? image.sortDown : image.sortUp;
        const int left = rect.right - arrow->getWidth() - 5;
        arrow->draw(context, CRect(left, rect.top + 8, left + arrow->getWidth(), rect.top + 8 + arrow->getHeight()));
        titleRight -= arrow->getWidth();
    }
    if (header->sortId == kFavourite)
    {
        // The star picture holds two frames, one above the other. The lower one is shown while the
        // list is limited to favourites.
        const int frameHeight = image.star->getHeight() / 2;
        const int frame = provider->isFavoritesOnly() ? 1 : 0;
        image.star->draw(context, CRect(rect.left + 1, rect.top - 1, rect.left + 1 + image.star->getWidth(),
                                        rect.top - 1 + frameHeight),
                         CPoint(0, frame * frameHeight));
    }
    else if (header->sortId == kWebshop)
    {
        const int frameHeight = image.webshop->getHeight() / 2;
        // The filter shows as on when its flag is set and the search is really online.
        // headerMouseDown toggles by the same pair of conditions, so icon and click agree.
        const bool filterOn = services != nullptr && services->isWebshopFilter();
        const int frame = filterOn && provider->isOnlineSearchActive() ? 1 : 0;
        image.webshop->draw(context, CRect(rect.left + 6, rect.top + 2, rect.left + 6 + image.webshop->getWidth(),
                                           rect.top + 2 + frameHeight),
                            CPoint(0, frame * frameHeight));
    }
    drawHeaderTitle(context, CRect(rect.left + 3, rect.top, titleRight, rect.bottom), titleCased(header->title),
                    header->sorted ? browsertheme::kSortedTitle : browsertheme::kTitle);
}

// The highlight bar is put together cell by cell: the first column draws its start, the last its
// end and the others the middle. For a row that is both selected and hovered the selected pictures
// are used.
void SQLiteDataBrowserHelper::drawRowBackground(CDrawContext* context, const CRect& rect, int32_t column,
                                                bool selected)
{
    const int32_t last = getColumnCount(static_cast<FadrelDataBrowser*>(nullptr)) - 1;
    CBitmap* start = selected ? (provider->isOnlineSearchActive() ? image.selectedStartOnline
                                                                   : image.selectedStartOffline)
                              : image.hoverStart;
    CBitmap* middle = selected ? image.selectedMiddle : image.hoverMiddle;
    CBitmap* end = selected ? image.selectedEnd : image.hoverEnd;
    if (column == 0)
        drawBitmapNinePart(start, context, rect, startPiece);
    else if (column == last)
        drawBitmapNinePart(end, context, CRect(rect.left, rect.top, rect.right - 1, rect.bottom), endPiece);
    else
        drawBitmapNinePart(middle, context, rect, middlePiece);
}

// Runs for each cell of row 0, but the message may appear once. Each call therefore finds the
// column that covers kMessageX, and the other cells draw nothing.
void SQLiteDataBrowserHelper::drawResultMessage(CDrawContext* context, const CRect& rect, int32_t column)
{
    int cumulative = 0;
    int32_t messageColumn = -1;
    for (int32_t i = 0; i < getColumnCount(static_cast<FadrelDataBrowser*>(nullptr)); ++i)
    {
        const int before = cumulative;
        cumulative += getColumnWidth(i, static_cast<FadrelDataBrowser*>(nullptr));
        // The left edge belongs to the column and the right edge doesn't, so a kMessageX exactly
        // on a border picks the column to its right.
        if (cumulative > kMessageX && before <= kMessageX)
        {
            messageColumn = i;
            break;
        }
    }
    if (column != messageColumn)
        return;
    const std::vector<MidiLibraryInfo>& libraries = provider->getLibraryRows();
    const bool noDatabase = libraries.size() == 1 && libraries[0].id == SQLMidiDataProvider::kPlaceholderLibraryId;
    // The order matters: a missing database is reported even while a search is marked as running.
    const char* message = noDatabase              ? "No database has been installed. Contact support for help."
                          : provider->isSearching() ? "Searching..."
                                                    : "No results found.";
    // From the left edge of column 2 on.
    int left = rect.left;
    // For a message in column 4 the widths of columns 3 and 2 are taken off. In column 2 or
    // before, the loop doesn't run and the cell's own left edge is used.
    for (int32_t i = column; i > 2; --i)
        left -= getColumnWidth(i - 1, static_cast<FadrelDataBrowser*>(nullptr));
    context->setFont(browsertheme::cellFont());
    context->setFontColor(browsertheme::kText);
    // The rectangle reaches 400 beyond this cell, as the text is usually wider than one column.
    context->drawString(message, CRect(left, rect.top, rect.right + 400, rect.bottom), kLeftText);
}

// Clears the cell, then paints highlight, text and picture on top of each other. Without a usable
// entry it hands over to drawResultMessage instead.
void SQLiteDataBrowserHelper::drawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column,
                                       FadrelDataBrowser*)
{
    if (row < 0 || column < 0 || !provider->isDatabaseAvailable())
        return;
    context->setFillColor(browsertheme::kListBackground);
    context->fillRect(rect);
    const ResultColumn* header = resultColumn(column);
    const MidiEntityInfo* entry = resultRow(row);
    const std::vector<MidiLibraryInfo>& libraries = provider->getLibraryRows();
    // A single library row with the placeholder id stands for no database, the same test as in
    // drawResultMessage.
    const bool badId = libraries.size() == 1 && libraries[0].id == SQLMidiDataProvider::kPlaceholderLibraryId;
    if (header == nullptr || entry == nullptr || badId || provider->hasDatabaseFailed())
    {
        // Row 0 stands in for the whole empty list; the other rows just keep the cleared
        // background.
        if (row == 0 && header != nullptr)
            drawResultMessage(context, rect, column);
        return;
    }
    const bool selected = isSelectedRow(row);
    const bool hovered = row == resultHoverRow;
    if (selected || hovered)
        drawRowBackground(context, rect, column, selected);

    // The third column of a selected web-shop row tells about its download.
    if (selected && column == 3 && isNotDownloaded(*entry))
    {
        // While nothing is being downloaded the note stays null and the cell goes on to its normal
        // text.
        const char* note = isDownloading() ? "Downloading..." : nullptr;
        if (note != nullptr)
        {
            drawStringFitted(context, note, CRect(rect.left + 3, rect.top, rect.right - 3, rect.bottom), kLeftText,
                             browsertheme::cellFont(), nullptr, browsertheme::kSelectedText);
            return;
        }
    }
    std::string text = resultCellText(column, row);
    // The star is added here and not in resultCellText, so it shows up neither in the tooltip nor
    // in the measured column width.
    if (selected && header->sortId == kName && services != nullptr && services->isPreviewModified())
        text = "* " + text;
    CColor colour = selected ? browsertheme::kSelectedText : browsertheme::kText;
    // Set after the selection colour, so an entry that isn't downloaded stays dimmed even when
    // selected.
    if (isNotDownloaded(*entry))
        colour = browsertheme::kDimmedText;
    if (header->sortId == kPowerHand && services != nullptr)
    {
        const PieceVendor* kit = services->getPieceVendor();
        // Dims the power hand when the current kit has no piece of that name. With no kit at hand
        // there is nothing to compare, and the colour stays.
        if (kit != nullptr && kit->findPieceByName(entry->powerHandName) == nullptr)
            colour = browsertheme::kDimmedText;
    }
    if (!text.empty())
        drawStringFitted(context, text.c_str(), CRect(rect.left + 3, rect.top, rect.right - 3, rect.bottom),
                         kLeftText, browsertheme::cellFont(), nullptr, colour);
    // Called for cells with an empty text too, because the picture columns have none.
    drawSpecialCell(context, rect, row, column, selected);
}

// Adds the pictures that go by column id, then, on the selected row, the drop-down arrow and the
// play position. It uses column and entry unchecked, so it may be called just after drawCell has
// found both.
void SQLiteDataBrowserHelper::drawSpecialCell(CDrawContext* context, const CRect& rect, int32_t row,
                                              int32_t column, bool selected)
{
    const ResultColumn* header = resultColumn(column);
    const MidiEntityInfo& entry = *resultRow(row);
    const bool underMouse = row == resultHoverRow && column == resultHoverColumn;
    // The picture is a vertical strip of equal frames, and the offset picks one. With frames 20
    // high, frame 1 starts at 20.
    auto centred = [&](CBitmap* picture, int frameHeight, int frame) {
        const int left = rect.left + (rect.getWidth() - picture->getWidth()) / 2;
        const int top = rect.top + (rect.getHeight() - frameHeight) / 2;
        picture->draw(context, CRect(left, top, left + picture->getWidth(), top + frameHeight),
                      CPoint(0, frame * frameHeight));
    };
    switch (header->sortId)
    {
    case kIntensity:
    {
        // With the original tempo previewed the second intensity value is shown. sortBy switches
        // to kIntensity2 under the same condition, so bars and order match. The clamp keeps the
        // fill inside its frame.
        const double fraction = std::clamp(
            services != nullptr && services->isOriginalTempoPreview() ? entry.normalizedIntensity2
                                                                      : entry.normalizedIntensity,
            0.0, 1.0);
        CBitmap* frameImage = selected ? image.intensityStrokeInverted : image.intensityStroke;
        CBitmap* fill = selected ? image.intensityInverted : image.intensity;
        const int top = rect.top + (rect.getHeight() - frameImage->getHeight()) / 2;
        const CRect bar(rect.left + 8, top, rect.right - 3, top + frameImage->getHeight());
        drawBitmapNinePart(frameImage, context, bar, NinePartMargins {3, 0, 3, 0});
        CRect filled = bar;
        // A cell 100 wide has a bar of 89, and a fraction of 0.5 fills round(44.5) = 45 pixels. A
        // fraction of 0 leaves an empty rectangle, which isn't drawn.
        filled.right = bar.left + static_cast<int>(std::lround(bar.getWidth() * fraction));
        if (!filled.isEmpty())
            drawBitmapNinePart(fill, context, filled, NinePartMargins {3, 0, 3, 0});
        break;
    }
    case kPlay:
        // A local entry without its file gets the missing-file picture. An online one keeps the
        // play button, since clicking it selects the entry for loading.
        if (!isOnlineRow(entry) && !entry.fileAvailable)
            centred(image.missingFile, image.missingFile->getHeight(), 0);
        else
            centred(image.play, image.play->getHeight() / 3, underMouse ? 1 : 0);
        break;
    case kFavourite:
    {
        // The hover picture goes before the state, so under the mouse a favourite and a
        // non-favourite look alike.
        CBitmap* star = underMouse ? image.starHover : entry.favorite == "1" ? image.starFilled : image.starEmpty;
        centred(star, star->getHeight(), 0);
        break;
    }
    case kWebshop:
        if (provider->isOnlineSearchActive() && isNotDownloaded(entry))
        {
            CBitmap* buy = underMouse ? image.buyHover : image.buy;
            centred(buy, buy->getHeight(), 0);
        }
        break;
    default:
        break;
    }
    // What follows belongs to the selected row: the arrow in its last column and the play position
    // in its name cell.
    if (!selected)
        return;
    if (column == getColumnCount(static_cast<FadrelDataBrowser*>(nullptr)) - 1)
    {
        const int frameHeight = image.dropDownArrow->getHeight() / 3;
        const int left = rect.right - 3 - image.dropDownArrow->getWidth();
        const int top = rect.top + (rect.getHeight() - frameHeight) / 2;
        image.dropDownArrow->draw(context, CRect(left, top, rect.right - 3, top + frameHeight),
                                  CPoint(0, arrowHovered ? frameHeight : 0));
    }
    if (header->sortId == kName && services != nullptr && services->isPreviewPlaying())
    {
        // The strip has the height that seekInSelectedRow accepts presses in, so what is seen is
        // also what can be clicked.
        const CRect strip(rect.left, rect.bottom - kSeekStripHeight, rect.right, rect.bottom);
        drawBitmapTiled(image.loopMarkerBackground, context, strip);
        const double position = std::clamp(services->getPreviewPlayPosition(), 0.0, 1.0);
        const int x = strip.left + static_cast<int>(position * strip.getWidth());
        image.loopMarker->draw(context, CRect(x, strip.top, x + image.loopMarker->getWidth(), strip.bottom));
    }
}

void SQLiteDataBrowserHelper::invalidResultCell(FadrelDataBrowser* view, int32_t row, int32_t column)
{
    // A hover row or column of -1 means no cell, and nothing is repainted.
    if (view != nullptr && row >= 0 && column >= 0)
        view->invalidRect(view->getCellRect(row, column));
}

// Keeps the provider's row, its entity id and the view's row in step, but loads nothing; callers
// follow with selectResult where needed. The provider comes first, so a selectionChanged set off
// by the view finds the row already known and returns.
void SQLiteDataBrowserHelper::selectRow(int32_t row, FadrelDataBrowser* view)
{
    provider->setSelectedRow(row);
    const MidiEntityInfo* entry = resultRow(row);
    provider->setSelectedEntityId(entry != nullptr ? entry->entityId : std::string());
    if (view != nullptr)
        view->setSelectedRow(row, true);
}

// Acts while a preview plays and the press lies in the bottom strip of the selected row's name
// cell. Any other press leaves the position as it is, so callers needn't check first.
void SQLiteDataBrowserHelper::seekInSelectedRow(const CPoint& where, int32_t row, int32_t column,
                                                FadrelDataBrowser* view)
{
    if (services == nullptr || !services->isPreviewPlaying() || row != provider->getSelectedRow() || view == nullptr)
        return;
    const double loopLength = services->getPreviewLoopLength();
    // The name follows the fixed columns.
    const int32_t nameColumn = provider->getFixedResultColumnCount();
    if (loopLength <= 0.0 || column != nameColumn)
        return;
    const CRect cell = view->getCellRect(row, column);
    if (where.y < cell.bottom - kSeekStripHeight || where.y > cell.bottom || cell.getWidth() <= 0)
        return;
    // A press 50 pixels into a cell 200 wide gives 0.25; with a loop length of 16 the position
    // becomes 4.
    const double fraction = static_cast<double>(where.x - cell.left) / cell.getWidth();
    services->setPreviewPlayPosition(loopLength * fraction);
}

// The arrow is drawn in the last column of a selected row, so a press anywhere else is turned down
// at once.
bool SQLiteDataBrowserHelper::isOnDropDownArrow(const CPoint& where, int32_t row, int32_t column,
                                                FadrelDataBrowser* view) const
{
    if (view == nullptr || !isSelectedRow(row) || column != static_cast<int32_t>(provider->getVisibleResultColumns().size()) - 1)
        return false;
    const CRect cell = view->getCellRect(row, column);
    // The arrow's width and 6 pixels more, before the 5-pixel right margin.
    const int arrowLeft = cell.right - 5 - image.dropDownArrow->getWidth() - 6;
    // With the cell's right edge at 300 and an arrow 10 wide, x from 279 to 295 counts.
    // cellMouseMoved uses the same left edge for the hover picture.
    return where.x >= arrowLeft && where.x <= cell.right - 5;
}

void SQLiteDataBrowserHelper::openRowMenu(const CPoint& where, int32_t row, FadrelDataBrowser* view)
{
    // Has to be read before selectRow, which overwrites the provider's row.
    const bool changed = row != provider->getSelectedRow();
    selectRow(row, nullptr);
    std::vector<int>& multi = provider->getSelectedRows();
    // A selection of two or more rows is left alone, so opening the menu doesn't undo it. Anything
    // smaller becomes this one row.
    if (conveniences() && multi.size() < 2)
        provider->setMultiSelection({row});
    // Loading is needed when the row changed under a running preview or download, which would
    // otherwise go on for the old row.
    if (changed && ((services != nullptr && services->isPreviewPlaying()) || isDownloading()))
        selectResult(true);
    if (view != nullptr)
        view->setSelectedRow(row, false);
    if (browser != nullptr)
    {
        if (VSTGUI::CViewContainer* holder = browser->getResultHolder())
            holder->invalid();
        // where is in the list's own space; the menu opens at the pointer, in the frame's.
        CPoint at = where;
        if (view != nullptr)
            view->localToFrame(at);
        browser->popupResultContextMenu(resultRow(row)->fileAvailable, isDatabaseIdle() && !addInProgress,
                                        conveniences(), at);
    }
    provider->setStateSelection(provider->getSelectedEntityId());
}

void SQLiteDataBrowserHelper::clickPlayCell(int32_t row, FadrelDataBrowser* view)
{
    // Both values are taken before selectRow and selectResult, which change the selection and may
    // change the row's state.
    const bool wasSelected = row == provider->getSelectedRow();
    const bool notDownloaded = isNotDownloaded(*resultRow(row));
    selectRow(row, nullptr);
    if (conveniences())
        provider->setMultiSelection({row});
    // A second click on the row that is playing stops it. A click on another row goes to the
    // branch below and starts that one.
    if (wasSelected && services != nullptr && services->isPreviewPlaying())
    {
        services->stopPreview();
    }
    else
    {
        // Selecting stops another row's download; this row's own goes on.
        if (!(wasSelected && isDownloading()))
            selectResult(true);
        // An entry that isn't downloaded yet has nothing to play; for it the click ends with the
        // selection.
        if (!notDownloaded && services != nullptr)
            services->startPreview(1);
    }
    provider->setStateSelection(provider->getSelectedEntityId());
    if (view != nullptr)
        view->setSelectedRow(row, true);
}

void SQLiteDataBrowserHelper::clickWebshopCell(int32_t row, int32_t column, FadrelDataBrowser* view)
{
    const bool notDownloaded = isNotDownloaded(*resultRow(row));
    const bool online = provider->isOnlineSearchActive();
    selectRow(row, nullptr);
    WebshopPopup* popup = browser != nullptr ? browser->getWebshopPopup() : nullptr;
    // Another click on the row whose popup is already open doesn't place and fill the popup again.
    if (online && notDownloaded && popup != nullptr && !(popup->isShown() && popup->getRow() == row))
    {
        CRect place = popup->getViewSize();
        place.moveTo(33, view != nullptr ? view->getCellRect(row, column).top : 0);
        popup->setViewSize(place, false);
        popup->setVisible(true);
        popup->setShown(true);
        popup->showForRow(row);
    }
    const bool preview = services != nullptr && services->isPreviewPlaying();
    // For an entry still to be downloaded, with no preview and no download running, the click ends
    // at the popup and nothing is loaded. In the other cases the row is loaded as usual.
    if (!(online && notDownloaded && !preview && !isDownloading()))
        selectResult(true);
}

void SQLiteDataBrowserHelper::toggleFavourite(int32_t row, int32_t column, FadrelDataBrowser* view)
{
    MidiEntityInfo* shown = provider->getResultRow(row);
    // The flag is text. Anything other than "1", an empty value included, counts as off and turns
    // into "1".
    const std::string value = shown->favorite == "1" ? "0" : "1";
    GrooveResultBrowsing* user = provider->getUserResultBrowsing();
    if (user != nullptr)
        user->setFavoriteByFile(shown->path, shown->fileName, value);
    GrooveResultBrowsing* active = provider->getActiveResultBrowsing();
    // The active result set can be the user's own. The comparison keeps it from being written
    // twice.
    if (active != nullptr && active != user)
        active->setFavoriteByFile(shown->path, shown->fileName, value);
    // The row in memory is changed as well, so the repaint shows the new star without another
    // query.
    shown->favorite = value;
    invalidResultCell(view, row, column);
}

// Works on a copy and hands it back whole. Shift selects a range, Control adds or removes one row,
// and a plain press leaves just the pressed row.
void SQLiteDataBrowserHelper::updateMultiSelection(CButtonState buttons, int32_t row)
{
    std::vector<int> rows = provider->getSelectedRows();
    if (buttons & kShift)
    {
        // The range starts at the last row in the list. With {2, 5} and Shift on 8 it becomes 5 to
        // 8. Shift on 3 then starts from 8 and gives 3 to 8.
        const int from = rows.empty() ? provider->getSelectedRow() : rows.back();
        rows.clear();
        // With no earlier row, from is -1 and the range shrinks to the pressed row instead of
        // starting at -1.
        for (int i = std::min(from < 0 ? row : from, row); i <= std::max(from, row); ++i)
            rows.push_back(i);
    }
    else if (buttons & kControl)
    {
        const auto found = std::find(rows.begin(), rows.end(), row);
        if (found != rows.end())
            rows.erase(found);
        else
            rows.push_back(row);
    }
    else
    {
        rows.assign(1, row);
    }
    provider->setMultiSelection(rows);
}

// Sorts a press out in a fixed order: empty space, row menu, double click, then the cell by column
// id. Presses that come past the first two also decide what a following drag carries.
CMouseEventResult SQLiteDataBrowserHelper::cellMouseDown(const CPoint& where, const CButtonState& buttons,
                                                         int32_t row, int32_t column, FadrelDataBrowser* view)
{
    const int32_t rows = getRowCount(view);
    const ResultColumn* header = resultColumn(column);
    if (rows == 0 || header == nullptr || row < 0)
        return kMouseEventHandled;
    if (row >= rows)
    {
        // Below the last row: the last row is chosen.
        const bool changed = provider->getResults().back().entityId != provider->getSelectedEntityId();
        // changed is worked out one step earlier because this call replaces the selected id it
        // compares with.
        selectRow(rows - 1, view);
        if (changed)
            selectResult(true);
        return kMouseEventHandled;
    }
    if (isRightClick(buttons) || ((buttons & kLButton) && isOnDropDownArrow(where, row, column, view)))
    {
        openRowMenu(where, row, view);
        return kMouseEventHandled;
    }
    const MidiEntityInfo& entry = *resultRow(row);
    const bool preview = services != nullptr && services->isPreviewPlaying();
    const bool onlineOnly = provider->isOnlineSearchActive() && isNotDownloaded(entry);
    // In VSTGUI a double click has the left button's bit set too, so it must be tested before the
    // plain press.
    if (buttons & kDoubleClick)
    {
        if (onlineOnly)
            selectResult(true);   // the download
        else if (services != nullptr)
            services->startPreview(256);
    }
    else if (buttons & kLButton)
    {
        if (header->sortId == kPlay)
            clickPlayCell(row, view);
        else if (header->sortId == kWebshop)
            clickWebshopCell(row, column, view);
        else if (header->sortId == kFavourite)
            toggleFavourite(row, column, view);
        else if (row == provider->getSelectedRow() && !conveniences() && preview)
            seekInSelectedRow(where, row, column, view);
        else
        {
            // Must run before selectRow, because a Shift range may start at the row that was
            // selected until now.
            if (conveniences())
                updateMultiSelection(buttons, row);
            // Also before selectRow: seeking requires the row to be selected already, so the first
            // press on a new row selects it and doesn't move the play position.
            seekInSelectedRow(where, row, column, view);
            selectRow(row, view);
            // The load flag is set just while a preview plays. Otherwise the row is selected
            // without it.
            selectResult(preview);
        }
    }
    // What a drag from this press carries.
    const MidiEntityInfo& pressed = *resultRow(row);
    // The row is fetched again since the click may have changed it. Exactly one of the three flags
    // ends up set: a file at hand, an entry still to be downloaded, or neither.
    dragGroove = pressed.fileAvailable;
    dragOnline = !dragGroove && provider->isOnlineSearchActive() && isNotDownloaded(pressed);
    dragMissing = !dragGroove && !dragOnline;
    if (view != nullptr)
        view->invalid();
    return kMouseEventHandled;
}

CMouseEventResult SQLiteDataBrowserHelper::cellMouseMoved(const CPoint& where, const CButtonState& buttons,
                                                          int32_t row, int32_t column, FadrelDataBrowser* view)
{
    // Tooltip and repaint are handled when the pointer enters another cell, not on each move. The
    // old cell is repainted before its position is overwritten.
    if (row != resultHoverRow || column != resultHoverColumn)
    {
        invalidResultCell(view, resultHoverRow, resultHoverColumn);
        resultHoverRow = row;
        resultHoverColumn = column;
        invalidResultCell(view, row, column);
        tooltipText = resultCellText(column, row);
        if (view != nullptr)
            view->setTooltipText(tooltipText);
    }
    // These drags have no file to hand over, so a symbol follows the pointer and the rest of the
    // method is skipped.
    if (dragOnline || dragMissing)
    {
        if (browser != nullptr)
            browser->moveDragSymbol(dragOnline, where);
        return kMouseEventHandled;
    }
    if (row >= 0 && row == provider->getSelectedRow() && view != nullptr)
    {
        const int32_t last = getColumnCount(view) - 1;
        const CRect cell = view->getCellRect(row, last);
        const bool over = column == last && where.x >= cell.right - 5 - image.dropDownArrow->getWidth() - 6;
        // Repaints when the arrow's state flips, which avoids a repaint for each move across the
        // last column.
        if (over != arrowHovered)
        {
            arrowHovered = over;
            invalidResultCell(view, row, last);
        }
    }
    // A loop length of 0 means there is nothing to drag yet, and the move is ignored.
    if (dragGroove && services != nullptr && services->getPreviewLoopLength() > 0.0)
        services->dragMove(where, buttons);
    return kMouseEventHandled;
}

CMouseEventResult SQLiteDataBrowserHelper::cellMouseUp(const CPoint& where, const CButtonState& buttons, int32_t,
                                                       int32_t, FadrelDataBrowser*)
{
    if (services != nullptr)
        services->dragDrop(where, buttons);
    // Cleared on each release, as a flag left set would turn the next plain move into a drag.
    dragGroove = dragOnline = dragMissing = false;
    return kMouseEventHandled;
}

CMouseEventResult SQLiteDataBrowserHelper::headerMouseDown(const CPoint& where, const CButtonState& buttons,
                                                           int32_t column, FadrelDataBrowser* view)
{
    // Stored for left and right presses alike; onResultColumnsMenuChoice uses it later as the
    // place for a newly shown column.
    resultInsertPosition = column;
    if (isRightClick(buttons))
    {
        // where is in the list's inner space; the menu opens at the pointer, in the frame's.
        CPoint at = where;
        if (view != nullptr)
        {
            at.offset(view->getViewSize().left, view->getViewSize().top);
            view->localToFrame(at);
        }
        popUpResultColumnsMenu(at);
        return kMouseEventHandled;
    }
    const ResultColumn* header = resultColumn(column);
    // Sorting isn't done here. A press on an ordinary header is reported as not handled, and
    // headerMouseUp sorts on release.
    if (header == nullptr || !(buttons & kLButton))
        return kMouseEventNotHandled;
    if (header->sortId == kFavourite)
        provider->setFavoritesOnly(!provider->isFavoritesOnly());
    else if (header->sortId == kWebshop)
        {
        // On counts as on while the search is online. If the flag is set but the search is local,
        // the click sets it again instead of clearing it.
        if (services != nullptr)
            services->setWebshopFilter(!(services->isWebshopFilter() && provider->isOnlineSearchActive()));
    }
    else
        return kMouseEventNotHandled;
    // The running result set is marked stale before the new query is asked for, since its rows no
    // longer fit the filter.
    if (GrooveResultBrowsing* active = provider->getActiveResultBrowsing())
        active->markSearchStale();
    provider->resetResultsAndRequery(true);
    return kMouseEventHandled;
}

// Steps the clicked column through its three states, clears the others and passes the order on.
// Three clicks on the tempo header give id 3 with direction 0, id 3 with direction 1, then kScore
// with direction 0. The column must exist; headerMouseUp checks that.
void SQLiteDataBrowserHelper::sortBy(int32_t column)
{
    const std::vector<ResultColumn*>& columns = provider->getVisibleResultColumns();
    ResultColumn* clicked = resultColumn(column);
    // unsorted -> ascending -> descending -> unsorted
    if (!clicked->sorted)
    {
        clicked->sorted = true;
        clicked->direction = 0;
    }
    else if (clicked->direction == 0)
    {
        clicked->direction = 1;
    }
    else
    {
        clicked->sorted = false;
        clicked->direction = 0;
    }
    // At most one column stays sorted, so the header shows a single arrow.
    for (ResultColumn* other : columns)
        if (other != clicked)
            other->sorted = false;

    int sortId = clicked->sortId;
    int direction = clicked->direction;
    // The score order is reset first and set again below if the score column is the sorted one, so
    // it can't linger when another column takes over.
    provider->setScoreOrder(false, true);
    if (!clicked->sorted)
    {
        sortId = kScore;
        direction = 0;
    }
    else if (sortId == kScore)
    {
        provider->setScoreOrder(true, direction == 1);
    }
    else if (sortId == kIntensity && services != nullptr && services->isOriginalTempoPreview())
    {
        // Changes the id that is sent, not the column: the arrow stays on the intensity header
        // while the second value is sorted.
        sortId = kIntensity2;
    }
    GrooveResultBrowsing* user = provider->getUserResultBrowsing();
    GrooveResultBrowsing* active = provider->getActiveResultBrowsing();
    // Both result sets get the order, so it still holds when the other one becomes active. One
    // that serves as both is told once.
    if (user != nullptr)
        user->setSortOrder(sortId, direction);
    if (active != nullptr && active != user)
        active->setSortOrder(sortId, direction);
    provider->saveSortOrderAndRefresh();
    provider->refreshResults(false);
}

CMouseEventResult SQLiteDataBrowserHelper::headerMouseUp(const CPoint&, const CButtonState& buttons, int32_t column,
                                                         FadrelDataBrowser* view)
{
    const ResultColumn* header = resultColumn(column);
    // The icon columns have no order of their own; headerMouseDown handles presses on two of them
    // as filters.
    if (header == nullptr || !(buttons & kLButton) || header->sortId == kPlay || header->sortId == kWebshop
        || header->sortId == kFavourite)
        return kMouseEventNotHandled;
    if (header->sortId == kScore && !isKnockseekSearch())
        return kMouseEventNotHandled;
    // A search still running would go on with the old order, so it is stopped before sortBy
    // changes it.
    if (GrooveResultBrowsing* active = provider->getActiveResultBrowsing())
        active->stopSearch();
    sortBy(column);
    if (view != nullptr && view->getHeader() != nullptr)
        view->getHeader()->invalid();
    return kMouseEventHandled;
}

// Fits the column to its widest text, title included, and returns 1 in each case. It goes through
// all results, not just the visible rows, and stops early once a text passes kAutoFitLimit.
int32_t SQLiteDataBrowserHelper::headerDoubleClick(int32_t column, FadrelDataBrowser* view)
{
    ResultColumn* header = resultColumn(column);
    const int32_t rows = static_cast<int32_t>(provider->getResults().size());
    if (header == nullptr || !provider->isDatabaseAvailable() || rows == 0)
        return 1;
    const int id = header->sortId;
    if (id == kFavourite || id == kPlay || id == 23 || id == kScore)
        return 1;
    if (id == kIntensity)
    {
        // Intensity is drawn as a bar and has no text to measure, so it goes back to its initial
        // width.
        header->width = header->initialWidth;
    }
    else
    {
        // Nothing is painted into this small context; it serves to measure text outside a draw
        // call.
        COffscreenContext measure(8, 8);
        measure.setFont(browsertheme::headerFont());
        // Room for the sort arrow is included even if the column isn't sorted, so sorting later
        // doesn't cut the title.
        const int titleWidth = measure.getStringWidth(titleCased(header->title)) + image.sortUp->getWidth() + 15;
        static constexpr int kTextColumns[] = {0, 1, 3, 6, 7, 8, 9, 10, 11, 12};
        const bool textColumn = std::find(std::begin(kTextColumns), std::end(kTextColumns), id) != std::end(kTextColumns);
        if (textColumn)
        {
            measure.setFont(browsertheme::cellFont());
            int width = titleWidth;
            for (int32_t row = 0; row < rows; ++row)
            {
                const int textWidth = measure.getStringWidth(resultCellText(column, row));
                if (textWidth > kAutoFitLimit)
                {
                    width = kAutoFitCap;
                    break;
                }
                // Starting from the title's width, a title of 65 and a longest text of 80 give
                // max(65, 89) = 89.
                width = std::max(width, textWidth + 9);
            }
            header->width = width;
        }
        else
        {
            header->width = std::max(titleWidth, header->width + 3);
        }
    }
    // The width was written straight to the column, so the view has to be told to lay itself out
    // again.
    if (view != nullptr)
        view->layout(true);
    return 1;
}

// Carries a selection made in the view, such as by keyboard, over to the provider. It is the
// reverse of selectRow, which starts from the provider.
void SQLiteDataBrowserHelper::selectionChanged(FadrelDataBrowser* view)
{
    if (view == nullptr)
        return;
    const int32_t current = view->getSelectedRow();
    // A row the provider already has needs no work, which also ends the round trip after
    // selectRow.
    if (current == provider->getSelectedRow())
        return;
    const int32_t rows = static_cast<int32_t>(provider->getResults().size());
    // Row 12 of a list with 10 results becomes 9, and an empty list gives -1. resultRow then
    // returns null and the selected id is cleared.
    const int32_t row = rows == 0 ? -1 : std::min(current, rows - 1);
    provider->setSelectedRow(row);
    const MidiEntityInfo* entry = resultRow(row);
    provider->setSelectedEntityId(entry != nullptr ? entry->entityId : std::string());
    // Moving through the list loads nothing by itself, unless a preview or a download has to
    // follow the selection.
    if ((services != nullptr && services->isPreviewPlaying()) || isDownloading())
        selectResult(true);
}

void SQLiteDataBrowserHelper::moveColumn(int32_t from, int32_t to, FadrelDataBrowser*)
{
    // Keeps a moved column out of the fixed ones: with two fixed columns, a drop at position 0
    // lands at 2.
    provider->moveResultColumn(from, std::max(to, provider->getFixedResultColumnCount()));
}
