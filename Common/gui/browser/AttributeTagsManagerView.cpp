#include "gui/browser/AttributeTagsManagerView.h"

#include <cctype>
#include <cstdint>
#include <iterator>

#include "gui/browser/BrowserLook.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CKickButton.h"
#include "gui/widgets/browser/CResizableScrollView.h"
#include "platform/vstgui/view/CTextEdit.h"

using namespace VSTGUI;

namespace {

// Where the list and the close button sit on "dialog_list_bg.png" (pixels).
constexpr int kListLeft = 236;
constexpr int kListTop = 244;
constexpr int kListRight = 664;
constexpr int kListBottom = 436;
constexpr int kCloseTop = 222;
// Row layout: the name field's width, the remove button's left, the gap above
// the new button.
constexpr int kTagNameWidth = 160;
constexpr int kRemoveLeft = 165;
constexpr int kNewGap = 5;

// The list's title by the kind of value it edits (the sounds database's
// kinds 1 to 3; 0 the grooves' genres).
const char* titleOfKind(int32_t kind)
{
    switch (kind) {
    case 1: return "Manufacturers";
    case 2: return "Tools";
    case 3: return "Kit Pieces";
    default: return "Genres";
    }
}

int imageWidth(CBitmap* image)
{
    return image ? static_cast<int>(image->getWidth()) : 0;
}

// A two-state image is drawn half its height.
int halfHeight(CBitmap* image)
{
    return image ? static_cast<int>(image->getHeight()) / 2 : 0;
}

}  // namespace

AttributeTagsManagerView::AttributeTagsManagerView(const CPoint& where, CFrame* frame, TagEditListener* owner,
                                                   int32_t attributeKind)
    : CViewContainer(CRect(where.x, where.y, where.x, where.y), frame), listener(owner), kind(attributeKind)
{
    CBitmap* background = browserlook::loadImage("dialog_list_bg.png");
    setViewSize(CRect(where.x, where.y, where.x + imageWidth(background),
                      where.y + static_cast<int>(background->getHeight())));
    setMouseableArea(getViewSize());
    setBackground(background);
    background->forget();

    CBitmap* closeImage = browserlook::loadImage("close_instrument_properties.png");
    const int closeLeft = kListRight - imageWidth(closeImage);
    closeButton = new CKickButton(CRect(closeLeft, kCloseTop, closeLeft + imageWidth(closeImage),
                                        kCloseTop + halfHeight(closeImage)),
                                  this, kCloseTag, halfHeight(closeImage), closeImage);
    closeImage->forget();
    addView(closeButton);
    roles[closeButton] = {kCloseButton, 0};
    // In the card's header, which the tag page shows from y 217 (the view's top at -217).
    addView(browserlook::makeDialogTitle(CRect(kListLeft, 219, closeLeft - 4, 237), titleOfKind(attributeKind)));

    const CRect listSize(kListLeft, kListTop, kListRight, kListBottom);
    list = new CResizableScrollView(listSize, CRect(0, 0, listSize.width(), listSize.height()), frame,
                                    browserlook::kListStyle, browserlook::kListScrollbarWidth);
    list->setTransparency(true);
    addView(list);
    setVisible(false);
}

int64_t AttributeTagsManagerView::integerOfId(const std::string& id)
{
    int64_t value = 0;
    for (char c : id)
    {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        if (value > (INT64_MAX - 9) / 10)
            break;   // longer than any row id: the digits so far
        value = value * 10 + (c - '0');
    }
    return value;
}

void AttributeTagsManagerView::setValues(const std::vector<std::pair<std::string, std::string>>& values)
{
    for (auto it = roles.begin(); it != roles.end();)
        it = it->first == closeButton ? std::next(it) : roles.erase(it);
    list->removeAll();
    list->resetScrollOffset();

    CBitmap* removeImage = browserlook::loadImage("dialog_remove_butt.png");
    const int rowHeight = halfHeight(removeImage);
    int y = 0;
    for (const auto& [idText, name] : values)
    {
        const int64_t id = integerOfId(idText);
        auto* field = new CTextEdit(CRect(0, y, kTagNameWidth, y + rowHeight), this, static_cast<int32_t>(id),
                                    name.c_str());
        field->setFont(kNormalFontSmall);
        field->setFontColor(kBlackCColor);
        field->setBackColor(kWhiteCColor);
        list->addView(field);
        roles[field] = {kNameField, id};

        auto* remove = new CKickButton(CRect(kRemoveLeft, y, kRemoveLeft + imageWidth(removeImage), y + rowHeight),
                                       this, static_cast<int32_t>(id + 2048), rowHeight, removeImage);
        list->addView(remove);
        roles[remove] = {kRemoveButton, id};
        y += rowHeight;
    }
    removeImage->forget();

    CBitmap* newImage = browserlook::loadImage("newGenre.png");
    const int newTop = y + kNewGap;
    auto* add = new CKickButton(CRect(0, newTop, imageWidth(newImage), newTop + halfHeight(newImage)), this, kNewTag,
                                halfHeight(newImage), newImage);
    newImage->forget();
    list->addView(add);
    roles[add] = {kNewButton, 0};

    CRect content = list->getContainerSize();
    content.bottom = content.top + add->getViewSize().bottom;
    list->setContainerSize(content);
    list->invalid();
}

void AttributeTagsManagerView::valueChanged(CControl* control)
{
    const auto found = roles.find(control);
    if (found == roles.end())
        return;
    const Role role = found->second;
    // A kick button reports a click with its value 1 and then its return to
    // 0: only the click acts.
    if (role.control != kNameField && control->getValue() == 0.f)
        return;
    switch (role.control)
    {
    case kNameField:
        if (listener)
            listener->onRenameAttribute(kind, role.id, static_cast<CTextEdit*>(control)->getText());
        break;
    case kRemoveButton:
        if (listener)
            listener->onRemoveAttribute(kind, role.id);
        break;
    case kNewButton:
        if (listener)
            listener->onNewAttribute(kind);
        break;
    case kCloseButton:
        invalid();
        setVisible(false);
        if (getParentView())
            getParentView()->invalid();
        break;
    }
}
