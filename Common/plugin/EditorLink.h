// What the editor sets on the instrument it shows: its listener for the
// instrument's idle, and the marks it raises while it loads a preset.
//
// Thread rule: the editor's GUI thread sets and clears both. The idle hook is
// an atomic pointer: the instrument's idle (which may run on the process's
// idle thread) loads it with acquire, the editor stores it with release
// before it lets the listener go. The preset-load marks are plain bytes of
// the GUI thread: the instrument's own code never reads them.
#pragma once

#include <atomic>
#include <cstdint>

// An object of the editor's called at every idle call of the instrument.
class IdleHook
{
public:
    virtual ~IdleHook() = default;
    virtual void onIdle() = 0;
};

struct EditorLink
{
    // Given by the editor's initialisation, taken back by its shutdown.
    std::atomic<IdleHook*> idleHook{nullptr};

    // Set while the editor loads a preset; a load inside another one sets the
    // nested mark instead.
    uint8_t presetLoading = 0;
    uint8_t presetLoadingNested = 0;

    bool presetLoadInProgress() const { return presetLoading != 0; }
    // Raises the mark a load owns: the nested one inside another load.
    // Answers whether the load is nested (give it back to lowerPresetLoading).
    bool raisePresetLoading()
    {
        const bool nested = presetLoading != 0;
        (nested ? presetLoadingNested : presetLoading) = 1;
        return nested;
    }
    void lowerPresetLoading(bool nested) { (nested ? presetLoadingNested : presetLoading) = 0; }
};
