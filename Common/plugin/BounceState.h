// What the instrument keeps for an offline bounce of pads to WAV files: the
// target, the file format and options, what to bounce, the run's marks and
// the host values to restore afterwards.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

class Pad;
class Position;

struct BounceState
{
    static constexpr int32_t kNoPadFolder = 0x02;     // files straight into the output's folder
    static constexpr int32_t kExportSamples = 0x40;   // write the pad's edited samples instead

    std::string targetFolder;
    int32_t bits = 24;                 // 8, 16, 24 (integer PCM) or 32 (float)
    int32_t options = 0;
    bool splitStereo = false;          // a stereo output as two mono files
    Pad* pad = nullptr;                // the one pad to bounce
    std::string padName;               // its name, for the status line
    Position* selection = nullptr;     // else the pad entries of this kit position
    // busy and requested are set by the start operations and cleared when
    // the instrument is back in processing; cancel may be set from any
    // thread and is read between pads and layers.
    std::atomic<bool> busy{false};
    std::atomic<bool> requested{false};
    std::atomic<bool> cancel{false};
    bool suspended = false;
    float savedSampleRate = 0.0f;      // Hz
    int32_t savedBlockSize = 0;        // frames
    int32_t errorCount = 0;            // outputs whose files failed to open
    float resultPeak = 0.0f;           // of the last BouncePad
};
