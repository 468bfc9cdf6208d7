#pragma once

#include <filesystem>

// The file of the running program, or an empty path where the system does not
// say. Each system has a source of its own (ProgramFileLinux.cpp,
// ProgramFileWindows.cpp).
std::filesystem::path ProgramFile();
