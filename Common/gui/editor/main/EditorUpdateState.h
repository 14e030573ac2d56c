// The main editor's periodic update: the requests the editor's calls leave
// for it (a redraw, the memory warning, the start-up prompts, the settings
// window, a deferred drag action), the prompts it showed once, its timers,
// and what it last showed (status text, progress, the MIDI output lamp, the
// pad hits). GUI thread only: other threads reach the update through the
// editor's cross-thread part, never through these fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct EditorUpdateState
{
    bool idleBusy = false;  // the update runs (a nested idle call returns at once)
    bool firstIdle = true;
    uint32_t audioCheckTime = 0;  // ms (the editor's clock)
    // Requests served at the next update.
    bool fileSelectionChanged = false;
    bool playAnimationActive = false;
    bool undoStateChanged = false;
    bool frameRedrawRequested = false;
    bool projectOpenRequested = false;
    bool memoryWarningRequested = false;
    bool setPathRequested = false;
    std::string pendingSoundPath;  // the path the set-path question asks about
    int32_t libraryPromptCount = 0;
    bool soundPromptRequested = false;
    bool updateCheckPending = false;
    bool settingsRequested = false;
    int32_t settingsTab = 0;
    // The library browser's content fits its columns again at the next update
    // (a chosen groove opens its kit-piece column after the choice is told).
    bool libraryFitPending = false;
    bool songwrightReopen = false;  // the Songwright panel opens again once its button is enabled
    // A drag's deferred actions (a page, the Songwright or the user MIDI panel
    // opens once the pointer rested on its target): armed, and the clock when
    // they were (ms).
    static constexpr int32_t kDeferredActions = 5;
    std::array<bool, kDeferredActions> deferredFlags{};
    std::array<uint32_t, kDeferredActions> deferredTimes{};
    // An action out of range is never armed.
    void armDeferred(int32_t action, uint32_t now)
    {
        if (action < 0 || action >= kDeferredActions)
            return;
        deferredFlags[size_t(action)] = true;
        deferredTimes[size_t(action)] = now;
    }
    bool isDeferredArmed(int32_t action) const { return deferredFlags[size_t(action)]; }
    void cancelDeferred(int32_t action) { deferredFlags[size_t(action)] = false; }
    // Due once armed for more than delay ms; taking it disarms it.
    bool takeDueDeferred(int32_t action, uint32_t now, uint32_t delay)
    {
        const size_t i = size_t(action);
        if (!deferredFlags[i] || now - deferredTimes[i] <= delay)
            return false;
        deferredFlags[i] = false;
        return true;
    }
    // Prompts shown once per editor.
    bool memoryWarningShown = false;
    bool rebuildPromptShown = false;
    bool failedPromptShown = false;
    bool updatePromptShown = false;
    // Timers (ms of the editor's clock) and counts.
    uint32_t songPositionTime = 0;
    uint32_t presetCheckTime = 0;
    std::array<double, 3> padTriggerTimers{-1.0, -1.0, -1.0};  // ms, -1 idle
    int32_t memoryPagesOpened = 0;
    int32_t programChangesApplied = 0;
    int32_t viewRebuildCount = 0;
    // What the update last showed of the notices.
    uint32_t midiOutLitAt = 0;
    bool midiOutLit = false;
    std::string statusText;
    float progressShown = -1.f;
    std::vector<uint32_t> padHitsShown;
    // The prompts and marks shown once: the mounts question, the memory
    // warning's icon, the missing kit; and the last alert's text.
    bool mountsQuestionAsked = false;
    bool memoryIconShown = false;
    bool kitMissing = false;
    std::string lastAlert;
};
