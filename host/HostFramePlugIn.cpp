// Finding, loading, opening and closing the plug-in library.
#include "host/HostFrame.h"

#include "host/HostPrefs.h"
#include "foundation/Log.h"
#include "foundation/Registry.h"
#include "platform/vst2/VstOpcodes.h"
#include "host/solohost.h"

#include <sys/stat.h>

namespace {

// Hive argument of registryRead for both entries that locatePlugIn looks up: the installation's
// folder and the common VST folder.
constexpr int kMachineHive = 0;

bool plugInFileExists(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts; a directory of that name or
    // a dangling link does not.
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

std::string HostFrame::candidateIn(const std::string& folder)
{
    std::string path = folder;
    // "/x", "/x/" and "/x//" name one folder.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // "/x//" has become "/x" and gets its slash back, while "/" already ends in one. An empty
    // folder would turn into the root, which is why locatePlugIn tests for that before it calls.
    if (path.empty() || path.back() != '/')
        path += '/';
    path += getPlugFileName();
    // With the base class's empty file name the path ends in a slash and names a directory at
    // best, so the result is empty.
    return plugInFileExists(path) ? path : std::string();
}

bool HostFrame::loadPlugIn()
{
    // The instance is only created here; opening it is left to openPlug and openPlugEditor. When
    // nothing was located, effect_ keeps its null and the flag is set below.
    if (locatePlugIn())
        effect_ = createPlugInstance(module_, false);
    if (effect_ == nullptr)
        setInitialisationFailed();
    return effect_ != nullptr;
}

bool HostFrame::locatePlugIn()
{
    // A failed read leaves the folder from an earlier call in place.
    if (auto folder = registryRead(kMachineHive, "PlugPath64", info_.registryKey.c_str()))
        installerFolder_ = *folder;

    if (installerFolder_.empty()) {
        // Without the installation's own entry the program cannot trust any other place.
        HostMessage message;
        message.caption = info_.appName + " Error";
        message.text = "The " + info_.appName +
                       " plug-in could not be found. Your installation seems to be damaged and you should "
                       "reinstall the product.";
        message.style = kDialogOk | kDialogIconError | kDialogCentre;
        message.okLabel = "&Quit";
        dialogs_.showMessage(message);
        setInitialisationFailed();
        return false;
    }

    // The installation's folder, the user's own, the common VST folder: the
    // first library that loads wins. (A file that is there but does not load
    // must not hide the user's folder, or the question would come back at
    // every start however often the user answered it.)
    plugInPath_.clear();
    // The loop ends as soon as the module holds a library, so a later place is tried only after
    // the earlier ones were empty, lacked the file or failed to load.
    for (int place = 0; place < 3 && !module_.isLoaded(); ++place) {
        std::string folder;
        if (place == 0) {
            folder = installerFolder_;
        } else if (place == 1) {
            folder = prefsReadString("Path0");
        } else {
            folder = registryRead(kMachineHive, "VstPluginsPath", "SOFTWARE/VST").value_or(std::string());
        }
        const std::string candidate = folder.empty() ? std::string() : candidateIn(folder);
        if (candidate.empty())
            continue;
        // If the files in the first two places both fail, the first one's path stays; a candidate
        // that loads replaces it below.
        if (plugInPath_.empty())
            plugInPath_ = candidate;   // the path the messages show when nothing loads
        // Quiet, because a failure just moves on to the next place. loadPlugLibrary leaves the
        // module unloaded when it fails, ready for the next candidate.
        if (loadPlugLibrary(candidate, module_, true))
            plugInPath_ = candidate;
    }
    if (!module_.isLoaded()) {
        // The chooser first opens on the installation's folder.
        customFolder_ = installerFolder_;
        ShowPlugPathErrorDialog();
        // The dialog returns nothing, so the flag tells the outcomes apart: quitting sets it, a
        // loaded library leaves it alone.
        return isInitialised();
    }
    return true;
}

void HostFrame::ShowPlugPathErrorDialog()
{
    HostMessage question;
    question.caption = "Error loading the " + info_.appName + " plug-in";
    question.text = "The " + info_.appName +
                    " plug-in could not be found in the location expected. This may be the result of manually "
                    "moving it to a different location. Please set the path to your custom location, or "
                    "alternatively quit this application and reinstall " +
                    info_.appName + ".";
    question.style = kDialogYesNo | kDialogIconExclamation | kDialogCentre;
    question.yesLabel = "&Set Path...";
    question.noLabel = "&Quit";
    const std::unique_ptr<HostQuestion> ask = dialogs_.createQuestion(question);
    const std::unique_ptr<HostDirChooser> chooser = dialogs_.createDirChooser(
        "Set path to the " + info_.appName + " 64-bit VST plug-in", "", true, "wxDirCtrl");

    // Two ways out: the user quits, or a library is loaded. A cancelled chooser, a folder without
    // the file and a failed load all lead back to the question.
    for (;;) {
        if (ask->showModal() != HostAnswer::Yes) {
            setInitialisationFailed();
            return;
        }
        // Holds the folder confirmed last, so after a failed attempt the chooser starts where the
        // user left off.
        chooser->setPath(customFolder_);
        if (chooser->showModal()) {
            customFolder_ = chooser->getPath();
            const std::string candidate = candidateIn(customFolder_);
            if (!candidate.empty()) {
                plugInPath_ = candidate;
                // The result can be ignored, since the isLoaded test below decides; not quiet, so
                // the user learns why the question returns.
                loadPlugLibrary(plugInPath_, module_, false);
            } else {
                HostMessage notFound;
                notFound.caption = "Failed to load " + info_.appName;
                notFound.text = notFoundText();
                notFound.style = kDialogOk | kDialogIconError | kDialogCentre;
                notFound.parented = false;
                dialogs_.showMessage(notFound);
            }
        }
        if (module_.isLoaded()) {
            logDebug("Writing custom plug-in path to preferences.\n");
            // Stored only after a successful load, so a folder that failed never replaces a
            // working one. locatePlugIn reads it back as its second place at the next start.
            prefsWriteString("Path0", customFolder_);
            return;
        }
    }
}

std::string HostFrame::notFoundText()
{
    return "\"" + getPlugFileName() + "\" was not found in the selected directory.";
}

bool HostFrame::loadPlugLibrary(const std::string& path, PlugModule& module, bool quiet)
{
    auto failure = [&](const std::string& text) {
        HostMessage message;
        message.caption = "Plug-in load failure";
        message.text = text;
        message.style = kDialogOk | kDialogIconError | kDialogCentre;
        dialogs_.showMessage(message);
    };
    // A module that already holds a library skips the load; path is then not used and only the
    // entry is checked.
    if (!module.isLoaded() && !module.load(path.c_str())) {
        if (!quiet) {
            logError("Failed to load plug-in: %s\n", path.c_str());
            logDebug("The loader says: %s\n", module.lastError().c_str());
            failure("Failed to load plug-in.");
        }
        module.unload();
        return false;
    }
    logDebug("Loaded plug-in\n");
    if (module.getEntry() != nullptr) {
        logDebug("Found main entry\n");
        return true;
    }
    logError("Plug-in main entry was not found.\n");
    if (!quiet)
        failure("Plug-in main entry was not found.");
    // Without this unload the module would still count as loaded, and both locatePlugIn's search
    // and the dialog loop would stop at a library that has no entry.
    module.unload();
    return false;
}

AEffect* HostFrame::createPlugInstance(PlugModule& module, bool quiet)
{
    const VstPluginMainProc entry = module.getEntry();
    // The plug-in may call the host back from inside its entry, at a time when effect_ is not yet
    // set.
    AEffect* effect = entry != nullptr ? entry(&solohost::HostCallback) : nullptr;
    if (effect != nullptr)
        return effect;
    logError("Failed to create plug-in instance.\n");
    if (!quiet) {
        HostMessage message;
        message.caption = "Plug-in load failure";
        message.text = "Failed to create plug-in instance.";
        message.style = kDialogOk | kDialogIconError | kDialogCentre;
        dialogs_.showMessage(message);
    }
    return nullptr;
}

void HostFrame::openPlug(AEffect* effect)
{
    if (effect == nullptr)
        return;
    logDebug("Opening plug-in\n");
    // effOpen comes first, then the rate and block size while the plug-in is still suspended;
    // effMainsChanged with 1 switches it on last.
    effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, float(getSampleRate()));
    effect->dispatcher(effect, effSetBlockSize, 0, kAnnouncedBlockSize, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    // Copies, because the dispatcher takes a writable pointer: whatever the plug-in does with the
    // buffer, info_ stays unchanged.
    std::string version = info_.version;
    std::string build = info_.build;
    // Goes to effect_, not to the parameter; with effect_ still null both messages would be
    // dropped silently.
    sendVendorSpecific(vstFourCC("vers"), version.data(), 0.0f);
    sendVendorSpecific(vstFourCC("bldn"), build.data(), 0.0f);
    logDebug("Opened plug-in\n");
}

bool HostFrame::openPlugEditor()
{
    // No plug-in means nothing to open, which counts as success.
    if (effect_ == nullptr)
        return true;
    // A refusal by the engine is only logged; the editor opens all the same.
    if (engine_ != nullptr && !engine_->addPlug(effect_, 0))
        logError("The plug-in could not be given to the audio engine\n");
    effect_->dispatcher(effect_, effEditOpen, 0, 0, nativeWindowHandle(), 0.0f);
    return true;
}

bool HostFrame::closeEffect(bool unload)
{
    if (effect_ == nullptr)
        return false;
    AEffect* effect = effect_;
    try {
        // The editor closes before effClose, which ends the instance; after that call the effect
        // pointer must not be used again.
        effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    } catch (...) {
        // Half closed: calling it again, or unloading its code, could crash.
        logError("Error on closing effect\n");
        effect_ = nullptr;
        return false;
    }
    // The library may go only after effClose has returned, because the dispatcher's code lives in
    // it.
    if (unload)
        module_.unload();
    // From here on sendVendorSpecific returns 0 and a second closeEffect returns false instead of
    // reaching freed code.
    effect_ = nullptr;
    return true;
}
