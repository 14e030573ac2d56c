// The process-wide count of bytes held by loaded samples.
#pragma once

#include <cstdint>

// Adds bytes to the count (a negative value subtracts). The count never falls
// below 0: a subtraction larger than the count sets it to 0 and is logged once
// as a release of memory that was never counted (a double release).
void trackSampleMemory(int64_t bytes);

uint64_t sampleMemoryBytes();
// bytes >> 20: what the memory limit (in MB) is compared with.
uint32_t sampleMemoryMB();
// bytes >> 10: what the editor shows as "Loaded %d MB" after its own division.
uint32_t loadedSampleKilobytes();
// How many subtractions ran below 0 since the start (or the last reset).
uint32_t sampleMemoryUnderflows();

// The machine's physical memory in bytes (0 when it cannot be asked).
uint64_t totalPhysicalMemory();

// For tests only: the count back to 0 and the underflow log re-armed.
void resetSampleMemoryForTesting();
