// Reference counting of the widget kit's shared objects (bitmaps, fonts,
// drawing contexts, and later views): the creator holds the first reference;
// each holder that keeps the object calls remember() and forget() when it lets
// go; the last forget() deletes it.
#pragma once

#include <atomic>
#include <utility>

namespace VSTGUI {

class CReferenceCounter
{
public:
    CReferenceCounter() = default;
    virtual ~CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) = delete;
    CReferenceCounter& operator=(const CReferenceCounter&) = delete;

    void remember() { references.fetch_add(1, std::memory_order_relaxed); }
    void forget()
    {
        // acq_rel: every holder's writes happen before the deleting holder's delete.
        if (references.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int getNbReference() const { return references.load(std::memory_order_relaxed); }

private:
    std::atomic<int> references {1};
};

// A holder of one reference. owned() adopts the creator's reference, shared()
// takes a new one.
template <typename T>
class SharedPointer
{
public:
    SharedPointer() = default;
    SharedPointer(const SharedPointer& other) : object(other.object)
    {
        if (object)
            object->remember();
    }
    SharedPointer(SharedPointer&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    ~SharedPointer()
    {
        if (object)
            object->forget();
    }
    SharedPointer& operator=(SharedPointer other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }

    static SharedPointer owned(T* adopted)
    {
        SharedPointer p;
        p.object = adopted;
        return p;
    }
    static SharedPointer shared(T* object)
    {
        if (object)
            object->remember();
        return owned(object);
    }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};

template <typename T>
SharedPointer<T> owned(T* adopted)
{
    return SharedPointer<T>::owned(adopted);
}

template <typename T>
SharedPointer<T> shared(T* object)
{
    return SharedPointer<T>::shared(object);
}

// Points holder at object (either may be null), remembering the new object
// before forgetting the old one; answers whether anything changed.
template <typename T>
bool replaceShared(T*& holder, T* object)
{
    if (holder == object)
        return false;
    if (object)
        object->remember();
    T* old = holder;
    holder = object;
    if (old)
        old->forget();
    return true;
}

}  // namespace VSTGUI
