// The numpy/scipy reference of the drive, amplifier and cabinet tests.
#pragma once

#include <string>

#include "tests/support/PythonReference.h"
#include "tests/support/TestSupport.h"

namespace enginetest {

inline std::string driveAmpScript()
{
    return testsupport::sourceDir() + "/tests/effects/engines/data/drive_amp_reference.py";
}

inline bool haveScipy()
{
    return testsupport::havePythonModules("numpy scipy.signal scipy.interpolate");
}

}  // namespace enginetest
