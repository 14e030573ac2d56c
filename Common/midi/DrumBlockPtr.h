// An owning handle on a groove block of the drum song track. Its deleter is
// defined with the block, so code that only holds blocks, hands them on or
// lets them go needs no more than this header; code that reads or edits a
// block includes MidiDrumContainer.h.
#pragma once

#include <memory>

class MidiDrumContainer;

struct DrumBlockDelete
{
    void operator()(MidiDrumContainer* block) const;
};

using DrumBlockPtr = std::unique_ptr<MidiDrumContainer, DrumBlockDelete>;
