#pragma once

#include <string>

// What the standard streams lead to, as the commands must know it: a progress
// bar is drawn only on a terminal, and a file goes to standard output only
// where the bytes arrive as written. Each platform answers in a source of its
// own (StandardStreamsPosix.cpp on Linux, StandardStreamsWindows.cpp on
// Windows, NodeStandardStreams.cpp under Node).

// Sets the standard streams up before anything is written to them: on
// Windows they carry bytes as given (no line end becomes CR LF, so the
// output is Linux's byte for byte and a file sent to standard output arrives
// whole), and a console takes the progress bar's escape sequences.
void PrepareStandardStreams();

// Whether standard stream fd (0, 1 or 2) is a terminal (on Windows a console;
// not the NUL device, which Windows' isatty counts).
bool IsTerminal(int fd);

// Whether a progress bar may be drawn on standard error: a terminal that
// takes its escape sequences.
bool ProgressBarsOnStandardError();

// Why a command's file cannot be written to standard output now, or "" when it
// can.
std::string StandardOutputRefusal();
