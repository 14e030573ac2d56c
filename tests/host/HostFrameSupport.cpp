/*
 * Lets tests drive the main window without a user. The dialogs record each request in shown and
 * then take the next answer from the front of the matching queue; an empty queue gives a fixed
 * answer, mostly a cancel. Questions and choosers are separate objects that write back into the
 * ScriptedDialogs that made them, so it must outlive them. TestFrame swaps in test parts where a
 * test has set them and otherwise falls back on the product's behaviour. ScopedHives redirects the
 * settings for as long as it lives.
 */
#include "tests/host/HostFrameSupport.h"

#include "host/HostPrefs.h"
#include "foundation/Registry.h"
#include "host/solohost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class ScriptedQuestion : public HostQuestion
{
public:
    ScriptedQuestion(ScriptedDialogs& owner, HostMessage message) : owner_(owner), message_(std::move(message)) {}
    HostAnswer showModal() override
    {
        // Recorded when shown, not when built, so a question that is built but never shown appears
        // in questionsBuilt only.
        owner_.shown.push_back({"question", message_});
        if (owner_.questionAnswers.empty())
            return HostAnswer::No;
        const HostAnswer answer = owner_.questionAnswers.front();
        owner_.questionAnswers.pop_front();
        return answer;
    }

private:
    ScriptedDialogs& owner_;
    HostMessage message_;
};

class ScriptedChooser : public HostDirChooser
{
public:
    ScriptedChooser(ScriptedDialogs& owner, std::string message) : owner_(owner), message_(std::move(message)) {}
    void setPath(const std::string& path) override { path_ = path; }
    bool showModal() override
    {
        HostMessage shown;
        shown.text = message_;
        // path_ still holds what setPath gave, so the caption records the start folder, not the
        // answer.
        shown.caption = path_;
        owner_.shown.push_back({"chooser", shown});
        // Stays empty both when the script has run out and when its next entry is none. Either way
        // the chooser is cancelled and getPath keeps the start folder.
        std::optional<std::string> answer;
        if (!owner_.chooserAnswers.empty()) {
            answer = owner_.chooserAnswers.front();
            owner_.chooserAnswers.pop_front();
        }
        if (!answer)
            return false;
        path_ = *answer;
        return true;
    }
    std::string getPath() const override { return path_; }

private:
    ScriptedDialogs& owner_;
    std::string message_;
    std::string path_;
};

// What a choice request shows, recorded as a message.
HostMessage messageOf(const HostChoiceRequest& request)
{
    HostMessage message;
    message.caption = request.caption;
    message.text = request.message;
    return message;
}

}  // namespace

HostAnswer ScriptedDialogs::showMessage(const HostMessage& message)
{
    // The message is recorded before whileShowing runs, so the hook already sees it in shown. The
    // answer is taken afterwards, so the hook can still queue one.
    shown.push_back({"message", message});
    if (whileShowing)
        whileShowing(shown.back());
    if (messageAnswers.empty())
        return HostAnswer::Ok;
    const HostAnswer answer = messageAnswers.front();
    messageAnswers.pop_front();
    return answer;
}

std::string ScriptedDialogs::chooseFile(const HostFileRequest& request)
{
    HostMessage message;
    message.caption = request.title;
    message.text = request.folder;
    shown.push_back({"file", message});
    fileRequests.push_back(request);
    if (fileAnswers.empty())
        return {};
    const std::string answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
}

int ScriptedDialogs::chooseOne(const HostChoiceRequest& request)
{
    shown.push_back({"choice", messageOf(request)});
    choiceRequests.push_back(request);
    if (choiceAnswers.empty())
        return -1;
    const int answer = choiceAnswers.front();
    choiceAnswers.pop_front();
    return answer;
}

bool ScriptedDialogs::chooseSeveral(const HostChoiceRequest& request, std::vector<int>& ticked)
{
    shown.push_back({"several", messageOf(request)});
    // Shares choiceRequests with chooseOne; only the kind in shown tells the two apart.
    choiceRequests.push_back(request);
    // Emptied first, so a cancelled dialog leaves no ticks from the caller behind.
    ticked.clear();
    if (severalAnswers.empty())
        return false;
    const std::optional<std::vector<int>> answer = severalAnswers.front();
    severalAnswers.pop_front();
    if (!answer)
        return false;
    ticked = *answer;
    return true;
}

bool ScriptedDialogs::openAddress(const std::string& address)
{
    addresses.push_back(address);
    return true;
}

std::unique_ptr<HostQuestion> ScriptedDialogs::createQuestion(const HostMessage& message)
{
    ++questionsBuilt;
    return std::make_unique<ScriptedQuestion>(*this, message);
}

std::unique_ptr<HostDirChooser> ScriptedDialogs::createDirChooser(const std::string& message, const std::string&,
                                                                  bool mustExist, const std::string& name)
{
    // The default path is not kept; the recorded start folder is the one given to setPath.
    ++choosersBuilt;
    chooserMustExist = mustExist;
    chooserName = name;
    return std::make_unique<ScriptedChooser>(*this, message);
}

std::string ScriptedDialogs::sequence() const
{
    std::string text;
    for (const Shown& entry : shown)
        text += (text.empty() ? "" : " ") + entry.kind;
    return text;
}

int ScriptedDialogs::count(const std::string& kind) const
{
    int n = 0;
    for (const Shown& entry : shown)
        n += entry.kind == kind ? 1 : 0;
    return n;
}

TestFrame::TestFrame(solohost* engine, ScriptedDialogs& dialogs, MidiInputOptions midi)
    : Marovia2Frame(engine, Marovia2Frame::productInfo(), dialogs, std::move(midi))
{
}

AEffect* TestFrame::createPlugInstance(PlugModule& module, bool quiet)
{
    // With a built-in entry the module and quiet are not used, and the instance gets the engine's
    // real callback.
    if (builtInEntry != nullptr)
        return builtInEntry(&solohost::HostCallback);
    return Marovia2Frame::createPlugInstance(module, quiet);
}

std::unique_ptr<AudioHost> TestFrame::makeAudioHost()
{
    // The product builds its host first, so the test's device types are added to that host rather
    // than replacing it.
    std::unique_ptr<AudioHost> host = Marovia2Frame::makeAudioHost();
    if (addDeviceTypes)
        addDeviceTypes(*host);
    return host;
}

std::string TestFrame::documentsFolder()
{
    return documents ? *documents : Marovia2Frame::documentsFolder();
}

ScopedHives::ScopedHives()
{
    if (const char* dir = std::getenv("MAROVIA_REGISTRY_DIR"))
        previous_ = dir;
    // Read before the key is changed below, since the destructor puts it back.
    previousKey_ = preferencesKey();
    std::filesystem::create_directories(dir_.file("machine"));
    std::filesystem::create_directories(dir_.file("user"));
    setenv("MAROVIA_REGISTRY_DIR", dir_.path().c_str(), 1);
    setPreferencesKey(Marovia2Frame::kPreferencesKey);
}

ScopedHives::~ScopedHives()
{
    // Members are destroyed after this body, so the variable is set back while dir_ still exists.
    setenv("MAROVIA_REGISTRY_DIR", previous_.c_str(), 1);
    setPreferencesKey(previousKey_);
}

void ScopedHives::writeMachine(const char* key, const char* name, const std::string& text)
{
    // A failed ASSERT returns from this function only; the calling test is marked failed but goes
    // on.
    ASSERT_TRUE(registryWrite(0, name, text.c_str(), key)) << name;
}

std::string pluginFolder(testsupport::TempDir& dir, const std::string& name, const char* library)
{
    const std::string folder = dir.file(name);
    std::filesystem::create_directories(folder);
    // A null library leaves the folder without a plug-in. Overwriting lets a test call this again
    // for the same folder with another library.
    if (library != nullptr)
        std::filesystem::copy_file(library, folder + "/Marovia.so",
                                   std::filesystem::copy_options::overwrite_existing);
    return folder;
}

std::string fourCCText(int32_t code)
{
    std::string text;
    // Takes the highest byte first: 0x61736574 gives 0x61, 0x73, 0x65, 0x74, which reads "aset".
    for (int shift = 24; shift >= 0; shift -= 8)
        text += char((uint32_t(code) >> shift) & 0xFF);
    return text;
}
