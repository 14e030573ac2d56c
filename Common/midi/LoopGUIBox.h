// The small interface through which a groove block on a song track reaches
// the bar that shows it: position and size updates, redraws, selection kept
// in step both ways, and the bar's edges.
#pragma once

#include <string>

class LoopRect;
class MidiContainer;

class LoopGUIBox
{
public:
    LoopGUIBox() = default;
    LoopGUIBox(const LoopGUIBox&) = default;
    LoopGUIBox& operator=(const LoopGUIBox&) = default;
    virtual ~LoopGUIBox() = default;

    // Recomputes the bar's bounds from the bound block (animated or at once).
    virtual void update(bool /*animate*/) {}
    // Marks the bar for redrawing.
    virtual void redraw() {}
    // The bar as a view; none for a box without one.
    virtual LoopRect* getView() { return nullptr; }
    // Edges of the bar in pixels.
    virtual int getTop() { return 0; }
    virtual int getBottom() { return 0; }
    virtual int getLeft() { return 0; }
    virtual int getRight() { return 0; }
    // Sets the selection and hands it to the bound block when that differs.
    virtual void setSelected(bool value);

    // Binds a block (none unbinds): the block's box becomes this one, the name
    // is copied, the bar is redrawn and updated, and the selection follows the
    // block's.
    void attachContainer(MidiContainer* container);
    // Renames the bar and its block.
    void setName(const std::string& text);

    MidiContainer* container = nullptr;   // not owned
    std::string name;
    bool selected = false;
};
