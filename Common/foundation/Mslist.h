// Singly linked list with new items at the front (the list reads newest
// first). Clearing frees the nodes, never what the items point to.
#pragma once

#include <cstddef>
#include <utility>

template <typename T>
class Mslist
{
public:
    struct Node
    {
        Node* next;
        T value;
    };

    Mslist() = default;
    ~Mslist() { clear(); }
    Mslist(const Mslist&) = delete;
    Mslist& operator=(const Mslist&) = delete;
    Mslist(Mslist&& other) noexcept : head_(std::exchange(other.head_, nullptr)) {}
    Mslist& operator=(Mslist&& other) noexcept
    {
        if (this != &other)
        {
            clear();
            head_ = std::exchange(other.head_, nullptr);
        }
        return *this;
    }

    Node* head() const { return head_; }
    bool empty() const { return head_ == nullptr; }

    // Puts value at the front; answers its node.
    Node* add(T value)
    {
        head_ = new Node {head_, std::move(value)};
        return head_;
    }

    // Puts value right after node (at the front when node is null).
    Node* insertAfter(Node* node, T value)
    {
        if (node == nullptr)
            return add(std::move(value));
        node->next = new Node {node->next, std::move(value)};
        return node->next;
    }

    // Unlinks and frees the node after node (the head when node is null).
    void removeAfter(Node* node)
    {
        Node*& link = node == nullptr ? head_ : node->next;
        if (Node* gone = link)
        {
            link = gone->next;
            delete gone;
        }
    }

    // Frees every node and leaves the list empty.
    void clear()
    {
        while (head_ != nullptr)
        {
            Node* next = head_->next;
            delete head_;
            head_ = next;
        }
    }

    // Walks every node; counts them.
    size_t size() const
    {
        size_t n = 0;
        for (Node* node = head_; node != nullptr; node = node->next)
            ++n;
        return n;
    }

    class Iterator
    {
    public:
        explicit Iterator(Node* node) : node_(node) {}
        T& operator*() const { return node_->value; }
        T* operator->() const { return &node_->value; }
        Iterator& operator++()
        {
            node_ = node_->next;
            return *this;
        }
        bool operator==(const Iterator& other) const { return node_ == other.node_; }

    private:
        Node* node_;
    };

    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(nullptr); }

protected:
    // Takes the whole chain out of the list (for containers built on it).
    Node* release() { return std::exchange(head_, nullptr); }

private:
    Node* head_ = nullptr;
};
