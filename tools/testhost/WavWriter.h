// Writes audio to a RIFF WAVE file as 32-bit float samples (format 3, with
// the fact chunk that non-PCM formats carry), any number of channels, the way
// sox writes them. The foundation's own WAV writer will take this over.
#pragma once

#include <string>
#include <vector>

namespace testhost {

// channels: one vector of samples per channel, all of one length. False with
// error set when the file cannot be written or would exceed the format's 4 GiB.
bool writeWavFile(const std::string& path, const std::vector<std::vector<float>>& channels, double sampleRate,
                  std::string& error);

}  // namespace testhost
