// Velocity layers of a pad: each layer holds the numbers of its takes
// (alternative recordings of one hit) and the rows they occupy in the pad's
// sample matrix; the layer vector keeps the layers of a pad, softest first.
//
// While layers are collected they stand in lists (takes and layers in
// descending order); finalising builds the arrays, which read the other way
// round: layers by ascending letter (A, the softest, first) and takes by
// ascending number. The rows of a layer are consecutive, layer after layer.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/VectorBuild.h"

using IntVector = VectorBuild<int32_t>;

class Layer : public IntVector
{
public:
    explicit Layer(int32_t code) : code(code) {}

    // Inserts take n in front of the first entry that is not larger (an equal
    // number goes in again).
    void addTake(int32_t n);
    // Keeps the lowest `limit` take numbers of the list.
    void keepLowestTakes(int32_t limit);
    int32_t listedTakes() const { return int32_t(size()); }
    // The take number of array entry i.
    int32_t take(int32_t i) const { return (*this)[size_t(i)]; }

    // The row to play, then the next take: the take after this one, or with a
    // random state a further random step that never lands on the same take.
    int32_t nextTake(uint32_t* randomState);

    int32_t takeCount = 0;
    int32_t firstRow = 0;
    int32_t currentTake = 0;
    int32_t centreVelocity = 0;
    int32_t code;                 // 'A'-'Z', or the named layers 'L', 'S', 'H'
    int32_t lowVelocity = 0;
    int32_t highVelocity = 0;
    int32_t lastTime = 0;         // sample clock when last chosen from the table
    int32_t lastPlayed = -1;      // layer actually played then, -1 never
};

// The take generator of a pad: x' = ((x × 5108197 + 7033231) mod 2^32) mod 15485863.
inline uint32_t nextRandom(uint32_t& state)
{
    state = (state * 5108197u + 7033231u) % 15485863u;
    return state;
}

class LayerVector : public VectorBuild<Layer*>
{
public:
    LayerVector() = default;
    ~LayerVector() override;

    // The listed layer with this code, added in code order when missing.
    Layer* layerFor(int32_t code);
    // Deletes every layer (list and array).
    void clear() override;
    // Builds the take arrays and the layer array, drops layers without takes,
    // numbers the rows; answers the row count.
    int32_t finalise();
    int32_t layerCount() const { return int32_t(count()); }
    Layer& layer(int32_t i) { return *(*this)[size_t(i)]; }
    const Layer& layer(int32_t i) const { return *(*this)[size_t(i)]; }
    // The index of the layer holding a row, -1 for none.
    int32_t layerOfRow(int32_t row) const;
    // (old row << 16 | new row) for every take number that both this (new)
    // vector and old hold in layers of the same code, ending with -1; empty
    // when nothing maps.
    std::vector<int32_t> mapRows(const LayerVector& old) const;
    // Every layer (array first, then the list), ascending, leaving the vector
    // empty; the caller owns them.
    std::vector<Layer*> releaseAll();
    // Lists the layers (ascending) after deleting what the vector held.
    void assign(const std::vector<Layer*>& ascending);

private:
    mutable int32_t lastFound_ = 0;
};
