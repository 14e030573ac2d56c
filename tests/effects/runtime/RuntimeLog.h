// Test helper: the error log of this test program lives in a scratch folder,
// so that tests can read what the framework logged.
#pragma once

#include <string>

// The error log's text so far; clearErrorLog empties it.
std::string errorLogText();
void clearErrorLog();
