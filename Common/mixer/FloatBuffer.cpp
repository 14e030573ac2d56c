#include "mixer/FloatBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

FloatBuffer::~FloatBuffer()
{
    delete[] data;
}

void FloatBuffer::release()
{
    delete[] data;
    data = nullptr;
    size = 0;
}

void FloatBuffer::allocate(int frames)
{
    release();
    if (frames > 0)
    {
        // Zeroed: a channel may be read (as a sidechain, say) before anything
        // was written into it.
        data = new float[static_cast<size_t>(frames)]();
        size = frames;
    }
}

void FloatBuffer::swapStorage(FloatBuffer& other)
{
    std::swap(data, other.data);
    std::swap(size, other.size);
}

void CircularFloatBuffer::writeWrapped(int count, const float* source)
{
    count = std::min(count, size);
    const int first = std::min(count, size - writePos);
    std::memcpy(data + writePos, source, sizeof(float) * static_cast<size_t>(first));
    std::memcpy(data, source + first, sizeof(float) * static_cast<size_t>(count - first));
    writePos = (writePos + count) % size;
}

void CircularFloatBuffer::readBack(int offset, int count, float* destination) const
{
    if (size <= 0 || count <= 0)
        return;
    int start = (writePos + offset) % size;
    if (start < 0)
        start += size;
    while (count > 0)
    {
        const int run = std::min(count, size - start);
        std::memcpy(destination, data + start, sizeof(float) * static_cast<size_t>(run));
        destination += run;
        count -= run;
        start = 0;
    }
}

void CircularFloatBuffer::takeOver(FloatBuffer& staged)
{
    if (staged.data != nullptr)
    {
        const int carried = std::min(staged.size, size);
        if (size < staged.size)
            std::memset(staged.data, 0, sizeof(float) * static_cast<size_t>(staged.size));
        if (data != nullptr)
            readBack(-carried, carried, staged.data);
        // The carried samples stand oldest first at the start, so the next
        // write follows the newest of them; a larger history keeps its new
        // samples of silence as the oldest ones.
        writePos = staged.size > 0 ? carried % staged.size : 0;
    }
    else
        writePos = 0;
    swapStorage(staged);
}

void CircularFloatBuffer::clear()
{
    if (data != nullptr)
        std::memset(data, 0, sizeof(float) * static_cast<size_t>(size));
    writePos = 0;
}
