// A process-wide registry of the live objects of one class, as a base of that
// class: the owner enters it when it is built, and the base leaves it when
// the owner is destroyed, telling the owner's class when the last one went.
#pragma once

#include <mutex>
#include <set>

namespace qz {

// Owner provides `static void lastInstanceGone()`, called under the
// registry's lock after the last instance left. The lock is re-entrant, so an
// owner may hold it while it decides (under it) whether it is the first.
template <class Owner>
class InstanceCounter
{
public:
    using Registry = std::set<const Owner*>;   // sorted by address

    // Held while entering or leaving and while a caller looks at the count.
    // Its destructor is trivial, so a registry used during the process's
    // exit still finds it.
    static std::recursive_mutex& registryLock()
    {
        static std::recursive_mutex lock;
        return lock;
    }

    static int instanceCount()
    {
        std::lock_guard guard(registryLock());
        const Registry* set = registry();
        return set != nullptr ? static_cast<int>(set->size()) : 0;
    }

    static bool isRegistered(const Owner* owner)
    {
        std::lock_guard guard(registryLock());
        const Registry* set = registry();
        return set != nullptr && set->count(owner) != 0;
    }

    virtual ~InstanceCounter()
    {
        std::lock_guard guard(registryLock());
        Registry*& set = registry();
        if (set == nullptr || set->erase(owner_) == 0 || !set->empty())
            return;
        // The set exists only while instances do: a library unloaded after
        // its last instance leaves nothing behind.
        delete set;
        set = nullptr;
        Owner::lastInstanceGone();
    }

    InstanceCounter(const InstanceCounter&) = delete;
    InstanceCounter& operator=(const InstanceCounter&) = delete;

protected:
    explicit InstanceCounter(const Owner* owner) : owner_(owner) {}

    // Enters the owner at its sorted place; a pointer already there is not
    // added twice. Call with registryLock held when the decision "first
    // instance" must not race a leaving last one.
    void enterRegistry()
    {
        std::lock_guard guard(registryLock());
        Registry*& set = registry();
        if (set == nullptr)
            set = new Registry;
        set->insert(owner_);
    }

    static bool registryEmpty()
    {
        std::lock_guard guard(registryLock());
        return registry() == nullptr;
    }

private:
    // Made by the first instance, deleted with the last.
    static Registry*& registry()
    {
        static Registry* set = nullptr;
        return set;
    }

    const Owner* owner_;
};

}  // namespace qz
