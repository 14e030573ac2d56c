/*
 * Turns one normalized controller value into one or many writes on a parameter, choosing the
 * targets from an own index and 128-bit sets. The own index decides whether a channel or
 * microphone set counts: if its bit is clear in that set, the other bits are ignored and just the
 * own entry is written. The absolute and relative channel actions share state, parsing and naming,
 * and differ in the value each target gets. The pad action nests microphones, kit positions and
 * articulations, and asks the instrument which positions exist and which articulations stand
 * alone. What readEntry() takes in is what write() puts out, one keyword per line.
 */
#include "gui/editor/params/KnobActions.h"

#include <charconv>
#include <string>

#include "gui/editor/params/EditorParameters.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

namespace {

// Gives the number of entries at one index level: 0 is the first, 1 the second, anything else the
// third. A parameter that is no EditorParameterBase reports 128 at level 0, the full width of a
// set, so there the selection bits alone pick the targets.
int32_t countOf(const MLParameterBase& parameter, int level, const ParamIndex& index)
{
    const auto* editorParameter = dynamic_cast<const EditorParameterBase*>(&parameter);
    if (!editorParameter)
        return level == 0 ? 128 : 0;
    return level == 0 ? editorParameter->countFirst(index)
           : level == 1 ? editorParameter->countSecond(index)
                        : editorParameter->countThird(index);
}

uint32_t readWord(ReaderContext& ctx)
{
    const std::string& token = ctx.nextText();
    // from_chars leaves the value untouched on failure, so an empty, non-numeric or too large
    // token reads as 0. It stops at the first non-digit: "12x" gives 12.
    uint32_t value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

void readWords(ReaderContext& ctx, SelectionWords& words)
{
    for (uint32_t& word : words)
        word = readWord(ctx);
}

void writeWords(TextStream& out, const char* key, const SelectionWords& words)
{
    out << key;
    for (uint32_t word : words)
        out << ' ' << std::to_string(word);
    out << '\n';
}

std::string displayNameOf(const MLParameterBase& parameter, const ParamIndex& index)
{
    const auto* editorParameter = dynamic_cast<const EditorParameterBase*>(&parameter);
    return editorParameter ? editorParameter->displayName(index) : parameter.plainName();
}

char* copyInto(std::span<char> buffer, const std::string& text)
{
    if (buffer.empty())
        return buffer.data();
    // One place is kept for the terminator: a buffer of 8 takes at most 7 characters, and longer
    // text is cut.
    const size_t n = std::min(text.size(), buffer.size() - 1);
    text.copy(buffer.data(), n);
    buffer[n] = '\0';
    return buffer.data();
}

}  // namespace

// --- MicPAction ------------------------------------------------------------------------------

MicPAction::MicPAction(const SelectionWords* initial, const ParamIndex& index)
    : KnobParamAction(ParamIndex{index.ix1, index.ix2, index.ix3, 0})
{
    // A null set leaves the selection empty, so the action drives its own channel alone. The
    // fourth index is forced to 0 whatever the caller passes.
    if (initial)
        selection = *initial;
}

int MicPAction::readEntry(ReaderContext& ctx)
{
    // Returns 1 once the entry's four words have been consumed; other keywords go to the base
    // class.
    if (ctx.keyword() == "select") {
        readWords(ctx, selection);
        return 1;
    }
    return KnobParamAction::readEntry(ctx);
}

void MicPAction::setAt(MLParameterBase& parameter, const ParamIndex& index, float normalized, int32_t flags)
{
    parameter.setNormalized(normalized, index, flags);
}

void MicPAction::apply(MLParameterBase& parameter, float normalized, int32_t flags) const
{
    if (!parameter.accepts(*this))
        return;
    // With the own channel outside the set, the controller moves that channel by itself, even if
    // other bits are set.
    if (!selectionHas(selection, ix1)) {
        setAt(parameter, *this, normalized, flags);
        return;
    }
    const int32_t count = countOf(parameter, 0, *this);
    // The bound of 128 is the width of the set; a parameter with more channels has the rest left
    // alone.
    for (int32_t i = 0; i < count && i < 128; ++i)
        if (selectionHas(selection, i))
            setAt(parameter, ParamIndex{i, ix2, ix3, ix4}, normalized, flags);
}

char* MicPAction::text(std::span<char> buffer, const MLParameterBase& parameter) const
{
    std::string name = displayNameOf(parameter, *this);
    if (selectionHas(selection, ix1))
        name += " MS";
    return copyInto(buffer, name);
}

std::unique_ptr<ParamAction> MicPAction::clone() const
{
    return std::make_unique<MicPAction>(&selection, *this);
}

void MicPAction::write(TextStream& out) const
{
    KnobParamAction::write(out);
    // The set is written just when it has an effect in apply(), which ignores it while the own
    // channel is not a member.
    if (selectionHas(selection, ix1))
        writeWords(out, "select", selection);
}

bool MicPAction::togetherSet(SelectionWords& out) const
{
    out = {};
    return false;
}

bool MicPAction::selectionSet(SelectionWords& out) const
{
    out = selection;
    // The own channel is added to the caller's copy, not to the stored selection, so asking does
    // not change how apply() behaves.
    selectionAdd(out, ix1);
    return true;
}

void MicRelPAction::apply(MLParameterBase& parameter, float normalized, int32_t flags) const
{
    if (!parameter.accepts(*this))
        return;
    if (!selectionHas(selection, ix1)) {
        setAt(parameter, *this, normalized, flags);
        return;
    }
    // Read before the loop, because the loop also writes the own channel; reading it later would
    // turn the offset to zero for the channels after it. Example: own channel at 0.50, new value
    // 0.60, another channel at 0.30: that one gets 0.60 - 0.50 + 0.30 = 0.40.
    const float own = parameter.getNormalized(*this);
    const int32_t count = countOf(parameter, 0, *this);
    for (int32_t i = 0; i < count && i < 128; ++i) {
        if (!selectionHas(selection, i))
            continue;
        const ParamIndex target{i, ix2, ix3, ix4};
        // Each channel moves by the own channel's offset (clamped on its own).
        setAt(parameter, target, normalized - own + parameter.getNormalized(target), flags);
    }
}

std::unique_ptr<ParamAction> MicRelPAction::clone() const
{
    // Needs its own override: the inherited clone would build a MicPAction, and the copy would set
    // all channels to the same value.
    return std::make_unique<MicRelPAction>(&selection, *this);
}

// --- SPadPAction -------------------------------------------------------------------------------

int SPadPAction::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "together") {
        together = ctx.nextInt();
        return 1;
    }
    if (key == "loner") {
        const int value = ctx.nextInt();
        // Values outside 0 to 3 become 0, meaning no loner class, which keeps the index into the
        // mask table in range.
        loner = value >= 0 && value <= 3 ? value : 0;
        return 1;
    }
    if (key == "select") {
        readWords(ctx, select);
        return 1;
    }
    if (key == "micselect") {
        readWords(ctx, micselect);
        return 1;
    }
    return KnobParamAction::readEntry(ctx);
}

bool SPadPAction::isLoner(int32_t position, int32_t articulation) const
{
    if (loner < 1 || loner > 3 || !instrument)
        return false;
    // A negative answer must be caught before the mask test, since -1 has all bits set and would
    // match every class. Example: class 2 with flags 0x04 gives 0x04 & 0x0C, not zero, so the
    // articulation is a loner.
    const int32_t flags = instrument->articulationFlags(position, articulation);
    if (flags < 0)
        return false;
    static constexpr int32_t kClassMask[4] = {0, 0x03, 0x0C, 0x30};
    return (flags & kClassMask[loner]) != 0;
}

bool SPadPAction::isSingle() const
{
    // Mirrors the branches of apply(): true in the cases where a single articulation per
    // microphone is written.
    return isLoner(ix1, ix2) || together == 0;
}

float SPadPAction::referenceValue(MLParameterBase&, float, int32_t) const
{
    return 0.0f;
}

float SPadPAction::valueForTarget(MLParameterBase&, float normalized, float, const ParamIndex&) const
{
    return normalized;
}

void SPadPAction::apply(MLParameterBase& parameter, float normalized, int32_t flags) const
{
    // Taken once before the first write, so an override that reads the parameter sees the state
    // from before this call.
    const float reference = referenceValue(parameter, normalized, flags);
    const int32_t micCount = countOf(parameter, 2, *this);
    const bool ownMicSelected = selectionHas(micselect, ix3);
    // If the own microphone is in its set, the loop visits them all and skips the unselected;
    // otherwise it runs once, for ix3. Example: ix3 = 0, bits 0 and 2 set, three microphones: 0
    // and 2 are written.
    for (int32_t m = 0; m < (ownMicSelected ? micCount : 1); ++m) {
        const int32_t mic = ownMicSelected ? m : ix3;
        if (ownMicSelected && mic != ix3 && !selectionHas(micselect, mic))
            continue;
        if (isLoner(ix1, ix2)) {
            parameter.setNormalized(normalized, ParamIndex{ix1, ix2, mic, 0}, flags);
        } else if (together) {
            const int32_t positions = countOf(parameter, 0, *this);
            for (int32_t j = 0; j < positions; ++j) {
                // The own position takes part even when its bit is clear.
                if (j != ix1 && !selectionHas(select, j))
                    continue;
                if (instrument && !instrument->hasPosition(j))
                    continue;
                const int32_t articulations = countOf(parameter, 1, ParamIndex{j, 0, mic, 0});
                for (int32_t l = 0; l < articulations; ++l) {
                    // Loner articulations are left out of the group write; they change only when
                    // they are the action's own articulation.
                    if (isLoner(j, l))
                        continue;
                    const ParamIndex target{j, l, mic, 0};
                    parameter.setNormalized(valueForTarget(parameter, normalized, reference, target), target, flags);
                }
            }
        } else {
            parameter.setNormalized(normalized, ParamIndex{ix1, ix2, mic, 0}, flags);
        }
    }
}

char* SPadPAction::text(std::span<char> buffer, const MLParameterBase& parameter) const
{
    std::string name = displayNameOf(parameter, *this);
    const bool single = isSingle();
    if (!single) {
        // The articulation word in parentheses.
        if (const size_t first = name.find(' '); first != std::string::npos) {
            // The closing bracket goes in first, as inserting the opening one would shift the
            // second space. "Snare Rim Top" becomes "Snare (Rim) Top".
            const size_t second = name.find(' ', first + 1);
            if (second != std::string::npos)
                name.insert(second, ")");
            name.insert(first + 1, "(");
        }
    }
    if (selectionHas(micselect, ix3) || (!single && selectionHas(select, ix1)))
        name += " MS";
    return copyInto(buffer, name);
}

std::unique_ptr<ParamAction> SPadPAction::clone() const
{
    auto copy = std::make_unique<SPadPAction>(instrument, ParamIndex{ix1, ix2, ix3, 0});
    copy->together = together;
    copy->loner = loner;
    copy->select = select;
    SelectionWords mics{};
    if (selectionSet(mics))
        copy->micselect = mics;
    return copy;
}

void SPadPAction::write(TextStream& out) const
{
    KnobParamAction::write(out);
    out << "together " << std::to_string(together) << '\n';
    if (!selectionHas(select, ix1))
        return;
    if (loner != 0)
        out << "loner " << std::to_string(loner) << '\n';
    writeWords(out, "select", select);
    writeWords(out, "micselect", micselect);
}

bool SPadPAction::togetherSet(SelectionWords& out) const
{
    // With together clear the stored set is disregarded and the result holds just the own
    // position.
    out = together ? select : SelectionWords{};
    selectionAdd(out, ix1);
    return true;
}

bool SPadPAction::selectionSet(SelectionWords& out) const
{
    out = micselect;
    selectionAdd(out, ix3);
    // False only for microphone 0 when its bit is clear; the set is filled in either way.
    return !(ix3 == 0 && !selectionHas(micselect, 0));
}
