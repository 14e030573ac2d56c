// Loading, statistics, re-pitching and unloading of a pad's samples. These
// run on the loader thread (or the GUI thread) under the pad's lock; samples
// that are replaced or let go of are retired, never freed under the audio
// thread's feet.
#include <algorithm>
#include <optional>
#include <thread>

#include "sampledata/Farray.h"
#include "foundation/Log.h"
#include "sampledata/MicChannel.h"
#include "sampledata/MicOffsets.h"
#include "sampler/PadBack.h"
#include "sampledata/PitchShift.h"
#include "sampledata/SampleEnvelope.h"
#include "sampledata/SampleLibrary.h"
#include "sampledata/SampleMemoryLimit.h"

namespace {

// The master mic when none is set: the lowest used close mic, else the first used.
int32_t chooseMasterMic(const PadBack& pad)
{
    // A master that is already set stays in place, so repeated passes keep comparing against the
    // same microphone; a search starts while it is still -1.
    if (pad.masterMic() >= 0)
        return pad.masterMic();
    for (int32_t m = 0; m < pad.micCount(); ++m)
        if ((pad.micFlags(m) & PadBack::kCloseMic) && pad.micUsed(m))
            return m;
    // This may still answer -1, when no microphone is used. Callers therefore test the sign of the
    // master before they index a cell with it.
    return pad.firstUsedMic();
}

}  // namespace

// Takes over the caller's reference to the sample: it ends up in the cell, or is released here
// when row or mic is out of range. A null sample empties the cell but leaves its description
// (frames, pitch, range) as it was.
void PadBack::setCellSample(int32_t row, int32_t mic, Farray* sample, float pitch)
{
    MatrixStorage& m = matrix();
    if (row < 0 || row >= m.rowCount || mic < 0 || mic >= m.micCount) {
        if (sample)
            sample->release();
        return;
    }
    MatrixCell& c = m.cell(row, mic);
    // The sample's description first, then the sample pointer with release:
    // a voice that takes the new sample reads its description with it.
    constexpr auto relaxed = std::memory_order_relaxed;
    if (sample != nullptr) {
        c.frames.store(int32_t(sample->frames()), relaxed);
        c.pitch.store(pitch, relaxed);
        c.inversePitch.store(pitch != 0.0f ? 1.0f / pitch : 1.0f, relaxed);
        c.pitchType.store(pitchType, relaxed);
        // Counted in units of four bytes, the size of one unpacked frame, so packed and plain
        // samples compare directly: 6000 packed bytes are stored as 1500. estimateMemory
        // multiplies by four again.
        c.packedLength.store(sample->isPacked() ? int32_t(sample->packedSize() / 4) : int32_t(sample->frames()),
                             relaxed);
        c.reversed.store((flags & kReverseSound) ? 1 : 0, relaxed);
        // Without a trimmed range the cell keeps the start and end it had, for instance those that
        // computeStatistics read earlier.
        if (sample->hasTrimmedRange()) {
            c.start.store(sample->loopStart, relaxed);
            c.end.store(sample->loopEnd, relaxed);
        }
    }
    // The exchange publishes the relaxed stores above, so it has to stay last. The old sample may
    // still be read by a voice, which is why it is handed to releaseLater instead of being
    // released on the spot.
    releaseLater(c.sample.exchange(sample, std::memory_order_acq_rel));
}

Farray* PadBack::loadRowSample(int32_t row, int32_t mic, Farray** partner)
{
    // A row number counts through the whole matrix, while takes are listed per layer. With a layer
    // whose firstRow is 4, row 6 is index 2 of its take list, and the take number found there goes
    // into the file lookup. A row outside the layers gives null.
    const int32_t l = layers.layerOfRow(row);
    if (l < 0)
        return nullptr;
    const Layer& layer = layers.layer(l);
    return library_->loadSample(pattern_, layer.code, layer.take(row - layer.firstRow), mic, partner);
}

bool PadBack::rowUsesSource(int32_t row) const
{
    // The source may have fewer rows than this pad: one with 5 rows serves rows 0 to 4, and for
    // row 5 loadCell marks the cell as having no sample.
    return soundSource != nullptr && row < soundSource->rowCount();
}

// Fills one cell, and for the first mic of a stereo pair its neighbour too. True means that the
// pass may go on, not that a sample was found; false ends the whole pass. keepRow is set when the
// row must stay requested because its source is not ready. Needs the pad's lock, and the source's
// if there is one.
bool PadBack::loadCell(int32_t row, int32_t mic, bool& keepRow)
{
    MatrixStorage& m = matrix();
    MatrixCell& c = m.cell(row, mic);
    const float wanted = effectiveLoadPitch();
    const bool stereo = (micFlags(mic) & kStereoFirst) && mic + 1 < micCount_;
    // A cell that already holds the right sample is left alone. The pitch type matters only for a
    // shifted sample: at ratio 1.0 a different type would change nothing, so it forces no reload.
    if (Farray* have = c.loadedSample();
        have != nullptr && c.pitch == wanted && (wanted == 1.0f || c.pitchType == pitchType))
        return true;

    if (soundSource != nullptr) {
        if (!rowUsesSource(row) || mic >= soundSource->matrixMicCount()) {
            c.frames = 0;
            return true;
        }
        MatrixStorage& sm = soundSource->matrix();
        // Shares one cell of the source instead of reading a file. A missing sample has two
        // meanings: if the source row is not loaded yet, the source is asked for it and this row
        // waits; if it is loaded, there is nothing to share and frames becomes 0.
        auto share = [&](int32_t k) -> bool {
            MatrixCell& from = sm.cell(row, k);
            Farray* s = from.loadedSample();
            if (s == nullptr && !sm.rows[row].isLoaded()) {
                soundSource->requestRow(row);
                keepRow = true;   // left for a later pass
                return false;
            }
            if (s == nullptr) {
                m.cell(row, k).frames = 0;
                return false;
            }
            // Both matrices let go of the sample on their own, so this one needs its own
            // reference, and likewise for the envelope. The envelope goes in before the sample, so
            // that it is there once the sample is visible.
            s->addRef();
            SampleEnvelope* e = from.envelopeAnalysis();
            if (e)
                e->addRef();
            releaseLater(m.cell(row, k).envelope.exchange(e, std::memory_order_acq_rel));
            // The cell records the pitch that the source's sample really has, not the ratio this
            // pad would want.
            setCellSample(row, k, s, from.loadedPitch());
            return true;
        };
        if (share(mic) && stereo && mic + 1 < sm.micCount)
            share(mic + 1);
        return true;
    }

    Farray* partner = nullptr;
    Farray* sample = loadRowSample(row, mic, stereo ? &partner : nullptr);
    // A file that cannot be loaded does not stop the pass unless the memory limit is exceeded. A
    // sample already in the cell goes on playing, with the reload state set to 1; an empty cell
    // gets frames 0, which marks it as having no sample.
    if (sample == nullptr) {
        if (c.loadedSample() != nullptr)
            flags = (flags & ~kReloadStates) | (1u << 5);   // the old one stays until a reload
        else
            c.frames = 0;
        return !memoryLimit_->exceeded();
    }
    // The order of the steps from here on matters: the volume is applied before the analysis, so
    // the envelope's levels include it, while pitch shift, stereo swap and reversal come after, so
    // the envelope describes the sample as read, forwards and at its own pitch.
    if (volume != 1.0f) {
        sample->scale(volume);
        if (partner)
            partner->scale(volume);
    }
    if (mic == masterMic_) {
        SampleEnvelope* envelope = SampleEnvelope::analyse(*sample, analysisWindow);
        setRowStatistics(row, *sample, envelope);
        releaseLater(c.envelope.exchange(envelope, std::memory_order_acq_rel));
    } else if (micOffsets_->at(mic) != 0) {
        // Apart from the master, only microphones with a start offset get an envelope; for the
        // others the analysis is saved.
        releaseLater(c.envelope.exchange(SampleEnvelope::analyse(*sample, analysisWindow), std::memory_order_acq_rel));
    }
    if (wanted != 1.0f) {
        // Consumes the reference it is given: it either releases the original and answers the
        // shifted copy, or, when shifting yields nothing, hands the original back. The caller thus
        // owns exactly one sample in both cases.
        auto pitched = [&](Farray* s) {
            Farray* p = pitchShiftSample(s, pitchType, double(wanted));
            if (p == nullptr)
                return s;
            s->release();
            return p;
        };
        sample = pitched(sample);
        if (partner)
            partner = pitched(partner);
    }
    if ((flags & kReverseStereo) && partner != nullptr)
        std::swap(sample, partner);
    if (flags & kReverseSound) {
        sample->reverse();
        if (partner)
            partner->reverse();
    }
    setCellSample(row, mic, sample, wanted);
    if (stereo) {
        // A stereo pair without a right half plays the same sample on both microphones. The first
        // cell already owns the original reference, so the second cell needs another.
        if (partner == nullptr) {
            sample->addRef();
            partner = sample;
        }
        setCellSample(row, mic + 1, partner, wanted);
    } else if (partner) {
        partner->release();
    }
    // The limit is tested after the sample is stored, so the sample that crosses it stays in its
    // cell. The abort request ends this pass and, as long as the limit is exceeded, is not cleared
    // at the end of loadRequested.
    if (memoryLimit_->exceeded()) {
        abortLoading();
        return false;
    }
    return true;
}

// Loads the requested rows microphone by microphone and marks a row loaded only at the end, when
// its used mics have been worked through. Answers the number of rows worked on, 0 when there was
// nothing to do or an abort was already asked for.
int32_t PadBack::loadRequested()
{
    if (loadingAborted() || rowCount() == 0)
        return 0;
    LockGuard guard(lock_);
    std::optional<LockGuard> sourceGuard;
    // The locks are taken in the order pad, then source. A pad that is its own source is left out
    // because its lock is already held.
    if (soundSource != nullptr && soundSource != this)
        sourceGuard.emplace(soundSource->padLock());
    // Statistics left to this pass come first: the rows loaded next take
    // their sizes, and rows not loaded still get their levels.
    if (statisticsPending_.load(std::memory_order_acquire) != 0)
        computeStatistics();
    MatrixStorage& m = matrix();
    const int32_t rows = m.rowCount;
    if (lastRowLoading != 0 && lastRowMode() == 0) {
        for (int32_t r = rows - 1; r >= 0; --r) {
            if (m.rows[r].isLoaded())
                continue;
            if (m.rows[r].loadRequested.load(std::memory_order_acquire))
                lastRowOnly_.store(1, std::memory_order_release);
            break;
        }
    }
    // Settled before the first cell is loaded, since loadCell compares each mic with it to decide
    // whose envelope becomes the row's statistics.
    masterMic_ = chooseMasterMic(*this);
    // Mode 1 loads the loudest row alone, so the pad sounds soon; mode 2
    // loads the rest while hits still take that row.
    const bool lastOnly = lastRowMode() == 1;
    // worked marks rows this pass has begun, kept those that wait for their sound source. The
    // final loop needs both to tell finished rows from rows that stay requested.
    std::vector<uint8_t> worked(size_t(rows), 0), kept(size_t(rows), 0);
    bool stopped = false;
    for (int32_t mic = 0; mic < micCount_ && !stopped; ++mic) {
        const bool stereo = (micFlags(mic) & kStereoFirst) != 0;
        if (micUsed(mic)) {
            for (int32_t r = 0; r < rows; ++r) {
                if (lastOnly && r != rows - 1)
                    continue;
                if (!m.rows[r].loadRequested.load(std::memory_order_acquire) || m.rows[r].isLoaded())
                    continue;
                // Tested before each cell, so a thread that calls abortLoading and then waits for
                // the lock waits for about one cell's work, not for the whole pass.
                if (loadingAborted()) {
                    stopped = true;
                    break;
                }
                // While this is set, requestRow treats the row as pending and does not notify the
                // owner again.
                m.rows[r].loading.store(1, std::memory_order_release);
                worked[size_t(r)] = 1;
                bool keep = false;
                if (!loadCell(r, mic, keep)) {
                    stopped = true;
                    break;
                }
                if (keep)
                    kept[size_t(r)] = 1;
            }
        }
        // loadCell has already filled the second microphone of the pair together with the first.
        if (stereo)
            ++mic;
    }
    const bool aborted = stopped || loadingAborted();
    // Rows that still have no loudness take it from their master mic.
    if (!aborted && masterMic_ >= 0)
        for (int32_t r = 0; r < rows; ++r)
            if (SampleEnvelope* e = m.cell(r, masterMic_).envelopeAnalysis();
                worked[size_t(r)] && m.rows[r].rowStatistics() == nullptr && e != nullptr) {
                // Rows filled from a sound source come here: sharing copies the cell's envelope
                // but not the row's statistics. The row holds its own reference beside the cell's.
                e->addRef();
                m.rows[r].setStatistics(e);
            }
    int32_t count = 0;
    for (int32_t r = 0; r < rows; ++r) {
        MatrixRow& row = m.rows[r];
        if (worked[size_t(r)]) {
            ++count;
            row.loading.store(0, std::memory_order_release);
            if (!aborted && !kept[size_t(r)]) {
                // Loaded goes up before the request goes down, so a thread that sees the request
                // cleared here also finds the row loaded. Kept rows, and rows begun in an aborted
                // pass, skip this and remain requested.
                row.loaded.store(1, std::memory_order_release);
                row.loadRequested.store(0, std::memory_order_release);
                row.requestNotified.store(0, std::memory_order_release);
            }
        } else if (aborted && row.loadRequested.load(std::memory_order_acquire)) {
            // An abort drops the requests it did not reach.
            row.loadRequested.store(0, std::memory_order_release);
            row.requestNotified.store(0, std::memory_order_release);
        }
    }
    if (count > 0) {
        computeSoftSlope();
        recomputeMemory();
        // Lets the audio thread log its play reports once more, now that the pad's samples have
        // changed.
        playReports_.store(0, std::memory_order_relaxed);
    }
    if (!aborted) {
        // The mode runs from 1 to 2 to 0: the pass that loads the last row sets 2, and the next
        // completed pass, which takes the remaining rows, sets 0. An aborted pass leaves the mode
        // where it was.
        const int32_t mode = lastRowMode();
        if (mode == 1 && count > 0)
            lastRowOnly_.store(2, std::memory_order_release);
        else if (mode == 2)
            lastRowOnly_.store(0, std::memory_order_release);
    }
    loadPending_.store(0, std::memory_order_release);
    // While the memory limit is exceeded the abort request stays, and the test at the top makes
    // further passes return 0 at once.
    if (!memoryLimit_->exceeded())
        clearAbortRequest();
    // An abort before the first row answers 1, which sets it apart from a pass that found nothing
    // requested.
    if (aborted && count == 0)
        return 1;
    return count;
}

// Marks rows but does not call the owner, so the caller has to start the load pass.
// requestNotified is left alone as well; a hit on such a row therefore still notifies the owner
// through requestRow.
int32_t PadBack::enableAllLayers()
{
    MatrixStorage& m = matrix();
    int32_t count = 0;
    for (int32_t r = 0; r < m.rowCount; ++r) {
        if (m.rows[r].loadRequested.load(std::memory_order_acquire) || m.rows[r].isLoaded())
            continue;
        m.rows[r].loadRequested.store(1, std::memory_order_release);
        ++count;
    }
    if (count > 0)
        loadPending_.store(1, std::memory_order_release);
    return count;
}

// Rows being loaded count too, because their request is cleared only at the end of the pass.
int32_t PadBack::countRequests() const
{
    const MatrixStorage& m = matrix();
    int32_t count = 0;
    for (int32_t r = 0; r < m.rowCount; ++r)
        if (m.rows[r].loadRequested.load(std::memory_order_acquire))
            ++count;
    return count;
}

void PadBack::requestRow(int32_t row)
{
    MatrixStorage& m = matrix();
    if (row < 0 || row >= m.rowCount)
        return;
    MatrixRow& r = m.rows[row];
    if (r.isLoaded())
        return;
    // A request alone is not enough to count as pending: rows marked by enableAllLayers carry one
    // without the owner having been told.
    const bool pending = (r.loadRequested.load(std::memory_order_acquire) && r.requestNotified.load(std::memory_order_acquire))
                         || r.loading.load(std::memory_order_acquire);
    if (pending)
        return;
    r.loadRequested.store(1, std::memory_order_release);
    r.requestNotified.store(1, std::memory_order_release);
    loadPending_.store(1, std::memory_order_release);
    // The owner is called last, so a loader that it wakes already finds the row's request and the
    // pad's pending flag.
    if (owner_)
        owner_->rowsRequested(*this);
}

void PadBack::loadOnly(int32_t row)
{
    MatrixStorage& m = matrix();
    if (row < 0 || row >= m.rowCount || m.rows[row].isLoaded())
        return;
    // The other requests are dropped because loadRequested would otherwise load those rows as
    // well. The load then runs on the calling thread.
    for (int32_t r = 0; r < m.rowCount; ++r)
        if (r != row) {
            m.rows[r].loadRequested.store(0, std::memory_order_release);
            m.rows[r].requestNotified.store(0, std::memory_order_release);
        }
    m.rows[row].loadRequested.store(1, std::memory_order_release);
    loadRequested();
}

void PadBack::readStatistics()
{
    if (rowCount() == 0)
        return;
    // The abort makes a running pass give up the lock soon. It may be cleared only once the lock
    // is held, otherwise that pass could miss it and carry on.
    abortLoading();
    LockGuard guard(lock_);
    clearAbortRequest();
    computeStatistics();
}

void PadBack::computeStatistics()
{
    // Cleared before the work starts, so that a deferStatistics during the pass, or the one at its
    // end after an abort, is not wiped out.
    statisticsPending_.store(0, std::memory_order_release);
    MatrixStorage& m = matrix();
    masterMic_ = chooseMasterMic(*this);
    int files = 0;
    uint64_t bytes = 0;
    for (int32_t r = 0; r < m.rowCount; ++r) {
        const int32_t l = layers.layerOfRow(r);
        if (l < 0)
            continue;
        const Layer& layer = layers.layer(l);
        const int32_t take = layer.take(r - layer.firstRow);
        for (int32_t mic = 0; mic < micCount_; ++mic) {
            const bool stereo = (micFlags(mic) & kStereoFirst) && mic + 1 < micCount_;
            // A frame count of 1 marks a cell that has not been read yet, as unloadAll leaves it.
            // Cells with 0 or a real length are skipped, which lets an interrupted pass resume
            // where it stopped.
            if (micUsed(mic) && m.cell(r, mic).frames == 1) {
                if (loadingAborted())
                    break;
                if (files == 0)
                    logDebug("Pad StatFiles %s %d\n", padName.c_str(), mic);
                std::unique_ptr<SampleStatistics> stats;
                // Levels are kept of the master mic and of mics with an
                // offset only; the others need no decode.
                const bool levels = mic == masterMic_ || micOffsets_->at(mic) != 0;
                if (soundSource == nullptr)
                    stats = library_->readStatistics(pattern_, layer.code, take, mic, analysisWindow, levels);
                MatrixCell& c = m.cell(r, mic);
                if (!stats) {
                    c.frames = 0;
                } else {
                    ++files;
                    bytes += stats->memoryBytes;
                    c.frames = int32_t(stats->frames);
                    c.packedLength = int32_t(stats->memoryBytes / 4);
                    // The loop must lie inside the sample: with 1000 frames, 0 to 1000 is accepted
                    // and 0 to 1001 is not. A rejected range leaves the cell's start and end
                    // unchanged.
                    if (stats->loopStart >= 0 && stats->loopEnd > stats->loopStart
                        && uint32_t(stats->loopEnd) <= stats->frames) {
                        c.start = stats->loopStart;
                        c.end = stats->loopEnd;
                    }
                    if (stats->envelope != nullptr && (mic == masterMic_ || micOffsets_->at(mic) != 0)) {
                        // Cell and row each take a reference of their own, because either may
                        // later exchange its envelope without the other.
                        stats->envelope->addRef();
                        releaseLater(c.envelope.exchange(stats->envelope, std::memory_order_acq_rel));
                        if (mic == masterMic_ && m.rows[r].rowStatistics() != stats->envelope) {
                            stats->envelope->addRef();
                            releaseLater(m.rows[r].statistics.exchange(stats->envelope, std::memory_order_acq_rel));
                        }
                    }
                    // The pair is read through its first microphone, so the second takes over the
                    // same sizes and range.
                    if (stereo) {
                        MatrixCell& p = m.cell(r, mic + 1);
                        p.frames = c.frameCount();
                        p.packedLength = c.packedSize();
                        p.start = c.startFrame();
                        p.end = c.endFrame();
                    }
                }
            }
            if (stereo)
                ++mic;
        }
    }
    // Rows whose used cells all hold current samples count as loaded.
    const float wanted = effectiveLoadPitch();
    for (int32_t r = 0; r < m.rowCount; ++r) {
        bool all = true;
        for (int32_t mic = 0; mic < micCount_ && all; ++mic)
            if (micUsed(mic)) {
                const MatrixCell& c = m.cell(r, mic);
                // Cells without a sample (frames 0) do not hold a row back, so it is not requested
                // again and again for files that yield nothing. An unread cell has frames 1 and no
                // sample, and so keeps its row from counting as loaded.
                all = c.frames == 0 || (c.loadedSample() != nullptr && c.pitch == wanted);
            }
        if (all && micCount_ > 0)
            m.rows[r].loaded.store(1, std::memory_order_release);
    }
    if (files > 0) {
        logDebug("pad '%s' memuse: %.2f MB, per file %.2f MB\n", padName.c_str(), double(bytes) / 1048576.0,
                 double(bytes) / 1048576.0 / files);
        computeSoftSlope();
    }
    // Cells an abort left unread are read by a later pass.
    if (loadingAborted())
        deferStatistics();
}

void PadBack::readRowStatistics()
{
    MatrixStorage& m = matrix();
    // The master is worked out for this call alone and not stored. Rows that already have
    // statistics are passed over, so their files are not read again.
    const int32_t master = chooseMasterMic(*this);
    if (master < 0)
        return;
    for (int32_t r = 0; r < m.rowCount; ++r) {
        if (m.rows[r].rowStatistics() != nullptr)
            continue;
        const int32_t l = layers.layerOfRow(r);
        if (l < 0)
            continue;
        const Layer& layer = layers.layer(l);
        if (auto stats = library_->readStatistics(pattern_, layer.code, layer.take(r - layer.firstRow), master,
                                                 analysisWindow);
            stats && stats->envelope) {
            stats->envelope->addRef();
            m.rows[r].setStatistics(stats->envelope);
        }
    }
}

int32_t PadBack::rePitch()
{
    if (loadingAborted())
        return 0;
    LockGuard guard(lock_);
    MatrixStorage& m = matrix();
    const float wanted = effectiveLoadPitch();
    const bool reverse = (flags & kReverseSound) != 0;
    int32_t changed = 0;
    for (int32_t r = 0; r < m.rowCount && !loadingAborted(); ++r) {
        for (int32_t mic = 0; mic < m.micCount; ++mic) {
            MatrixCell& c = m.cell(r, mic);
            Farray* s = c.loadedSample();
            if (s == nullptr)
                continue;
            if (c.pitch != wanted || (wanted != 1.0f && c.pitchType != pitchType)) {
                if ((flags & kReloadStates) == 0 && wanted != 1.0f) {
                    // The loaded mark has to go first, since requestRow returns at once for a
                    // loaded row. The shifted sample is then made afresh from the file by a load
                    // pass.
                    m.rows[r].loaded.store(0, std::memory_order_release);
                    requestRow(r);
                    continue;
                }
                logDebug("RePitch %d %d %g\n", r, mic, double(wanted));
                // The sample in the cell is already shifted, so only the remaining ratio is
                // applied: from 1.25 back to 1.0 that is 0.8.
                Farray* pitched = pitchShiftSample(s, pitchType, double(wanted / c.pitch));
                if (pitched == nullptr)
                    continue;
                setCellSample(r, mic, pitched, wanted);
                ++changed;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                if (wanted < c.pitch && memoryLimit_->exceeded()) {
                    abortLoading();
                    break;
                }
                // The cell now holds the shifted sample, and the reversal below must work on that
                // one, not on the one just retired.
                s = c.loadedSample();
            }
            if (bool(c.reversed) != reverse) {
                // A reversed copy: voices still read the old one until they are cut.
                Farray* copy = s->resample(1.0);
                if (copy == nullptr) {
                    flags |= kReloadNeeded;
                    continue;
                }
                copy->reverse();
                setCellSample(r, mic, copy, c.pitch);
                ++changed;
            }
        }
    }
    flags &= ~(kReloadNeeded | kReloadStates);
    if (changed > 0)
        recomputeMemory();
    return changed;
}

void PadBack::unloadAll()
{
    abortLoading();
    endLastRowMode();
    LockGuard guard(lock_);
    clearAbortRequest();
    MatrixStorage& m = matrix();
    const int32_t master = masterMic_;
    for (int32_t r = 0; r < m.rowCount; ++r) {
        for (int32_t mic = 0; mic < m.micCount; ++mic) {
            MatrixCell& c = m.cell(r, mic);
            releaseLater(c.sample.exchange(nullptr, std::memory_order_acq_rel));
            // Marks the cell as unread again, so that the statistics pass asked for at the end
            // picks it up.
            c.frames = 1;
        }
        m.rows[r].loaded.store(0, std::memory_order_release);
        // Row statistics may differ from the master cell's envelope; the row is brought back to
        // that envelope, with a reference of its own.
        if (master >= 0 && master < m.micCount && m.cell(r, master).envelopeAnalysis() != m.rows[r].rowStatistics()) {
            SampleEnvelope* e = m.cell(r, master).envelopeAnalysis();
            if (e)
                e->addRef();
            releaseLater(m.rows[r].statistics.exchange(e, std::memory_order_acq_rel));
        }
    }
    memoryBytes_.store(0, std::memory_order_relaxed);
    // Called on the GUI thread while the loader thread may be in a pass: the
    // library's files (its file system, the products' lists, the sample
    // cache's pass) are the pass's until it closes them, so the cells'
    // statistics are read by the next pass, before it loads a row.
    deferStatistics();
}

void PadBack::unloadUnusedMics()
{
    LockGuard guard(lock_);
    MatrixStorage& m = matrix();
    for (int32_t mic = 0; mic < m.micCount; ++mic) {
        // Samples of unused microphones are retired while their envelopes stay in the cells. The
        // rows keep their loaded mark, as the used microphones are untouched.
        if (useCounter(mic) >= 1)
            continue;
        for (int32_t r = 0; r < m.rowCount; ++r) {
            MatrixCell& c = m.cell(r, mic);
            releaseLater(c.sample.exchange(nullptr, std::memory_order_acq_rel));
            if (SampleEnvelope* e = c.envelopeAnalysis(); mic == masterMic_ && e != m.rows[r].rowStatistics()) {
                if (e)
                    e->addRef();
                releaseLater(m.rows[r].statistics.exchange(e, std::memory_order_acq_rel));
            }
        }
    }
    recomputeMemory();
}

uint64_t PadBack::memoryUse() const
{
    const MatrixStorage& m = matrix();
    uint64_t bytes = 0;
    // An unpacked frame counts four bytes, so 44100 frames make 176400. A sample shared by two
    // cells, such as a mono file on a stereo pair, is counted once per cell.
    for (int32_t i = 0; i < m.rowCount * m.micCount; ++i)
        if (const Farray* s = m.cells[i].loadedSample())
            bytes += s->isPacked() ? s->packedSize() : uint64_t(s->frames()) * 4;
    return bytes;
}

uint64_t PadBack::estimateMemory() const
{
    const MatrixStorage& m = matrix();
    const float wanted = effectiveLoadPitch();
    double bytes = 0.0;
    for (int32_t r = 0; r < m.rowCount; ++r)
        for (int32_t mic = 0; mic < m.micCount; ++mic) {
            if (!micUsed(mic))
                continue;
            const MatrixCell& c = m.cell(r, mic);
            // A higher ratio makes a sample shorter: 100000 units at pitch 1.0 with a wanted ratio
            // of 2.0 are estimated at 200000 bytes instead of 400000. A ratio of zero or less
            // leaves the size unscaled.
            const double scale = wanted > 0.0f ? double(c.pitch) / double(wanted) : 1.0;
            bytes += 4.0 * double(std::max(c.packedSize(), 0)) * scale;
        }
    return uint64_t(bytes);
}

void PadBack::recomputeMemory()
{
    // Recounted from the cells rather than adjusted by differences, then published as one value
    // that memoryBytes reads without the lock.
    memoryBytes_.store(memoryUse(), std::memory_order_relaxed);
}
