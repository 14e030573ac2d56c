// Impulse responses from WAV files, in the form the engine that plays them
// reads: the cabinet (TA_CABIR, 290) takes plain floats at 44.1 kHz, the
// convolution reverb (TA_REVIR, 319) a coded stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// True when the engine of the id plays impulse responses handed over as "ir"
// data.
bool takesImpulseResponses(int32_t effectId);

// Reads a WAV file (16- or 24-bit integer or 32-bit float, one or two
// channels, 8 to 192 kHz) and writes into `data` the bytes to hand the engine
// of the id as its "ir":
//   290  the first channel prepared as the cabinet prepares responses
//        recorded at another rate (normalizeCabinetImpulse): resampled to
//        44.1 kHz, cut to 16384 samples, scaled to a fixed energy;
//   319  both channels (a mono file plays on both) as a coded stream,
//        resampled to 44.1 kHz and cut to the longest response the reverb
//        keeps.
// False, with `data` empty and the reason in `error`, for an id that takes no
// responses, a file that cannot be read, or one that holds silence or is
// too short to give a response.
bool impulseResponseFromWav(int32_t effectId, const std::string& path, std::vector<uint8_t>& data,
                            std::string& error);
