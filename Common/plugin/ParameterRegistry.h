// Every parameter of the instrument under its integer id, found by id or by
// name. The editor fills it when it builds its parameters; the registry owns
// them and destroys them with itself.
//
// Lookups take no lock. The registry is changed only while the audio thread
// does not read it (before processing starts, or under the instrument's front
// lock): a rebuild moves every node.
#pragma once

#include "plugin/MLParameterBase.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class ParameterRegistry
{
public:
    // bucketCount is rounded up to a power of two.
    explicit ParameterRegistry(uint32_t bucketCount = 8);
    ~ParameterRegistry();
    ParameterRegistry(const ParameterRegistry&) = delete;
    ParameterRegistry& operator=(const ParameterRegistry&) = delete;

    // Takes the parameter under id. An id below 1, or one already taken, is
    // refused with an error log line; the new parameter is then destroyed and
    // false answered (a programming error must not stop a host's process).
    bool add(int32_t id, std::unique_ptr<MLParameterBase> parameter);

    MLParameterBase* findEditorParameterById(int32_t id) const;

    struct Found
    {
        MLParameterBase* parameter = nullptr;
        int32_t id = 0;
    };
    // The first parameter whose learn name (when not empty) or else name equals
    // text exactly, in bucket order; an empty result when none does.
    Found findByName(std::string_view text) const;

    size_t count() const { return count_; }
    uint32_t bucketCount() const { return uint32_t(buckets_.size()); }

    // Every entry, bucket by bucket, ascending ids within a bucket.
    template <typename F>
    void forEach(F&& visit) const
    {
        for (const Node* head : buckets_)
            for (const Node* node = head; node; node = node->next)
                visit(node->id, *node->parameter);
    }

private:
    struct Node
    {
        Node* next = nullptr;
        int32_t id = 0;
        std::unique_ptr<MLParameterBase> parameter;
    };

    Node*& bucketOf(int32_t id) { return buckets_[uint32_t(id) & (uint32_t(buckets_.size()) - 1)]; }
    static void insertSorted(Node*& head, Node* node);
    void grow();

    std::vector<Node*> buckets_;
    size_t count_ = 0;
};
