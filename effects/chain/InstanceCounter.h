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
    static std::recursive_mutex& registryLock()
    {
        static std::recursive_mutex* lock = new std::recursive_mutex;   // lives until the process ends
        return *lock;
    }

    static int instanceCount()
    {
        std::lock_guard guard(registryLock());
        return static_cast<int>(registry().size());
    }

    static bool isRegistered(const Owner* owner)
    {
        std::lock_guard guard(registryLock());
        return registry().count(owner) != 0;
    }

    virtual ~InstanceCounter()
    {
        std::lock_guard guard(registryLock());
        if (registry().erase(owner_) != 0 && registry().empty())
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
        registry().insert(owner_);
    }

    static bool registryEmpty()
    {
        std::lock_guard guard(registryLock());
        return registry().empty();
    }

private:
    static Registry& registry()
    {
        static Registry* set = new Registry;   // lives until the process ends
        return *set;
    }

    const Owner* owner_;
};

}  // namespace qz
