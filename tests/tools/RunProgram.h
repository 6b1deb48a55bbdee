#pragma once

#include <functional>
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

// The same with the file at inputPath (a device such as /dev/zero too) as standard input.
ProgramResult RunProgramFromFile(const std::vector<std::string>& args, const std::string& inputPath);

// Runs the program with its standard output into a pipe that nobody reads until its first bytes
// arrive: a program writing more than the pipe holds then waits inside that write while meanwhile
// runs. The rest of its output is read after that, and the program waited for. Standard input is
// empty.
ProgramResult RunProgramStoppedAtItsFirstWrite(const std::vector<std::string>& args,
                                               const std::function<void()>& meanwhile);

// Runs the program as RunProgram does with empty input, and ends it (SIGKILL, so its exit code is 137)
// once its standard error holds errHas, when errHas is not empty, or once guardSeconds have passed.
ProgramResult RunProgramUntilItsErrorHas(const std::vector<std::string>& args, const std::string& errHas,
                                         int guardSeconds);
