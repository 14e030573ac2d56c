// Fake programs put first on the PATH for a test's life: each writes its
// arguments, one a line, where the test reads them back.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestSupport.h"

namespace xtest {

class FakePrograms
{
public:
    FakePrograms() : oldPath(std::getenv("PATH") ? std::getenv("PATH") : "")
    {
        setenv("PATH", (folder.path() + ":" + oldPath).c_str(), 1);
    }
    ~FakePrograms() { setenv("PATH", oldPath.c_str(), 1); }

    // A program that writes its arguments, one a line, to <name>.args and exits with `code`.
    void add(const std::string& name, int code, const std::string& before = "")
    {
        const std::string path = folder.file(name);
        testsupport::writeFile(path, "#!/bin/sh\n" + before + "printf '%s\\n' \"$@\" > '" + folder.file(name + ".args.tmp")
                                         + "'\nmv '" + folder.file(name + ".args.tmp") + "' '" + folder.file(name + ".args")
                                         + "'\nexit " + std::to_string(code) + "\n");
        chmod(path.c_str(), 0755);
    }
    // The arguments the program got, waiting up to timeoutMs for it to run.
    std::vector<std::string> arguments(const std::string& name, int timeoutMs = 3000)
    {
        const std::string path = folder.file(name + ".args");
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (access(path.c_str(), F_OK) != 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        const std::string text = testsupport::readFile(path);
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find('\n', start);
            lines.push_back(text.substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        return lines;
    }
    bool ran(const std::string& name) { return access(folder.file(name + ".args").c_str(), F_OK) == 0; }
    void forget(const std::string& name) { std::remove(folder.file(name + ".args").c_str()); }

    testsupport::TempDir folder;

private:
    std::string oldPath;
};

}  // namespace xtest
