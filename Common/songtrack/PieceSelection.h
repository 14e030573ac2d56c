// The kit pieces chosen for block editing, as the changers and the block
// commands read them: instrument numbers, drum positions first, then the
// percussion pieces. The editor's kit-piece views answer it.
#pragma once

#include <cstdint>
#include <vector>

class PieceSelection
{
public:
    virtual ~PieceSelection() = default;
    virtual std::vector<int32_t> getSelectedPieceIndices() = 0;
};
