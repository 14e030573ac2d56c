/*
 * Binds editor parameters to the values they control: mixer channels, pads, microphone fades,
 * insert effects, preset knobs and master gain. A parameter is addressed by an index of up to four
 * numbers, which a subclass resolves to a channel, pad entry or engine on every access, so no
 * target pointer is kept between calls. Base classes look up the target, spread an edit to stereo
 * partners or related pads and, for channel parameters, refresh the control; subclasses supply the
 * read and write of one field. Values are in the parameter's own unit, and its function object
 * converts them to the 0 to 1 position a control holds.
 */
#include "gui/editor/params/EditorParameters.h"

#include <atomic>
#include <cmath>

#include "foundation/RelaxedAtomic.h"
#include "mixer/AuxChannel.h"
#include "platform/vstgui/view/CControl.h"
#include "platform/vstgui/view/CParamDisplay.h"
#include "platform/vstgui/view/CTextEdit.h"
#include "mixer/EffectDSP.h"
#include "mixer/Mic.h"
#include "mixer/MicChannelSet.h"
#include "mixer/Mixer.h"
#include "kit/PosHolder.h"
#include "kit/Position.h"
#include "sampler/Beat.h"
#include "sampler/PadBack.h"
#include "sampler/PadPitch.h"
#include "sampler/PadSettingValues.h"
#include "sampler/PadView.h"
#include "plugin/PresetParamUser.h"
#include "gui/widgets/ValueFormats.h"

using VSTGUI::CControl;

namespace {

// The engine values these parameters reach are single values that host
// automation writes while the GUI and the audio thread read them
// (RelaxedAtomic: relaxed, each value stands alone).
template <class T>
void store(RelaxedAtomic<T>& field, T value)
{
    // T is deduced from the field and from the value, so both must have exactly the same type.
    // That is why callers cast flags to int32_t and write float literals with an f.
    field.store(value);
}

template <class T>
T load(const RelaxedAtomic<T>& field)
{
    return field.load();
}

std::shared_ptr<const ParamFunction> dB(float low, float high, bool unit)
{
    return std::make_shared<const dBPFunc>(low, high, unit);
}

std::shared_ptr<const ParamFunction> identity()
{
    return std::make_shared<const ParamFunction>();
}

// The 0 dB position of a dB range.
float unityPosition(float low, float high)
{
    // Assumes a scale that is linear in dB with 0 inside the range. For -36 to 12 dB the result is
    // 36 / 48 = 0.75; a symmetric range such as -12 to 12 gives 0.5.
    return -low / (high - low);
}

// Yields null for a channel that is not an AuxChannel. Callers use that to pick the plain channel
// path, to read a send as 0, or to ignore a write.
AuxChannel* asAux(OutChannel& channel)
{
    return dynamic_cast<AuxChannel*>(&channel);
}

const AuxChannel* asAux(const OutChannel& channel)
{
    return dynamic_cast<const AuxChannel*>(&channel);
}

// The right channel of a pair: the channel itself when it is one, else its right partner.
OutChannel* rightOf(OutChannel& channel)
{
    // A left channel without a partner gives null here, not itself, so each caller has to choose
    // its own fallback.
    return channel.isRightPartner() ? &channel : channel.rightPartner;
}

const OutChannel* rightOf(const OutChannel& channel)
{
    return channel.isRightPartner() ? &channel : channel.rightPartner;
}

std::string channelName(const OutChannel* channel)
{
    // Accepts null, so display names can be built for an index that has no channel behind it.
    return channel ? channel->getDisplayName() : std::string("<non-existent>");
}

// The bus pair a send feeds: send k of either bank feeds bus pair k mod 16.
std::string sendTargetName(Mixer* mixer, int32_t send)
{
    // The sign check has to come first, because % keeps the sign of a negative operand and would
    // produce a negative bus number.
    if (!mixer || send < 0)
        return {};
    // Buses are numbered singly, two to a pair, so the pair number is doubled to reach the first
    // of the pair. Send 19 gives 19 % 16 = 3 and therefore bus 6.
    const AuxChannel* bus = mixer->bus(2 * (send % 16));
    return bus ? bus->getDisplayName() : std::string();
}

}  // namespace

// --- EditorParameterBase -----------------------------------------------------------------

EditorParameterBase::EditorParameterBase(std::string name, std::string key,
                                         std::shared_ptr<const ParamFunction> function, float defaultPosition)
    : MLParameterBase(std::move(name), std::move(function)), key_(std::move(key))
{
    setDefaultPosition(defaultPosition);
}

template <class Editor>
void EditorParameter<Editor>::setControlValue(CControl* shown, float value, bool redraw) const
{
    // The control holds a normalized position, so the engine value goes through the parameter's
    // function first. Setting the value and requesting the repaint are separate steps, and the
    // caller decides on the second.
    shown->setValue(function().toNormalized(value));
    if (redraw)
        shown->invalid();
}

// Finds the builder's field for this parameter, but only if that field currently shows the given
// index. Without this check an edit of one pad or channel would overwrite the display of another.
template <class Editor>
CControl* EditorParameter<Editor>::builderControl(const Index& index) const
{
    const int32_t id = builderId();
    if (id <= 0 || !editor)
        return nullptr;
    // Filled in by builderField with the index the field is showing now.
    ParamIndex shown;
    CControl* field = editor->builderField(id, &shown);
    if (!field)
        return nullptr;
    const std::array<int32_t, 4> a{index.ix1, index.ix2, index.ix3, index.ix4};
    const std::array<int32_t, 4> b{shown.ix1, shown.ix2, shown.ix3, shown.ix4};
    // Only the index numbers this parameter uses are compared. With a target width of 2, a
    // difference in ix3 or ix4 does not matter; the second bound keeps the loop inside the
    // four-element arrays.
    for (int32_t i = 0; i < targetWidth() && i < 4; ++i)
        if (a[size_t(i)] != b[size_t(i)])
            return nullptr;
    return field;
}

template <class Editor>
void EditorParameter<Editor>::showInBuilder(bool changed, float value, const Index& index, bool redraw) const
{
    CControl* field = builderControl(index);
    if (!field)
        return;
    // An unchanged value leaves the field's content alone, yet the repaint below can still be
    // requested.
    if (changed)
        field->setValue(function().toNormalized(value));
    if (redraw)
        field->invalid();
}

// Reloads the builder field from the engine for whatever index it is showing. The index must pass
// accepts before getTargetValue is called with it, since some read paths index arrays with its
// numbers directly.
template <class Editor>
void EditorParameter<Editor>::refreshBuilder() const
{
    const int32_t id = builderId();
    ParamIndex shown;
    if (id <= 0 || !editor || !editor->builderField(id, &shown) || !accepts(shown))
        return;
    showInBuilder(true, getTargetValue(shown), shown, true);
}

// The template's members are defined in this source file, so this explicit instantiation is what
// gives other translation units something to link against.
template class EditorParameter<ParameterEditor>;

// --- ChannelParam ------------------------------------------------------------------------

OutChannel* ChannelParam::resolve(const Index& index, OutChannel** partner) const
{
    *partner = nullptr;
    // A subclass returns a negative number for an index it cannot map, and that ends the lookup
    // with null. The partner was cleared before, so callers can test it even when the lookup
    // fails.
    const int32_t number = channelNumber(index);
    if (!targets.mixer || number < 0)
        return nullptr;
    return targets.mixer->getAnyChannel(number, partner);
}

// Writes one value to a channel and, if the lookup reported a partner, to that partner too.
// Returns false without touching anything when the index has no channel. The changed flag is
// optional and describes the addressed channel only, not its partner.
bool ChannelParam::writePair(float value, const Index& index, bool* changed)
{
    OutChannel* partner = nullptr;
    OutChannel* channel = resolve(index, &partner);
    if (!channel)
        return false;
    // Compared before the write, since afterwards the target would match the new value. The
    // negated equality also counts a NaN as a change.
    if (changed)
        *changed = !(readTarget(*channel, index) == value);
    // The old volume has to be saved before writeTarget runs, because for a volume parameter that
    // call overwrites it and the pair's ratio would be lost.
    const float before = load(channel->volume);
    writeTarget(value, *channel, index);
    if (partner) {
        float partnerValue = value;
        // Keeps the balance of the pair: with the channel at 0.5 and its partner at 0.25, setting
        // the channel to 1.0 sets the partner to 1.0 * (0.25 / 0.5) = 0.5. From a volume of 0
        // there is no ratio to keep, so the partner takes the same value.
        if (keepsPairRatio() && before != 0.0f)
            partnerValue = value * (load(partner->volume) / before);
        writeTarget(partnerValue, *partner, index);
    }
    return true;
}

// Entry point for edits from either side. Off the GUI thread it only writes the engine value and
// marks the parameter dirty; controls are touched on the GUI thread alone, and only while the
// editor is open.
void ChannelParam::setValue(float value, const Index& index, int32_t flags)
{
    if (!onGuiThread()) {
        // Marked dirty only after a successful write, so an index without a channel causes no
        // later refresh.
        if (writePair(value, index, nullptr))
            markDirty();
        return;
    }
    const bool open = isEditorOpen();
    bool changed = false;
    // The comparison with the old value is requested only when an open editor will use it.
    if (!writePair(value, index, open ? &changed : nullptr))
        return;
    if (open)
        showValue(changed, value, index, flags != 0);
}

// Writes the engine value with the same pair handling as setValue, but neither updates a control
// nor marks anything dirty.
void ChannelParam::setTargetValue(float value, const Index& index)
{
    writePair(value, index, nullptr);
}

float ChannelParam::getTargetValue(const Index& index) const
{
    OutChannel* partner = nullptr;
    const OutChannel* channel = resolve(index, &partner);
    // Without a channel the parameter reports its default, converted from a position to a value,
    // so the caller still gets a number in the parameter's range.
    return channel ? readTarget(*channel, index) : function().toValue(defaultPosition());
}

// Ignores the changed flag: the control is set each time, so it also catches up when the engine
// already held the value. Number and text are updated together.
void ChannelParam::showValue(bool, float value, const Index& index, bool redraw)
{
    if (CControl* shown = control(index)) {
        setControlValue(shown, value, redraw);
        setControlText(shown, value, redraw);
    }
}

std::string ChannelParam::displayName(const Index& index) const
{
    const int32_t number = channelNumber(index);
    // A missing mixer or channel still gives a readable name, for instance "Channel <non-existent>
    // Mute".
    const OutChannel* channel = targets.mixer && number >= 0 ? targets.mixer->getAnyChannel(number) : nullptr;
    return "Channel " + channelName(channel) + " " + plainName();
}

// --- DisplayChannelParam ------------------------------------------------------------------------

int32_t DisplayChannelParam::countFirst(const Index&) const
{
    return targets.displayChannelCount ? *targets.displayChannelCount : 0;
}

bool DisplayChannelParam::accepts(const Index& index) const
{
    return index.ix1 >= 0 && index.ix1 < countFirst(index);
}

// Translates a position in the list of displayed channels into a mixer channel number. If the list
// starts with 4 and 7, ix1 = 1 means channel 7. The result is -1 for a position outside the list
// or beyond the displayed count, which resolve treats as no channel.
int32_t DisplayChannelParam::channelNumber(const Index& index) const
{
    // List size and displayed count are tested separately, because the list may hold more or fewer
    // entries than are on display.
    if (!targets.displayChannels || index.ix1 < 0 || index.ix1 >= int32_t(targets.displayChannels->size())
        || index.ix1 >= countFirst(index))
        return -1;
    return (*targets.displayChannels)[size_t(index.ix1)];
}

CControl* DisplayChannelParam::control(const Index& index) const
{
    // Controls are looked up by display position, not by the channel number that the engine side
    // uses.
    return editor ? editor->mixerControl(id, index.ix1) : nullptr;
}

void DisplayChannelParam::showValue(bool changed, float value, const Index& index, bool redraw)
{
    ChannelParam::showValue(changed, value, index, redraw);
}

// --- the display channel members ------------------------------------------------------------------

MicVolParam::MicVolParam(ParameterEditor* editor, ParameterTargets targets)
    : DisplayChannelParam(editor, targets, "Channel Volume", "mixvol", dB(-36.0f, 12.0f, false),
                          unityPosition(-36.0f, 12.0f))
{
    id = kParamMixVol;
}

float MicVolParam::readTarget(const OutChannel& channel, const Index&) const
{
    return load(channel.volume);
}

void MicVolParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    store(channel.volume, value);
}

// Refreshes the control's default on each display, since the same strip can stand for a different
// channel once the list of displayed channels changes.
void MicVolParam::showValue(bool changed, float value, const Index& index, bool redraw)
{
    // A reset of the control returns to the channel's own default gain.
    OutChannel* partner = nullptr;
    if (CControl* shown = control(index))
        if (const OutChannel* channel = resolve(index, &partner))
            shown->setDefaultValue(function().toNormalized(channel->volumeDefault));
    DisplayChannelParam::showValue(changed, value, index, redraw);
}

// Does nothing for a control that is not a text field, so a fader and an edit box can share the
// same parameter.
void MicVolParam::setControlText(CControl* shown, float value, bool redraw) const
{
    auto* text = dynamic_cast<VSTGUI::CTextEdit*>(shown);
    if (!text)
        return;
    std::array<char, 32> buffer{};
    text->setText(std::string_view(formatText(buffer, value)));
    if (redraw)
        text->invalid();
}

MicSoloParam::MicSoloParam(ParameterEditor* editor, ParameterTargets targets)
    : DisplayChannelParam(editor, targets, "Solo", "mixsolo", identity())
{
    id = kParamMixSolo;
}

// A bus keeps its solo state in soloOut, other channels in solo. Read and write make the same
// distinction, otherwise the button would show a flag that the edit did not set.
float MicSoloParam::readTarget(const OutChannel& channel, const Index&) const
{
    const AuxChannel* aux = asAux(channel);
    if (aux && aux->isBus())
        return load(aux->soloOut) ? 1.0f : 0.0f;
    return load(channel.solo) ? 1.0f : 0.0f;
}

void MicSoloParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    AuxChannel* aux = asAux(channel);
    // Solo goes through the channel's setter and not a plain store as mute does, so whatever the
    // setter does besides changing the flag still happens.
    if (aux && aux->isBus())
        aux->setSoloOut(value != 0.0f);
    else
        channel.setSolo(value != 0.0f);
}

MicMuteParam::MicMuteParam(ParameterEditor* editor, ParameterTargets targets)
    : DisplayChannelParam(editor, targets, "Mute", "mixmute", identity())
{
    id = kParamMixMute;
}

float MicMuteParam::readTarget(const OutChannel& channel, const Index&) const
{
    return load(channel.mute) ? 1.0f : 0.0f;
}

void MicMuteParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    store(channel.mute, value != 0.0f ? 1 : 0);
}

MicPhaseParam::MicPhaseParam(ParameterEditor* editor, ParameterTargets targets)
    : DisplayChannelParam(editor, targets, "Phase Reverse", "mixphase", identity())
{
    id = kParamMixPhase;
}

float MicPhaseParam::readTarget(const OutChannel& channel, const Index&) const
{
    // The target is a sign factor, not a flag: a negative sign reads as 0 and any other as 1. The
    // write mirrors this, with 0 storing -1 and any other value storing 1.
    return load(channel.phaseSign) < 0.0f ? 0.0f : 1.0f;
}

void MicPhaseParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    store(channel.phaseSign, value == 0.0f ? -1.0f : 1.0f);
}

MicPanParam::MicPanParam(ParameterEditor* editor, ParameterTargets targets, std::string name, std::string key,
                         float defaultPosition)
    : DisplayChannelParam(editor, targets, std::move(name), std::move(key), std::make_shared<const PanPFunc>(),
                          defaultPosition)
{
    id = kParamMixPan;
}

// Link bits are stored by mixer channel number, so the display position is translated first. A
// position with no channel counts as unlinked.
bool MicPanParam::linked(const Index& index) const
{
    const int32_t number = channelNumber(index);
    return targets.panLinks && number >= 0 && targets.panLinks->test(number);
}

// In mirrored mode the left control shows the right channel, flipped around the centre: a right
// pan of 0.7 reads as 0.3. A channel without a right partner shows its own pan flipped.
float MicPanParam::readTarget(const OutChannel& channel, const Index&) const
{
    if (!mirrored())
        return load(channel.pan);
    const OutChannel* right = rightOf(channel);
    return 1.0f - load((right ? *right : channel).pan);
}

// Chooses which side of the pair receives the pan. Unmirrored and unlinked, the left channel takes
// its own value; linked, both sides take the same one; mirrored, the value is flipped first, and
// without a link it goes to the right side only.
void MicPanParam::writeTarget(float value, OutChannel& channel, const Index& index)
{
    const bool isLinked = linked(index);
    if (mirrored()) {
        value = 1.0f - value;
        if (!isLinked) {
            OutChannel* right = rightOf(channel);
            // Mirrored and unlinked, a value of 0.3 stores 0.7 in the right channel and leaves the
            // left one as it was. If writePair passes the edit to the partner as well, rightOf
            // leads to the same channel again, so the result does not change.
            store((right ? *right : channel).pan, value);
            return;
        }
    }
    // When writePair hands the edit on to a right partner, an unlinked one falls through both
    // branches and keeps its own pan. Only a link lets the value reach both sides.
    if (!channel.isRightPartner()) {
        store(channel.pan, value);
        if (isLinked && channel.rightPartner)
            store(channel.rightPartner->pan, value);
    } else if (isLinked) {
        store(channel.pan, value);
        if (channel.leftPartner)
            store(channel.leftPartner->pan, value);
    }
}

void MicPanParam::setControlText(CControl* shown, float value, bool redraw) const
{
    auto* text = dynamic_cast<VSTGUI::CTextEdit*>(shown);
    if (!text)
        return;
    // The text depends on the size of the field as well as on the value, so the current view size
    // is passed to the formatter.
    const VSTGUI::CRect& r = text->getViewSize();
    text->setText(std::string_view(valueformats::balanceEditText(value, r.width(), r.height())));
    if (redraw)
        text->invalid();
}

MicPanRParam::MicPanRParam(ParameterEditor* editor, ParameterTargets targets)
    : MicPanParam(editor, targets, "Pan Right", "mixrpan", 1.0f)
{
    id = kParamMixPanRight;
}

// Counterpart of the left pan: in mirrored mode this control stands for the left channel, flipped.
// Otherwise it reads the right channel, or 0 if the pair has none.
float MicPanRParam::readTarget(const OutChannel& channel, const Index&) const
{
    if (mirrored()) {
        const OutChannel* left = channel.isRightPartner() ? channel.leftPartner : &channel;
        return 1.0f - load((left ? *left : channel).pan);
    }
    const OutChannel* right = rightOf(channel);
    return right ? load(right->pan) : 0.0f;
}

void MicPanRParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    if (mirrored()) {
        OutChannel* left = channel.isRightPartner() ? channel.leftPartner : &channel;
        store((left ? *left : channel).pan, 1.0f - value);
        return;
    }
    if (OutChannel* right = rightOf(channel))
        store(right->pan, value);
}

// --- OutChannelParam and its members ---------------------------------------------------------------

bool OutChannelParam::accepts(const Index& index) const
{
    // Here ix1 is the mixer channel number itself, not a display position. It must be within 0 to
    // 127 and have a channel behind it.
    return targets.mixer && index.ix1 >= 0 && index.ix1 < 128 && targets.mixer->getAnyChannel(index.ix1);
}

OCVolParam::OCVolParam(ParameterEditor* editor, ParameterTargets targets)
    : OutChannelParam(editor, targets, "Volume", "mvol", dB(-36.0f, 12.0f, true), unityPosition(-36.0f, 12.0f))
{
}

float OCVolParam::readTarget(const OutChannel& channel, const Index&) const
{
    return load(channel.volume);
}

void OCVolParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    store(channel.volume, value);
}

// The value is the gain of the right channel relative to the left, so the default position 0.5 of
// the -24 to 24 dB range is 0 dB, meaning equal volumes.
OCVolRParam::OCVolRParam(ParameterEditor* editor, ParameterTargets targets)
    : OutChannelParam(editor, targets, "Righ Relative Volume", "rrvol", dB(-24.0f, 24.0f, true), 0.5f)
{
}

float OCVolRParam::readTarget(const OutChannel& channel, const Index&) const
{
    const OutChannel* left = channel.isRightPartner() ? channel.leftPartner : &channel;
    const OutChannel* right = rightOf(channel);
    // Without two distinct channels there is no balance to report, so the neutral ratio 1 is
    // returned.
    if (!left || !right || right == left)
        return 1.0f;
    const float leftGain = load(left->volume);
    // A silent left channel would mean a division by zero and reads as ratio 1. Otherwise left 0.5
    // and right 1.0 give 2.
    return leftGain == 0.0f ? 1.0f : load(right->volume) / leftGain;
}

void OCVolRParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    OutChannel* left = channel.isRightPartner() ? channel.leftPartner : &channel;
    OutChannel* right = rightOf(channel);
    if (!left || !right || right == left)
        return;
    // Only the right channel is stored; the left volume is the reference. With the left at 0.5, a
    // ratio of 2 sets the right to 1.0.
    store(right->volume, value * load(left->volume));
}

float OCVolRParam::getTargetValue(const Index& index) const
{
    // A right channel reads its pair's balance too.
    const OutChannel* channel = targets.mixer ? targets.mixer->getAnyChannel(index.ix1) : nullptr;
    return channel ? readTarget(*channel, index) : 1.0f;
}

OCPanParam::OCPanParam(ParameterEditor* editor, ParameterTargets targets, std::string name, std::string key)
    : OutChannelParam(editor, targets, std::move(name), std::move(key), std::make_shared<const PanPFunc>(), 0.5f)
{
}

float OCPanParam::readTarget(const OutChannel& channel, const Index&) const
{
    return load(channel.pan);
}

void OCPanParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    // A pan edit that writePair passes on to a right partner is dropped here, so the right side
    // keeps the pan that its own parameter sets.
    if (!channel.isRightPartner())
        store(channel.pan, value);
}

OCPanRParam::OCPanRParam(ParameterEditor* editor, ParameterTargets targets)
    : OCPanParam(editor, targets, "Pan Right", "rpan")
{
}

float OCPanRParam::readTarget(const OutChannel& channel, const Index&) const
{
    const OutChannel* right = rightOf(channel);
    return right ? load(right->pan) : 0.0f;
}

void OCPanRParam::writeTarget(float value, OutChannel& channel, const Index&)
{
    if (OutChannel* right = rightOf(channel))
        store(right->pan, value);
}

// Looks the channel up directly by ix1, and reports 0 where there is no channel instead of the
// parameter's default.
float OCPanRParam::getTargetValue(const Index& index) const
{
    const OutChannel* channel = targets.mixer ? targets.mixer->getAnyChannel(index.ix1) : nullptr;
    return channel ? readTarget(*channel, index) : 0.0f;
}

// Bounds the channel and the send number. The read and write methods use ix2 directly as an array
// index, so an index must have passed this test before it reaches them.
bool PBAuxParam::accepts(const Index& index) const
{
    return index.ix1 >= 0 && index.ix1 < 96 && index.ix2 >= 0 && index.ix2 < AuxChannel::kBankSize;
}

std::string PBAuxParam::displayName(const Index& index) const
{
    return OutChannelParam::displayName(index) + " to " + sendTargetName(targets.mixer, index.ix2);
}

PBSendParam::PBSendParam(ParameterEditor* editor, ParameterTargets targets)
    : PBAuxParam(editor, targets, "Send", "send", dB(-36.0f, 0.0f, true), 1.0f)
{
}

// A channel that has no sends reads as gain 0, and a write to it is ignored.
float PBSendParam::readTarget(const OutChannel& channel, const Index& index) const
{
    const AuxChannel* aux = asAux(channel);
    return aux ? load(aux->sends[size_t(index.ix2)].volume) : 0.0f;
}

void PBSendParam::writeTarget(float value, OutChannel& channel, const Index& index)
{
    if (AuxChannel* aux = asAux(channel))
        store(aux->sends[size_t(index.ix2)].volume, value);
}

// Counted from the master microphone set on each call, so the accepted range follows the set in
// use; without a mixer or a set it is 0 and no index is accepted.
int32_t PBMicParam::countFirst(const Index&) const
{
    MicChannelSet* set = targets.mixer ? targets.mixer->getMasterMicSet() : nullptr;
    return set ? set->channelCount() : 0;
}

bool PBMicParam::accepts(const Index& index) const
{
    return index.ix1 >= 0 && index.ix1 < countFirst(index);
}

float PBMicParam::readTarget(const OutChannel& channel, const Index& index) const
{
    return readChannel(channel, index);
}

void PBMicParam::writeTarget(float value, OutChannel& channel, const Index& index)
{
    writeChannel(value, channel, index);
}

PBMicFadeParam::PBMicFadeParam(ParameterEditor* editor, ParameterTargets targets)
    : PBMicParam(editor, targets, "Mic Fade", "xfade", std::make_shared<const XFadePFunc>(), 0.5f)
{
}

float PBMicFadeParam::readChannel(const OutChannel& channel, const Index&) const
{
    // The field exists only in MixChannel. For another kind of channel the cast gives null, which
    // reads as 0 and makes the matching write do nothing.
    const auto* mic = dynamic_cast<const MixChannel*>(&channel);
    return mic ? load(mic->xtraFade) : 0.0f;
}

void PBMicFadeParam::writeChannel(float value, OutChannel& channel, const Index&)
{
    if (auto* mic = dynamic_cast<MixChannel*>(&channel))
        store(mic->xtraFade, value);
}

PBMicBleedParam::PBMicBleedParam(ParameterEditor* editor, ParameterTargets targets)
    : PBMicParam(editor, targets, "Mic Bleed", "mbleed", dB(-36.0f, 0.0f, true), 1.0f)
{
}

float PBMicBleedParam::readChannel(const OutChannel& channel, const Index&) const
{
    const auto* mic = dynamic_cast<const MixChannel*>(&channel);
    return mic ? load(mic->leakVol) : 0.0f;
}

void PBMicBleedParam::writeChannel(float value, OutChannel& channel, const Index&)
{
    if (auto* mic = dynamic_cast<MixChannel*>(&channel))
        store(mic->leakVol, value);
}

PBSendBleedParam::PBSendBleedParam(ParameterEditor* editor, ParameterTargets targets)
    : PBMicParam(editor, targets, "Send Bleed", "sendb", dB(-36.0f, 0.0f, true), 1.0f)
{
}

// Adds the send number to the microphone check, because readChannel and writeChannel build an
// array index from it.
bool PBSendBleedParam::accepts(const Index& index) const
{
    return PBMicParam::accepts(index) && index.ix2 >= 0 && index.ix2 < AuxChannel::kBankSize;
}

std::string PBSendBleedParam::displayName(const Index& index) const
{
    return PBMicParam::displayName(index) + " to " + sendTargetName(targets.mixer, index.ix2);
}

float PBSendBleedParam::readChannel(const OutChannel& channel, const Index& index) const
{
    const AuxChannel* aux = asAux(channel);
    // The sends array holds two banks one after the other. Plain sends use the first, bleed sends
    // start at kBankSize, so both parameters can take the same ix2 without sharing a slot.
    return aux ? load(aux->sends[size_t(AuxChannel::kBankSize + index.ix2)].volume) : 0.0f;
}

void PBSendBleedParam::writeChannel(float value, OutChannel& channel, const Index& index)
{
    if (AuxChannel* aux = asAux(channel))
        store(aux->sends[size_t(AuxChannel::kBankSize + index.ix2)].volume, value);
}

// --- MicFadeParam ------------------------------------------------------------------------------

MicFadeParam::MicFadeParam(ParameterEditor* editor, ParameterTargets targets)
    : EditorParam(editor, targets, "Fade", "fade", dB(-48.0f, 0.0f, false))
{
}

int32_t MicFadeParam::countFirst(const Index&) const
{
    MicChannelSet* set = targets.mixer ? targets.mixer->getMasterMicSet() : nullptr;
    return set ? set->channelCount() : 0;
}

bool MicFadeParam::accepts(const Index& index) const
{
    return index.ix1 >= 0 && index.ix1 < countFirst(index);
}

std::string MicFadeParam::displayName(const Index& index) const
{
    MicChannelSet* set = targets.mixer ? targets.mixer->getMasterMicSet() : nullptr;
    // The index is checked before the set is asked for a microphone, so an out-of-range number
    // gives the "<non-existent>" name.
    const Mic* mic = set && accepts(index) ? set->mic(index.ix1) : nullptr;
    return "Mic " + (mic ? mic->getDisplayName() : std::string("<non-existent>")) + " " + plainName();
}

CControl* MicFadeParam::control(const Index& index) const
{
    return editor ? editor->micFadeControl(index.ix1) : nullptr;
}

// Addresses microphones through the master set and does its own stereo handling, separate from the
// writePair path that the channel parameters use. An index outside the set is ignored.
void MicFadeParam::setTargetValue(float value, const Index& index)
{
    MicChannelSet* set = targets.mixer ? targets.mixer->getMasterMicSet() : nullptr;
    Mic* mic = set && accepts(index) ? set->mic(index.ix1) : nullptr;
    if (!mic)
        return;
    store(mic->xtraFade, value);
    // The right microphone of a stereo pair follows its left one.
    if (index.ix1 % 2 == 0 && mic->isStereoOut() && mic->rightPartner)
        if (auto* right = dynamic_cast<MixChannel*>(mic->rightPartner))
            store(right->xtraFade, value);
}

float MicFadeParam::getTargetValue(const Index& index) const
{
    MicChannelSet* set = targets.mixer ? targets.mixer->getMasterMicSet() : nullptr;
    const Mic* mic = set && accepts(index) ? set->mic(index.ix1) : nullptr;
    return mic ? load(mic->xtraFade) : 0.0f;
}

// --- EffectParam --------------------------------------------------------------------------------

EffectParam::EffectParam(ParameterEditor* editor, ParameterTargets targets)
    : EditorParam(editor, targets, "Insert", "eff", identity())
{
}

// Resolves channel (ix1), insert slot (ix2) and parameter (ix3) to an engine, and is the single
// gate for reading, writing and accepting. Right partners are refused, as are slots that hold
// another effect type and parameter numbers outside 0 to 8. The result may be null, so callers
// test it.
EffectDSP* EffectParam::findInsertEngine(const Index& index) const
{
    OutChannel* channel = targets.mixer ? targets.mixer->getAnyChannel(index.ix1) : nullptr;
    if (!channel || channel->isRightPartner() || index.ix2 < 0 || index.ix2 >= OutChannel::kEffectSlots)
        return nullptr;
    const EffectBag& slot = channel->effectSlots[size_t(index.ix2)];
    // The slot's type is checked before its effect is fetched, because the parameter numbers used
    // here only fit an engine of this type.
    if (slot.effectType != kEffectChainType || index.ix3 < 0 || index.ix3 >= 9)
        return nullptr;
    return slot.getEffect();
}

bool EffectParam::accepts(const Index& index) const
{
    return findInsertEngine(index) != nullptr;
}

std::string EffectParam::displayName(const Index& index) const
{
    OutChannel* channel = targets.mixer && index.ix1 >= 0 ? targets.mixer->getAnyChannel(index.ix1) : nullptr;
    std::string name = "Channel " + channelName(channel) + " Insert";
    if (!channel)
        return name;
    // The slot's engine, whatever the parameter number.
    EffectDSP* engine = findInsertEngine(Index{index.ix1, index.ix2, 0, 0});
    // Shown counting from 1: ix2 = 0 is slot "1".
    const std::string slotNumber = std::to_string(index.ix2 + 1);
    if (!engine)
        return name + slotNumber + "<NA>";
    name += " Consolio(" + slotNumber + ") ";
    if (index.ix3 >= 0 && index.ix3 < 9) {
        std::string parameterName;
        // Nine parameter numbers are accepted whatever the engine offers, so its count is checked
        // before the name is requested. With no name, ix3 = 3 shows as "Param4".
        if (kFirstEngineParameter + index.ix3 < engine->parameterCount())
            engine->parameterName(kFirstEngineParameter + index.ix3, parameterName);
        return name + (parameterName.empty() ? "Param" + std::to_string(index.ix3 + 1) : parameterName);
    }
    return name + "Parameter " + std::to_string(index.ix3 + 1) + "<NA>";
}

// Drops an edit for an empty or unsuitable slot before the base class handles it, so nothing
// further happens for a parameter without a target.
void EffectParam::setValue(float value, const Index& index, int32_t flags)
{
    if (findInsertEngine(index))
        EditorParam::setValue(value, index, flags);
}

void EffectParam::setTargetValue(float value, const Index& index)
{
    // ix3 counts from 0 within the exposed parameters; kFirstEngineParameter shifts it to the
    // engine's own numbering, the same way for reading, writing and naming.
    if (EffectDSP* engine = findInsertEngine(index))
        engine->setParameter(kFirstEngineParameter + index.ix3, value);
}

float EffectParam::getTargetValue(const Index& index) const
{
    EffectDSP* engine = findInsertEngine(index);
    return engine ? engine->parameterValue(kFirstEngineParameter + index.ix3) : 0.0f;
}

// --- RelayParam, MasterVolParam -------------------------------------------------------------------

RelayParam::RelayParam(ParameterEditor* editor, ParameterTargets targets)
    : MV2EditorParameter<ParameterEditor>(editor, targets, "Ctrl", "knob", std::make_shared<const PercentPFunc>(1.0f))
{
}

std::string RelayParam::displayName(const Index& index) const
{
    // Knobs are numbered from 1 for display, so ix1 = 0 begins with "Ctrl 1 ". The preset's name
    // for the knob follows when there is one to look up.
    std::string name = plainName() + " " + std::to_string(index.ix1 + 1) + " ";
    if (targets.knobs && index.ix1 >= 0 && index.ix1 < PresetParamUser::kPresetKnobs)
        name += targets.knobs->knob(index.ix1).name;
    return name;
}

CControl* RelayParam::control(const Index& index) const
{
    return editor ? editor->relayKnob(index.ix1) : nullptr;
}

void RelayParam::setTargetValue(float value, const Index& index)
{
    // The range check precedes each access to the knobs, so a bad number is ignored on writing and
    // reads as 0.
    if (targets.knobs && index.ix1 >= 0 && index.ix1 < PresetParamUser::kPresetKnobs)
        targets.knobs->setKnob(index.ix1, value, 1);
}

float RelayParam::getTargetValue(const Index& index) const
{
    if (!targets.knobs || index.ix1 < 0 || index.ix1 >= PresetParamUser::kPresetKnobs)
        return 0.0f;
    return targets.knobs->knobValue(index.ix1);
}

// The default 24 / 36 is the 0 dB point of the -24 to 12 dB range, the same result unityPosition
// would give.
MasterVolParam::MasterVolParam(ParameterEditor* editor, ParameterTargets targets)
    : EditorParam(editor, targets, "Master Volume", "mastervol", dB(-24.0f, 12.0f, false), 24.0f / 36.0f)
{
}

CControl* MasterVolParam::control(const Index&) const
{
    return editor ? editor->masterVolumeKnob() : nullptr;
}

void MasterVolParam::setTargetValue(float value, const Index&)
{
    // Relaxed order is enough because the gain is one independent value; no other data is
    // published through it.
    if (targets.mixer)
        targets.mixer->masterGain.store(value, std::memory_order_relaxed);
}

float MasterVolParam::getTargetValue(const Index&) const
{
    // Without a mixer the gain reads as 1, which is 0 dB, and not as silence.
    return targets.mixer ? targets.mixer->masterGain.load(std::memory_order_relaxed) : 1.0f;
}

// --- PadParam -----------------------------------------------------------------------------------

int32_t PadParam::countFirst(const Index&) const
{
    return targets.positions ? int32_t(targets.positions->size()) : 0;
}

int32_t PadParam::countSecond(const Index& index) const
{
    const Position* position = targets.positions ? targets.positions->at(index.ix1) : nullptr;
    return position ? int32_t(position->padEntries.size()) : 0;
}

// Finds the entry for a position (ix1) and an articulation (ix2). An entry without a pad counts as
// missing, so a non-null result has a pad to work on. The pointer leads into the position's own
// vector and is meant for immediate use only.
const PadEntry* PadParam::entryAt(const Index& index) const
{
    const Position* position = targets.positions ? targets.positions->at(index.ix1) : nullptr;
    if (!position || index.ix2 < 0 || index.ix2 >= int32_t(position->padEntries.size()))
        return nullptr;
    const PadEntry& entry = position->padEntries[size_t(index.ix2)];
    return entry.pad ? &entry : nullptr;
}

bool PadParam::accepts(const Index& index) const
{
    return entryAt(index) != nullptr;
}

std::string PadParam::displayName(const Index& index) const
{
    const Position* position = targets.positions ? targets.positions->at(index.ix1) : nullptr;
    // An index that fails here gives a placeholder name, so padEntries is not read with a bad ix2.
    if (!position || !accepts(index))
        return "Instr. ??? " + plainName();
    return position->shownText() + " " + position->padEntries[size_t(index.ix2)].articulation + " " + plainName();
}

// Passes an edit on to the other pads of a position. Editing articulation 0 reaches all entries
// that are not aliases, plus the aliases of articulation 0; editing articulation 2 reaches only
// the aliases of 2. An alias of 2 therefore stays unchanged when 0 is edited.
void PadParam::propagate(float value, const Position& position, const PadEntry& edited, const Index& index)
{
    for (const PadEntry& entry : position.padEntries) {
        // The edited pad was already written by the caller, and another entry may share that same
        // pad, so the comparison is on the pad and not on the index.
        if (!entry.pad || entry.pad == edited.pad)
            continue;
        // Aliases follow the articulation they stand for; the others follow articulation 0.
        const PadView* alias = entry.view->aliasView();
        if (alias ? alias == edited.view : index.ix2 == 0)
            writePad(value, entry, index);
    }
}

// Writes the edited pad first, then the pads that follow it in the same position, and last those
// in the final position if the edited one is the linked pad. A successful entryAt guarantees that
// the position list and this position exist.
void PadParam::setTargetValue(float value, const Index& index)
{
    const PadEntry* edited = entryAt(index);
    if (!edited)
        return;
    writePad(value, *edited, index);
    propagate(value, *targets.positions->at(index.ix1), *edited, index);
    // Without a link pointer the value is -1, which matches no position.
    const int32_t linked = targets.linkedPad ? *targets.linkedPad : -1;
    const int32_t last = int32_t(targets.positions->size()) - 1;
    // The last position in the list mirrors the linked pad. If the edited position is itself the
    // last one, the first propagate has already covered it.
    if (linked >= 0 && linked == index.ix1 && last != index.ix1)
        propagate(value, *targets.positions->at(last), *edited, index);
}

float PadParam::getTargetValue(const Index& index) const
{
    const PadEntry* entry = entryAt(index);
    return entry ? readPad(*entry, index) : function().toValue(defaultPosition());
}

PadPitchParam::PadPitchParam(ParameterEditor* editor, ParameterTargets targets)
    : PadParam(editor, targets, "Pitch", "padpitch", std::make_shared<const PitchPFunc>(2, 3, 0, 1.0f / 54.0f), 0.5f)
{
}

// The tuning factor of a position, used by both read and write. A missing tuning function or a
// factor of 0 or less gives 1, which also keeps the division in readPad from dividing by zero.
float PadPitchParam::baseRatio(int32_t position) const
{
    const float factor = targets.positionTuning ? targets.positionTuning(position) : 1.0f;
    return factor > 0.0f ? factor : 1.0f;
}

float PadPitchParam::readPad(const PadEntry& entry, const Index& index) const
{
    // The stored pitch includes the position's tuning, while the parameter shows the pitch without
    // it. With a factor of 1.5, a value of 2 is stored as 3 and reads back as 2.
    return load(entry.settings->pitchSetting) / baseRatio(index.ix1);
}

void PadPitchParam::writePad(float value, const PadEntry& entry, const Index& index)
{
    // Goes through setPadPitch, which takes the pad's matrix along with its settings, and not
    // through a plain store as the other pad settings do.
    setPadPitch(*entry.settings, *entry.matrix, value * baseRatio(index.ix1));
}

PadSwellParam::PadSwellParam(ParameterEditor* editor, ParameterTargets targets)
    : PadParam(editor, targets, "Swells", "padswell", dB(-12.0f, 12.0f, true), unityPosition(-12.0f, 12.0f))
{
}

float PadSwellParam::readPad(const PadEntry& entry, const Index&) const
{
    return load(entry.settings->swell);
}

void PadSwellParam::writePad(float value, const PadEntry& entry, const Index&)
{
    store(entry.settings->swell, value);
}

PadEnvEnableParam::PadEnvEnableParam(ParameterEditor* editor, ParameterTargets targets)
    : PadParam(editor, targets, "Envelope Enable", "envenable", std::make_shared<const OnOffPFunc>(), 0.0f)
{
}

float PadEnvEnableParam::readPad(const PadEntry& entry, const Index&) const
{
    return load(entry.settings->fade) != 0 ? 1.0f : 0.0f;
}

void PadEnvEnableParam::writePad(float value, const PadEntry& entry, const Index&)
{
    // The setting is an integer flag, so the comparison result is cast to match the field's type.
    store(entry.settings->fade, int32_t(value != 0.0f));
}

PadEnvTrigParam::PadEnvTrigParam(ParameterEditor* editor, ParameterTargets targets)
    : PadParam(editor, targets, "Envelope Trig", "envtrig", std::make_shared<const EnvTrigPFunc>(), 0.0f)
{
}

// Folds two flags into one three-way value: 0 when the fade starts with the voice, 0.5 when
// note-off is blocked, 1 when neither applies. The blocking flag is tested first and wins if both
// are set.
float PadEnvTrigParam::readPad(const PadEntry& entry, const Index&) const
{
    if (load(entry.settings->blockNoteOff) != 0)
        return 0.5f;
    return load(entry.settings->fadeStart) != 0 ? 0.0f : 1.0f;
}

void PadEnvTrigParam::writePad(float value, const PadEntry& entry, const Index&)
{
    // The fade runs from the voice's start; or only a choke (aftertouch), not a
    // plain note-off, starts it.
    store(entry.settings->fadeStart, int32_t(value == 0.0f));
    // Accepting 0.4 to 0.6 lets the middle choice survive rounding on its way through a control. A
    // value of 0.5 sets only this flag, 0 sets only fadeStart, and 1 clears both.
    store(entry.settings->blockNoteOff, int32_t(value >= 0.4f && value <= 0.6f));
}

// Envelope times as ratios: the share of the voice's length, 0-200 %.
PadRatioCtrldParam::PadRatioCtrldParam(ParameterEditor* editor, ParameterTargets targets, std::string name,
                                       std::string key, std::shared_ptr<const ParamFunction> function,
                                       float defaultPosition)
    : PadParam(editor, targets, std::move(name), std::move(key), std::move(function), defaultPosition)
    , ratio(std::make_shared<const PercentPFunc>(2.0f))
{
}

// Tells whether this pad's times are to be read as a share of the voice's length. Checked on each
// call because the flag belongs to the pad and can change; an index without a pad counts as not
// ratio controlled.
bool PadRatioCtrldParam::ratioControlled(const Index& index) const
{
    const PadEntry* entry = entryAt(index);
    return entry && load(entry->settings->fadeRatio) != 0;
}

// The same stored number means seconds or a ratio depending on the pad, so typed text must be
// parsed with the matching function. The result is then clamped to the parameter's own range
// before it is applied.
void PadRatioCtrldParam::setText(std::string_view text, const Index& index, int32_t flags)
{
    if (!ratioControlled(index)) {
        PadParam::setText(text, index, flags);
        return;
    }
    apply(clampValue(ratio->parseText(text)), index, flags);
}

char* PadRatioCtrldParam::getText(std::span<char> buffer, const Index& index) const
{
    if (!ratioControlled(index))
        return PadParam::getText(buffer, index);
    // The value itself is not converted, only its text: a stored 1.0 is shown as 100 % on a ratio
    // controlled pad.
    return ratio->formatText(buffer, getValue(index));
}

char* PadRatioCtrldParam::normalizedToText(std::span<char> buffer, float normalized, const Index& index) const
{
    if (!ratioControlled(index))
        return PadParam::normalizedToText(buffer, normalized, index);
    // The position is still converted with the parameter's own curve, so a control keeps its
    // travel in both modes and only the formatting differs. Using the ratio function for both
    // steps would show a number that the edit does not store.
    return ratio->formatText(buffer, function().toValue(clampNormalized(normalized)));
}

PadReleaseParam::PadReleaseParam(ParameterEditor* editor, ParameterTargets targets)
    : PadRatioCtrldParam(editor, targets, "Release", "padrelease", std::make_shared<const ReleaseTimePFunc>(2.0f, true),
                         1.0f)
{
}

float PadReleaseParam::readPad(const PadEntry& entry, const Index&) const
{
    return load(entry.settings->fadeTime);
}

void PadReleaseParam::writePad(float value, const PadEntry& entry, const Index&)
{
    // Holds seconds or a ratio, as the pad's fadeRatio flag decides; the write is the same for
    // both.
    store(entry.settings->fadeTime, value);
}

PadHoldParam::PadHoldParam(ParameterEditor* editor, ParameterTargets targets)
    : PadRatioCtrldParam(editor, targets, "Hold", "padhold", std::make_shared<const LogTimePFunc>(2.0f, true), 0.0f)
{
}

float PadHoldParam::readPad(const PadEntry& entry, const Index&) const
{
    return load(entry.settings->fadeOnset);
}

void PadHoldParam::writePad(float value, const PadEntry& entry, const Index&)
{
    store(entry.settings->fadeOnset, value);
}

// One implementation serves several envelope stages: the slot is fixed at construction and selects
// the element of the settings' envelope array. It must be a valid index there, since reads and
// writes use it unchecked.
PadEnvelopeParam::PadEnvelopeParam(ParameterEditor* editor, ParameterTargets targets, std::string name,
                                   std::string key, std::shared_ptr<const ParamFunction> function,
                                   float defaultPosition, int slot)
    : PadParam(editor, targets, std::move(name), std::move(key), std::move(function), defaultPosition), slot(slot)
{
}

float PadEnvelopeParam::readPad(const PadEntry& entry, const Index&) const
{
    return load(entry.settings->envelope[size_t(slot)]);
}

void PadEnvelopeParam::writePad(float value, const PadEntry& entry, const Index&)
{
    store(entry.settings->envelope[size_t(slot)], value);
}

// Attack, decay, sustain and offset differ only in slot, range, text format and default, so a new
// stage needs no read or write code of its own.
PadAttackParam::PadAttackParam(ParameterEditor* editor, ParameterTargets targets)
    : PadEnvelopeParam(editor, targets, "Attack", "padattack", std::make_shared<const LogTimePFunc>(0.5f, true), 0.0f,
                       Beat::kAttack)
{
}

PadDecayParam::PadDecayParam(ParameterEditor* editor, ParameterTargets targets)
    : PadEnvelopeParam(editor, targets, "Decay", "paddecay", std::make_shared<const LogTimePFunc>(0.5f, true), 0.0f,
                       Beat::kDecay)
{
}

PadSustainParam::PadSustainParam(ParameterEditor* editor, ParameterTargets targets)
    : PadEnvelopeParam(editor, targets, "Sustain", "padsustain", std::make_shared<const PercentPFunc>(1.0f), 1.0f,
                       Beat::kSustain)
{
}

PadOffsetParam::PadOffsetParam(ParameterEditor* editor, ParameterTargets targets)
    : PadEnvelopeParam(editor, targets, "Offset", "padoffset", std::make_shared<const TimePFunc>(0.4f, 0.5f, false),
                       0.5f, Beat::kStartOffset)
{
}

// --- PadMicParam ----------------------------------------------------------------------------------

int32_t PadMicParam::countThird(const Index& index) const
{
    const PadEntry* entry = entryAt(index);
    return entry ? entry->matrix->micCount() : 0;
}

bool PadMicParam::accepts(const Index& index) const
{
    // This also covers the position and articulation, because countThird is 0 for a missing pad
    // and then no ix3 can pass.
    return index.ix3 >= 0 && index.ix3 < countThird(index);
}

std::string PadMicParam::displayName(const Index& index) const
{
    MicChannelSet* set = targets.mixer ? targets.mixer->getMasterMicSet() : nullptr;
    // The name comes from the mixer's master set, whose size need not match the pad's matrix, so
    // ix3 is checked against the set separately.
    const Mic* mic = set && index.ix3 >= 0 && index.ix3 < set->channelCount() ? set->mic(index.ix3) : nullptr;
    return PadParam::displayName(index) + " in " + (mic ? mic->getDisplayName() : std::string("<non-existent>"));
}

BleedParam::BleedParam(ParameterEditor* editor, ParameterTargets targets)
    : PadMicParam(editor, targets, "Bleed", "bleedlev", dB(-36.0f, 0.0f, true), 1.0f)
{
}

float BleedParam::readPad(const PadEntry& entry, const Index& index) const
{
    return entry.matrix->micLevel(index.ix3);
}

// Sets the level of one microphone in the pad's matrix, and that of the next one when the two form
// a stereo pair. PadParam also calls this for each pad that follows the edit, so the pairing is
// decided by each pad's own flags.
void BleedParam::writePad(float value, const PadEntry& entry, const Index& index)
{
    PadBack& matrix = *entry.matrix;
    const int32_t mic = index.ix3;
    matrix.setMicLevel(mic, value);
    // Only the first of a pair passes its level on: with mic 4 flagged as stereo first, 4 and 5
    // both get the value, while an edit of 5 changes 5 alone.
    if (mic % 2 == 0 && (matrix.micFlags(mic) & PadBack::kStereoFirst))
        matrix.setMicLevel(mic + 1, value);
}
