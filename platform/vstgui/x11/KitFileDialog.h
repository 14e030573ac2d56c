// The file dialog of the X11 backend, drawn by the kit inside the frame as a
// modal view: the folder's entries (folders first, hidden names left out,
// files through the type filter made from the selector's file types), a name
// field, the type filter, Up, Cancel and the button that opens, saves or
// chooses. Styles: open one file, save a file (an existing file is replaced
// only after a second Save), open several (Control toggles, Shift extends)
// and choose a folder. runFileDialog runs it in a nested loop until the user
// decides.
#pragma once

#include <string>
#include <vector>

#include "platform/vstgui/view/CControlListener.h"
#include "platform/vstgui/view/CFileSelector.h"
#include "platform/vstgui/view/CViewContainer.h"

namespace VSTGUI {
class COptionMenu;
class CTextEdit;
class CTextLabel;
class CScrollView;
}

namespace VSTGUI::X11 {

class X11Frame;
class FileListView;
class DialogButton;

class KitFileDialog : public CViewContainer, public CControlListener
{
public:
    static constexpr int kRowHeight = 18;         // pixels of one entry
    static constexpr int kPreferredWidth = 520;   // the dialog takes at most this ...
    static constexpr int kPreferredHeight = 380;  // ... of the frame, centred

    // The dialog over the frame size `frameSize` for what the selector asks.
    KitFileDialog(const CRect& frameSize, const CFileSelector& selector);
    ~KitFileDialog() override;

    bool isDone() const { return done; }
    bool wasAccepted() const { return accepted; }
    const std::vector<std::string>& getResult() const { return result; }

    // --- what it shows (tests look) --------------------------------------------------
    const std::string& getFolder() const { return folder; }
    // The entries as listed: folders end with "/".
    std::vector<std::string> getShownNames() const;
    std::string getStatusText() const;
    CTextEdit* getNameField() const { return nameField; }
    COptionMenu* getTypeMenu() const { return typeMenu; }
    // The centre of entry `index` (frame space, the list scrolled to it).
    CPoint entryCentre(int index);
    CPoint acceptButtonCentre() const;
    CPoint cancelButtonCentre() const;

    // --- what the user does ---------------------------------------------------------
    void openFolder(const std::string& path);
    void accept();
    void cancel();

    int32_t onKeyDown(VstKeyCode& keyCode) override;
    void drawBackgroundRect(CDrawContext* context, const CRect& updateRect) override;
    void valueChanged(CControl* control) override;

    CLASS_METHODS_NOCOPY(KitFileDialog, CViewContainer)

private:
    friend class FileListView;
    void refresh();
    void entryClicked(int index, CButtonState buttons);
    void entryActivated(int index);
    void selectionChanged();
    std::string resolve(const std::string& name) const;
    std::string currentExtension() const;
    void setStatus(const std::string& text);
    CPoint centreInFrame(const CView* view) const;

    CFileSelector::Style style;
    std::vector<CFileSelector::Extension> extensions;
    std::string folder;
    std::string confirmedPath;   // an existing file the user chose to replace
    bool done = false;
    bool accepted = false;
    std::vector<std::string> result;

    CTextLabel* folderLabel = nullptr;
    CTextLabel* statusLabel = nullptr;
    CScrollView* scroller = nullptr;
    FileListView* list = nullptr;
    CTextEdit* nameField = nullptr;
    COptionMenu* typeMenu = nullptr;
    DialogButton* upButton = nullptr;
    DialogButton* cancelButton = nullptr;
    DialogButton* acceptButton = nullptr;
};

// Shows the dialog in the frame and waits for the user; true with the
// chosen paths stored in the selector.
bool runFileDialog(X11Frame& frame, CFileSelector& selector);

}  // namespace VSTGUI::X11
