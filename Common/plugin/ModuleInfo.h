// Where the instrument's own code was loaded from: the library file (the
// plug-in's Marovia.so, or the program that links the instrument) and its
// folder, found with dladdr. Empty when the system cannot tell.
#pragma once

#include <string>

std::string modulePath();
std::string moduleFolder();
