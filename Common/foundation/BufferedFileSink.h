// A TextStream target that writes through a buffered file, so configuration
// and state texts go to files in the one text format.
#pragma once

#include "foundation/BufferedFile.h"
#include "foundation/TextStream.h"

class BufferedFileSink : public TextSink
{
public:
    // The file stays owned by the caller and must outlive the sink.
    explicit BufferedFileSink(BufferedFile* file) : file_(file) {}

    bool write(const char* data, size_t size) override
    {
        return size == 0 || fileWrite(data, 1, size, file_) == size;
    }

private:
    BufferedFile* file_;
};
