/*
 * Keeps the parameters in a hash table whose buckets are linked lists in ascending id order. The
 * bucket count stays a power of two, so the low bits of an id pick its bucket, and add doubles the
 * table once the chains average more than four nodes. A lookup by id walks one chain, while a
 * lookup by name may walk them all.
 */
#include "plugin/ParameterRegistry.h"

#include "foundation/Log.h"

#include <bit>

ParameterRegistry::ParameterRegistry(uint32_t bucketCount)
    : buckets_(std::bit_ceil(bucketCount < 1 ? 1u : bucketCount), nullptr)
{
}

ParameterRegistry::~ParameterRegistry()
{
    for (Node*& head : buckets_) {
        while (head) {
            Node* next = head->next;
            delete head;
            head = next;
        }
    }
}

// Walks the links instead of the nodes, so inserting at the head, in the middle or at the end is
// the same step.
void ParameterRegistry::insertSorted(Node*& head, Node* node)
{
    Node** link = &head;
    while (*link && (*link)->id < node->id)
        link = &(*link)->next;
    node->next = *link;
    *link = node;
}

bool ParameterRegistry::add(int32_t id, std::unique_ptr<MLParameterBase> parameter)
{
    if (!parameter)
        return false;
    if (id < 1) {
        logError("Trying to Add Parameter %s to key %d, which is not a positive id.\n",
                 parameter->plainName().c_str(), id);
        return false;
    }
    if (const MLParameterBase* existing = findEditorParameterById(id)) {
        logError("Trying to Add Parameter %s to key %d, which already has %s assigned.\n",
                 parameter->plainName().c_str(), id, existing->plainName().c_str());
        return false;
    }
    Node* node = new Node;
    node->id = id;
    node->parameter = std::move(parameter);
    insertSorted(bucketOf(id), node);
    ++count_;
    // With 8 buckets the 33rd entry doubles the table to 16.
    if (count_ > 4 * buckets_.size())
        grow();
    return true;
}

void ParameterRegistry::grow()
{
    std::vector<Node*> old(buckets_.size() * 2, nullptr);
    old.swap(buckets_);
    for (Node* head : old) {
        while (head) {
            // Read before insertSorted overwrites the node's link.
            Node* next = head->next;
            insertSorted(bucketOf(head->id), head);
            head = next;
        }
    }
}

MLParameterBase* ParameterRegistry::findEditorParameterById(int32_t id) const
{
    const Node* node = buckets_[uint32_t(id) & (uint32_t(buckets_.size()) - 1)];
    // The chain is sorted, so the walk can stop at the first id not below the wanted one.
    while (node && node->id < id)
        node = node->next;
    return node && node->id == id ? node->parameter.get() : nullptr;
}

ParameterRegistry::Found ParameterRegistry::findByName(std::string_view text) const
{
    for (const Node* head : buckets_)
        for (const Node* node = head; node; node = node->next)
            if (node->parameter->textName() == text)
                return {node->parameter.get(), node->id};
    return {};
}
