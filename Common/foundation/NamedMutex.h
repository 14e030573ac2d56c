// A mutex that processes find by name: one lock file per name, held with an
// exclusive flock. The kernel releases it when the holder dies.
#pragma once

#include <string>
#include <string_view>

class NamedMutex
{
public:
    NamedMutex() = default;
    ~NamedMutex() { close(); }
    NamedMutex(const NamedMutex&) = delete;
    NamedMutex& operator=(const NamedMutex&) = delete;

    // Stores "Global\" or "Local\" followed by the name; nothing else happens.
    // "Local\" names are shared by the user's processes, "Global\" names by
    // every user of the machine.
    void setName(std::string_view name, bool global);
    const std::string& name() const { return name_; }

    // Takes the mutex. True only when no one held it before; false when this
    // object already holds it, has no name, or the name is taken (also by
    // another object of this process).
    bool tryCreate();

    // Releases the mutex when held.
    void close();

    bool isHeld() const { return fd_ >= 0; }

    // True when this object holds the mutex or anyone else does. The probe
    // briefly takes the free lock, so a tryCreate() elsewhere at that moment
    // fails and must be retried, as every waiter does anyway.
    bool existsAnywhere() const;

    // The lock file that stands for the stored name; empty when none can be
    // made (no name, or an unsafe lock folder).
    std::string lockFilePath() const;

private:
    std::string name_;
    int fd_ = -1;
};
