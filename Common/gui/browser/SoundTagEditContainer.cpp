/*
 * Adds the sound attributes to the tag edit view: the constructor lets the base class build the
 * scroll area and button strip, then lays three more menus and two size fields into that strip.
 * Each menu is paired with a hidden-or-shown manager view, and a setter hands both the same list
 * so that they stay in step. Control changes arrive in valueChanged, which opens a manager for the
 * manage entry and leaves other tags to the base class. Chosen ids and size texts are not pushed
 * anywhere; they are read through getters.
 */
#include "gui/browser/SoundTagEditContainer.h"

#include "gui/widgets/MenuChoice.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "platform/vstgui/view/CTextLabel.h"

using namespace VSTGUI;

namespace {

// The rows start 50 and 20 pixels above the bottom edge, so a height of 20 leaves 10 pixels
// between them.
constexpr int kFieldRowHeight = 20;

}  // namespace

SoundTagEditContainer::SoundTagEditContainer(TagEditListener* owner, int count, const CRect& size, CFrame* frame,
                                             CBitmap* background)
    : TagEditContainer(owner, count, size, frame, background)
{
    // In a view 400 pixels high the upper row spans 350 to 370 and the lower row 380 to 400. The
    // upper row begins exactly where the base class ends its scroll area.
    const int height = static_cast<int>(size.height());
    const int upperRow = height - 50;
    const int lowerRow = height - kFieldRowHeight;
    kitpieceMenu =
        addMenu("Kitpiece:", CRect(115, upperRow, 195, upperRow + kFieldRowHeight), 195, 315, kKitpieceMenuTag);
    manufacturerMenu = addMenu("Manufacturer:", CRect(350, lowerRow, 450, height), 450, 570, kManufacturerMenuTag);
    toolMenu = addMenu("Tools:", CRect(350, upperRow, 450, upperRow + kFieldRowHeight), 450, 570, kToolMenuTag);

    auto* sizeLabel = new CTextLabel(CRect(5, upperRow, 65, upperRow + kFieldRowHeight), "Size (HxW):");
    sizeLabel->setTransparency(true);
    addView(sizeLabel);
    heightEdit = addSizeField(65, 95, upperRow, kHeightTag);
    widthEdit = addSizeField(95, 125, upperRow, kWidthTag);

    // Placed like the genre manager, which they cover when shown.
    kitpieceManager = new AttributeTagsManagerView(CPoint(-60, -217), frame, owner, kKitpieceKind);
    addView(kitpieceManager);
    manufacturerManager = new AttributeTagsManagerView(CPoint(-60, -217), frame, owner, kManufacturerKind);
    addView(manufacturerManager);
    toolManager = new AttributeTagsManagerView(CPoint(-60, -217), frame, owner, kToolKind);
    addView(toolManager);
}

// The menu takes its top and bottom from the label, so the two share a row. Only the label is
// added here, because addAttributeMenu adds the menu itself.
ChoiceMenu SoundTagEditContainer::addMenu(const char* title, const CRect& labelPlace, int menuLeft, int menuRight,
                                          int32_t tag)
{
    auto* label = new CTextLabel(labelPlace, title);
    label->setTransparency(true);
    addView(label);
    return addAttributeMenu(CRect(menuLeft, labelPlace.top, menuRight, labelPlace.bottom), tag);
}

CTextEdit* SoundTagEditContainer::addSizeField(int left, int right, int top, int32_t tag)
{
    auto* field = new CTextEdit(CRect(left, top, right, top + kFieldRowHeight), this, tag, "0");
    field->setBackColor(kWhiteCColor);
    field->setFontColor(kBlackCColor);
    field->setFont(getNamedFont("Arial", 11));
    addView(field);
    return field;
}

// A manager opens only for the manage entry; an ordinary choice needs no action, as the id getters
// read it from the menu.
void SoundTagEditContainer::valueChanged(CControl* control)
{
    const int32_t command = control->getTag() & kCommandMask;
    AttributeTagsManagerView* manager = command == kKitpieceMenuTag ? kitpieceManager
        : command == kManufacturerMenuTag                           ? manufacturerManager
        : command == kToolMenuTag                                   ? toolManager
                                                                    : nullptr;
    // The OK, cancel, new-group and genre controls are handled by the base class, so this call
    // must stay.
    if (!manager)
    {
        TagEditContainer::valueChanged(control);
        return;
    }
    if (chosenMenuId(control) == kManageId)
        showManager(manager);
}

void SoundTagEditContainer::setGenres(const AttributeValues& genres)
{
    refillAttributeMenu(genreMenu, genres, "Manage Genres...");
    attributeManager->setValues(genres);
}

// The lowest accepted id is 0, where the base class starts at 1, so id 0 gives "0" and not an
// empty string.
std::string SoundTagEditContainer::getGenreId() const
{
    return chosenAttributeId(genreMenu, 0);
}

void SoundTagEditContainer::setKitpieces(const AttributeValues& values)
{
    refillAttributeMenu(kitpieceMenu, values, "Manage Kitpieces...");
    kitpieceManager->setValues(values);
}

void SoundTagEditContainer::setManufacturers(const AttributeValues& values)
{
    refillAttributeMenu(manufacturerMenu, values, "Manage Manufacturers...");
    manufacturerManager->setValues(values);
}

void SoundTagEditContainer::setTools(const AttributeValues& values)
{
    refillAttributeMenu(toolMenu, values, "Manage Tools...");
    toolManager->setValues(values);
}

void SoundTagEditContainer::setSizeTexts(const std::string& height, const std::string& width)
{
    heightEdit->setText(height.c_str());
    widthEdit->setText(width.c_str());
    heightEdit->invalid();
    widthEdit->invalid();
}
