/*
 * Writes one bounced output to WAV files through one or two writers. open settles the paths and
 * creates the writers, write feeds them, and close saves their peak before it pads, finishes and
 * frees them. The paths outlive the writers, so discard can still find the files after close.
 */
#include "plugin/BounceOutBox.h"

#include <algorithm>

#include "foundation/FileSystem.h"
#include "foundation/Log.h"
#include "sampledata/WaveFileWriter.h"

namespace {

constexpr int kRootNote = 60;

// A writer object can exist without a file when creation failed, so both are tested.
bool isOpen(const std::unique_ptr<WaveFileWriter>& writer)
{
    return writer != nullptr && writer->file != nullptr;
}

}  // namespace

BounceOutBox::BounceOutBox() = default;

BounceOutBox::~BounceOutBox() = default;

bool BounceOutBox::open(const std::string& path, int bits, uint32_t frames, bool stereo, bool splitStereo,
                        uint32_t rate)
{
    logDebug("BounceOutBox %s bits%d stereo%d len%d\n", path.c_str(), bits, stereo ? 1 : 0, int(frames));
    peak_ = 0.0f;
    framesWritten_ = 0;
    mainPath_ = path;
    rightPath_.clear();
    const bool split = stereo && splitStereo;
    bool ok = true;
    if (split) {
        // A split path "kick" becomes "kick.L.wav" and "kick.R.wav"; the left name gets its ".wav"
        // below, on the line shared with the unsplit case.
        rightPath_ = path + ".R.wav";
        mainPath_ = path + ".L";
        rightWriter_ = std::make_unique<WaveFileWriter>(rightPath_.c_str(), bits, frames, false, rate, -1, -1, kRootNote);
        ok = isOpen(rightWriter_);
    }
    mainPath_ += ".wav";
    mainWriter_ = std::make_unique<WaveFileWriter>(mainPath_.c_str(), bits, frames, stereo && !split, rate, -1, -1,
                                                   kRootNote);
    ok = isOpen(mainWriter_) && ok;
    if (!ok)
        logError("Bounce: cannot create %s\n", (isOpen(mainWriter_) ? rightPath_ : mainPath_).c_str());
    return ok;
}

void BounceOutBox::write(uint32_t frames, const float* left, const float* right)
{
    framesWritten_ += frames;
    if (mainWriter_)
        mainWriter_->writeFrames(frames, left, right);
    // The right file is mono, so the right samples go in as its first channel.
    if (rightWriter_)
        rightWriter_->writeFrames(frames, right, nullptr);
}

float BounceOutBox::peak() const
{
    if (peak_ != 0.0f || !mainWriter_)
        return peak_;
    return std::max(mainWriter_->peak, rightWriter_ ? rightWriter_->peak : 0.0f);
}

void BounceOutBox::close()
{
    if (!mainWriter_)
        return;
    // Must come before the loop, because reset destroys the writers that hold the peaks.
    peak_ = std::max(mainWriter_->peak, rightWriter_ ? rightWriter_->peak : 0.0f);
    for (auto* writer : {&mainWriter_, &rightWriter_}) {
        if (!*writer)
            continue;
        // A writer whose file never opened has nothing to pad or finish and is only freed.
        if ((*writer)->file != nullptr) {
            (*writer)->padToLength();
            if (!(*writer)->close())
                logError("Bounce: %s was not written completely\n",
                         (writer == &mainWriter_ ? mainPath_ : rightPath_).c_str());
        }
        writer->reset();
    }
}

void BounceOutBox::discard()
{
    // A file that was never created is no failure here.
    for (const std::string* path : {&mainPath_, &rightPath_})
        if (!path->empty() && fileExists(*path))
            deleteFile(*path);
}
