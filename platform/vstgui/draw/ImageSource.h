// Where the PNG bytes of one skin image come from while it is decoded: a file
// in a skin folder, or a built-in "PNG" resource.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/vstgui/draw/CResourceDescription.h"

namespace VSTGUI {

// The longest image path tried, in bytes; a longer folder plus name counts as
// not found (and is logged).
inline constexpr size_t kMaxImagePathBytes = 1024;

struct ImageSource
{
    int file = -1;                     // open file descriptor, or -1
    const uint8_t* memory = nullptr;   // resource bytes when there is no file
    uint32_t position = 0;             // read position in the resource bytes
    uint32_t size = 0;                 // size of the resource bytes

    ImageSource() = default;
    ~ImageSource();   // closes the file
    ImageSource(const ImageSource&) = delete;
    ImageSource& operator=(const ImageSource&) = delete;

    // The path of the open file, or the resource name, for log lines.
    char origin[64] = {};
};

// Finds the bytes of an image. With a folder (null or empty for none), two
// files are tried in turn: folder/name and folder/Graphics/name (a number n
// as bmpNNNNN.png, five digits); the first regular file that opens wins.
// Otherwise the built-in "PNG" resource of that name (any case) or number,
// unless the environment names a skin folder (MAROVIA_SKIN_DIR) holding a
// file of the resource's name (the upper-cased file name, or the number):
// that file replaces the built-in image, so that another skin (the tests'
// colour-coded one) can be tried without building the program again.
// Answers false when none exists.
inline constexpr const char* kSkinFolderVariable = "MAROVIA_SKIN_DIR";
bool openImageSource(ImageSource& source, const CResourceDescription& description, const char* folder);

// Reads up to length bytes from the file or the resource bytes; answers how
// many were read. Reading the resource stops at its end: a read that would
// pass it copies nothing.
size_t readImageData(ImageSource& source, uint8_t* buffer, size_t length);

}  // namespace VSTGUI
