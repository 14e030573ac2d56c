// What every fuzz target shares: a scratch home (settings, logs and data
// folders of its own, removed when the program ends), scratch files for
// readers that take paths, and a bound on the CPU time one input may take.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzsupport {

// Points HOME, the XDG folders and the settings store at a fresh scratch
// folder and sends both logs to /dev/null (to standard output instead when
// MAROVIA_FUZZ_LOG is set). Call once, from LLVMFuzzerInitialize.
void enterScratchHome();
const std::string& scratchFolder();

// Writes the bytes to a file of that name in the scratch folder (replacing
// it) and answers its path.
std::string writeScratchFile(const std::string& name, std::string_view bytes);

// CPU time this thread has used, in milliseconds: unlike the wall clock it
// does not grow while other programs have the machine.
double threadCpuMilliseconds();

// Stops the program as a finding (abort) with a message when the work since
// `startMs` (threadCpuMilliseconds) took longer than limitMs.
void requireWithin(double startMs, double limitMs, const char* what, size_t inputBytes);

// A sample no output reaches at any gain a text may carry at its top: one
// beyond it is a gain that escaped its range.
inline constexpr float kSaneSample = 1.0e4f;

// Stops the program as a finding (with what and the place) at the first
// sample that is not a finite number within +-kSaneSample: what a target
// plays after reading must be sound, whatever the input held.
void requireSaneSamples(const float* samples, size_t count, const char* what);

// Stops the program as a finding with the message when a text read back
// differs from the text written, showing the first line where they part.
void requireSameText(const std::string& written, const std::string& readBack, const char* what);

// Stops the program as a finding with the message when the condition fails:
// for properties of the code under test beyond crashes (a saved state reads
// back, a written file parses).
void require(bool condition, const char* what);

}  // namespace fuzzsupport
