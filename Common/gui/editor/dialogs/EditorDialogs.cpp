/*
 * Builds the editor's modal dialogs and translates their controls into answers such as kClose or
 * kKeepOpen. A createView typically makes a container from a background picture, then places text,
 * symbol and buttons by pixel positions within it; onControl later recognises the buttons by the
 * tags given there. Most handlers act on a button's release only, which releasedControl detects,
 * and reach the editor through a pointer that may be null. Insets and textTop are shared state
 * that the placing helpers rely on, so they are set before the text or buttons that need them. The
 * About dialog derives both its list and its clipboard text from versionLines.
 */
#include "gui/editor/dialogs/EditorDialogs.h"

#include <algorithm>
#include <cctype>

#include "gui/widgets/CDelKickButton.h"
#include "gui/widgets/CHoverKickButton.h"
#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/COnOffButton.h"
#include "platform/vstgui/view/CKickButton.h"
#include "platform/vstgui/view/CViewContainer.h"
#include "foundation/Clipboard.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "gui/widgets/LabelStyle.h"
#include "gui/widgets/LabelText.h"
#include "gui/widgets/TextViews.h"

using namespace VSTGUI;

namespace {

constexpr int32_t kDialogRightInset = 255;    // px from the picture's right edge to the first button
constexpr int32_t kDialogBottomInset = 235;   // px from the picture's bottom edge to the buttons
constexpr int32_t kMessageWidth = 356;        // px of the notices' text box
const CColor kTitleGrey = colorFromWord(0xffc3c3c3);
const CColor kNearBlack = colorFromWord(0xff101010);

CFontRef dialogFont(int size = 14)
{
    return getNamedFont("Arial", size);
}

// A dialog's message: wrapped at its box's width (a line longer than the box
// would be cut at both ends), centred, lines broken at "\n" too.
CTextDisplay* addMessage(CViewContainer* container, const CRect& box, const std::string& text, const CColor& colour,
                         int fontSize = 14)
{
    // The box is used as given, so a caller that wants the text centred in the picture has to
    // centre the box itself.
    LabelStyle style;
    style.font = dialogFont(fontSize);
    style.alignment = kCenterText;
    style.antialias = 1;
    style.fontColor = colour;
    auto* view = new CTextDisplay(box, container, style, fontSize + 4, fontSize + 5, 0, 0, nullptr);
    view->setText(text.c_str());
    // The text lies over the dialog as decoration and takes no mouse events.
    view->setMouseEnabled(false);
    container->addView(view);
    return view;
}

bool lessNoCase(const std::string& a, const std::string& b)
{
    // The casts matter: tolower is undefined for a negative char, which bytes above 127 can be.
    // Names that differ only in case count as equal, as neither sorts before the other.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Inserts before the first line of [from, end) that does not sort before it.
void insertSorted(std::vector<AboutDialog::Line>& lines, size_t from, AboutDialog::Line line)
{
    // Lines before from, such as the section's heading, are never moved. With "Alpha" and "Delta"
    // in the section, "beta" lands between them; a line equal to an existing one goes in front of
    // it. The scan stops at the first line that does not sort before the new one, so the order is
    // complete only if the section was sorted already.
    auto at = lines.begin() + std::ptrdiff_t(from);
    while (at != lines.end() && lessNoCase(at->text, line.text))
        ++at;
    lines.insert(at, std::move(line));
}

}  // namespace

// Kick buttons report a press with a non-zero value and the release with 0, so acting on 0 makes a
// click count once. A null control is no release.
bool releasedControl(const CControl* control)
{
    return control && control->getValue() == 0.0f;
}

void EditorNoticeDialog::addPictureAt(CBitmap* image, int32_t top)
{
    // An absent or empty picture leaves textTop untouched too.
    if (!image || image->getWidth() == 0)
        return;
    // addPicture takes no position of its own; the top reaches it through textTop, which therefore
    // has to be set first.
    textTop = top;
    addPicture(image);
}

// --- progress with Cancel ---------------------------------------------------------------------------

ModalInfoCancelDialog::ModalInfoCancelDialog(int32_t okTag, int32_t cancelTag, int32_t lineCount)
    : lineCount(lineCount), okTag(okTag), cancelTag(cancelTag)
{
    // The insets are set here because createView's addRightButton calls take only picture, tag and
    // listener.
    bottomInset = kDialogBottomInset;
    rightInset = kDialogRightInset;
}

CView* ModalInfoCancelDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, images.get("dialog_bg.png"));
    // The labels belong to the view built last; building it again must not keep pointers to the
    // previous ones.
    lines.clear();
    LabelStyle lineStyle;
    lineStyle.font = dialogFont();
    lineStyle.fontColor = kBlackCColor;
    for (int32_t n = 0; n < lineCount; ++n)
        lines.push_back(addTextLabel(container, CRect(300, 250 + 25 * n, 600, 275 + 25 * n), "", lineStyle));
    // Tags 0 and 0 make a page that closes by itself (the scan and rebuild
    // pages): it shows no buttons that a click could only ignore.
    if (okTag != 0 || cancelTag != 0) {
        addRightButton(images.get("dialog_ok_butt.png"), okTag, listener);
        addRightButton(images.get("dialog_cancel_butt.png"), cancelTag, listener);
    }
    return container;
}

int32_t ModalInfoCancelDialog::onControl(CControl* control)
{
    const int32_t tag = control ? control->getTag() : -1;
    if (tag == okTag)
        return kKeepOpen;
    if (tag == cancelTag)
        setLine(kCancelling, 0);
    // Requests a repaint, so the notice just set can appear.
    if (container)
        container->invalid();
    return kClose | kPassOn;
}

void ModalInfoCancelDialog::setLine(const char* text, int32_t line)
{
    // lines is empty until createView has run, so a text set earlier is dropped. Null as the text
    // clears the line.
    if (line < 0 || line >= int32_t(lines.size()))
        return;
    lines[size_t(line)]->setText(text ? text : "");
}

const LabelText* ModalInfoCancelDialog::lineLabel(int32_t line) const
{
    // Null for a line that does not exist, which includes every line before createView.
    return line >= 0 && line < int32_t(lines.size()) ? lines[size_t(line)] : nullptr;
}

// --- OK / Cancel ------------------------------------------------------------------------------------------

OkCancelDialog::OkCancelDialog(int32_t okTag, int32_t cancelTag, std::string message, std::string title,
                               CBitmap* background, CBitmap* okImage, CBitmap* cancelImage, CRect messageRect)
    : okTag(okTag)
    , cancelTag(cancelTag)
    , message(std::move(message))
    , title(std::move(title))
    , background(background)
    , okImage(okImage)
    , cancelImage(cancelImage)
    , messageRect(messageRect)
{
    bottomInset = kDialogBottomInset;
    rightInset = kDialogRightInset;
    // Each picture handed in gets a reference for the dialog's lifetime, matched by the forget in
    // the destructor. Null pictures are allowed and replaced by the standard ones in createView.
    for (CBitmap* image : {background, okImage, cancelImage})
        if (image)
            image->remember();
    // A rectangle without height means that the caller gave no place for the message. The -1 as
    // left edge is a marker for centring, which createView resolves once the container's width is
    // known.
    if (messageRect.bottom <= messageRect.top)
        this->messageRect = CRect(-1, 285, 361, 385);   // centred, 362 px wide
}

OkCancelDialog::~OkCancelDialog()
{
    // These are the same three pointers as in the constructor; reassigning one in between would
    // unbalance the references.
    for (CBitmap* image : {background, okImage, cancelImage})
        if (image)
            image->forget();
}

CView* OkCancelDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, background ? background : images.get("dialog_bg.png"));
    textColour = kTitleGrey;
    // The title starts 55 px above the message: at 230 for the default box, whose top is 285.
    textTop = int(messageRect.top) - 55;
    if (!title.empty())
        addText(title.c_str(), false);
    // The resolved box goes into its own field, so messageRect keeps its marker and a later
    // createView centres again for its own container.
    placedMessage = messageRect;
    if (placedMessage.left < 0) {
        const int32_t width = messageRect.right - messageRect.left;
        // Right minus left is the width, so this is (container width - box width) / 2. In a 900 px
        // container the default box gives (900 - 1 - 361) / 2 = 269 and ends at 269 + 362 = 631.
        placedMessage.left = (container->getWidth() + messageRect.left - messageRect.right) / 2;
        placedMessage.right = placedMessage.left + width;
    }
    addMessage(container, placedMessage, message, kNearBlack);
    addRightButton(okImage ? okImage : images.get("dialog_ok_butt.png"), okTag, listener);
    addRightButton(cancelImage ? cancelImage : images.get("dialog_cancel_butt.png"), cancelTag, listener);
    return container;
}

RebuildDatabaseDialog::RebuildDatabaseDialog(int32_t okTag, int32_t cancelTag)
    : OkCancelDialog(okTag, cancelTag,
                     "Restore may fix problems occurring in Search tab, Songwright, Edit Play Style or User MIDI.\n\n"
                     "This can take some time and meanwhile, the above listed places will be unavailable.",
                     "Restore Factory MIDI Database", nullptr, nullptr, nullptr, CRect(235, 260, 665, 405))
{
    // The base constructor has already set the common insets; these replace them to suit the
    // larger picture.
    bottomInset = 220;
    rightInset = 240;
}

CView* RebuildDatabaseDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, images.get("dialog_bg_big.png"));
    textColour = kTitleGrey;
    // A fixed title position, not the base dialog's 55 px above the message.
    textTop = 215;
    addText(title.c_str(), false);
    placedMessage = messageRect;
    addMessage(container, messageRect, message, kBlackCColor);
    const CRect& m = messageRect;
    // The two extra texts lie inside or just below the message's own box: with a top of 260 the
    // note spans 360 to 390 and the question 390 to 420. The main message thus has the first 100
    // px to itself, and a longer one would run into the note.
    addMessage(container, CRect(m.left, m.top + 100, m.right, m.top + 130),
               "Note that user-added MIDI libraries included in Search will have to be re-added.", kBlackCColor, 11);
    addMessage(container, CRect(m.left, m.top + 130, m.right, m.top + 160), "Do you wish to continue?",
               kBlackCColor);
    addRightButton(images.get("btn_restore_database.png"), okTag, listener);
    addRightButton(images.get("dialog_cancel_butt.png"), cancelTag, listener);
    return container;
}

// --- alert and notices ---------------------------------------------------------------------------------------

AlertDialog::AlertDialog(std::string message) : EditorNoticeDialog(nullptr), message(std::move(message)) {}

CView* AlertDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, images.get("dialog_bg.png"));
    // Centres the 356 px box: in a 900 px container it runs from 272 to 628.
    const int32_t left = (container->getWidth() - kMessageWidth) / 2;
    addMessage(container, CRect(left, 286, left + kMessageWidth, 358), message, kNearBlack);
    CBitmap* symbol = images.get("exclamation_symbol.png");
    // Computed from the bottom up, so the symbol ends 35 px above the text whatever its height:
    // one of 60 px starts at 191 and ends at 251.
    addPictureAt(symbol, 286 - 35 - symbol->getHeight());
    addCentredButton(images.get("dialog_ok_butt.png"), kDialogOk, listener);
    return container;
}

int32_t AlertDialog::onControl(CControl* control)
{
    // Closes on the OK button's release; a press, another tag or no control keeps the alert open.
    return control && control->getTag() == kDialogOk && releasedControl(control) ? kClose : kKeepOpen;
}

CView* RequireUpdateDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, images.get("dialog_bg.png"));
    const int32_t left = (container->getWidth() - kMessageWidth) / 2;
    addMessage(container, CRect(left, 288, left + kMessageWidth, 360),
               "One or more MIDI packs require a later version\nof Marovia to work properly.\n"
               "Please log in and download the latest version at\n",
               kNearBlack);
    // The site's address as a link under the text.
    auto* link = new CKickButton(CRect(left + 125, 336, left + 325, 350), listener, kDialogCopy, nullptr);
    // The button has no picture and serves as the click area; the visible address is the label
    // placed over the same rectangle.
    link->setVisible(true);
    container->addView(link);
    LabelStyle addressStyle;
    addressStyle.font = dialogFont(12);
    addressStyle.fontColor = kBlackCColor;
    // The label covers the button, so it must not take the mouse, or clicks on the address would
    // not reach the button.
    addressStyle.mouseEnabled = 0;
    addLabel(container, CRect(left + 125, 336, left + 325, 350), kSiteAddress, addressStyle);
    CBitmap* symbol = images.get("exclamation_symbol.png");
    // The symbol ends at 253, again 35 px above the text box.
    addPictureAt(symbol, 253 - symbol->getHeight());
    addCentredButton(images.get("dialog_ok_butt.png"), kDialogOk, listener);
    return container;
}

int32_t RequireUpdateDialog::onControl(CControl* control)
{
    if (!control || !releasedControl(control))
        return kKeepOpen;
    // The link leaves the notice open, so the user can still read it after the page was requested.
    // Without an editor the click does nothing, as the return below closes for kDialogOk only.
    if (control->getTag() == kDialogCopy && editor) {
        editor->openWebPage(kSiteAddress);
        return kKeepOpen;
    }
    return control->getTag() == kDialogOk ? kClose : kKeepOpen;
}

ReallySetPathDialog::ReallySetPathDialog(DialogEditorCalls* editor) : EditorNoticeDialog(editor)
{
    rightInset = kDialogRightInset;
}

CView* ReallySetPathDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, images.get("dialog_bg.png"));
    addPictureAt(images.get("exclamation_symbol.png"), 227);
    const int32_t left = (container->getWidth() - kMessageWidth) / 2;
    addMessage(container, CRect(left, 285, left + kMessageWidth, 385),
               "Warning: The path you have selected can only be used reliably by the 64-bit version of Marovia. "
               "As this could lead to issues in the future we recommend that you move your Marovia sound "
               "libraries to a 32-bit friendly path instead.",
               kNearBlack);
    // Use anyway carries the OK tag and Back the cancel tag; onControl tells them apart by these.
    addRightButton(images.get("btn_use_path_anyway.png"), kDialogOk, listener);
    addRightButton(images.get("btn_back.png"), kDialogCancel, listener);
    return container;
}

int32_t ReallySetPathDialog::onControl(CControl* control)
{
    if (!control || !releasedControl(control))
        return kKeepOpen;
    if (control->getTag() == kDialogOk) {
        // The chosen path takes effect here and only on this button; Back closes without applying
        // it. Without an editor the dialog just closes.
        if (editor)
            editor->applyChosenSoundPath();
        return kClose;
    }
    return control->getTag() == kDialogCancel ? kClose : kKeepOpen;
}

// --- audio export ---------------------------------------------------------------------------------------------

ExportWaveDialog::ExportWaveDialog(DialogEditorCalls* editor) : editor(editor) {}

CView* ExportWaveDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    makeContainer(rect, images.get("export_wave_bg.png"));
    CBitmap* radio = images.get("radius_btn.png");
    // The radio picture stacks the off and on states, so one button is half its height.
    const int32_t w = radio->getWidth(), h = radio->getHeight() / 2;
    bits16 = new COnOffButton(CRect(40, 85, 40 + w, 85 + h), listener, kDialog16Bit, radio);
    // One of the two starts switched on, so a depth is chosen even if the user exports at once.
    bits16->setValue(1.0f);
    bits24 = new COnOffButton(CRect(160, 85, 160 + w, 85 + h), listener, kDialog24Bit, radio);
    bits24->setValue(0.0f);
    container->addView(bits16);
    container->addView(bits24);
    CBitmap* close = images.get("dialog_close_butt.png");
    // The close button and the Cancel button below share kDialogCancel, so onControl gives both
    // the same answer.
    container->addView(new CHoverKickButton(
        CRect(235, 11, 235 + close->getWidth(), 11 + close->getHeight() / 3), listener, kDialogCancel, close));
    CBitmap* cancel = images.get("dialog_cancel_butt.png");
    container->addView(new CKickButton(CRect(105, 121, 105 + cancel->getWidth(), 121 + cancel->getHeight() / 2),
                                       listener, kDialogCancel, cancel));
    CBitmap* exportImage = images.get("btn_export.png");
    container->addView(new CDelKickButton(
        CRect(183, 121, 183 + exportImage->getWidth(), 121 + exportImage->getHeight() / 2), listener, kDialogOk,
        exportImage->getHeight() / 2, exportImage));
    return container;
}

int32_t ExportWaveDialog::onControl(CControl* control)
{
    if (!control)
        return kKeepOpen;
    const int32_t tag = control->getTag();
    // Handled before the release test, because an on/off button that was just switched on reports
    // 1 and would be turned away there. Both values are written from the tag, so exactly one is
    // on, and a click on the chosen one cannot switch it off.
    if ((tag == kDialog16Bit || tag == kDialog24Bit) && bits16 && bits24) {
        bits16->setValue(tag == kDialog16Bit ? 1.0f : 0.0f);
        bits24->setValue(tag == kDialog24Bit ? 1.0f : 0.0f);
        bits16->invalid();
        bits24->invalid();
        return kKeepOpen;
    }
    if (!releasedControl(control))
        return kKeepOpen;
    if (tag == kDialogOk) {
        // The export starts from the buttons' state at this moment: 16 if that button is on,
        // otherwise 24.
        if (editor)
            editor->startAudioExport(bits16 && bits16->getValue() != 0.0f ? 16 : 24);
        return kClose;
    }
    return tag == kDialogCancel ? kClose : kKeepOpen;
}

// --- About ---------------------------------------------------------------------------------------------------------

AboutDialog::AboutDialog(DialogEditorCalls* editor, Versions versions) : editor(editor), versions(std::move(versions))
{
}

AboutDialog::~AboutDialog() = default;

// Produces the list in display order: program versions, sound libraries, MIDI libraries. A line
// holds the shown text, an optional different text for copying, and the flags for heading and gap.
std::vector<AboutDialog::Line> AboutDialog::versionLines(const Versions& v)
{
    std::vector<Line> lines;
    // Drops the first character, so "v1.2.3" becomes "1.2.3" and the "v" in the lines below is not
    // doubled. The size test keeps substr from throwing on an empty text.
    const std::string version = v.versionText.size() > 1 ? v.versionText.substr(1) : std::string();
    lines.push_back({"Plug-in v" + version, "Marovia plug-in v" + version});
    // Host and build are both optional, and the build is mentioned only with a host: "Standalone
    // host version 1.2 (build 34)".
    if (v.standaloneHost) {
        std::string host = "Standalone host version " + *v.standaloneHost;
        if (v.standaloneBuild)
            host += " (build " + *v.standaloneBuild + ")";
        lines.push_back({host, ""});
    }
    // The caller chooses what stands in for an unknown version: "1.0.0" for sound libraries,
    // "unknown" for MIDI libraries.
    const auto libraryLine = [](const Library& library, const char* missing) {
        return Line {library.name + " version " + library.version.value_or(missing), ""};
    };
    // The copied form is a plain hyphen, so the clipboard text needs no character outside ASCII
    // for it.
    const Line none {" \u2013", "-"};   // a blank and an en dash

    lines.push_back({"", "", false, true});
    lines.push_back({"SOUND LIBRARIES", "", true});
    if (v.ownLibraries.empty()) {
        lines.push_back(none);
    } else {
        // Taken after the heading was added, so sorted insertion cannot move a library above it.
        const size_t sectionStart = lines.size();
        for (const Library& library : v.ownLibraries)
            if (!library.hidden)
                lines.push_back(libraryLine(library, "1.0.0"));
        // The dialog's own libraries keep the order they came in; an add-on goes before the first
        // line that does not sort before it. With own libraries "Classic" and "Modern", an add-on
        // "Funk" lands between them.
        for (const Library& library : v.addOnLibraries)
            insertSorted(lines, sectionStart, libraryLine(library, "1.0.0"));
    }

    lines.push_back({"", "", false, true});
    lines.push_back({"MIDI LIBRARIES", "", true});
    if (v.midiLibraries.empty()) {
        lines.push_back(none);
    } else {
        const size_t sectionStart = lines.size();
        // Here every line goes through the sorted insertion, so the whole section ends up
        // alphabetical whatever order the libraries came in.
        for (const Library& library : v.midiLibraries)
            insertSorted(lines, sectionStart, libraryLine(library, "unknown"));
    }
    return lines;
}

std::string AboutDialog::copyText(const std::vector<Line>& lines)
{
    std::string text;
    // A gap becomes an empty line, a line with its own copy text uses that, and the others use the
    // shown text. Each ends in CR LF, the last one included.
    for (const Line& line : lines)
        text += (line.gap ? std::string() : line.copy.empty() ? line.text : line.copy) + "\r\n";
    return text;
}

CView* AboutDialog::createView(const CRect& rect, CFrame*, CControlListener* listener)
{
    CBitmap* background = images.get("DialogAbout.png");
    const int32_t w = background->getWidth(), h = background->getHeight();
    // Centres the picture in rect: a 700 px wide picture in a window from 0 to 1000 starts at 150.
    // The view covers the picture only, and the positions below count from its corner.
    const int32_t left = (rect.left + rect.right - w) / 2, top = (rect.top + rect.bottom - h) / 2;
    auto* container = new CViewContainer(CRect(left, top, left + w, top + h), background);
    CBitmap* close = images.get("btn_close3.png");
    container->addView(new CHoverKickButton(
        CRect(631, 196, 631 + close->getWidth(), 196 + close->getHeight() / 3), listener, kDialogOk, close));
    // The site's name and the trademark notice drawn in the picture are links.
    for (const auto& [area, address] : {std::pair {CRect(497, 276, 607, 294), kSiteAddress},
                                        std::pair {CRect(323, 296, 381, 314), kDisclaimerAddress}}) {
        // The dialog itself is passed as the link's opener, so a click arrives in shellOpen and
        // goes on to the editor from there.
        auto* link = new CWebLink(area, "", address, this);
        link->setTransparency(true);
        container->addView(link);
    }
    auto* list = new AboutVersionScrollView(CRect(264, 375, 638, 457));
    for (const Line& line : versionLines(versions)) {
        // Gaps are tested first because they carry no text to show. An empty copy text is passed
        // on as null, not as an empty string.
        if (line.gap)
            list->addGap();
        else if (line.heading)
            list->addBoldLine(line.text.c_str(), line.copy.empty() ? nullptr : line.copy.c_str());
        else
            list->addLine(line.text.c_str(), line.copy.empty() ? nullptr : line.copy.c_str());
    }
    // Comes after the last line, since the container has to fit all of them.
    list->fitContainer();
    container->addView(list);
    CBitmap* copy = images.get("btn_copy_text.png");
    container->addView(new CKickButton(CRect(578, 350, 578 + copy->getWidth(), 350 + copy->getHeight() / 2), listener,
                                       kDialogCopy, copy));
    return container;
}

// True means that the address was handed to the editor, not that a page opened. The second
// argument is not used.
bool AboutDialog::shellOpen(const char* target, const char*)
{
    if (!editor || !target)
        return false;
    editor->openWebPage(target);
    return true;
}

int32_t AboutDialog::onControl(CControl* control)
{
    if (!control || !releasedControl(control))
        return kKeepOpen;
    if (control->getTag() == kDialogOk)
        return kClose;
    if (control->getTag() == kDialogCopy) {
        // Built afresh from the versions, so the copy holds the whole list, whatever part of it is
        // scrolled into view. The dialog stays open afterwards, and copied keeps the text.
        copied = copyText(versionLines(versions));
        copyTextToClipboard(copied, nullptr);
    }
    return kKeepOpen;
}
