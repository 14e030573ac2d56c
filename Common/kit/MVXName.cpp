/*
 * Turns a manifest into a library entry and, on demand, the entry into an instrument setup.
 * takeManifest fills the fields, and getSetup has apply copy them into a new setup before that
 * setup reads its texts. The finished setup is cached until unload, so fields changed after
 * loading don't reach it unless apply runs on it again.
 */
#include "kit/MVXName.h"


#include "kit/InstrumentSetup.h"
#include "foundation/Log.h"
#include "foundation/Parse.h"
#include "foundation/PathUtil.h"
#include "foundation/StringUtil.h"

MVXName::MVXName(std::string identifier, std::optional<std::string> displayName)
    : NamenId(std::move(identifier), std::move(displayName))
{
}

MVXName::~MVXName()
{
    unload();
}

void MVXName::takeManifest(const LibraryManifest& manifest, const std::string& folder)
{
    setDisplayName(manifest.name);
    secondName = manifest.secondName;
    pathName = folder;
    container = manifest.container;
    soundPath = folder;
    soundPrefix = manifest.prefix;
    folderPrefix = manifest.prefix;
    packName = manifest.pack;
    products = manifest.products;
    versionText = manifest.version;
    requiredVersions = manifest.requirements;
    helpItems = manifest.help;
    tags = manifest.tags;
    singleProgram = manifest.singleProgram;
}

std::string MVXName::configLocation() const
{
    // With folder "/libs/A" and container "kit.dat" this gives "&/libs/A/kit.dat"; without a
    // container it is the plain folder.
    if (container)
        return "&" + appendPathComponent(pathName, *container);
    return pathName;
}

std::optional<std::string> MVXName::requiredVersion(std::string_view productPrefix) const
{
    // The first entry for a prefix wins if the manifest lists it twice.
    for (const auto& [prefix, version] : requiredVersions)
    {
        if (prefix == productPrefix)
            return version;
    }
    return std::nullopt;
}

bool MVXName::requiresNewer(std::string_view productPrefix, std::string_view version) const
{
    const std::optional<std::string> required = requiredVersion(productPrefix);
    // No requirement for the prefix, or one equal to version, counts as not newer.
    return required && compareVersions(*required, version) > 0;
}

void MVXName::apply(InstrumentSetup& setup) const
{
    setup.libraryFolder = pathName;
    setup.configLocation = configLocation();
    // A library that borrows its sounds finds them in the core kit's folder.
    setup.soundLocation = borrowing ? soundPath : configLocation();
    setup.configPrefix = folderPrefix;
    setup.products = products;
    setup.libraryIndex = index;
    setup.secondGeneration = secondGeneration;
    setup.borrowing = borrowing;
    setup.singleProgram = singleProgram;
    setup.scanned = scanMark;
    logDebug("MVXName apply %s %s %p %d %s\n", identifier().c_str(), pathName.c_str(), static_cast<void*>(&setup),
             index, folderPrefix.c_str());
}

InstrumentSetup* MVXName::getSetup(MicSet* masterMicSet)
{
    if (setup_)
        return setup_.get();
    auto setup = std::make_unique<InstrumentSetup>(masterMicSet);
    apply(*setup);
    if (!setup->readSetup())
        return nullptr;
    // Returning here destroys the local setup and leaves setup_ empty, so the next call reads
    // everything again.
    if (setup->readMicConf() == 0 || setup->micCount() == 0)
    {
        logError("Library '%s' has no microphones; its setup is dropped\n", identifier().c_str());
        return nullptr;
    }
    setup_ = std::move(setup);
    loaded_ = true;
    return setup_.get();
}

void MVXName::unload()
{
    // The setup is destroyed before the companion. Plain member destruction would take them the
    // other way round, which is why the destructor calls this too.
    setup_.reset();
    companion_.reset();
    loaded_ = false;
}

void MVXNameList::renumber()
{
    build();
    for (size_t i = 0; i < count(); ++i)
        (*this)[i]->index = static_cast<int>(i);
}
