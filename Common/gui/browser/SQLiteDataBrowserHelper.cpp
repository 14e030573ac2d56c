// The helper's construction and its filter columns.
#include "gui/browser/SQLiteDataBrowserHelper.h"

#include <cctype>

#include "gui/browser/BrowserPanelServices.h"
#include "gui/browser/BrowserTheme.h"
#include "platform/vstgui/draw/CDrawContext.h"
#include "provider/FilterColumn.h"
#include "provider/BrowserColumnLayout.h"

using namespace VSTGUI;

SQLiteDataBrowserHelper::SQLiteDataBrowserHelper(SQLMainPageBridge* mainBridge, SQLMidiDataProvider* dataProvider,
                                                 BrowserColumnLayout* columns, BrowserPageServices* pageServices)
    : bridge(mainBridge), provider(dataProvider), columnLayout(columns), services(pageServices)
{
    // Every image once, here: drawing never loads.
    image.headerBackground = images.get("column_header_bg.png");
    image.headerSelected = images.get("column_header_bg_selected.png");
    image.headerWebshop = images.get("column_header_webshop_bg.png");
    image.divider = images.get("cat_divider.png");
    image.sortUp = images.get("SortArrowUp.png");
    image.sortDown = images.get("SortArrowDown.png");
    image.countBadge = images.get("filterCountButt.png");
    image.dropDownArrow = images.get("search_drop_down_arrow.png");
    image.tagMenu = images.get("btn_tag_menu.png");
    image.tagSeparator = images.get("tag_separator.png");
    image.tagHover = images.get("tag_temp_selection.png");
    image.tagMarker = images.get("tag_marker.png");
    image.antiTagMarker = images.get("anti_tag_marker.png");
    image.onlineOnly = images.get("onlineOnlyTag.png");
    image.buy = images.get("buy_img.png");
    image.buyHover = images.get("buy_btn.png");
    image.star = images.get("btn_star.png");
    image.webshop = images.get("btn_webshop.png");
    image.selectedStartOffline = images.get("selected_search_row_start_offline.png");
    image.selectedStartOnline = images.get("selected_search_row_start_online.png");
    image.selectedMiddle = images.get("selected_search_row_middle.png");
    image.selectedEnd = images.get("selected_search_row_end.png");
    image.hoverStart = images.get("hover_row_start.png");
    image.hoverMiddle = images.get("hover_row_middle.png");
    image.hoverEnd = images.get("hover_row_end.png");
    image.intensity = images.get("intensity.png");
    image.intensityInverted = images.get("intensity_inverted.png");
    image.intensityStroke = images.get("intensity_stroke.png");
    image.intensityStrokeInverted = images.get("intensity_stroke_inverted.png");
    image.play = images.get("browser_play.png");
    image.missingFile = images.get("missingFile.png");
    image.starFilled = images.get("favorit_star_filled.png");
    image.starEmpty = images.get("favorit_star_empty.png");
    image.starHover = images.get("favorit_star_hover.png");
    image.loopMarker = images.get("loop_marker.png");
    image.loopMarkerBackground = images.get("search_loop_marker_bg.png");
}

SQLiteDataBrowserHelper::~SQLiteDataBrowserHelper()
{
    releaseColumnMenus();
}

bool SQLiteDataBrowserHelper::isRightClick(CButtonState buttons)
{
    // The double-click flag is masked out so that the second press of a quick pair still counts.
    // The comparisons are exact: a right press with another modifier held is not a right click
    // here.
    const CButtonState button = buttons & ~kDoubleClick;
    return button == kRButton || button == (kLButton | kApple);
}

bool SQLiteDataBrowserHelper::conveniences() const
{
    // Without a services object the conveniences count as switched off.
    return services != nullptr && services->isConveniencesEnabled();
}

FilterColumn* SQLiteDataBrowserHelper::visibleFilterColumn(int32_t column) const
{
    // The index is a position among the visible filter columns, so it changes meaning when a
    // column is moved, shown or hidden. Any position outside the list, such as the -1 of an empty
    // hover cell, gives null, and the callers rely on that instead of checking the range
    // themselves.
    const std::vector<FilterColumn*>& columns = columnLayout->getVisibleFilterColumns();
    return column >= 0 && column < static_cast<int32_t>(columns.size()) ? columns[static_cast<size_t>(column)]
                                                                         : nullptr;
}

FilterEntry* SQLiteDataBrowserHelper::filterTag(int32_t column, int32_t row) const
{
    FilterColumn* filter = visibleFilterColumn(column);
    return filter != nullptr ? filter->visibleEntry(row) : nullptr;
}

int SQLiteDataBrowserHelper::selectedCount(int32_t column) const
{
    // Walks the shown tags only, so a selected tag that is hidden adds nothing to the header
    // badge.
    int count = 0;
    for (FilterEntry* tag : visibleTags(column))
        count += tag->selected ? 1 : 0;
    return count;
}

int SQLiteDataBrowserHelper::excludedCount(int32_t column) const
{
    // Unlike selectedCount this walks every entry, hidden ones included: an excluded tag still
    // counts in the badge when it is not listed.
    FilterColumn* filter = visibleFilterColumn(column);
    int count = 0;
    if (filter != nullptr)
        for (const auto& tag : filter->entries)
            count += tag->excluded ? 1 : 0;
    return count;
}

int SQLiteDataBrowserHelper::visibleCount(int32_t column) const
{
    return static_cast<int>(visibleTags(column).size());
}

std::vector<FilterEntry*> SQLiteDataBrowserHelper::visibleTags(int32_t column) const
{
    // The list is built anew on each call and keeps the order of the entries. Its pointers are
    // borrowed, the column goes on owning the entries, so use the result at once and do not store
    // it.
    std::vector<FilterEntry*> tags;
    if (FilterColumn* filter = visibleFilterColumn(column))
        for (const auto& tag : filter->entries)
            if (!tag->hidden)
                tags.push_back(tag.get());
    return tags;
}

int32_t SQLiteDataBrowserHelper::getRowCount(int32_t column, ColumnBrowser*)
{
    return visibleCount(column);
}

int32_t SQLiteDataBrowserHelper::getColumnCount(ColumnBrowser*)
{
    return static_cast<int32_t>(columnLayout->getVisibleFilterColumns().size());
}

bool SQLiteDataBrowserHelper::getColumnWidthRange(int32_t column, int& minimum, int& maximum, ColumnBrowser*)
{
    FilterColumn* filter = visibleFilterColumn(column);
    if (filter == nullptr)
        return false;
    // Equal limits leave no room to resize. The stored width is used only for this range;
    // getColumnWidth works from the holder's width instead.
    minimum = maximum = filter->width;
    return true;
}

int SQLiteDataBrowserHelper::getColumnWidth(int32_t column, ColumnBrowser*)
{
    const std::vector<FilterColumn*>& columns = columnLayout->getVisibleFilterColumns();
    const int count = static_cast<int>(columns.size());
    if (column < 0 || column >= count)
        return 0;
    // With no panel registered the holder counts as 0 pixels wide. A single column takes the whole
    // holder, whatever its kind.
    const int holderWidth = browser != nullptr ? browser->getFilterHolderWidth() : 0;
    if (count < 2)
        return holderWidth;
    bool hasSign = false, hasLibrary = false;
    int others = 0;
    for (const FilterColumn* filter : columns)
    {
        if (filter->kind() == kFilterSign)
            hasSign = true;
        else if (filter->kind() == kFilterLibrary)
            hasLibrary = true;
        else
            ++others;
    }
    const int kind = columns[static_cast<size_t>(column)]->kind();
    // This return also keeps the division by others below from dividing by zero. In a holder of
    // 600 the sign column gets 60 and the library column 600 - 60 - 1 = 539.
    if (others == 0)
    {
        // Only the two fixed kinds: the library column takes the rest.
        return kind == kFilterSign ? kSignColumnWidth : holderWidth - kSignColumnWidth - 1;
    }
    // The columns of other kinds share what the fixed ones leave. With a holder of 600, both fixed
    // columns and three others, rest is 600 - 60 - 160 = 380 and share is 126.
    const int rest = holderWidth - (hasSign ? kSignColumnWidth : 0) - (hasLibrary ? kLibraryColumnWidth : 0);
    const int share = rest / others;
    int width = kind == kFilterSign ? kSignColumnWidth : kind == kFilterLibrary ? kLibraryColumnWidth : share;
    // The last column, of whatever kind, takes the pixels lost in the division, less one. In the
    // example 380 % 3 = 2, so a last column of another kind is 126 - 1 + 2 = 127 wide, and all
    // five add up to 599, one less than the holder.
    if (column == count - 1)
        width += -1 + rest % others;
    return width;
}

void SQLiteDataBrowserHelper::setColumnWidth(int32_t column, int width, ColumnBrowser*)
{
    if (FilterColumn* filter = visibleFilterColumn(column))
        filter->width = width;
}

void SQLiteDataBrowserHelper::getSeparator(int& width, CColor& colour, ColumnBrowser*)
{
    // No gap between the columns; the line seen in the header is the divider that drawHeaderCell
    // paints inside the cell.
    width = 0;
    colour = browsertheme::kListBackground;
}

bool SQLiteDataBrowserHelper::isOverHeaderBadge(const CPoint& where, int32_t column, ColumnBrowser* view)
{
    // Tests the place only, not whether a badge is drawn there: a column with a count of 0 can
    // still answer true, which is why headerMouseUp checks the count again. A true result does
    // guarantee that the column exists.
    if (view == nullptr || visibleFilterColumn(column) == nullptr)
        return false;
    int left = 0, right = 0;
    view->getColumnExtent(column, left, right);
    const int badgeWidth = image.countBadge->getWidth();
    // The bitmap holds three frames on top of each other, so one badge is a third of its height.
    const int badgeHeight = image.countBadge->getHeight() / 3;
    const CRect badge(right - badgeWidth - 4, 4, right - 4, 4 + badgeHeight);
    return badge.pointInside(where);
}

void SQLiteDataBrowserHelper::drawHeaderTitle(CDrawContext* context, const CRect& rect, const std::string& title,
                                              const CColor& colour)
{
    context->setFont(browsertheme::headerFont());
    // The shadow lies one pixel above the title and is drawn first, so that the title covers it.
    CRect shadow = rect;
    shadow.offset(0, -1);
    context->setFontColor(browsertheme::kShadow);
    context->drawString(title, shadow, kLeftText);
    context->setFontColor(colour);
    context->drawString(title, rect, kLeftText);
}

void SQLiteDataBrowserHelper::drawHeaderCell(CDrawContext* context, const CRect& rect, int32_t column,
                                             ColumnBrowser*)
{
    // The background comes before the checks, so a header without a column or database is still
    // painted.
    drawBitmapTiled(image.headerBackground, context, rect);
    FilterColumn* filter = visibleFilterColumn(column);
    if (filter == nullptr || !columnLayout->isDatabaseAvailable())
        return;
    // The typed null picks the ColumnBrowser overload of getColumnCount; a bare nullptr would fit
    // the FadrelDataBrowser one just as well and not compile. The last column gets no divider.
    if (column < getColumnCount(static_cast<ColumnBrowser*>(nullptr)) - 1 && image.divider->getWidth() > 0)
    {
        const CRect line(rect.right - image.divider->getWidth(), rect.top, rect.right, rect.bottom);
        image.divider->draw(context, line, CPoint(), 128.f / 255.f);
    }
    // The same sum decides in headerMouseUp whether there is anything to clear, so the two have to
    // stay alike.
    const int count = selectedCount(column) + excludedCount(column);
    int titleRight = rect.right - 2;
    if (count > 0)
    {
        const int badgeWidth = image.countBadge->getWidth();
        const int badgeHeight = image.countBadge->getHeight() / 3;
        const CRect badge(rect.right - badgeWidth - 4, rect.top + 3, rect.right - 4, rect.top + 3 + badgeHeight);
        const bool mine = headerBadgeColumn == column;
        // Pressed wins over hovered, and other columns stay on frame 0. With a bitmap 54 pixels
        // high a frame is 18, so the pressed one starts at 36.
        const int frame = mine && headerBadgePressed ? 2 : mine && headerBadgeHovered ? 1 : 0;
        image.countBadge->draw(context, badge, CPoint(0, frame * badgeHeight));
        // The number is left out on the hovered and pressed frames.
        if (!(mine && (headerBadgeHovered || headerBadgePressed)))
        {
            CRect numberRect = badge;
            if (count < 10)
                numberRect.offset(1, 0);
            context->setFont(browsertheme::smallHeaderFont());
            context->setFontColor(browsertheme::kBadgeText);
            context->drawString(std::to_string(count), numberRect, kCenterText);
        }
        // The title's rectangle ends where the badge begins, so the two do not share space.
        titleRight = badge.left;
    }
    drawHeaderTitle(context, CRect(rect.left + 4, rect.top, titleRight, rect.bottom), filter->title(),
                    browsertheme::kTitle);
}

int SQLiteDataBrowserHelper::typeGroupOf(const std::string& name)
{
    // The nulls fill up the shorter rows and are skipped in the search. Names have to match
    // exactly, including case.
    static const char* const groups[][6] = {
        {"Beat", "Fill", "Special", "Jam Track", "Percussion", "Ending"},
        {"Straight", "Swing", nullptr, nullptr, nullptr, nullptr},
        {"Soft Hits", "Medium Hits", "Hard Hits", nullptr, nullptr, nullptr},
        {"Half Time", "Normal Time", "Double Time", nullptr, nullptr, nullptr},
    };
    if (name.empty())
        return -1;
    for (int group = 0; group < 4; ++group)
        for (const char* member : groups[group])
            if (member != nullptr && name == member)
                return group;
    // A name in none of the groups: "Fill" gives 0, "Swing" 1, "Double Time" 3 and any other text
    // 4. drawCell tells this value apart from the real groups 0 to 3.
    return 4;
}

namespace {

char sortInitial(const std::string& label)
{
    // The cast is needed because toupper is undefined for negative char values. Only the first
    // byte counts, and an empty label gives a zero character.
    return label.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
}

}  // namespace

void SQLiteDataBrowserHelper::drawCell(CDrawContext* context, const CRect& rect, int32_t row, int32_t column,
                                       ColumnBrowser*)
{
    // Filled before any check, so a cell that has lost its tag is wiped. The later layers go on
    // top in order: separator, selection marker, hover marker, text, menu button.
    context->setFillColor(browsertheme::kListBackground);
    context->fillRect(rect);
    FilterColumn* filter = visibleFilterColumn(column);
    if (filter == nullptr || !columnLayout->isDatabaseAvailable())
        return;
    FilterEntry* tag = filter->visibleEntry(row);
    if (tag == nullptr)
        return;
    const int kind = filter->kind();
    const std::string& label = tag->label(kind);

    // A line between groups of tags.
    FilterEntry* above = row > 0 ? filter->visibleEntry(row - 1) : nullptr;
    bool separator = false;
    // A line wherever the first letter changes, ignoring case: between "Apple" and "banana" there
    // is one, between "apple" and "Avocado" none. This relies on the entries arriving sorted by
    // label.
    if (above != nullptr && kind == kFilterLibrary)
        separator = sortInitial(label) != sortInitial(above->label(kind));
    else if (above != nullptr && kind == kFilterTagGroup && filter->title() == "Type")
    {
        // The line closes a known group: "Ending" above "Straight" goes from 0 to 1 and gets one,
        // and so does "Hard Hits" above an unlisted name, 2 to 4. Below an empty or unlisted name
        // there is none.
        const int previous = typeGroupOf(above->label(kind));
        separator = previous >= 0 && previous <= 3 && typeGroupOf(label) != previous;
    }
    if (separator && image.tagSeparator->getHeight() > 0)
        drawBitmapNinePart(image.tagSeparator, context,
                           CRect(rect.left, rect.top, rect.right, rect.top + image.tagSeparator->getHeight()),
                           NinePartMargins {8, 0, 8, 0});

    const CRect marker(rect.left + 3, rect.top + 2, rect.right - 3, rect.bottom);
    if (tag->selected)
        drawBitmapNinePart(image.tagMarker, context, marker, tagMarkerMargins);
    else if (tag->excluded)
        drawBitmapNinePart(image.antiTagMarker, context, marker, tagMarkerMargins);
    // No hover look while the tag reader runs, in line with cellMouseDown, which ignores clicks
    // then. The hover cell itself is still tracked.
    const bool hovered = hoverCell == Cell(column, row) && !columnLayout->isTagReaderRunning();
    if (hovered)
        drawBitmapNinePart(image.tagHover, context, marker, markerMargins);

    CRect textRect(rect.left + 8, rect.top, rect.right - 4, rect.bottom);
    // Makes room for the menu button drawn last. With a button 20 pixels wide the text ends 30
    // pixels before the cell's right edge and the button starts 25 before it.
    if (hovered)
        textRect.right -= image.tagMenu->getWidth() + 6;
    if (tag->notInUserDatabase && image.onlineOnly->getWidth() > 0)
    {
        // Centred vertically in the row; the text then starts two pixels after the image.
        const int top = rect.top + (rect.getHeight() - image.onlineOnly->getHeight()) / 2;
        image.onlineOnly->draw(context, CRect(textRect.left, top, textRect.left + image.onlineOnly->getWidth(),
                                              top + image.onlineOnly->getHeight()));
        textRect.left += image.onlineOnly->getWidth() + 2;
    }
    const std::string shown = filterCellText(column, row);
    drawStringFitted(context, shown.c_str(), textRect, kLeftText, browsertheme::cellFont(), nullptr,
                     tag->selected ? browsertheme::kSelectedText : browsertheme::kText);
    if (hovered)
    {
        const int menuWidth = image.tagMenu->getWidth();
        // Only the top one of the bitmap's three frames is used. cellMouseDown works out the
        // button's left edge from the same width and 5 pixel margin, so change both together.
        const int menuHeight = image.tagMenu->getHeight() / 3;
        image.tagMenu->draw(context, CRect(rect.right - menuWidth - 5, rect.top + 6, rect.right - 5,
                                           rect.top + 6 + menuHeight));
    }
}

std::string SQLiteDataBrowserHelper::filterCellText(int32_t column, int32_t row) const
{
    FilterColumn* filter = visibleFilterColumn(column);
    FilterEntry* tag = filter != nullptr ? filter->visibleEntry(row) : nullptr;
    if (tag == nullptr)
        return {};
    const std::string& label = tag->label(filter->kind());
    // Only the shown text is replaced; the entry keeps its label, which the separators and the
    // tooltip read directly.
    return filter->kind() == kFilterGenre && label == "Any" ? std::string("Unknown") : label;
}

void SQLiteDataBrowserHelper::invalidFilterCell(ColumnBrowser* view, const Cell& cell)
{
    // A cell is (column, row) while getCellRect takes the row first, hence the swapped order. The
    // (-1, -1) of "no cell" is ignored, so callers can pass a mark without testing it.
    if (view != nullptr && cell.first >= 0 && cell.second >= 0)
        view->invalidRect(view->getCellRect(cell.second, cell.first));
}

CMouseEventResult SQLiteDataBrowserHelper::cellMouseDown(const CPoint& where, const CButtonState& buttons,
                                                         int32_t row, int32_t column, ColumnBrowser* view)
{
    // The click is swallowed, so no tag changes its state while the reader runs.
    if (columnLayout->isTagReaderRunning())
        return kMouseEventHandled;
    FilterEntry* tag = filterTag(column, row);
    if (tag != nullptr)
    {
        bool changed = false;
        int left = 0, right = 0;
        if (view != nullptr)
            view->getColumnExtent(column, left, right);
        // Only x is compared, so the button reacts over the full height of the row, including the
        // 5 pixel margin to its right.
        const bool onMenuButton = view != nullptr && where.x >= right - image.tagMenu->getWidth() - 5
                                  && where.x <= right;
        const bool rightClick = isRightClick(buttons);
        if (onMenuButton || rightClick)
        {
            // With conveniences on, a right click flips the exclusion at once. A left click on the
            // menu button opens the menu in either case.
            if (conveniences() && rightClick)
            {
                tag->excluded = !tag->excluded;
                // Cleared because a tag must not be selected and excluded at the same time; the
                // left click below keeps the same rule.
                tag->selected = false;
                changed = true;
            }
            else
            {
                // Stored before the menu opens, because onExcludeMenuChoice gets no arguments and
                // reads the cell from here. Nothing is queried yet, since opening the menu changes
                // no tag.
                menuCell = Cell(column, row);
                invalidFilterCell(view, menuCell);
                if (browser != nullptr)
                    browser->popupExcludeMenu(tag->excluded ? "Don't Exclude" : "Exclude", where);
            }
        }
        else if (buttons & kLButton)
        {
            // A click on an excluded tag only lifts the exclusion and a second click selects it.
            // The test has to come before excluded is cleared, otherwise the first click would do
            // both.
            if (!tag->excluded)
                tag->selected = !tag->selected;
            tag->excluded = false;
            changed = true;
        }
        // One query, after both flags have their final values.
        if (changed)
            columnLayout->resetResultsAndRequery(true);
    }
    hoverCell = Cell(column, row);
    invalidFilterCell(view, hoverCell);
    return kMouseEventHandled;
}

void SQLiteDataBrowserHelper::onExcludeMenuChoice()
{
    if (menuCell.first >= 0)
        columnLayout->toggleFilterEntryExcluded(menuCell.first, menuCell.second, true);
    // Forgets the cell, so another choice without a newly opened menu does nothing.
    menuCell = Cell(-1, -1);
}

CMouseEventResult SQLiteDataBrowserHelper::cellMouseMoved(const CPoint&, const CButtonState&, int32_t row,
                                                          int32_t column, ColumnBrowser* view)
{
    if (column < 0 || row < 0)
    {
        // The old cell is redrawn before its mark is dropped, as its place cannot be found
        // afterwards.
        invalidFilterCell(view, hoverCell);
        hoverCell = Cell(-1, -1);
        return kMouseEventHandled;
    }
    const Cell cell(column, row);
    if (cell != hoverCell)
    {
        // Both the cell left and the cell entered need a redraw. Moves within one cell end at the
        // test above and cost neither a redraw nor a new tooltip.
        invalidFilterCell(view, hoverCell);
        hoverCell = cell;
        invalidFilterCell(view, hoverCell);
        FilterEntry* tag = filterTag(column, row);
        FilterColumn* filter = visibleFilterColumn(column);
        // filter is read only when a tag was found, and filterTag finds none without a column, so
        // it is not null there.
        tooltipText = tag != nullptr ? tag->label(filter->kind()) : std::string();
        if (view != nullptr)
            view->setTooltipText(tooltipText);
    }
    return kMouseEventHandled;
}

CMouseEventResult SQLiteDataBrowserHelper::headerMouseDown(const CPoint& where, const CButtonState& buttons,
                                                           int32_t column, ColumnBrowser* view)
{
    // Tested first, so a right click opens the columns menu even over a badge.
    if (isRightClick(buttons))
    {
        popUpFilterColumnsMenu(where);
        return kMouseEventHandled;
    }
    if ((buttons & kLButton) && isOverHeaderBadge(where, column, view))
    {
        // The press only marks the badge; the tags are cleared on release, so the user can still
        // slide off to cancel.
        headerBadgePressed = true;
        headerBadgeColumn = column;
        if (view != nullptr)
            view->invalid();
        return kMouseEventHandled;
    }
    return kMouseEventNotHandled;
}

CMouseEventResult SQLiteDataBrowserHelper::headerMouseMoved(const CPoint& where, const CButtonState&,
                                                            int32_t column, ColumnBrowser* view)
{
    const bool over = isOverHeaderBadge(where, column, view);
    // Redraws only on a change. The second test catches a move straight from one column's badge to
    // another's, where over stays true.
    if (over != headerBadgeHovered || (over && headerBadgeColumn != column))
    {
        // Leaving a badge keeps headerBadgeColumn, so a press that slides off and returns to the
        // same badge still counts on release.
        headerBadgeHovered = over;
        if (over)
            headerBadgeColumn = column;
        if (view != nullptr)
            view->invalid();
    }
    return kMouseEventNotHandled;
}

CMouseEventResult SQLiteDataBrowserHelper::headerMouseUp(const CPoint& where, const CButtonState&,
                                                         int32_t column, ColumnBrowser* view)
{
    // Has to be worked out before the marks are reset below.
    const bool wasPressed = headerBadgePressed && headerBadgeColumn == column;
    headerBadgePressed = false;
    headerBadgeHovered = false;
    headerBadgeColumn = -1;
    if (wasPressed && isOverHeaderBadge(where, column, view)
        && selectedCount(column) + excludedCount(column) > 0)
    {
        // Runs over all entries, so hidden tags lose their marks too and the badge count drops to
        // 0. The column exists here, as isOverHeaderBadge has already checked it.
        for (const auto& tag : visibleFilterColumn(column)->entries)
        {
            tag->selected = false;
            tag->excluded = false;
        }
        columnLayout->resetResultsAndRequery(true);
    }
    if (view != nullptr)
        view->invalid();
    // A press that began on this badge is handled even if it was released elsewhere and cleared
    // nothing.
    return wasPressed ? kMouseEventHandled : kMouseEventNotHandled;
}

bool SQLiteDataBrowserHelper::moveColumn(int32_t from, int32_t to, ColumnBrowser*)
{
    // The positions are passed on unchecked, and the result is false whatever the layout does with
    // them.
    columnLayout->moveFilterColumn(from, to);
    return false;
}
