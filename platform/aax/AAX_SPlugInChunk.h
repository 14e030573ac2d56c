// A state chunk as host and instance exchange it: a header and the data bytes.
// The host allocates kAAX_ChunkHeaderBytes plus the data bytes.
#pragma once

#include "platform/aax/AAX.h"

#include <cstddef>

struct AAX_SPlugInChunk
{
    // Bytes of fData. GetChunk receives the bytes the host made room for and
    // answers the bytes written; SetChunk and CompareActiveChunk receive the
    // bytes given.
    int32_t fSize;
    int32_t fVersion;
    AAX_CTypeID fManufacturerID;
    AAX_CTypeID fProductID;
    AAX_CTypeID fPlugInID;
    AAX_CTypeID fChunkID;
    char fName[32];
    char fData[1];
};

inline constexpr size_t kAAX_ChunkHeaderBytes = offsetof(AAX_SPlugInChunk, fData);
static_assert(kAAX_ChunkHeaderBytes == 56);
