/*
 * Drives a parameter at one set of four index numbers and keeps the prototypes from which actions
 * are made by kind name. Reading, setting and showing a value all hand the action itself to the
 * parameter as its index. Derived kinds change the behaviour by overriding these virtual methods.
 */
#include "plugin/ParamAction.h"

#include "foundation/TextStream.h"

ParamAction::~ParamAction() = default;

int ParamAction::readEntry(ReaderContext& ctx)
{
    const std::string& key = ctx.keyword();
    int32_t* place = key == "ix1"   ? &ix1
                     : key == "ix2" ? &ix2
                     : key == "ix3" ? &ix3
                     : key == "ix4" ? &ix4
                                    : nullptr;
    if (!place) {
        reportError(ctx, " unknown Parameter Action entry '%s'\n", key.c_str());
        ctx.skipBlock();
        return 1;
    }
    *place = ctx.nextInt();
    return 1;
}

float ParamAction::current(const MLParameterBase& parameter) const
{
    return parameter.getNormalized(*this);
}

void ParamAction::apply(MLParameterBase& parameter, float normalized, int32_t flags) const
{
    parameter.setNormalized(normalized, *this, flags);
}

char* ParamAction::text(std::span<char> buffer, const MLParameterBase& parameter) const
{
    return parameter.getText(buffer, *this);
}

bool ParamAction::matches(const ParamIndex& index) const
{
    // The cast picks the comparison of the index part alone; the kind of action plays no role.
    return static_cast<const ParamIndex&>(*this) == index;
}

const char* ParamAction::kindName() const
{
    return "basic";
}

// A derived kind needs its own override, or its copy would come out as a plain ParamAction.
std::unique_ptr<ParamAction> ParamAction::clone() const
{
    return std::make_unique<ParamAction>(*this);
}

// Indexes 3, 0, 5, 0 give the lines "ix1 3" and "ix3 5".
void ParamAction::write(TextStream& out) const
{
    const int32_t places[4] = {ix1, ix2, ix3, ix4};
    for (int i = 0; i < 4; ++i)
        if (places[i] != 0)
            out << "ix" << (i + 1) << ' ' << places[i] << '\n';
}

ActionPrototypes::ActionPrototypes()
{
    prototypes_.push_back(std::make_unique<ParamAction>());
}

// Replacing destroys the old prototype, so a pointer obtained earlier from find for that kind is
// no longer valid.
void ActionPrototypes::add(std::unique_ptr<ParamAction> prototype)
{
    if (!prototype)
        return;
    for (auto& existing : prototypes_) {
        if (std::string_view(existing->kindName()) == prototype->kindName()) {
            existing = std::move(prototype);
            return;
        }
    }
    prototypes_.push_back(std::move(prototype));
}

const ParamAction* ActionPrototypes::find(std::string_view kindName) const
{
    for (const auto& prototype : prototypes_)
        if (prototype->kindName() == kindName)
            return prototype.get();
    return nullptr;
}

std::unique_ptr<ParamAction> ActionPrototypes::cloneOf(std::string_view kindName) const
{
    const ParamAction* prototype = find(kindName);
    return prototype ? prototype->clone() : nullptr;
}
