// Block buffers of the mixer channels: a plain block of floats and the
// circular history that delays a signal.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>

class FloatBuffer
{
public:
    FloatBuffer() = default;
    virtual ~FloatBuffer();
    FloatBuffer(const FloatBuffer&) = delete;
    FloatBuffer& operator=(const FloatBuffer&) = delete;

    // Frees the data; size 0.
    virtual void release();
    // Releases, then holds frames zeroed samples (none for 0).
    virtual void allocate(int frames);
    // Zeroes the first frames samples when there is data (every block of
    // every mic's bleed buffer: made in the caller where it knows the type).
    virtual void endBlock(int frames)
    {
        if (data != nullptr)
            std::memset(data, 0, sizeof(float) * static_cast<size_t>(std::min(frames, size)));
    }

    // Exchanges storage and size with another buffer (no allocation).
    void swapStorage(FloatBuffer& other);

    float* data = nullptr;
    int size = 0;   // samples
};

// A history of the latest samples of a signal.
class CircularFloatBuffer : public FloatBuffer
{
public:
    // Copies count samples (count <= size) at writePos, wrapping.
    void write(int count, const float* source)
    {
        if (size > 0 && count > 0)
            writeWrapped(count, source);
    }
    // Copies count samples that start offset samples before writePos (offset
    // is 0 or negative), wrapping, into destination.
    void readBack(int offset, int count, float* destination) const;
    // Gives the history the staged buffer's storage, carrying over the newest
    // samples so the delayed signal runs on without a jump; the staged buffer
    // keeps the old storage until its next allocation, so nothing is freed here
    // (this runs on the audio thread).
    void takeOver(FloatBuffer& staged);
    // All samples 0, writePos 0.
    void clear();

    int writePos = 0;

private:
    void writeWrapped(int count, const float* source);
};
