// A panel that keeps the children added through it in a tree of named nodes,
// so that they can be found again by "/" paths such as "banks/list". Every
// registered child carries its path as the property "qz_componentPath".
// Message thread only.
#pragma once

#include "effects/gui/PaintableComponent.h"

#include <map>
#include <memory>

namespace qz {

class ComponentContainer : public PaintableComponent
{
public:
    static inline const juce::Identifier pathProperty{"qz_componentPath"};

    // One registered component; the root stands for the container itself.
    class Node
    {
    public:
        Node(Node* parent, const juce::String& name, juce::Component* component);
        ~Node();
        Node(const Node&) = delete;
        Node& operator=(const Node&) = delete;

        Node* getParent() const { return parent; }
        const juce::String& getName() const { return name; }
        juce::Component* getComponent() const { return component; }
        Node* getChild(const juce::String& childName) const;
        const std::map<juce::String, std::unique_ptr<Node>>& getChildren() const { return children; }

        // Registers the component under this node by its current name; answers
        // the new node, or null when a sibling of that name exists (the
        // component then stays unregistered).
        Node* registerChild(juce::Component* child);
        // The path from the root, stored on the component when `force` is set
        // or none is stored yet.
        juce::String getPath(bool force);
        // Takes the path property off the child's component and deletes the
        // child node and every node below it; their components are untouched.
        void eraseChild(const juce::String& childName);
        // Detaches, unregisters and (when asked) deletes every component
        // registered below this node, bottom-up, last name first.
        void removeAllChildren(bool deleteComponents);

    private:
        Node* parent;
        std::map<juce::String, std::unique_ptr<Node>> children;
        juce::String name;
        juce::Component* component;
    };

    ComponentContainer(const juce::String& componentName, bool removeChildrenOnDestruction,
                       bool deleteChildrenOnDestruction);
    ~ComponentContainer() override;

    // Adds the child as a JUCE child of the component registered at
    // parentPath (the container for an empty path) and registers it there.
    // A parentPath that names no node changes nothing and answers false.
    bool addComponent(juce::Component* child, bool makeVisible = true, const juce::String& parentPath = {});
    bool addComponent(const juce::String& name, juce::Component* child, bool makeVisible = true,
                      const juce::String& parentPath = {});
    bool addComponentWithID(const juce::String& componentID, juce::Component* child, bool makeVisible = true,
                            const juce::String& parentPath = {});
    bool addComponent(const juce::String& name, const juce::String& componentID, juce::Component* child,
                      bool makeVisible = true, const juce::String& parentPath = {});

    Node* findNode(const juce::String& path) const;
    // The node at the path below the root, else the first node found by the
    // same relative path below any node, depth first in name order.
    Node* findNodeAnywhere(const juce::String& path) const;
    bool contains(const juce::String& path) const { return findNode(path) != nullptr; }

    template <typename T>
    bool tryGetChild(const juce::String& path, T** result) const
    {
        const Node* node = findNode(path);
        T* cast = node != nullptr ? dynamic_cast<T*>(node->getComponent()) : nullptr;
        if (result != nullptr)
            *result = cast;
        return cast != nullptr;
    }

    template <typename T>
    T* getChild(const juce::String& path) const
    {
        T* cast = nullptr;
        tryGetChild(path, &cast);
        return cast;
    }

    // Unregisters the component at the path and takes it out of its parent;
    // answers it, or null when deleted or not found. removeSubComponents
    // deletes everything registered below it first.
    juce::Component* removeComponent(const juce::String& path, bool deleteComponent, bool removeSubComponents);
    void removeAllChildren(bool deleteComponents);

    // Setters on the child at the path; a missing or mistyped child changes
    // nothing, is logged and answers false.
    bool setChildEnabled(const juce::String& path, bool enabled);
    bool setChildVisible(const juce::String& path, bool visible);
    bool setSliderValue(const juce::String& path, double value,
                        juce::NotificationType notification = juce::sendNotificationAsync);
    // steps below 2 give a continuous slider.
    bool setSliderSteps(const juce::String& path, int steps);
    bool setLabelText(const juce::String& path, const juce::String& text,
                      juce::NotificationType notification = juce::dontSendNotification);
    bool setButtonToggleState(const juce::String& path, bool state,
                              juce::NotificationType notification = juce::dontSendNotification);

    Node& getRootNode() const { return *root; }

private:
    template <typename T>
    T* childForSetter(const juce::String& path, const char* operation, const char* typeName) const;

    bool removeChildrenOnDestruction;
    bool deleteChildrenOnDestruction;
    std::unique_ptr<Node> root;
};

} // namespace qz
