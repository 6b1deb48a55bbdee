/*
 * Starts programs for the tests and collects their exit code and output. Start redirects the three
 * standard streams and spawns, Wait turns the wait status into an exit code, and the public
 * functions combine the two. Output normally goes to files in a TempDir that lives as long as the
 * call and is read once the program has ended. The variant that stops a program at its first write
 * uses a pipe for standard output instead. A program that could not be started leaves exitCode at
 * -1.
 */
#include "RunProgram.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "TempDir.h"

// posix_spawnp passes this environment on, so variables a test sets with setenv reach the program.
extern char** environ;

namespace {

// Starts the program with standard input from inputPath, standard error into errPath and standard
// output into outPath, or, when outPath is empty, into the descriptor outFd. Returns its process id,
// or -1 when it did not start.
pid_t Start(const std::vector<std::string>& args, const std::string& inputPath, const std::string& outPath, int outFd,
            const std::string& errPath)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inputPath.c_str(), O_RDONLY, 0);
    // The copy that dup2 makes on descriptor 1 does not inherit close-on-exec, so it stays open in
    // the program while the pipe's own descriptors close.
    if (outPath.empty())
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    // The pointers borrow the strings in args, which outlive the spawn. argv must end with a null
    // pointer, and args must hold at least the program.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    // The error comes back as the return value, not in errno; 0 means started.
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

// Waits for the program and puts its exit code into result.
void Wait(pid_t pid, ProgramResult& result)
{
    int status = 0;
    // A signal handled in this process can interrupt the wait, which is then repeated. Any other
    // error leaves the exit code as it was.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return;
    }
    // An exit status of 2 stays 2, while death by SIGKILL (9) gives 128 + 9 = 137.
    if (WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.exitCode = 128 + WTERMSIG(status);
}

// io belongs to the caller and has to outlive the call, since both output files are in it.
ProgramResult RunWithFiles(const std::vector<std::string>& args, const std::string& inputPath, TempDir& io)
{
    ProgramResult result;
    // Files rather than pipes: nothing can block however much the program writes.
    const std::string outPath = io.File("stdout");
    const std::string errPath = io.File("stderr");
    const pid_t pid = Start(args, inputPath, outPath, -1, errPath);
    if (pid < 0)
        return result;
    // The wait comes first, so that the files are complete when they are read.
    Wait(pid, result);
    result.out = ReadFileBytes(outPath);
    result.err = ReadFileBytes(errPath);
    return result;
}

} // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const std::string& input)
{
    TempDir io;
    const std::string inPath = io.File("stdin");
    // The input is written in full before the start, so the program meets the end of file right
    // after it.
    WriteFileBytes(inPath, input);
    return RunWithFiles(args, inPath, io);
}

ProgramResult RunProgramFromFile(const std::vector<std::string>& args, const std::string& inputPath)
{
    TempDir io;
    return RunWithFiles(args, inputPath, io);
}

ProgramResult RunProgramStoppedAtItsFirstWrite(const std::vector<std::string>& args,
                                               const std::function<void()>& meanwhile)
{
    ProgramResult result;
    TempDir io;
    const std::string errPath = io.File("stderr");
    int pipeFds[2];
    // Close-on-exec keeps the program from holding stray copies of either pipe end.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    const pid_t pid = Start(args, "/dev/null", "", pipeFds[1], errPath);
    // This process must give up its write end: while it is open, read would never report the end
    // of the output.
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return result;
    }
    char buffer[65536];
    bool first = true;
    for (;;) {
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        // 0 means that the last write end is closed; an error ends the reading too.
        if (got <= 0)
            break;
        // The first read has already taken up to 65536 bytes when meanwhile runs. A program that
        // ends without writing never triggers it.
        if (first) {
            meanwhile();
            first = false;
        }
        result.out.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    // Waiting before the pipe is drained could hang, with the program blocked on a full pipe.
    Wait(pid, result);
    result.err = ReadFileBytes(errPath);
    return result;
}

ProgramResult RunProgramUntilItsErrorHas(const std::vector<std::string>& args, const std::string& errHas,
                                         int guardSeconds)
{
    ProgramResult result;
    TempDir io;
    const std::string outPath = io.File("stdout");
    const std::string errPath = io.File("stderr");
    const pid_t pid = Start(args, "/dev/null", outPath, -1, errPath);
    if (pid < 0)
        return result;
    // Polls rather than blocks, so that a program still running can be ended.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(guardSeconds);
    for (;;) {
        int status = 0;
        // WNOHANG returns 0 while the program runs. Asking before the deadline test lets a program
        // that has just ended keep its own exit code.
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (done < 0 && errno != EINTR)
            break;
        // The error file is read anew on each pass, so the text is found even if it was written in
        // pieces. With errHas empty only the deadline counts.
        if ((!errHas.empty() && ReadFileBytes(errPath).find(errHas) != std::string::npos) ||
            std::chrono::steady_clock::now() >= deadline) {
            // The process id cannot have been reused, as the program has not been waited for yet.
            // If it ended just before the kill, Wait reports its own status.
            kill(pid, SIGKILL);
            Wait(pid, result);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    result.out = ReadFileBytes(outPath);
    result.err = ReadFileBytes(errPath);
    return result;
}
