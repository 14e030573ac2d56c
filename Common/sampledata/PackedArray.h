// Compressed in-memory storage of one sample channel: 16- or 24-bit integers,
// plain, bit-packed or difference-coded, in blocks of 4096 frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Where a running decode stands: the frame after the last one decoded (0 =
// none) and that last frame's integer value. A caller that decodes a sample
// window by window passes the same record again, so difference-coded blocks
// continue from there instead of from the start of their block.
struct DecodePos
{
    uint32_t nextFrame = 0;
    int32_t lastValue = 0;
};

class PackedArray
{
public:
    enum Mode : int { kPlain = 0, kBitPacked = 1, kDiffCoded = 2 };

    static constexpr uint32_t kBlockFrames = 4096;
    // Storage is split into chained pieces of at most this many blocks, so a
    // long sample never needs one huge allocation.
    static constexpr uint32_t kBlocksPerPiece = 256;
    static constexpr uint32_t kMaxBlockBytes = 5 + (kBlockFrames * 32 + 7) / 8;

    PackedArray() = default;
    PackedArray(PackedArray&&) noexcept;
    PackedArray& operator=(PackedArray&&) noexcept;
    PackedArray(const PackedArray&) = delete;
    PackedArray& operator=(const PackedArray&) = delete;
    ~PackedArray();

    // Encodes integer samples in the range of `bits` (16 or 24); values outside
    // it are clipped. A mode of 2 or more means difference coding.
    void encode(const int32_t* values, uint32_t frames, int mode, int bits);
    // Quantises floats (full scale ±1) to `bits` with rounding, then encodes.
    void encodeFloats(const float* samples, uint32_t frames, int mode, int bits);

    // Builds the array from stored blocks (the packed wave file's layout):
    // `blocks` holds the blocks of one channel back to back, `offsets` the
    // start of each block in it. Every block is checked; false (and the array
    // left empty) when one is malformed.
    bool assignBlocks(int mode, int bits, uint32_t frames, std::span<const uint8_t> blocks,
                      std::span<const uint32_t> offsets);

    // Checks stored blocks as assignBlocks does and decodes them straight to
    // floats (value / 2^(bits-1)) into out, which holds `frames` floats: the
    // load of a sample kept unpacked, without a copy of its blocks.
    static bool decodeStoredBlocks(int mode, int bits, uint32_t frames, std::span<const uint8_t> blocks,
                                   std::span<const uint32_t> offsets, float* out);
    // The same for 16-bit blocks, as their integers.
    static bool decodeStoredBlocks16(int mode, uint32_t frames, std::span<const uint8_t> blocks,
                                     std::span<const uint32_t> offsets, int16_t* out);

    // Plain 16-bit storage that lies elsewhere (little-endian, one frame
    // after the other, a mapped sample cache's) instead of in the array:
    // `owner` keeps those bytes alive for as long as the array reads them.
    // Read like any other plain array; encoding into it gives it storage
    // of its own.
    static PackedArray view16(const int16_t* frames, uint32_t count, std::shared_ptr<const void> owner);
    // The packedSize() of a view of `count` frames.
    static size_t view16Size(uint32_t count);
    bool isView() const { return view_ != nullptr; }
    // A view's integers, all of its frames one after the other; null for an
    // array that holds its own storage.
    const int16_t* viewFrames() const { return reinterpret_cast<const int16_t*>(view_); }

    void clear();

    bool empty() const { return frames_ == 0; }
    uint32_t frames() const { return frames_; }     // of the whole array
    int mode() const { return mode_; }
    int bits() const { return bits_; }
    // Gain applied by decode on top of the integer-to-float scaling.
    float gain() const { return gain_; }
    void setGain(float gain) { gain_ = gain; }

    // Bytes held by this piece and every piece chained to it (for a view,
    // the bytes it reads).
    size_t packedSize() const;
    // The piece chained after this one (frames that follow), or null.
    const PackedArray* chained() const { return next_.get(); }

    // Writes count samples from `first` as floats (value × gain / 2^(bits-1)).
    // Frames beyond the end read as 0. With `pos`, a decode that starts where
    // the previous one ended, or on the last frame it decoded, continues from
    // it; pos is updated either way.
    static void decode(const PackedArray& array, float* out, uint32_t first, uint32_t count,
                       DecodePos* pos);
    // The same, as the stored integers (for writing files bit-exactly).
    void decodeInts(int32_t* out, uint32_t first, uint32_t count, DecodePos* pos = nullptr) const;

    // The stored blocks of the whole array (all pieces) in the file layout.
    void exportBlocks(std::vector<uint8_t>& blocks, std::vector<uint32_t>& offsets) const;

    // Bytes that one block of n frames takes in plain mode.
    static size_t plainBlockBytes(int bits, uint32_t n) { return size_t(n) * (bits == 16 ? 2 : 3); }

private:
    template <typename Sink>
    void decodeRange(uint32_t first, uint32_t count, DecodePos* pos, Sink sink) const;
    void encodePiece(const int32_t* values, uint32_t frames);
    PackedArray* appendPiece();
    const uint8_t* bytes() const { return view_ != nullptr ? view_ : data_.data(); }

    int mode_ = kPlain;
    int bits_ = 24;
    float gain_ = 1.0f;
    uint32_t frames_ = 0;              // of the whole array (head piece only)
    uint32_t pieceFrames_ = 0;         // of this piece
    std::vector<uint8_t> data_;        // blocks, then 8 bytes of padding for wide reads
    std::vector<uint32_t> offsets_;    // start of each block in data_
    std::unique_ptr<PackedArray> next_;
    const uint8_t* view_ = nullptr;        // a view's frames of this piece (data_ stays empty)
    std::shared_ptr<const void> owner_;    // what keeps a view's frames alive (head piece only)
};
