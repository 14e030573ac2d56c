/*
 * Fills, counts and lets go of the rows and cells of a pad's sample matrix. The takeOver methods
 * move contents into a fresh MatrixStorage, which swapStorage then puts in force with one pointer
 * exchange. The record replaced goes to the retirer, which can ask heldByVoices whether a voice
 * still reads from it, or is deleted at once when there is no retirer. Each sample, envelope and
 * statistics pointer stands for one reference, so it is moved by exchanging it with null and
 * released by whoever holds it last.
 */
#include "sampler/SoundMatrix.h"

#include "sampler/AudioRetirer.h"
#include "sampledata/Farray.h"
#include "sampledata/SampleEnvelope.h"

const SampleView* MatrixCell::loadedView() const
{
    return loadedSample();
}

void MatrixCell::takeOver(MatrixCell& other)
{
    // Fresh storage, not yet in force: the sample pointer is stored last.
    start.store(other.startFrame(), kRelaxed);
    end.store(other.endFrame(), kRelaxed);
    frames.store(other.frameCount(), kRelaxed);
    pitch.store(other.loadedPitch(), kRelaxed);
    inversePitch.store(other.inverseOfPitch(), kRelaxed);
    pitchType.store(other.loadedPitchType(), kRelaxed);
    packedLength.store(other.packedSize(), kRelaxed);
    reversed.store(other.reversed.load(kRelaxed), kRelaxed);
    // The exchange leaves null in other, so its destructor releases nothing that now belongs here.
    // setEnvelope overwrites without releasing, so this cell must not hold an envelope yet.
    setEnvelope(other.envelope.exchange(nullptr, std::memory_order_acq_rel));
    sample.store(other.sample.exchange(nullptr, std::memory_order_acq_rel), std::memory_order_release);
}

void MatrixRow::takeOver(MatrixRow& other)
{
    for (int i = 0; i < 3; ++i)
        counters[i] = other.counters[i];
    // The flags are copied and stay set in other; only the statistics reference changes hands.
    loadRequested.store(other.loadRequested.load());
    loading.store(other.loading.load());
    loaded.store(other.loaded.load());
    requestNotified.store(other.requestNotified.load());
    setStatistics(other.statistics.exchange(nullptr, std::memory_order_acq_rel));
}

// Negative counts become 0, yet both arrays get at least one element, so rows and cells are never
// null. The counts are declared before the arrays and are therefore already clamped when the sizes
// are computed.
MatrixStorage::MatrixStorage(int32_t rowsWanted, int32_t mics)
    : rowCount(rowsWanted > 0 ? rowsWanted : 0),
      micCount(mics > 0 ? mics : 0),
      rows(new MatrixRow[size_t(rowCount > 0 ? rowCount : 1)]),
      cells(new MatrixCell[size_t(rowCount * micCount > 0 ? rowCount * micCount : 1)])
{
}

MatrixStorage::~MatrixStorage()
{
    // References left here are the storage's own (the retirer freed it after
    // the audio thread moved on, or no voice ever saw it).
    for (int32_t i = 0; i < rowCount * micCount; ++i) {
        if (Farray* s = cells[i].sample.exchange(nullptr))
            s->release();
        if (SampleEnvelope* e = cells[i].envelope.exchange(nullptr))
            e->release();
    }
    for (int32_t r = 0; r < rowCount; ++r)
        if (SampleEnvelope* e = rows[r].statistics.exchange(nullptr))
            e->release();
    delete[] rows;
    delete[] cells;
}

bool MatrixStorage::heldByVoices() const
{
    for (int32_t i = 0; i < rowCount * micCount; ++i) {
        const Farray* s = cells[i].sample.load(std::memory_order_acquire);
        const SampleEnvelope* e = cells[i].envelopeAnalysis();
        if ((s != nullptr && s->heldByVoices()) || (e != nullptr && e->heldByVoices()))
            return true;
    }
    return false;
}

SoundMatrix::SoundMatrix() : storage_(new MatrixStorage(0, 0))
{
}

SoundMatrix::~SoundMatrix()
{
    // Goes past the retirer, so no voice may still read from this matrix when it is destroyed.
    delete storage_.load();
}

void SoundMatrix::countHit(int32_t row)
{
    // The record is loaded once, so the range check and the access see the same one even if it is
    // swapped in between.
    MatrixStorage& m = matrix();
    if (row >= 0 && row < m.rowCount)
        ++m.rows[row].counters[MatrixRow::kHitCounter];
}

void SoundMatrix::setRowStatistics(int32_t row, const Farray&, SampleEnvelope* envelope)
{
    MatrixStorage& m = matrix();
    if (row < 0 || row >= m.rowCount || envelope == nullptr)
        return;
    // The row takes a reference of its own before the pointer becomes visible; the caller keeps
    // its own. Setting the same envelope again therefore never drops its count to zero in between.
    envelope->addRef();
    releaseLater(m.rows[row].statistics.exchange(envelope, std::memory_order_acq_rel));
}

float SoundMatrix::rowLoudness(int32_t row) const
{
    const MatrixStorage& m = matrix();
    const SampleEnvelope* stats = row >= 0 && row < m.rowCount ? m.rows[row].rowStatistics() : nullptr;
    return stats != nullptr ? stats->loudness() : 0.0f;
}

void SoundMatrix::swapStorage(MatrixStorage* storage)
{
    // The release half makes the filled rows and cells visible to readers that load the pointer
    // with acquire. The new storage must not be null, since matrix() dereferences it unchecked.
    MatrixStorage* old = storage_.exchange(storage, std::memory_order_acq_rel);
    if (old == nullptr)
        return;
    if (retirer_)
        retirer_->retire(
            old, [](void* p) { delete static_cast<MatrixStorage*>(p); },
            [](const void* p) { return static_cast<const MatrixStorage*>(p)->heldByVoices(); });
    else
        delete old;
}

void SoundMatrix::releaseLater(Farray* sample)
{
    // Null is normal here: a row that had no statistics yet has nothing to let go of.
    if (sample == nullptr)
        return;
    if (retirer_)
        retirer_->retire(sample);
    else
        sample->release();
}

void SoundMatrix::releaseLater(SampleEnvelope* envelope)
{
    if (envelope == nullptr)
        return;
    if (retirer_)
        retirer_->retire(envelope);
    else
        envelope->release();
}
