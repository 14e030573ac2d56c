/* PNG decoding with libpng's setjmp error handling, kept in C (see PngShim.h). */
#include "platform/vstgui/draw/PngShim.h"

#include <png.h>
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The callbacks reach this through libpng's error and I/O pointers. Both point at the one instance
   on the stack of pngShimDecode, which therefore has to destroy the read struct before it returns. */
typedef struct ShimState
{
    PngShimReadFn read;
    void* user;
    PngShimImage* image;
    char warning[120];   /* the last warning: it often says why an error follows */
} ShimState;

/* libpng requires that its error handler does not return. The message is written first, with the
   last warning in brackets if there was one, then the jump lands in the setjmp branch of
   pngShimDecode. */
static void shimError(png_structp png, png_const_charp message)
{
    ShimState* state = (ShimState*)png_get_error_ptr(png);
    if (state->warning[0])
        snprintf(state->image->message, sizeof state->image->message, "%s (%s)", message ? message : "libpng error",
                 state->warning);
    else
        snprintf(state->image->message, sizeof state->image->message, "%s", message ? message : "libpng error");
    png_longjmp(png, 1);
}

static void shimWarning(png_structp png, png_const_charp message)
{
    /* Warnings (unknown chunks, sRGB profile remarks) do not stop decoding. */
    ShimState* state = (ShimState*)png_get_error_ptr(png);
    snprintf(state->warning, sizeof state->warning, "%s", message ? message : "");
}

static void shimRead(png_structp png, png_bytep buffer, png_size_t length)
{
    ShimState* state = (ShimState*)png_get_io_ptr(png);
    if (state->read(state->user, buffer, length) != length)
        png_error(png, "truncated data");
}

int pngShimDecode(PngShimReadFn read, void* user, uint32_t maxSide, uint64_t maxPixels, PngShimImage* image)
{
    ShimState state = {read, user, image, {0}};
    png_structp png = NULL;
    png_infop info = NULL;
    /* Assigned between setjmp and a possible longjmp: volatile keeps them valid. */
    unsigned char* volatile pixels = NULL;
    png_bytepp volatile rows = NULL;
    unsigned char signature[8];

    /* Cleared before the first exit, so that a failure leaves rgba null and a success leaves the
       message empty. */
    memset(image, 0, sizeof *image);
    if (read(user, signature, sizeof signature) != sizeof signature || png_sig_cmp(signature, 0, sizeof signature)) {
        snprintf(image->message, sizeof image->message, "not a PNG file");
        return 0;
    }
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, shimError, shimWarning);
    if (!png) {
        snprintf(image->message, sizeof image->message, "out of memory");
        return 0;
    }
    info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, NULL, NULL);
        snprintf(image->message, sizeof image->message, "out of memory");
        return 0;
    }
    /* Every later png_error, including those raised in this function, comes back here. free
       accepts null, so the branch serves failures before and after the allocations. png and info
       were set before setjmp and need no volatile. */
    if (setjmp(png_jmpbuf(png))) {
        free(rows);
        free(pixels);
        png_destroy_read_struct(&png, &info, NULL);
        return 0;
    }

    png_set_read_fn(png, &state, shimRead);
    /* The eight signature bytes are already consumed; without this call libpng would look for them
       again. */
    png_set_sig_bytes(png, sizeof signature);
    png_set_user_limits(png, maxSide, maxSide);
    /* Ancillary chunks (text, profiles) may not take more than 1 MB each. */
    png_set_chunk_malloc_max(png, 1u << 20);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    /* Widened before multiplying: 65536 x 65536 would be 0 in 32 bits and pass the limit. */
    if ((uint64_t)width * height > maxPixels)
        png_error(png, "image too large");

    /* Every form becomes 8-bit red, green, blue, alpha. */
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    /* The buffer is laid out at 4 bytes a pixel, so libpng must write exactly that much per row,
       12 bytes for a width of 3. */
    if (png_get_rowbytes(png, info) != (size_t)width * 4)
        png_error(png, "unexpected row layout");

    pixels = (unsigned char*)malloc((size_t)width * height * 4);
    rows = (png_bytepp)malloc(sizeof(png_bytep) * height);
    if (!pixels || !rows)
        png_error(png, "out of memory");
    /* At width 10, row 2 starts at byte 80. All rows stay in memory because the passes of an
       interlaced image return to them. */
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = pixels + (size_t)y * width * 4;
    png_read_image(png, rows);
    png_read_end(png, NULL);

    /* Freed only after the reading is over, since a jump to the cleanup branch would free it
       again. The pixels go to the caller, who releases them with pngShimFree. */
    free(rows);
    png_destroy_read_struct(&png, &info, NULL);
    image->width = width;
    image->height = height;
    image->rgba = pixels;
    return 1;
}

void pngShimFree(PngShimImage* image)
{
    /* With the pointer reset, a second call, or one after a failed decode, does nothing. */
    free(image->rgba);
    image->rgba = NULL;
}
