// The binding of the parameter and sampler layers to the sampler core, and
// the add-on library layer above it: the names of the installed add-on
// libraries and which one is in use.
#pragma once

#include "G2Plug.h"
#include "LibraryScan.h"
#include "MVXName.h"
#include "ParameterSampler.h"

#include <string>

template <int NParams, int NSlots>
class ParamG2Plug : public ParameterSampler<G2Plug, NParams, NSlots, 256>
{
public:
    ParamG2Plug(audioMasterCallback audioMaster, int32_t numPrograms)
        : ParameterSampler<G2Plug, NParams, NSlots, 256>(audioMaster, numPrograms)
    {
    }
};

// The add-on libraries: the list the last scan found, the one in use and the
// one chosen.
class XPadPlugBase
{
public:
    virtual ~XPadPlugBase() = default;
    // The library chosen, else the first usable one (one that needs no newer
    // program); with none usable, -1 for an empty list, else 0.
    virtual int32_t getActiveSoundLibIndex()
    {
        if (selectedLibrary >= 0)
            return selectedLibrary;
        for (size_t i = 0; i < libraryNames.size(); ++i)
            if (!libraryNames[i]->requiresNewer(kProductPrefix, kProgramVersion))
                return int32_t(i);
        return libraryNames.size() == 0 ? -1 : 0;
    }
    void setLibraryText(const std::string& text) { libraryText = text; }
    virtual void clearLibraryText() { libraryText.clear(); }
    int32_t libraryCount() const { return int32_t(libraryNames.size()); }

    MVXNameList libraryNames;
    int32_t currentLibrary = -1;
    int32_t selectedLibrary = -1;
    std::string libraryText;
};

class ParamG2PlugBase : public ParamG2Plug<10, 125>, public XPadPlugBase
{
public:
    ParamG2PlugBase(audioMasterCallback audioMaster, int32_t numPrograms)
        : ParamG2Plug<10, 125>(audioMaster, numPrograms)
    {
    }
};
