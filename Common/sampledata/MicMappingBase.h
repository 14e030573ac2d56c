// The microphone mapping of a set: which of its microphones stands for a
// microphone of another library, and which source microphone each kit
// microphone plays.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class MicChannel;

// Maps microphones of another library onto this set's (names, synonyms,
// ambience families).
class MicMappingBase
{
public:
    virtual ~MicMappingBase() = default;

    // The index of this set's microphone that best matches a microphone of
    // another library, or -1: the same name, then a synonym, then the same mix
    // name, then the overhead or room family with the same stereo flag.
    int findSimilarMic(bool stereo, std::string_view name, std::string_view mixName) const;

    // Whether kit microphones map to source microphones, and to which.
    bool mapsMics = false;
    std::vector<int> sourceIndex;   // per kit microphone, -1 none
    std::vector<uint8_t> rightHalf; // per microphone: the right half of a stereo pair

protected:
    virtual int mappingMicCount() const = 0;
    virtual const MicChannel* mappingMic(int index) const = 0;
};
