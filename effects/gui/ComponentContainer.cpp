/*
 * Keeps a tree of named nodes beside the JUCE component hierarchy, so that a component can be
 * fetched, changed or removed by its path. Adding a child attaches it to the component of the
 * parent node and then registers a node for it; removing it undoes both. Lookups split the path at
 * each slash and walk down from the root node, which stands for the container itself. Nodes hold
 * plain pointers, so a registered component has to be taken out through the container before it is
 * deleted elsewhere.
 */
#include "effects/gui/ComponentContainer.h"

#include "foundation/Log.h"

namespace qz {

using Node = ComponentContainer::Node;

Node::Node(Node* parent_, const juce::String& name_, juce::Component* component_)
    : parent(parent_), name(name_), component(component_)
{
}

Node::~Node() = default;

Node* Node::getChild(const juce::String& childName) const
{
    const auto found = children.find(childName);
    return found != children.end() ? found->second.get() : nullptr;
}

// The component's name at this moment becomes both the map key and the path segment; renaming the
// component later changes neither. A name that holds a slash can be registered but not found by
// path, since lookups split there.
Node* Node::registerChild(juce::Component* child)
{
    const juce::String childName = child->getName();
    if (children.count(childName) != 0)
        return nullptr;
    auto node = std::make_unique<Node>(this, childName, child);
    Node* added = node.get();
    children.emplace(childName, std::move(node));
    // Forced, because the component may still carry the path of an earlier place.
    added->getPath(true);
    return added;
}

juce::String Node::getPath(bool force)
{
    juce::String path = component->getProperties()[ComponentContainer::pathProperty].toString();
    if (force || path.isEmpty())
    {
        // Names are collected upwards and put in front: "list" under "banks" gives "list", then
        // "banks/list". The root is left out because the loop stops at the node without a parent.
        juce::StringArray names;
        for (const Node* node = this; node->parent != nullptr; node = node->parent)
            names.insert(0, node->name);
        path = names.joinIntoString("/");
        component->getProperties().set(ComponentContainer::pathProperty, path);
    }
    return path;
}

// The child must exist and its component must still be alive, because the property is taken off
// it. childName may be the string stored in the node itself, so it is not read after the erase.
void Node::eraseChild(const juce::String& childName)
{
    const auto found = children.find(childName);
    jassert(found != children.end());
    found->second->component->getProperties().remove(ComponentContainer::pathProperty);
    children.erase(found);
}

void Node::removeAllChildren(bool deleteComponents)
{
    if (children.empty())
        return;
    // The names are copied first, as eraseChild() changes the map while the last loop runs.
    juce::StringArray names;
    for (const auto& [childName, child] : children)
        names.add(childName);
    // All siblings lose their positioners before the first one is detached, so that no positioner
    // reacts to a neighbour going away.
    for (int i = names.size(); --i >= 0;)
        children.at(names[i])->component->setPositioner(nullptr);
    for (int i = names.size(); --i >= 0;)
    {
        // The component pointer is saved because eraseChild() destroys the node. The delete comes
        // last, since eraseChild() still takes a property off the component.
        Node& child = *children.at(names[i]);
        juce::Component* childComponent = child.component;
        child.removeAllChildren(deleteComponents);
        if (auto* parentComponent = childComponent->getParentComponent())
            parentComponent->removeChildComponent(childComponent);
        eraseChild(names[i]);
        if (deleteComponents)
            delete childComponent;
    }
}

// The root node has an empty name and no parent; the missing parent is what ends the walk in
// Node::getPath().
ComponentContainer::ComponentContainer(const juce::String& componentName, bool removeChildrenOnDestruction_,
                                       bool deleteChildrenOnDestruction_)
    : PaintableComponent(componentName),
      removeChildrenOnDestruction(removeChildrenOnDestruction_),
      deleteChildrenOnDestruction(deleteChildrenOnDestruction_),
      root(std::make_unique<Node>(nullptr, juce::String(), this))
{
    paintDelegate = nullptr;
}

ComponentContainer::~ComponentContainer()
{
    // Has to run while the nodes still exist. Without it, the reset below drops the nodes and
    // deletes no component.
    if (removeChildrenOnDestruction)
        removeAllChildren(deleteChildrenOnDestruction);
    root.reset();
}

bool ComponentContainer::addComponent(juce::Component* child, bool makeVisible, const juce::String& parentPath)
{
    if (child == nullptr)
    {
        logError("Component container \"%s\": no component to add under \"%s\"\n", getName().toRawUTF8(),
                 parentPath.toRawUTF8());
        return false;
    }
    // The empty path is handled here, since findNode() would take it for a child with an empty
    // name.
    Node* parent = parentPath.isEmpty() ? root.get() : findNode(parentPath);
    if (parent == nullptr)
    {
        logError("Component container \"%s\": cannot add \"%s\", no component at \"%s\"\n", getName().toRawUTF8(),
                 child->getName().toRawUTF8(), parentPath.toRawUTF8());
        return false;
    }
    // An index of -1 appends the child, which puts it in front of its ordinary siblings.
    if (makeVisible)
        parent->getComponent()->addAndMakeVisible(child, -1);
    else
        parent->getComponent()->addChildComponent(child, -1);
    parent->registerChild(child);
    return true;
}

bool ComponentContainer::addComponent(const juce::String& name, juce::Component* child, bool makeVisible,
                                      const juce::String& parentPath)
{
    // The name is set first because registration reads it from the component. A null child is
    // passed on so that the call below logs and refuses it.
    if (child != nullptr)
        child->setName(name);
    return addComponent(child, makeVisible, parentPath);
}

// The ID has no part in the path; the child is still registered by its name.
bool ComponentContainer::addComponentWithID(const juce::String& componentID, juce::Component* child,
                                            bool makeVisible, const juce::String& parentPath)
{
    if (child != nullptr)
        child->setComponentID(componentID);
    return addComponent(child, makeVisible, parentPath);
}

bool ComponentContainer::addComponent(const juce::String& name, const juce::String& componentID,
                                      juce::Component* child, bool makeVisible, const juce::String& parentPath)
{
    if (child != nullptr)
    {
        child->setName(name);
        child->setComponentID(componentID);
    }
    return addComponent(child, makeVisible, parentPath);
}

Node* ComponentContainer::findNode(const juce::String& path) const
{
    juce::StringArray tokens;
    tokens.addTokens(path, "/", "");
    // An empty path names a child with an empty name, never the container
    // itself: the root has no parent to be removed from.
    if (tokens.isEmpty())
        tokens.add({});
    // "banks/list" leads from the root to its child "banks" and from there to "list"; the first
    // missing segment ends the search.
    Node* node = root.get();
    for (const auto& token : tokens)
    {
        node = node->getChild(token);
        if (node == nullptr)
            return nullptr;
    }
    return node;
}

namespace {

Node* findBelow(Node& start, const juce::StringArray& tokens)
{
    Node* node = &start;
    for (const auto& token : tokens)
        if ((node = node->getChild(token)) == nullptr)
            return nullptr;
    return node;
}

// Tries the whole path below each child before going deeper into that child. The starting node
// itself is not tried, as findNodeAnywhere() has already searched directly below the root. With
// "list" and a tree that holds only "banks/list", the match comes at the child "banks".
Node* findBelowAny(Node& node, const juce::StringArray& tokens)
{
    for (const auto& [name, child] : node.getChildren())
    {
        if (Node* found = findBelow(*child, tokens))
            return found;
        if (Node* found = findBelowAny(*child, tokens))
            return found;
    }
    return nullptr;
}

} // namespace

Node* ComponentContainer::findNodeAnywhere(const juce::String& path) const
{
    if (Node* node = findNode(path))
        return node;
    juce::StringArray tokens;
    tokens.addTokens(path, "/", "");
    if (tokens.isEmpty())
        tokens.add({});
    return findBelowAny(*root, tokens);
}

juce::Component* ComponentContainer::removeComponent(const juce::String& path, bool deleteComponent,
                                                     bool removeSubComponents)
{
    Node* node = findNode(path);
    if (node == nullptr)
        return nullptr;
    // Fetched now, because the node is gone after eraseChild().
    juce::Component* component = node->getComponent();
    // Without this step the nodes below still vanish with their parent node, but their components
    // stay attached to this one.
    if (removeSubComponents)
        node->removeAllChildren(true);
    if (auto* parent = component->getParentComponent())
        parent->removeChildComponent(component);
    // findNode() does not return the root, so there is a parent here. The erase has to precede the
    // delete, as it takes the path property off the component.
    node->getParent()->eraseChild(node->getName());
    if (deleteComponent)
    {
        delete component;
        return nullptr;
    }
    return component;
}

void ComponentContainer::removeAllChildren(bool deleteComponents)
{
    root->removeAllChildren(deleteComponents);
}

// Separate log messages tell a wrong path from a wrong type; in both cases the caller gets null
// and changes nothing.
template <typename T>
T* ComponentContainer::childForSetter(const juce::String& path, const char* operation, const char* typeName) const
{
    const Node* node = findNode(path);
    if (node == nullptr)
    {
        logError("Component container \"%s\": %s ignored, no component at \"%s\"\n", getName().toRawUTF8(),
                 operation, path.toRawUTF8());
        return nullptr;
    }
    T* cast = dynamic_cast<T*>(node->getComponent());
    if (cast == nullptr)
        logError("Component container \"%s\": %s ignored, the component at \"%s\" is no %s\n",
                 getName().toRawUTF8(), operation, path.toRawUTF8(), typeName);
    return cast;
}

bool ComponentContainer::setChildEnabled(const juce::String& path, bool enabled)
{
    // The cast to juce::Component cannot fail, so only an unknown path answers false here.
    auto* child = childForSetter<juce::Component>(path, "setChildEnabled", "component");
    if (child == nullptr)
        return false;
    child->setEnabled(enabled);
    return true;
}

bool ComponentContainer::setChildVisible(const juce::String& path, bool visible)
{
    auto* child = childForSetter<juce::Component>(path, "setChildVisible", "component");
    if (child == nullptr)
        return false;
    child->setVisible(visible);
    return true;
}

bool ComponentContainer::setSliderValue(const juce::String& path, double value, juce::NotificationType notification)
{
    auto* slider = childForSetter<juce::Slider>(path, "setSliderValue", "slider");
    if (slider == nullptr)
        return false;
    slider->setValue(value, notification);
    return true;
}

bool ComponentContainer::setSliderSteps(const juce::String& path, int steps)
{
    auto* slider = childForSetter<juce::Slider>(path, "setSliderSteps", "slider");
    if (slider == nullptr)
        return false;
    const double minimum = slider->getMinimum();
    const double maximum = slider->getMaximum();
    // Both ends count as steps: 5 steps from 0 to 1 give an interval of 1 / 4 = 0.25. The test
    // also keeps a single step from dividing by zero.
    slider->setRange(minimum, maximum, steps < 2 ? 0.0 : (maximum - minimum) / (steps - 1));
    return true;
}

bool ComponentContainer::setLabelText(const juce::String& path, const juce::String& text,
                                      juce::NotificationType notification)
{
    auto* label = childForSetter<juce::Label>(path, "setLabelText", "label");
    if (label == nullptr)
        return false;
    label->setText(text, notification);
    return true;
}

bool ComponentContainer::setButtonToggleState(const juce::String& path, bool state,
                                              juce::NotificationType notification)
{
    auto* button = childForSetter<juce::Button>(path, "setButtonToggleState", "button");
    if (button == nullptr)
        return false;
    button->setToggleState(state, notification);
    return true;
}

} // namespace qz
