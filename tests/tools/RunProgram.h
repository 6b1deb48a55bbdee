#pragma once

#include <string>
#include <vector>

// What a finished program left behind.
struct ProgramResult {
    int exitCode = -1; // the exit status, or 128 + the signal that ended it, or -1 if it did not start
    std::string out;   // everything written to standard output
    std::string err;   // everything written to standard error
};

// Runs args[0] (a path, or a name looked up in PATH) with args, without a shell, input as its
// standard input, and waits for it to end.
ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& input = "");
