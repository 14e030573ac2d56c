/* PNG decoding behind a plain C call. libpng reports errors by longjmp, which
   must never cross C++ frames: every libpng call and every jump stays inside
   PngShim.c, and the C++ side sees a return value and a message. */
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads up to length bytes into buffer and answers how many it read; fewer
   than asked ends decoding as truncated data. Must not throw. */
typedef size_t (*PngShimReadFn)(void* user, unsigned char* buffer, size_t length);

typedef struct PngShimImage
{
    uint32_t width;
    uint32_t height;
    /* width x height pixels of 4 bytes, red, green, blue, alpha, straight (not
       premultiplied) alpha; free with pngShimFree. Null after a failure. */
    unsigned char* rgba;
    /* Why decoding failed (empty after success). */
    char message[200];
} PngShimImage;

/* Decodes a whole PNG read through read(user, ...). Images wider or higher
   than maxSide pixels, or of more than maxPixels pixels, are refused before
   any pixel memory is taken. Answers 1 on success, 0 on failure. */
int pngShimDecode(PngShimReadFn read, void* user, uint32_t maxSide, uint64_t maxPixels, PngShimImage* image);

void pngShimFree(PngShimImage* image);

#ifdef __cplusplus
}
#endif
