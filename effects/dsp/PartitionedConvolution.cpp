#include "effects/dsp/PartitionedConvolution.h"

#include <new>

#include "foundation/Log.h"

namespace dsp {

namespace {

// The multiple of b at or above L.
int32_t roundUp(int32_t length, int32_t b)
{
    return (length - 1) - ((length - 1) % b) + b;
}

}  // namespace

PartitionedConvolution::~PartitionedConvolution()
{
    release();
}

void PartitionedConvolution::release()
{
    for (ConvolutionPartition*& p : partitions_) {
        delete p;
        p = nullptr;
    }
    count_ = 0;
}

bool PartitionedConvolution::addPartition(int32_t index, int32_t blockSize, int32_t length)
{
    auto* p = new (std::nothrow) ConvolutionPartition;
    if (p == nullptr || !p->setup(blockSize, length, hostBlock_)) {
        delete p;
        return false;
    }
    partitions_[index] = p;
    count_ = index + 1;
    return true;
}

bool PartitionedConvolution::setup(int32_t a, int32_t n, const int32_t* g, int32_t length, int32_t hostBlock)
{
    release();
    length_ = length;
    hostBlock_ = hostBlock;
    padding_ = 0;
    if (n < 1 || n > kMaxPartitions || length < 1 || a < 1 || hostBlock < 1 || hostBlock > 16) {
        logError("PartitionedConvolution: %d partitions for %d samples in blocks of %d is not a plan\n", n,
                 length, a);
        return false;
    }
    sizes_[0] = a;
    starts_[0] = 0;
    bool built = true;
    if (n == 1) {
        padding_ = roundUp(length, a) - length;
        built = addPartition(0, a, roundUp(length, a));
    } else {
        starts_[1] = a == hostBlock ? 2 * a * g[0] : a * (2 * g[0] - 2);
        // An impulse that ends where a partition would start needs no more:
        // that partition would hold nothing.
        if (length <= starts_[1]) {
            padding_ = roundUp(length, a) - length;
            built = addPartition(0, a, roundUp(length, a));
        } else {
            built = addPartition(0, a, starts_[1]);
            int32_t i = 1;
            for (; built && i <= n - 2; ++i) {
                sizes_[i] = sizes_[i - 1] * g[i - 1];
                starts_[i + 1] = starts_[i] + sizes_[i] * (2 * g[i] - 2);
                if (length <= starts_[i + 1])
                    break;
                built = addPartition(i, sizes_[i], starts_[i + 1] - starts_[i]);
            }
            if (built) {
                if (i > n - 2)
                    sizes_[i] = sizes_[i - 1] * g[i - 1];  // the last partition
                padding_ = roundUp(length, sizes_[i]) - length;
                built = addPartition(i, sizes_[i], roundUp(length, sizes_[i]) - starts_[i]);
            }
        }
    }
    if (!built) {
        logError("PartitionedConvolution: could not build the partitions for %d samples\n", length);
        release();
        return false;
    }
    return true;
}

bool PartitionedConvolution::loadImpulse(const float* samples)
{
    if (count_ == 0)
        return false;
    bool loaded = true;
    for (int32_t i = 0; i < count_; ++i)
        loaded = partitions_[i]->loadImpulse(samples + starts_[i], length_ - starts_[i]) && loaded;
    return loaded;
}

bool PartitionedConvolution::copyImpulse(PartitionedConvolution& other)
{
    if (other.count_ != count_)
        return false;
    bool copied = true;
    for (int32_t i = 0; i < count_; ++i)
        copied = partitions_[i]->copyImpulse(*other.partitions_[i]) && copied;
    return copied;
}

void PartitionedConvolution::process(float* output, const float* input)
{
    if (count_ == 0) {
        for (int32_t i = 0; i < hostBlock_; ++i)
            output[i] = 0.0f;
        return;
    }
    partitions_[0]->process(output, input);
    for (int32_t p = 1; p < count_; ++p) {
        partitions_[p]->process(scratch_, input);
        for (int32_t i = 0; i < hostBlock_; ++i)
            output[i] += scratch_[i];
    }
}

void PartitionedConvolution::clear()
{
    for (int32_t i = 0; i < count_; ++i)
        partitions_[i]->clear();
}

}  // namespace dsp
