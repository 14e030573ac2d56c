// A non-uniformly partitioned convolution: a chain of up to eight
// partitions whose block sizes grow, each starting in the impulse where the
// ones before it hide its latency.
#pragma once

#include <cstdint>

#include "effects/dsp/ConvolutionPartition.h"

namespace dsp {

// The chain has the latency of its first partition (none when the first
// block size equals the host block) at the cost of a few large transforms.
// A partition of size B after the first covers 2g − 2 of its own blocks (g
// its growth factor) and starts at 2B minus the chain's latency; the last
// growth factor is not used. An impulse that ends before a later
// partition's start ends the chain early.
//
// Threads as for ConvolutionPartition: process and clear on the audio
// thread, loadImpulse or copyImpulse from one loading thread, setup never
// while process runs.
class PartitionedConvolution
{
public:
    static constexpr int32_t kMaxPartitions = 8;

    PartitionedConvolution() = default;
    ~PartitionedConvolution();
    PartitionedConvolution(const PartitionedConvolution&) = delete;
    PartitionedConvolution& operator=(const PartitionedConvolution&) = delete;

    // Builds the chain for first block size a, at most `count` partitions
    // with growth factors g[0 … count − 1], an impulse of L samples and host
    // block H (see the plan above). False, with a log line and no partition
    // left, for a layout the partitions refuse or when memory runs out.
    bool setup(int32_t firstBlock, int32_t count, const int32_t* growth, int32_t impulseLength,
               int32_t hostBlock);
    // Loading thread: the L samples into every partition (each reads from its
    // start; the padding past L counts as zero).
    bool loadImpulse(const float* samples);
    // Loading thread: the other chain's impulse, partition by partition (same
    // layout).
    bool copyImpulse(PartitionedConvolution& other);

    // H samples: the first partition writes the output, each further one
    // adds its part. Without partitions the output is silent.
    void process(float* output, const float* input);
    void clear();
    // Destroys every partition.
    void release();

    int32_t partitionCount() const { return count_; }
    int32_t hostBlock() const { return hostBlock_; }
    int32_t impulseLength() const { return length_; }
    int32_t padding() const { return padding_; }
    int32_t blockSize(int32_t i) const { return sizes_[i]; }
    int32_t start(int32_t i) const { return starts_[i]; }
    ConvolutionPartition* partition(int32_t i) { return partitions_[i]; }
    // Samples of delay of the chain: its first partition's.
    int32_t latency() const { return count_ > 0 ? partitions_[0]->latency() : 0; }

private:
    bool addPartition(int32_t index, int32_t blockSize, int32_t length);

    float scratch_[16] = {};  // output of the later partitions before it is added
    int32_t count_ = 0;
    int32_t hostBlock_ = 0;
    int32_t length_ = 0;
    int32_t padding_ = 0;
    int32_t sizes_[kMaxPartitions] = {};
    int32_t starts_[kMaxPartitions] = {};
    ConvolutionPartition* partitions_[kMaxPartitions] = {};
};

}  // namespace dsp
