// Tree items, payloads and the row look.
#include "gui/widgets/tree/TreeData.h"

#include "platform/vstgui/draw/CBitmap.h"
#include "platform/vstgui/draw/CFontDesc.h"
#include "sampledata/GFSRefCounted.h"

using namespace VSTGUI;

// The object is released before the file system it was stored with.
GFileSystemData::~GFileSystemData()
{
    GFSRef::release(object);
    GFSRef::release(fileSystem);
}

TreeDataItem::~TreeDataItem()
{
    // A payload the item does not own is left alone for its owner to free.
    if (ownsData)
        delete data;
}

void TreeDataItem::setData(TreeData* newData)
{
    // Setting the pointer already held must not free it. ownsData is read here for the old payload
    // and is not changed, so a caller adjusts it after this call, not before.
    if (ownsData && data != newData)
        delete data;
    data = newData;
}

void TreeDataItem::retainChain()
{
    // Parent pointers are raw, so a holder of one item needs these references to keep the way up
    // to the root valid. Pair each call with releaseChain while the parent links are unchanged.
    for (TreeDataItem* item = this; item; item = item->parent)
        item->remember();
}

void TreeDataItem::releaseChain()
{
    // The chain is collected first because forget may delete an item, and its parent could not be
    // read afterwards.
    std::vector<TreeDataItem*> chain;
    for (TreeDataItem* item = this; item; item = item->parent)
        chain.push_back(item);
    // Root first: a parent never goes before a child that points at it
    // while the child is still held elsewhere.
    TreeDataItem* self = chain.front();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (*it != self)
            (*it)->forget();
    // This may delete the item itself, so nothing touches a member after it.
    self->forget();
}

StringList TreeDataItem::getLabelChain() const
{
    StringList list;
    for (const TreeDataItem* item = this; item; item = item->parent)
        list.insertBack(item->label);
    return list;
}

std::string TreeDataItem::path() const
{
    // The cast gives null both for an item without data and for another kind of payload.
    const auto* s = dynamic_cast<const StringData*>(data);
    return s ? s->text : std::string();
}

TreeCtrlTextScheme::TreeCtrlTextScheme(const TreeCtrlTextScheme& other)
{
    *this = other;
}

TreeCtrlTextScheme& TreeCtrlTextScheme::operator=(const TreeCtrlTextScheme& other)
{
    // Without this test releaseImages would null the very pointers that setImages reads from other
    // below.
    if (this == &other)
        return *this;
    releaseImages();
    style = other.style;
    secondColour = other.secondColour;
    selectionColour = other.selectionColour;
    indent = other.indent;
    labelGapTop = other.labelGapTop;
    labelGap = other.labelGap;
    labelTopOffset = other.labelTopOffset;
    pitch = other.pitch;
    rowGap = other.rowGap;
    extensions = other.extensions;
    useSelectedTextColour = other.useSelectedTextColour;
    selectedTextColour = other.selectedTextColour;
    // Takes references of its own, so both schemes can release their images independently.
    setImages(other.rowImage, other.selectedRowImage, other.rootRowImage, other.selectedRootRowImage);
    return *this;
}

TreeCtrlTextScheme::~TreeCtrlTextScheme()
{
    releaseImages();
}

void TreeCtrlTextScheme::releaseImages()
{
    // Walks the addresses of the members so that each can be nulled, which makes a second call
    // harmless.
    for (CBitmap** image : {&rowImage, &selectedRowImage, &rootRowImage, &selectedRootRowImage}) {
        if (*image)
            (*image)->forget();
        *image = nullptr;
    }
}

void TreeCtrlTextScheme::setImages(CBitmap* row, CBitmap* selectedRow, CBitmap* rootRow, CBitmap* selectedRootRow)
{
    // The new images are retained before the old ones are released, so an image passed in again is
    // not deleted in between.
    for (CBitmap* image : {row, selectedRow, rootRow, selectedRootRow})
        if (image)
            image->remember();
    releaseImages();
    rowImage = row;
    selectedRowImage = selectedRow;
    rootRowImage = rootRow;
    selectedRootRowImage = selectedRootRow;
}

TreeCtrlTextScheme TreeCtrlTextScheme::editorScheme()
{
    TreeCtrlTextScheme s;
    // The style keeps only the font's address, so the font must outlive this call.
    static CFontDesc tahoma11("Tahoma", 11);
    s.style.font = &tahoma11;
    s.style.textFace = 0;
    s.style.alignment = 0;
    s.style.antialias = 1;
    s.style.fontColor = MakeCColor(195, 195, 195, 255);
    auto load = [](const char* name) {
        auto* image = new CBitmap(CResourceDescription(std::string(name)));
        return image;
    };
    CBitmap* selected = load("tree_selected_back.png");
    CBitmap* root = load("tree_root_back.png");
    CBitmap* rootSelected = load("tree_root_selected_back.png");
    // Each loaded image goes from one reference to two here and back to one below, which leaves
    // the scheme as sole holder.
    s.setImages(nullptr, selected, root, rootSelected);
    selected->forget();
    root->forget();
    rootSelected->forget();
    // A present but empty list hides files; an unset one would list them.
    s.extensions = std::vector<std::string>();
    return s;
}
