// The reference count shared by the virtual file system's objects.
#pragma once

#include <atomic>

// Reference count of file systems, nodes and streams: whoever holds one adds
// a reference; the release that brings the count to 0 deletes the object.
class GFSRefCounted
{
public:
    GFSRefCounted() = default;
    GFSRefCounted(const GFSRefCounted&) = delete;
    GFSRefCounted& operator=(const GFSRefCounted&) = delete;

    void addRef() { refs_.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (refs_.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    // The references held now (for checks; another thread may change it).
    int refCount() const { return refs_.load(std::memory_order_relaxed); }

protected:
    virtual ~GFSRefCounted() = default;

private:
    std::atomic<int> refs_{1};
};

struct GFSRef
{
    static void release(GFSRefCounted* object)
    {
        if (object != nullptr)
            object->release();
    }
};
