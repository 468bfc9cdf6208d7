#pragma once

#include <string>

// What the standard streams lead to, as the commands must know it: a progress
// bar is drawn only on a terminal, and a file goes to standard output only
// where the bytes arrive as written. Each platform answers in a source of its
// own (StandardStreams.cpp on the desktop, NodeStandardStreams.cpp under Node).

// Whether standard stream fd (0, 1 or 2) is a terminal.
bool IsTerminal(int fd);

// Why a command's file cannot be written to standard output now, or "" when it
// can.
std::string StandardOutputRefusal();
