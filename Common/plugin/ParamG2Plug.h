// The binding of the parameter and sampler layers to the sampler core, and
// the add-on library layer above it: the names of the installed add-on
// libraries and which one is in use.
#pragma once

#include "plugin/G2Plug.h"
#include "kit/LibraryScan.h"
#include "kit/MVXName.h"
#include "plugin/ParameterSampler.h"

#include <optional>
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

// The add-on library names with their texts; owns its entries.
class MVXNameVector : public MVXNameList
{
public:
    // Takes ownership of a new entry and puts it last.
    MVXName* addName(const std::string& identifier, std::optional<std::string> text)
    {
        auto* entry = new MVXName(identifier, std::move(text));
        append(entry);
        return entry;
    }
};

// The add-on libraries: their names, the one in use and the one chosen.
class XPadPlugBase
{
public:
    virtual ~XPadPlugBase() = default;
    // The library chosen, else the first usable one; when none is usable -1
    // for an empty list, else 0.
    virtual int32_t getActiveSoundLibIndex()
    {
        if (selectedLibrary >= 0)
            return selectedLibrary;
        for (size_t i = 0; i < libraryNames.size(); ++i)
            if (libraryUsable(*libraryNames.at(int(i))))
                return int32_t(i);
        return libraryNames.size() == 0 ? -1 : 0;
    }
    // A library that asks for no newer program than this one.
    virtual bool libraryUsable(const MVXName& library) const
    {
        return !library.requiresNewer(kProductPrefix, kProgramVersion);
    }
    void setLibraryText(const std::string& text) { libraryText = text; }
    virtual void clearLibraryText() { libraryText.clear(); }
    int32_t libraryCount() const { return int32_t(libraryNames.size()); }
    // Null for an index outside the list.
    MVXName* libraryAt(int32_t index) const { return libraryNames.at(index); }

    MVXNameVector libraryNames;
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
