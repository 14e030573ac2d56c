// The tag edit view of a sounds database: the tag edit view with kit-piece,
// manufacturer and tool menus, each with a manager of its own, and the
// height and width fields of a sound.
#pragma once

#include <string>

#include "gui/browser/TagEditContainer.h"
#include "gui/widgets/ChoiceMenu.h"

// Extends the base class through its virtual genre methods and valueChanged. The menu helpers, the
// manage entry and the id conversion are inherited, so a change to them affects these menus too.
class SoundTagEditContainer : public TagEditContainer
{
public:
    // valueChanged compares these tags after masking with kCommandMask, so each must fit within
    // the mask and differ from the base class's tags.
    static constexpr int32_t kManufacturerMenuTag = 350;
    static constexpr int32_t kToolMenuTag = 351;
    static constexpr int32_t kKitpieceMenuTag = 352;
    // The size fields have no case in valueChanged; their text is read on request.
    static constexpr int32_t kHeightTag = 359;
    static constexpr int32_t kWidthTag = 360;
    // Attribute kinds of the managers.
    static constexpr int32_t kManufacturerKind = 1;
    // Handed to the manager's constructor to tell the managers apart; the genre manager uses 0, so
    // that value is taken.
    static constexpr int32_t kToolKind = 2;
    static constexpr int32_t kKitpieceKind = 3;

    SoundTagEditContainer(TagEditListener* listener, int columnCount, const VSTGUI::CRect& size,
                          VSTGUI::CFrame* frame, VSTGUI::CBitmap* background);

    void valueChanged(VSTGUI::CControl* control) override;
    // Without the "Multi. (No change)" entry: a sound has one genre.
    void setGenres(const AttributeValues& genres) override;
    std::string getGenreId() const override;

    void setKitpieces(const AttributeValues& values);
    void setManufacturers(const AttributeValues& values);
    void setTools(const AttributeValues& values);
    // An id is text with a leading integer: "12" selects 12. Text without one, such as an empty
    // id, gives -1, which is below the lowest id that getKitpieceId accepts.
    void selectKitpiece(const std::string& id) { selectAttributeById(kitpieceMenu, id, -1); }
    void selectManufacturer(const std::string& id) { selectAttributeById(manufacturerMenu, id, -1); }
    void selectTool(const std::string& id) { selectAttributeById(toolMenu, id, -1); }
    // An empty string means that no attribute is chosen, which includes the case where the manage
    // entry is current.
    std::string getKitpieceId() const { return chosenAttributeId(kitpieceMenu, 0); }
    std::string getManufacturerId() const { return chosenAttributeId(manufacturerMenu, 0); }
    std::string getToolId() const { return chosenAttributeId(toolMenu, 0); }
    void setSizeTexts(const std::string& height, const std::string& width);
    // Returned as it stands in the field, with no number check, and also when it was not edited;
    // the priority field differs, giving an empty string when unchanged.
    std::string getHeightText() const { return heightEdit->getText(); }
    std::string getWidthText() const { return widthEdit->getText(); }

    CIdMenu* getKitpieceMenu() const { return kitpieceMenu.idMenu(); }
    CIdMenu* getManufacturerMenu() const { return manufacturerMenu.idMenu(); }
    CIdMenu* getToolMenu() const { return toolMenu.idMenu(); }
    VSTGUI::CTextEdit* getHeightEdit() const { return heightEdit; }
    VSTGUI::CTextEdit* getWidthEdit() const { return widthEdit; }
    AttributeTagsManagerView* getKitpieceManager() const { return kitpieceManager; }
    AttributeTagsManagerView* getManufacturerManager() const { return manufacturerManager; }
    AttributeTagsManagerView* getToolManager() const { return toolManager; }

private:
    ChoiceMenu addMenu(const char* title, const VSTGUI::CRect& labelPlace, int menuLeft, int menuRight, int32_t tag);
    VSTGUI::CTextEdit* addSizeField(int left, int right, int top, int32_t tag);

    ChoiceMenu kitpieceMenu;
    ChoiceMenu manufacturerMenu;
    ChoiceMenu toolMenu;
    // The constructor sets these pointers and adds the views to this container, which then owns
    // them; they must not be deleted separately.
    VSTGUI::CTextEdit* heightEdit = nullptr;
    VSTGUI::CTextEdit* widthEdit = nullptr;
    AttributeTagsManagerView* kitpieceManager = nullptr;
    AttributeTagsManagerView* manufacturerManager = nullptr;
    AttributeTagsManagerView* toolManager = nullptr;
};
