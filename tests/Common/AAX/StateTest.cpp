// The instrument's state as the instance's one AAX chunk 'vstc': saved from
// one instance and restored into another, compared, and never written past
// the host's chunk.
#include "tests/Common/AAX/AaxTestRig.h"

#include <string>
#include <vector>

namespace {

// The groove starts and ends without a held note, so two instruments with the same parameters must
// return the same samples.
std::vector<std::vector<float>> renderGroove(fakeaax::FakeAaxHost& host, fakeaax::FakeInstance& instance)
{
    instance.schedule({{100, {0x90, 36, 100}}, {1500, {0x90, 38, 80}}, {3000, {0x80, 38, 0}}});
    fakeaax::RenderPlan plan;
    plan.frames = 4096;
    plan.blockSizes = {1024, 100, 2500};
    // EXPECT, as ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(host.render({&instance}, plan)) << host.error();
    return instance.rendered();
}

}  // namespace

TEST(AaxState, TheStateTravelsAsOneVstcChunkAndPlaysTheSame)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    AAX_CEffectParameters& parameters = *rig.instance->parameters();
    int32_t count = 0;
    EXPECT_EQ(parameters.GetNumberOfChunks(&count), AAX_SUCCESS);
    EXPECT_EQ(count, 1);
    AAX_CTypeID id = 0;
    EXPECT_EQ(parameters.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
    EXPECT_EQ(id, aaxFourCC("vstc"));
    EXPECT_EQ(parameters.GetChunkIDFromIndex(1, &id), -20006);
    std::vector<char> other;
    EXPECT_EQ(rig.instance->saveChunk(other, aaxFourCC("abcd")), AAX_ERROR_INVALID_CHUNK_ID);

    ASSERT_EQ(rig.instance->setParameter("pm00", 0.5), AAX_SUCCESS);
    ASSERT_EQ(rig.instance->setParameter("pm04", 0.875), AAX_SUCCESS);
    std::vector<char> saved;
    ASSERT_EQ(rig.instance->saveChunk(saved, DODUDE::kChunkID), AAX_SUCCESS);
    // Each parameter is written as nine characters, so the first nine are parameter 0 alone.
    EXPECT_EQ(std::string(saved.data()).substr(0, 9), "0.500000 ");
    const auto before = renderGroove(rig.host, *rig.instance);

    fakeaax::FakeInstance* fresh = rig.host.createInstance(richEffect());
    ASSERT_NE(fresh, nullptr);
    bool equal = true;
    ASSERT_EQ(fresh->compareChunk(saved, DODUDE::kChunkID, equal), AAX_SUCCESS);
    // The new instrument still has its default of 1.0 for parameter 0. Without this difference the
    // equal result after the restore would prove nothing.
    EXPECT_FALSE(equal);
    ASSERT_EQ(fresh->restoreChunk(saved, DODUDE::kChunkID), AAX_SUCCESS);
    ASSERT_EQ(fresh->compareChunk(saved, DODUDE::kChunkID, equal), AAX_SUCCESS);
    EXPECT_TRUE(equal);
    const auto after = renderGroove(rig.host, *fresh);
    // Channel 0 depends on parameter 0 and channel 1 on the held note. pm04 affects neither, so
    // its return is covered by the comparison above.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    float peak = 0.0f;
    for (float v : after[0])
        peak = std::max(peak, v);
    // The louder note has velocity 100: 0.5 * 100 / 127 is about 0.394. At the default of 1.0 the
    // peak would be about 0.787.
    EXPECT_FLOAT_EQ(peak, 0.5f * 100.0f / 127.0f);
}

TEST(AaxState, GetChunkTakesTheStateAfreshAndNeverWritesPastTheHostsChunk)
{
    RichRig rig;
    ASSERT_NE(rig.instance, nullptr);
    AAX_CEffectParameters& parameters = *rig.instance->parameters();
    uint32_t size = 0;
    ASSERT_EQ(parameters.GetChunkSize(DODUDE::kChunkID, &size), AAX_SUCCESS);

    // The instrument replaces its chunk buffer between the size and the chunk.
    bool equal = false;
    ASSERT_EQ(rig.instance->compareChunk({'x'}, DODUDE::kChunkID, equal), AAX_SUCCESS);
    // Changes the state but not its length: 0.250000 and 0.500000 both take nine characters with
    // the space, so the size asked earlier still fits.
    ASSERT_EQ(rig.instance->setParameter("pm01", 0.5), AAX_SUCCESS);
    // Exactly the header plus the size, with no spare byte behind.
    std::vector<char> block(kAAX_ChunkHeaderBytes + size, '\0');
    auto* chunk = reinterpret_cast<AAX_SPlugInChunk*>(block.data());
    chunk->fSize = int32_t(size);
    chunk->fVersion = 7;
    ASSERT_EQ(parameters.GetChunk(DODUDE::kChunkID, chunk), AAX_SUCCESS);
    EXPECT_EQ(chunk->fSize, int32_t(size));
    EXPECT_EQ(chunk->fVersion, 7) << "the host's header stays";
    // The second value is the one set after the size was asked, which shows that GetChunk took the
    // state again.
    EXPECT_EQ(std::string(chunk->fData).substr(0, 18), "1.000000 0.500000 ");

    // The state grew since the size was asked: the chunk is refused whole.
    aaxTestProduct()->knobs.chunkPadding = 40;
    std::vector<char> saved;
    // Forty padding bytes take the instrument's chunk from 91 to 131 bytes, while the host still
    // offers the old size.
    EXPECT_EQ(rig.instance->saveChunk(saved, DODUDE::kChunkID, int32_t(size)), AAX_ERROR_CHUNK_TOO_SMALL);
    std::vector<char> tight(kAAX_ChunkHeaderBytes + size, '\0');
    auto* small = reinterpret_cast<AAX_SPlugInChunk*>(tight.data());
    small->fSize = int32_t(size);
    EXPECT_EQ(parameters.GetChunk(DODUDE::kChunkID, small), AAX_ERROR_CHUNK_TOO_SMALL);
    EXPECT_EQ(small->fData[0], '\0') << "nothing is copied";
    // Room enough: the whole state.
    EXPECT_EQ(rig.instance->saveChunk(saved, DODUDE::kChunkID, int32_t(size) + 40), AAX_SUCCESS);
    EXPECT_EQ(saved.size(), size_t(size) + 40);
}
