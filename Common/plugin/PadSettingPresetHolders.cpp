/*
 * Turns one group of pad or microphone settings into preset text and back, through a pair of write
 * and read callbacks handed to InstrumentPresetHolder. Pad groups go straight to the PadHolder,
 * which does both directions. Position groups are written as one block per kit position, taken
 * from the first pad of its chosen drum. On reading, PositionMicReader finds the position by name
 * and PositionLines gives each line of the block to all pads of that drum, so one pad's settings
 * spread to its neighbours.
 */
#include "plugin/PadSettingPresetHolders.h"

#include "foundation/ConfigFileReader.h"
#include "kit/Drum.h"
#include "kit/InstrumentSetup.h"
#include "kit/PadEntry.h"
#include "sampler/PadBack.h"
#include "sampler/PadHolder.h"
#include "kit/Position.h"
#include "foundation/ReaderContext.h"
#include "foundation/StringUtil.h"
#include "foundation/TextStream.h"

namespace {

// Entries without a matrix are passed over, and a position with no chosen drum gets no visit at
// all.
void forEachPositionPad(InstrumentSetup& setup, const Position& position, const std::function<void(PadBack&)>& visit)
{
    (void)setup;
    if (const Drum* drum = position.chosen())
        for (const PadEntry& entry : drum->pads)
            if (entry.matrix)
                visit(*entry.matrix);
}

// Finds the pad that speaks for the whole position when a preset is written; where the drum's pads
// differ, the values of the others are not stored. Null means the position has nothing to write.
const PadBack* firstPadOfPosition(const Position& position)
{
    if (const Drum* drum = position.chosen())
        for (const PadEntry& entry : drum->pads)
            if (entry.matrix)
                return entry.matrix;
    return nullptr;
}

// The lines of one position's block, handed to every pad of its drum.
class PositionLines : public ConfigFileReader
{
public:
    PositionLines(InstrumentSetup& setup, Position& position) : setup_(setup), position_(position) {}
    int readEntry(ReaderContext& ctx) override
    {
        forEachPositionPad(setup_, position_, [&ctx](PadBack& pad) {
            // Each pad consumes the line as it reads, so the entry is rewound first; without this
            // the second pad would start where the first one stopped.
            ctx.restartEntry();
            // The qualified name calls PadBack's own reader, past any override in a derived class.
            pad.PadBack::readEntry(ctx);
        });
        return 1;
    }

private:
    InstrumentSetup& setup_;
    Position& position_;
};

// Reads "<position>" blocks: each line goes to every pad of the position's
// drum; the usage aspect starts every pad from no microphone.
class PositionMicReader : public ConfigFileReader
{
public:
    PositionMicReader(InstrumentSetup& setup, PosAnyPresetHolder::Aspect aspect) : setup_(setup), aspect_(aspect) {}

    int readEntry(ReaderContext& ctx) override
    {
        const int index = setup_.positions().findIndexByName(ctx.keyword());
        Position* position = setup_.positions().at(index);
        // The keyword must name a known position and be followed by a block. For an unknown name
        // the block is skipped whole, so its lines are not taken for further position names.
        if (!position || !ctx.opensBlock()) {
            reportError(ctx, " No such position '%s'\n", ctx.keyword().c_str());
            if (ctx.opensBlock())
                ctx.skipBlock();
            return 1;
        }
        // The text names just the microphones in use, so the use flags are cleared before the
        // block is read; otherwise a microphone missing from the preset would stay on. The other
        // flags, such as phase, are kept.
        if (aspect_ == PosAnyPresetHolder::Aspect::usage)
            forEachPositionPad(setup_, *position, [](PadBack& pad) {
                for (int m = 0; m < pad.micCount(); ++m)
                    pad.setMicFlags(m, pad.micFlags(m) & ~(PadBack::kUseSetting | PadBack::kUseCounter));
            });
        PositionLines lines(setup_, *position);
        lines.readBlock(ctx);
        return 1;
    }

private:
    InstrumentSetup& setup_;
    PosAnyPresetHolder::Aspect aspect_;
};

}  // namespace

// The callbacks keep a reference to pads, so the PadHolder must outlive this holder; group is
// copied.
PadAnyPresetHolder::PadAnyPresetHolder(std::string displayName, PadHolder& pads, PadSettingsGroup group)
    : InstrumentPresetHolder(
          std::move(displayName), [&pads, group](TextStream& out) { pads.writePadSettings(out, false, group); },
          [&pads, group](RawConfigFile& text) {
              ReaderContext ctx(text);
              return pads.readChunk(ctx, false, group) != 0;
          })
{
}

PosAnyPresetHolder::PosAnyPresetHolder(std::string displayName, InstrumentSetup& setup, Aspect aspect)
    : InstrumentPresetHolder(
          std::move(displayName),
          [&setup, aspect](TextStream& out) {
              for (const Position* position : setup.positions().items()) {
                  const PadBack* pad = firstPadOfPosition(*position);
                  if (!pad)
                      continue;
                  // The name is quoted whatever it holds, so that it reads back as one keyword:
                  // Snare "A" goes out as "Snare ""A""" and then the opening brace.
                  out << '"' << escapeQuotes(position->name) << "\" {\n";
                  if (aspect == Aspect::usage) {
                      pad->writeMicList(out, "usemic", PadBack::kUseSetting);
                  } else {
                      pad->writeMicList(out, "phasemic", PadBack::kPhaseInverted);
                      pad->writeLeakVolume(out);
                  }
                  out << "}\n";
              }
          },
          [&setup, aspect](RawConfigFile& text) {
              PositionMicReader reader(setup, aspect);
              return reader.readText(text) != 0;
          })
{
}

// This holder and the ones below only fix a display name and a settings group; PadAnyPresetHolder
// does the work.
PadEnvelopePresetHolder::PadEnvelopePresetHolder(PadHolder& p)
    : PadAnyPresetHolder("Envelope", p, PadSettingsGroup::kEnvelope)
{
}
PadPitchPresetHolder::PadPitchPresetHolder(PadHolder& p)
    : PadAnyPresetHolder("Pitch", p, PadSettingsGroup::kPitch)
{
}
PadHumanizePresetHolder::PadHumanizePresetHolder(PadHolder& p)
    : PadAnyPresetHolder("Humanize", p, PadSettingsGroup::kHumanize)
{
}
PadSoftVelPresetHolder::PadSoftVelPresetHolder(PadHolder& p)
    : PadAnyPresetHolder("Soft Vel Limit", p, PadSettingsGroup::kSoftVelocity)
{
}
PadVolPresetHolder::PadVolPresetHolder(PadHolder& p)
    : PadAnyPresetHolder("Articulation Volume", p, PadSettingsGroup::kArticulationVolume)
{
}
PadPolyPresetHolder::PadPolyPresetHolder(PadHolder& p)
    : PadAnyPresetHolder("Max Polyphony", p, PadSettingsGroup::kMaxPolyphony)
{
}
