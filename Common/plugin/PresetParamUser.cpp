/*
 * Turns one knob position into positions of several parameters and back, and reads and writes the
 * knobs as text. A move runs from setKnob through forwardCurve and a target's action to the
 * parameter found in the registry; knobValue then applies inverseCurve to the first usable target,
 * so the stored position follows what the parameter accepted. Definitions are read by nested
 * readers: knob, then target, then the target's action. They have to be read before value lines,
 * which are compared with where a knob's targets stand.
 */
#include "plugin/PresetParamUser.h"

#include "foundation/FloatText.h"
#include "plugin/NameToken.h"
#include "foundation/Parse.h"
#include "foundation/RawConfigFile.h"
#include "foundation/ReaderContext.h"
#include "foundation/TextStream.h"

#include <algorithm>
#include <cmath>

namespace {

float clamp01(float value)
{
    return std::clamp(value, 0.0f, 1.0f);
}

// Knob curves work in steps of 0.0001.
constexpr float kKnobStep = 0.0001f;

// The rounding is done in double and narrowed last, so 0.123456 becomes the float nearest to
// 0.1235.
float roundToStep(double value)
{
    return float(std::round(value * 10000.0) / 10000.0);
}

// A missing action counts as a default-made index, so a target without one matches a target whose
// action addresses that same index.
bool sameInstance(const ParamAction* a, const ParamAction* b)
{
    const ParamIndex none;
    return (a ? a->index() : none) == (b ? b->index() : none);
}

// Hands every line of a knob file to the piano knobs.
class KnobFileReader : public ConfigFileReader
{
public:
    explicit KnobFileReader(PresetParamUser& owner) : owner_(owner) {}
    int readEntry(ReaderContext& ctx) override
    {
        if (ctx.keyword() != "knob") {
            reportError(ctx, "No such KnobFile command '%s'\n", ctx.keyword().c_str());
            ctx.skipBlock();
            return 1;
        }
        const int n = ctx.nextInt();
        if (n < 0 || n >= PresetParamUser::kPianoKnobs) {
            reportError(ctx, "No such 'Piano' Knob %d\n", n);
            ctx.skipBlock();
            return 1;
        }
        // Knobs 0 and 1 of the file are boxes 16 and 17. A line without a block changes nothing
        // and is not reported.
        if (ctx.opensBlock())
            owner_.knob(PresetParamUser::kFirstPianoKnob + n).readBlock(ctx);
        return 1;
    }

private:
    PresetParamUser& owner_;
};

}  // namespace

// --- the curve ----------------------------------------------------------------------

float PresetParamUser::forwardCurve(float x, float curve, float low, float high)
{
    // With curve 0.5 and the range 0.2 to 0.6, x = 0.5 covers 0.375 of the span, so y = 0.375 *
    // 0.4 + 0.2 = 0.35. Positions outside 0 to 1 are accepted, which the fits depend on.
    const double c = curve;
    const double y = (c * x * x + (1.0 - c) * x) * (double(high) - low) + low;
    return roundToStep(y);
}

// Solves c x² + (1 - c) x = k, where k is y's share of the span. The ends must differ or k divides
// by zero, so callers check usable() first.
float PresetParamUser::inverseCurve(float y, float curve, float low, float high)
{
    const double c = curve;
    const double k = (double(y) - low) / (double(high) - low);
    double x = 0.0;
    // The quadratic form divides by c, so a zero curve must not reach it. Below about 0.0045 in
    // size, the square term uses k in place of x, which is close enough for so slight a bend.
    if (c == 0.0) {
        x = k;
    } else if (c * c < 0.00002) {
        // Nearly straight: the quadratic's root would lose its precision.
        x = (k - c * k * k) / (1.0 - c);
    } else {
        // For curve 0.5 and k = 0.375, e is -0.5 and a is 0.25 + 0.75 = 1, so x = -0.5 + 1 = 0.5.
        const double e = (c - 1.0) * 0.5 / c;
        const double a = e * e + k / c;
        // A negative a means the curve never reaches y; the answer is then its turning point e.
        // With curve 0.5 that happens for k below -0.125 and gives -0.5.
        const double root = a < 0.0 ? 0.0 : std::sqrt(a);
        // The sign picks the root on the branch that runs through 0 and 1. For curve -0.5 and k =
        // 0.625, e is 1.5 and the root 1, so x = 0.5; the other solution would be 2.5.
        x = c > 0.0 ? e + root : e - root;
    }
    return roundToStep(x);
}

// --- PPTargetBox ----------------------------------------------------------------------

int PresetParamUser::PPTargetBox::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    // The four indices are stored in the action, so without one this line falls through to the
    // error at the end.
    if (key == "ix" && action) {
        action->ix1 = ctx.nextInt();
        action->ix2 = ctx.nextInt();
        action->ix3 = ctx.nextInt();
        action->ix4 = ctx.nextInt();
    } else if (key == "range") {
        // Positions of the target (0 to 1; the builder's fit may leave an end
        // a little beyond), and a curve that keeps the knob's way from one
        // end to the other monotonic.
        rangeLow = ctx.nextFloatWithin(-1.0f, 2.0f, 0.0f, "range low");
        rangeHigh = ctx.nextFloatWithin(-1.0f, 2.0f, 1.0f, "range high");
        curve = ctx.nextFloatWithin(-1.0f, 1.0f, 0.0f, "range curve");
    } else if (key == "active") {
        active = ctx.nextInt() != 0;
    } else if (action) {
        return action->readEntry(ctx);
    } else {
        reportError(ctx, "No such PresetParameterTarget command '%s'\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

// --- PPBox ---------------------------------------------------------------------------------

void PresetParamUser::PPBox::clearDefinition()
{
    // The position and the linked flag are kept. A cleared knob therefore still holds its old
    // value until setKnob is called, as readKnobFile does.
    name.clear();
    description.clear();
    defaultValue = 0.0f;
    targets.clear();
    button = false;
}

int PresetParamUser::PPBox::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "name") {
        name = ctx.nextText();
    } else if (key == "header") {
        // Header blocks are passed over and writeKnob writes none, so they are lost when a
        // definition is read and written again.
        ctx.skipBlock();
    } else if (key == "desc") {
        description = ctx.nextText();
    } else if (key == "def") {
        defaultValue = ctx.nextFloatWithin(0.0f, 1.0f, 0.0f);
    } else if (key == "button") {
        button = ctx.nextInt() != 0;
    } else if (key == "target") {
        const int j = ctx.nextInt();
        if (j < 0 || j >= kMaxTargets) {
            // A number from a text must not grow the array without bound.
            reportError(ctx, "No such PresetParameterTarget %d\n", j);
            ctx.skipBlock();
            return 1;
        }
        // Numbers may come in any order and with gaps. A lone target 3 makes four entries, of
        // which 0 to 2 have parameter id 0 and are rejected by usable().
        if (targets.size() <= size_t(j))
            targets.resize(size_t(j) + 1);
        // A knob that was never set starts at its default. This happens at the first target line,
        // so a "def" line has to stand before the targets to count here.
        if (value == -1.0f)
            value = defaultValue;

        const std::string parameterText = ctx.nextText();
        const std::string kind = ctx.nextText();
        // Taken after the resize, which may move the entries. A second line for the same number
        // replaces the parameter and action but keeps range, curve and active flag unless its
        // block sets them.
        PPTargetBox& target = targets[size_t(j)];
        // The number is the fallback; a registered name found next takes precedence. writeKnob
        // writes the bare id when the registry finds no editor parameter for it.
        target.parameterId = parseInt(parameterText);
        if (const ParameterRegistry::Found found = owner->registry().findByName(parameterText); found.parameter)
            target.parameterId = found.id;
        target.action = owner->prototypes().cloneOf(kind);
        // When no prototype answers to the kind, a target with a parameter still gets a plain
        // action. With id 0 it stays without one, and lines meant for an action are reported.
        if (!target.action && target.parameterId != 0)
            target.action = std::make_unique<ParamAction>();
        if (ctx.opensBlock())
            target.readBlock(ctx);
        if (target.action)
            target.action = target.action->clone();
    } else {
        reportError(ctx, "No such PresetParameter command '%s'\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

// --- PPGroup ---------------------------------------------------------------------------------

void PresetParamUser::PPGroup::clear()
{
    name.clear();
    kind = 0;
    rangeLow = -1;
    rangeHigh = -1;
}

int PresetParamUser::PPGroup::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    if (key == "name") {
        name = ctx.nextText();
    } else if (key == "kind") {
        const int n = ctx.nextInt();
        // Limited before narrowing to a byte: 300 becomes 255 instead of wrapping to 44.
        kind = uint8_t(std::clamp(n, 0, 255));
    } else if (key == "range") {
        const int low = ctx.nextInt();
        const int high = ctx.nextInt();
        // Knob numbers: anything else would wrap in the byte.
        for (const int end : {low, high}) {
            // Both ends are checked before either is stored, so a bad line leaves the earlier span
            // whole. An end of -1 is accepted and makes the group unset.
            if (end < -1 || end >= kDefinitionKnobs) {
                reportError(ctx, "No such Knob %d\n", end);
                return 1;
            }
        }
        rangeLow = int8_t(low);
        rangeHigh = int8_t(high);
    } else {
        reportError(ctx, "No such PresetParameterGroup command '%s'\n", key.c_str());
        ctx.skipBlock();
    }
    return 1;
}

// --- PresetParamUser ----------------------------------------------------------------------------

PresetParamUser::PresetParamUser(ParameterRegistry& registry, ActionPrototypes& prototypes)
    : registry_(registry), prototypes_(prototypes)
{
    knobs_.reserve(kKnobCount);
    // Each box keeps a pointer to this object for its registry and prototypes, so the object must
    // stay at its address while the boxes exist.
    for (int i = 0; i < kKnobCount; ++i)
        knobs_.emplace_back(*this);
}

PresetParamUser::~PresetParamUser() = default;

MLParameterBase* PresetParamUser::parameterOf(const PPTargetBox& target) const
{
    return target.action ? registry_.findEditorParameterById(target.parameterId) : nullptr;
}

// The active flag is not considered: a knob whose targets are all switched off still counts as
// defined and is still written.
bool PresetParamUser::isDefined(int knob) const
{
    if (!validKnob(knob))
        return false;
    const auto& targets = knobs_[size_t(knob)].targets;
    return std::any_of(targets.begin(), targets.end(), [](const PPTargetBox& t) { return t.usable(); });
}

void PresetParamUser::reset()
{
    for (PPBox& box : knobs_)
        box.clearDefinition();
    for (PPGroup& group : groups_)
        group.clear();
}

void PresetParamUser::setKnob(int knob, float x, int32_t flags)
{
    if (!validKnob(knob))
        return;
    PPBox& box = knobs_[size_t(knob)];
    // Stored before the targets move, because knobValue falls back on it when no target has a
    // parameter.
    box.value = x;
    if (box.linked) {
        for (const PPTargetBox& target : box.targets) {
            if (!target.usable() || !target.active)
                continue;
            if (MLParameterBase* parameter = parameterOf(target))
                target.action->apply(*parameter,
                                     clamp01(forwardCurve(x, target.curve, target.rangeLow, target.rangeHigh)), flags);
        }
    }
    // The knob shows where its targets ended up (steps, bounds).
    box.value = knobValue(knob);
}

float PresetParamUser::knobValue(int knob) const
{
    if (!validKnob(knob))
        return 0.0f;
    const PPBox& box = knobs_[size_t(knob)];
    if (!box.linked)
        return box.value;
    // The first target whose parameter is found speaks for the whole knob, even if the others have
    // since been moved elsewhere.
    for (const PPTargetBox& target : box.targets) {
        if (!target.usable())
            continue;
        if (const MLParameterBase* parameter = parameterOf(target))
            return clamp01(inverseCurve(target.action->current(*parameter), target.curve, target.rangeLow,
                                        target.rangeHigh));
    }
    // A knob that drives nothing keeps where it was set: a host reads back
    // what it wrote (automation lanes and saved sessions rely on it).
    return box.value >= 0.0f ? clamp01(box.value) : 0.0f;
}

// Tests the parameter id and not usable(), so a target with equal ends can be captured too. If the
// value equals the other end, the target drives nothing until one end changes.
void PresetParamUser::captureLow(int knob)
{
    if (!validKnob(knob))
        return;
    for (PPTargetBox& target : knobs_[size_t(knob)].targets)
        if (const MLParameterBase* parameter = target.parameterId != 0 ? parameterOf(target) : nullptr)
            target.rangeLow = target.action->current(*parameter);
}

void PresetParamUser::captureHigh(int knob)
{
    if (!validKnob(knob))
        return;
    for (PPTargetBox& target : knobs_[size_t(knob)].targets)
        if (const MLParameterBase* parameter = target.parameterId != 0 ? parameterOf(target) : nullptr)
            target.rangeHigh = target.action->current(*parameter);
}

// A range of 0.2 to 0.6 becomes 0.6 to 0.2, so knob position 0 now gives 0.6. The curve keeps its
// value.
void PresetParamUser::invertRange(int knob)
{
    if (!validKnob(knob))
        return;
    for (PPTargetBox& target : knobs_[size_t(knob)].targets)
        if (target.parameterId != 0)
            std::swap(target.rangeLow, target.rangeHigh);
}

void PresetParamUser::fitLow(int knob)
{
    if (!validKnob(knob))
        return;
    auto& targets = knobs_[size_t(knob)].targets;
    // The knob position at which the first target reaches its bottom (0 for a
    // rising range, 1 for a falling one) while the knob moves down past 0.
    float a = 2.0f;
    // For ranges within 0 to 1 these positions are 0 or below, and the one nearest 0 wins, since
    // that target reaches its limit first. The starting 2 means none found yet.
    for (const PPTargetBox& t : targets) {
        if (!t.usable())
            continue;
        const float position = inverseCurve(t.rangeLow < t.rangeHigh ? 0.0f : 1.0f, t.curve, t.rangeLow, t.rangeHigh);
        if (a > 0.0f || a < position)
            a = position;
    }
    // Some target is already at its limit, or the knob has no usable target, so there is no room
    // to widen.
    if (a >= 0.0f)
        return;
    // With straight ranges 0.2 to 0.6 and 0.1 to 0.9 the positions are -0.5 and -0.125. At -0.125
    // the low ends become 0.15 and 0, so the targets keep moving in step.
    for (PPTargetBox& t : targets)
        if (t.usable())
            t.rangeLow = forwardCurve(a, t.curve, t.rangeLow, t.rangeHigh);
}

void PresetParamUser::fitHigh(int knob)
{
    if (!validKnob(knob))
        return;
    auto& targets = knobs_[size_t(knob)].targets;
    // Mirror of fitLow: the negative start means none found, and the smallest position at or above
    // 1 wins.
    float a = -2.0f;
    for (const PPTargetBox& t : targets) {
        if (!t.usable())
            continue;
        const float position = inverseCurve(t.rangeLow < t.rangeHigh ? 1.0f : 0.0f, t.curve, t.rangeLow, t.rangeHigh);
        if (a < 0.0f || a > position)
            a = position;
    }
    if (a <= 1.0f)
        return;
    // The ranges 0.2 to 0.6 and 0.1 to 0.9 reach the top at 2 and 1.125. At 1.125 the high ends
    // become 0.65 and 1.
    for (PPTargetBox& t : targets)
        if (t.usable())
            t.rangeHigh = forwardCurve(a, t.curve, t.rangeLow, t.rangeHigh);
}

// Compares knobs 0 to 15 with each other; piano knobs are left out, and so are two targets of the
// same knob.
std::optional<PresetParamUser::TargetRef> PresetParamUser::findConflict() const
{
    for (int k = 0; k < kDefinitionKnobs; ++k) {
        const auto& targets = knobs_[size_t(k)].targets;
        for (size_t j = 0; j < targets.size(); ++j) {
            const PPTargetBox& t = targets[j];
            if (!t.usable())
                continue;
            for (int later = k + 1; later < kDefinitionKnobs; ++later)
                for (const PPTargetBox& u : knobs_[size_t(later)].targets)
                    if (u.usable() && u.parameterId == t.parameterId && sameInstance(t.action.get(), u.action.get()))
                        return TargetRef{k, int(j)};
        }
    }
    return std::nullopt;
}

bool PresetParamUser::groupIsValid(int group) const
{
    if (group < 0 || group >= kGroupCount)
        return false;
    const PPGroup& g = groups_[size_t(group)];
    if (!g.valid())
        return true;
    const auto inside = [](int value, const PPGroup& range) {
        return value >= range.rangeLow && value <= range.rangeHigh;
    };
    for (int other = 0; other < kGroupCount; ++other) {
        const PPGroup& h = groups_[size_t(other)];
        if (other == group || !h.valid())
            continue;
        // Both directions are needed: a span 0 to 9 around 3 to 5 has neither end inside the
        // smaller one, but the smaller one's ends lie inside it.
        if (inside(g.rangeLow, h) || inside(g.rangeHigh, h) || inside(h.rangeLow, g) || inside(h.rangeHigh, g))
            return false;
        // Groups 1 and 2 at 5 to 7 and 0 to 3 do not overlap, yet both fail here because the lower
        // number has the higher span.
        if ((other < group) != (h.rangeLow < g.rangeLow))
            return false;
    }
    return true;
}

void PresetParamUser::applyDefaults(int32_t knobParameterId)
{
    MLParameterBase* parameter = registry_.findEditorParameterById(knobParameterId);
    if (!parameter)
        return;
    for (int k = 0; k < kDefinitionKnobs; ++k)
        parameter->apply(knobs_[size_t(k)].defaultValue, ParamIndex{k, 0, 0, 0}, 0);
}

// Undefined knobs keep the default they had; applyDefaults, in contrast, sends the defaults of all
// 16 knobs.
void PresetParamUser::captureDefaults(int32_t knobParameterId)
{
    const MLParameterBase* parameter = registry_.findEditorParameterById(knobParameterId);
    if (!parameter)
        return;
    for (int k = 0; k < kDefinitionKnobs; ++k)
        if (isDefined(k))
            knobs_[size_t(k)].defaultValue = parameter->getValue(ParamIndex{k, 0, 0, 0});
}

// --- texts ------------------------------------------------------------------------------------------

bool PresetParamUser::readDefinitionEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    const bool presetKnob = key == "knob";
    const bool instrumentKnob = key == "iknob";
    const bool knobGroup = key == "knobgroup";
    // "knob n value" without a block is a value line, not a definition.
    if (!(instrumentKnob || knobGroup || (presetKnob && ctx.opensBlock())))
        return false;
    // A knobgroup or iknob line without a block also gets here: its number is checked, nothing is
    // changed, and it still counts as handled.
    const int n = ctx.nextInt();
    if (knobGroup) {
        if (n < 0 || n >= kGroupCount) {
            ConfigFileReader::reportError(ctx, "No such KnobGroup %d\n", n);
            ctx.skipBlock();
        } else if (ctx.opensBlock()) {
            groups_[size_t(n)].readBlock(ctx);
        }
        return true;
    }
    const int limit = presetKnob ? kPresetKnobs : kInstrumentKnobs;
    if (n < 0 || n >= limit) {
        ConfigFileReader::reportError(ctx, "No such Knob %d\n", n);
        ctx.skipBlock();
    } else if (ctx.opensBlock()) {
        // Instrument knobs follow the preset knobs, so "iknob 2" is box 12.
        knobs_[size_t(presetKnob ? n : kPresetKnobs + n)].readBlock(ctx);
    }
    return true;
}

void PresetParamUser::writeKnob(TextStream& out, int knob) const
{
    const PPBox& box = knobs_[size_t(knob)];
    if (knob < kPresetKnobs)
        out << "knob " << knob << " {\n";
    else
        out << "iknob " << (knob - kPresetKnobs) << " {\n";
    out << "name ";
    writeQuotedName(out, box.name);
    out << '\n';
    if (!box.description.empty()) {
        out << "desc ";
        writeQuotedName(out, box.description);
        out << '\n';
    }
    // Written ahead of the targets, because reading the first target may copy the default into the
    // knob's position.
    if (box.defaultValue != 0.0f) {
        out << "def ";
        writeFloat(out, box.defaultValue);
        out << '\n';
    }
    for (size_t j = 0; j < box.targets.size(); ++j) {
        const PPTargetBox& t = box.targets[j];
        // Empty entries are skipped but the numbers are not closed up, so targets return to the
        // same places when read.
        if (t.parameterId == 0)
            continue;
        out << "target " << int(j) << ' ';
        if (const MLParameterBase* parameter = registry_.findEditorParameterById(t.parameterId))
            writeNameToken(out, parameter->textName());
        else
            out << t.parameterId;
        out << ' ' << (t.action ? t.action->kindName() : "basic") << " {\n";
        if (t.action)
            t.action->write(out);
        // Left out when it equals a new target's initial range. Otherwise all three numbers are
        // written, as readEntry takes them together.
        if (t.rangeLow != 0.0f || t.rangeHigh != 1.0f || t.curve != 0.0f) {
            out << "range ";
            writeFloat(out, t.rangeLow);
            out << ' ';
            writeFloat(out, t.rangeHigh);
            out << ' ';
            writeFloat(out, t.curve);
            out << '\n';
        }
        if (!t.active)
            out << "active 0\n";
        out << "}\n";
    }
    if (box.button)
        out << "button 1\n";
    out << "}\n";
}

void PresetParamUser::writeDefinitions(TextStream& out, int32_t knobParameterId)
{
    // Must come before the writing, since writeKnob takes the default from the box and not from
    // the parameter.
    if (knobParameterId != 0)
        captureDefaults(knobParameterId);
    for (int k = 0; k < kDefinitionKnobs; ++k)
        if (isDefined(k))
            writeKnob(out, k);
    for (int g = 0; g < kGroupCount; ++g) {
        const PPGroup& group = groups_[size_t(g)];
        if (!group.valid())
            continue;
        out << "knobgroup " << g << " {\n";
        if (!group.name.empty()) {
            out << "name ";
            writeQuotedName(out, group.name);
            out << '\n';
        }
        out << "kind " << int(group.kind) << '\n';
        out << "range " << int(group.rangeLow) << ' ' << int(group.rangeHigh) << '\n';
        out << "}\n";
    }
}

bool PresetParamUser::readValueEntry(ReaderContext& ctx, int32_t knobParameterId)
{
    const std::string& key = ctx.keyword();
    const bool preset = key == "knob";
    // A line that opens a block is left for readDefinitionEntry, which in turn refuses "knob"
    // lines without one.
    if ((!preset && key != "pknob") || ctx.opensBlock())
        return false;
    const int n = ctx.nextInt();
    const std::string& value = ctx.nextText();
    const int limit = preset ? kPresetKnobs : kPianoKnobs;
    if (n < 0 || n >= limit) {
        ConfigFileReader::reportError(ctx, "No such %s %d\n", key.c_str(), n);
        return true;
    }
    // Without the knob parameter the line is still used up, so the caller does not treat it as
    // unknown.
    MLParameterBase* parameter = registry_.findEditorParameterById(knobParameterId);
    if (!parameter)
        return true;
    const int knob = preset ? n : kFirstPianoKnob + n;
    const float position = parameter->valueOfText(value, ctx.origin());
    // A linked knob stands where its targets are, to its 0.0001 step; the
    // text carries those targets' own values exactly. A knob that already
    // stands at the position read moves nothing: driving the targets again
    // from the rounded position would put them off the values just read
    // (and the text would not read back as it was written).
    if (knobs_[size_t(knob)].linked && std::fabs(knobValue(knob) - position) < 0.5f * kKnobStep) {
        // With the knob at 0.3333 and 0.33332 in the text, the difference is below 0.00005: the
        // position is noted and the targets stay put.
        knobs_[size_t(knob)].value = position;
        return true;
    }
    parameter->apply(position, ParamIndex{knob, 0, 0, 0}, 0);
    return true;
}

void PresetParamUser::writeValues(TextStream& out, int32_t knobParameterId, bool withPianoKnobs) const
{
    const MLParameterBase* parameter = registry_.findEditorParameterById(knobParameterId);
    if (!parameter)
        return;
    for (int k = 0; k < kPresetKnobs; ++k) {
        if (!isDefined(k))
            continue;
        out << "knob " << k << ' ';
        writeFloat(out, parameter->getValue(ParamIndex{k, 0, 0, 0}));
        out << '\n';
    }
    if (!withPianoKnobs)
        return;
    // The parameter is indexed by the full knob number while the text counts from 0, so box 17 is
    // written as "pknob 1".
    for (int k = kFirstPianoKnob; k < kKnobCount; ++k) {
        if (!isDefined(k))
            continue;
        out << "pknob " << (k - kFirstPianoKnob) << ' ';
        writeFloat(out, parameter->getValue(ParamIndex{k, 0, 0, 0}));
        out << '\n';
    }
}

int PresetParamUser::readKnobFile(RawConfigFile& file)
{
    // Cleared before reading, so a knob the file does not mention loses its old targets and has
    // default 0.
    for (int k = kFirstPianoKnob; k < kKnobCount; ++k)
        knobs_[size_t(k)].clearDefinition();
    KnobFileReader reader(*this);
    const int result = reader.readText(file);
    // Runs after the whole file is read, when targets and defaults are in place, and regardless of
    // the reader's result.
    for (int k = kFirstPianoKnob; k < kKnobCount; ++k)
        setKnob(k, knobs_[size_t(k)].defaultValue, 1);
    return result;
}
