/*
 * Finds the microphone of this set that can stand in for one of another library by trying ever
 * looser matches. findSimilarMic makes a full pass over the set for each test, so an exact name
 * late in the list beats a synonym early in it. The microphones come from the derived class
 * through mappingMicCount and mappingMic, in index order, and the first hit of a pass wins.
 */
#include "sampledata/MicMappingBase.h"

#include <strings.h>

#include "sampledata/MicChannel.h"
#include "sampledata/Synonyms.h"

namespace {

bool containsNoCase(std::string_view text, std::string_view part)
{
    if (part.size() > text.size())
        return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i)
        if (strncasecmp(text.data() + i, part.data(), part.size()) == 0)
            return true;
    return false;
}

// Ambience families for the last fall-back of findSimilarMic.
int familyOf(std::string_view name)
{
    // Rooms are tested first, so "OH Room" counts as 2 although it also starts with "OH".
    if (containsNoCase(name, "Room") || containsNoCase(name, "Amb"))
        return 2;
    if (name.substr(0, 2) == "OH" || name.substr(0, 2) == "Oh" || containsNoCase(name, "Overhead") ||
        containsNoCase(name, "Kit-"))
        return 1;
    return 0;
}

}  // namespace

int MicMappingBase::findSimilarMic(bool stereo, std::string_view name, std::string_view mixName) const
{
    const int count = mappingMicCount();
    for (int i = 0; i < count; ++i)
        if (mappingMic(i)->getName() == name)
            return i;
    const Synonyms& synonyms = Synonyms::global();
    for (int i = 0; i < count; ++i)
        if (synonyms.areSynonyms(mappingMic(i)->getName(), name))
            return i;
    if (!mixName.empty())
        for (int i = 0; i < count; ++i)
            if (mappingMic(i)->getMixName() == mixName)
                return i;
    const int family = familyOf(name);
    // Family 0 means the name told nothing; without this test two unrelated names of family 0
    // would match each other.
    if (family != 0)
        for (int i = 0; i < count; ++i) {
            const MicChannel* m = mappingMic(i);
            const bool mStereo = (m->micFlags() & MicChannel::kStereoOut) != 0;
            if (m->micKind() == MicChannel::kNormal && familyOf(m->getName()) == family && mStereo == stereo)
                return i;
        }
    return -1;
}
