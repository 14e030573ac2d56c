// The output files of one mixer output pair for one bounced velocity layer:
// one stereo file, one mono file, or a left/right pair of mono files
// (".L.wav" / ".R.wav") when stereo outputs are split.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class WaveFileWriter;

class BounceOutBox
{
public:
    BounceOutBox();
    virtual ~BounceOutBox();
    BounceOutBox(const BounceOutBox&) = delete;
    BounceOutBox& operator=(const BounceOutBox&) = delete;

    // Fills both writers' missing frames with silence up to their declared
    // length, finishes and closes the files; the peak is then that of both.
    virtual void close();

    // path has no extension; frames is the declared length of every file,
    // rate in Hz. True when every writer it created has its file open.
    bool open(const std::string& path, int bits, uint32_t frames, bool stereo, bool splitStereo, uint32_t rate);
    // Appends frames to the writers (right goes to the right file of a split
    // pair, or to the second channel of a stereo file).
    void write(uint32_t frames, const float* left, const float* right);
    // The stored peak once closed, else the writers' running peak.
    float peak() const;
    // Deletes the files named by the paths (a silent or failed output).
    void discard();

    // Whether open made the writers (until close lets them go).
    bool hasWriter() const { return mainWriter_ != nullptr; }
    const std::string& mainPath() const { return mainPath_; }
    const std::string& rightPath() const { return rightPath_; }
    uint32_t framesWritten() const { return framesWritten_; }

private:
    std::unique_ptr<WaveFileWriter> mainWriter_;
    std::unique_ptr<WaveFileWriter> rightWriter_;
    std::string mainPath_;
    std::string rightPath_;
    float peak_ = 0.0f;
    uint32_t framesWritten_ = 0;
};
