// Compiled into the test programs that tell skin frames apart by one pixel
// (marovia_test ... TEST_SKIN): from the program's start, it and every
// program it runs (plug-ins, hosts, the standalone program) take their skin
// images from the colour-coded test skin that the build drew, not from the
// product's skin built into them. A skin folder already named in the
// environment is kept: MAROVIA_SKIN_DIR=build/ci/resources/generated/PNG with
// MAROVIA_KEEP_PNG shows the pictures these tests draw in the product's skin
// (their probes then fail, as they should).
#include <cstdlib>

#include "platform/vstgui/draw/ImageSource.h"

namespace {

[[maybe_unused]] const bool kTestSkinChosen = [] {
    setenv(VSTGUI::kSkinFolderVariable, MAROVIA_TEST_SKIN_DIR, 0);
    return true;
}();

}  // namespace
