/*
 * Runs a standalone wxWidgets program from start-up to exit. A derived application enters through
 * initAppInfo, which stores the identity and then runs OnInit; the command line is parsed inside
 * that, before the instance lock is tried. The first instance goes on to OnInitPart2, which makes
 * the engine before the window, while a later one passes its project path over a local socket and
 * ends. The engine, lock and preferences key are given up in OnExit after a normal run, or in
 * releaseAtFailure when the second stage fails.
 */
#include "wxWidgets/HostApp.h"

#include "foundation/CrashHandler.h"
#include "host/HostFrame.h"
#include "wxWidgets/HostIpc.h"
#include "host/HostPrefs.h"
#include "wxWidgets/HostTrace.h"
#include "wxWidgets/HostWindow.h"
#include "host/solohost.h"

#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/log.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace {

// Written only by initAppInfo; hostAppIdentity hands out a reference to this one object, so
// readers see the empty strings until then.
HostAppIdentity identity;
// Atomic so that threads can read and set it without a lock. Relaxed order is enough because the
// value stands alone: no other data is published along with it.
std::atomic<float> sampleRate{44100.0f};

}  // namespace

const HostAppIdentity& hostAppIdentity()
{
    return identity;
}

float hostSampleRate()
{
    return sampleRate.load(std::memory_order_relaxed);
}

void setHostSampleRate(float rate)
{
    sampleRate.store(rate, std::memory_order_relaxed);
}

wxIMPLEMENT_DYNAMIC_CLASS(HostApp, wxApp);

HostApp::HostApp() = default;

HostApp::~HostApp()
{
    if (logFile_ != nullptr)
        std::fclose(logFile_);
}

// The identity has to be stored before OnInit, which takes the application name, the lock name and
// the project suffix from it. The key is only remembered here and takes effect in OnInitPart2.
bool HostApp::initAppInfo(const HostAppIdentity& productIdentity)
{
    preferencesKey_ = getPreferencesKey();
    identity = productIdentity;
    return HostApp::OnInit();
}

// The base method is not called, so the toolkit's own standard options are not added; the
// wxCMD_LINE_NONE row ends the table.
void HostApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    static const wxCmdLineEntryDesc kEntries[] = {
        {wxCMD_LINE_OPTION, "log", nullptr, "debug log file path", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_PARAM, nullptr, nullptr, "project file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
        {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
    };
    parser.SetDesc(kEntries);
}

// Called from within wxApp::OnInit. Returning false makes that call fail, so OnInit ends before
// the instance lock is tried or an engine exists.
bool HostApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    wxString logPath;
    if (parser.Found("log", &logPath)) {
        logFile_ = std::fopen(logPath.utf8_str(), "w");
        if (logFile_ == nullptr) {
            std::fputs("Could not open log file.\n", stderr);
            return false;
        }
        // SetActiveTarget returns the previous target, which the caller then owns, hence the
        // delete. The new target writes to logFile_ but does not close it.
        delete wxLog::SetActiveTarget(new wxLogStderr(logFile_));
        wxLog::SetLogLevel(wxLOG_Info);
        wxLogMessage("Starting host");
    } else {
        // Fatal only: not even the error lines are written or shown.
        wxLog::SetLogLevel(wxLOG_FatalError);
    }
    // The argument is optional: without it projectPath_ stays empty and the program starts with no
    // project.
    if (parser.GetParamCount() == 1) {
        projectPath_ = parser.GetParam(0).utf8_string();
        const std::string suffix = "." + identity.projectExtension;
        // The length test comes first because the subtraction would wrap round for a shorter path.
        // With the extension "mrvp", "song.mrvp" has 9 characters and the suffix 5, so the
        // comparison starts at 4. It is case-sensitive.
        if (projectPath_.size() < suffix.size() ||
            projectPath_.compare(projectPath_.size() - suffix.size(), suffix.size(), suffix) != 0) {
            projectPath_.clear();
            wxLogMessage("Project argument does not have the right suffix.");
            std::fprintf(stderr, "Project argument is not a %s file.\n", identity.projectExtension.c_str());
            return false;
        }
    }
    wxLogMessage("Successfully parsed command line arguments");
    return true;
}

bool HostApp::OnInit()
{
    engine_.reset();
    mainWindow_ = nullptr;
    checker_.reset();
    // Must come before wxApp::OnInit, whose command-line parsing fills the path again.
    projectPath_.clear();
    // The "C" locale keeps the decimal point a dot in the C library's number reading and printing,
    // whatever the user's settings.
    std::setlocale(LC_ALL, "C");
    SetAppName(identity.appName);
    SetAppDisplayName(identity.appName);
    SetVendorName(kVendorName);
    if (!wxApp::OnInit())
        return false;
    wxImage::AddHandler(new wxPNGHandler);

    // A member, not a local, so the lock object lives on after OnInit; OnExit or releaseAtFailure
    // drops it.
    checker_ = std::make_unique<NamedMutex>();
    checker_->setName(identity.appName, false);
    // A lock that cannot be made at all (no safe lock folder) counts as no other instance.
    const bool anotherInstance = !checker_->tryCreate() && !checker_->lockFilePath().empty();
    if (!anotherInstance) {
        if (OnInitPart2())
            return true;
        releaseAtFailure();
        return false;
    }
    // The result does not matter here: handed over or not, this instance returns false and ends.
    handOverToRunningInstance();
    checker_.reset();
    return false;
}

bool HostApp::handOverToRunningInstance()
{
    const std::string service = handover::socketPath(identity.appName);
    if (service.empty())
        return false;
    MVhostClient client(this);
    // The running instance may still be starting: its server comes with its window.
    wxConnectionBase* connection = nullptr;
    // Up to 20 tries with 100 ms after each failure, so about two seconds of waiting besides the
    // connection attempts themselves.
    for (int attempt = 0; attempt < 20 && connection == nullptr; ++attempt) {
        // Silences the toolkit's log for this try, since a refused connection is expected while
        // the other instance starts.
        wxLogNull quiet;
        connection = client.MakeConnection("localhost", service, handover::kTopic);
        if (connection == nullptr)
            usleep(100 * 1000);
    }
    if (connection == nullptr)
        return false;
    // The NUL is part of the data and is counted in size(): "a.mrvp" goes out as 7 bytes. With no
    // project a single NUL goes out, which acceptData reads as a request just to show the window.
    const std::string data = projectPath_ + '\0';
    connection->Poke(handover::kItem, data.data(), data.size(), wxIPC_UTF8TEXT);
    connection->Disconnect();
    delete connection;
    wxLogError(_("Another ") + identity.appName + _(" is already running, aborting."));
    return true;
}

// Undoes a partly finished OnInitPart2. The window is closed before the engine goes, and
// Close(true) does not let it veto. The window is not deleted here because the toolkit owns it.
void HostApp::releaseAtFailure()
{
    if (mainWindow_ != nullptr)
        mainWindow_->frameWindow()->Close(true);
    mainWindow_ = nullptr;
    engine_.reset();
    checker_.reset();
    setPreferencesKey(std::string());
}

// Returning false leaves the clean-up to OnInit, which calls releaseAtFailure. The engine comes
// first so that createFrame can already use getEngine.
bool HostApp::OnInitPart2()
{
    setHostSampleRate(44100.0f);
    setPreferencesKey(preferencesKey_);
    wxLogMessage("Creating main host");
    // createHost reports failure by throwing; catching everything here turns that into an ordinary
    // failed start.
    try {
        createHost();
    } catch (...) {
        wxLogError("Could not create host");
        return false;
    }
    mainWindow_ = createFrame();
    if (mainWindow_ == nullptr) {
        wxLogError("Frame was not created");
        return false;
    }
    wxLogMessage("Created frame");
    SetTopWindow(mainWindow_->frameWindow());
    mainWindow_->frameWindow()->Show();
    if (!projectPath_.empty())
        mainWindow_->hostFrame().openWithPrompt(projectPath_);
    wxLogMessage("Basic app init done");
    return true;
}

void HostApp::createHost()
{
    engine_ = std::make_unique<solohost>(HostIdentity{identity.appName, getRegistryKey(), std::string()});
}

int HostApp::OnRun()
{
    // A fault in the main loop is the crash handler's (a report, then the
    // signal's default end); an exception that reaches here is reported the
    // same way, and the program ends at once, without OnExit.
    try {
        if (const char* fault = std::getenv("MAROVIA_TEST_FAULT"); fault != nullptr) {
            const std::string kind = fault;
            // Queued before the loop starts, so the fault happens inside the running main loop.
            // The value "exception" throws; another value raises SIGSEGV.
            CallAfter([kind] {
                hostTrace("injected fault %s", kind.c_str());
                if (kind == "exception")
                    throw std::runtime_error("injected fault");
                std::raise(SIGSEGV);
            });
        }
        return wxApp::OnRun();
    } catch (...) {
        CrashInfo info;
        // No signal was raised on this path, so the report is given SIGABRT as its cause.
        info.signal = SIGABRT;
        writeCrashDump(info);
        _exit(3);
    }
}

int HostApp::OnExit()
{
    hostTrace("OnExit");
    engine_.reset();
    checker_.reset();
    setPreferencesKey(std::string());
    if (logFile_ != nullptr) {
        // The log target still writes to logFile_, so it is removed and deleted before the file is
        // closed.
        delete wxLog::SetActiveTarget(nullptr);
        std::fclose(logFile_);
        // Cleared so that the destructor does not close the file a second time.
        logFile_ = nullptr;
    }
    return 0;
}

void HostApp::OnUnhandledException()
{
    wxLogError("Unhandled exception, terminating.");
    if (mainWindow_ != nullptr)
        mainWindow_->frameWindow()->Close(true);
}
