#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

// The writer program (writer/main.cpp) in a process of its own, as the user's other program would
// be: SQLite shares locks and the -shm mapping between connections of one process, so only another
// process shows how the reader's locks meet the writer's. Driven through its standard input and
// output, one byte per command and per answer.
class WriterProcess {
public:
    // Starts the writer on path in journal mode ("delete", "wal" or "exclusive-wal"); it creates and fills the
    // changing tables with rows items when they are missing, and the constructor waits until it is
    // ready. closing: the writer closes the file after setting up and after every transaction.
    // steady: the writer makes the steady tables instead (writer/ChangingRows.h), for StartSteady.
    WriterProcess(const std::string& mode, const std::string& path, unsigned seed, int rows, bool closing = false,
                  bool steady = false)
    {
        // A writer that died must fail the test, not kill it with SIGPIPE.
        signal(SIGPIPE, SIG_IGN);
        int toWriter[2], fromWriter[2];
        if (pipe2(toWriter, O_CLOEXEC) != 0)
            return;
        if (pipe2(fromWriter, O_CLOEXEC) != 0) {
            close(toWriter[0]);
            close(toWriter[1]);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toWriter[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, fromWriter[1], STDOUT_FILENO);
        const std::string program = std::string(QUILLORY_RELIABILITY_PROGRAMS) + "/reliability_writer";
        const std::string seedText = std::to_string(seed), rowsText = std::to_string(rows);
        char closingText[] = "closing";
        char steadyText[] = "steady";
        char* argv[] = {const_cast<char*>(program.c_str()),
                        const_cast<char*>(mode.c_str()),
                        const_cast<char*>(path.c_str()),
                        const_cast<char*>(seedText.c_str()),
                        const_cast<char*>(rowsText.c_str()),
                        closing ? closingText : steady ? steadyText : nullptr,
                        nullptr};
        if (posix_spawn(&m_pid, program.c_str(), &actions, nullptr, argv, environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(toWriter[0]);
        close(fromWriter[1]);
        m_in = toWriter[1];
        m_out = fromWriter[0];
        m_ready = m_pid > 0 && ReadAnswer() == 'R';
    }

    ~WriterProcess() { Quit(); }
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool ready() const { return m_ready; }

    // Holds the file's exclusive lock in a transaction until Release: true once it holds it.
    bool Hold() { return Send('h') && ReadAnswer() == 'H'; }
    // Ends the transaction Hold began; true once it committed.
    bool Release() { return Send('r') && ReadAnswer() == '.'; }

    // One transaction, committed: '+', 'B' (busy), 'E' (another error), or 0 when the writer is gone.
    char CommitOnce() { return Transaction('c'); }

    // One transaction as CommitOnce, but refused at once ('B') rather than after the writer's wait when
    // another connection holds a lock that keeps it out.
    char CommitWithoutWaiting() { return Transaction('n'); }

    // The writer commits one transaction after another until StopFree.
    bool StartFree() { return Send('f'); }
    // The steady writer runs until StopFree: every 5 ms an update, an insert (in front of every row, or
    // after the last) and a delete in each steady table.
    bool StartSteady(bool inFront) { return Send(inFront ? 'G' : 'g'); }
    // Counts the answers that have arrived so far, without waiting.
    void Drain()
    {
        pollfd out = {m_out, POLLIN, 0};
        while (poll(&out, 1, 0) > 0 && (out.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
                Count(buffer[i]);
        }
    }
    // Ends the free run and counts every answer it gave; false when the writer did not answer.
    bool StopFree()
    {
        if (!Send('s'))
            return false;
        for (char answer; (answer = ReadAnswer()) != 0;) {
            if (answer == '.')
                return true;
            Count(answer);
        }
        return false;
    }

    // Closes the writer's connection and waits for it; true when it exited with status 0.
    bool Quit()
    {
        if (m_pid <= 0)
            return m_exitedCleanly;
        Send('q');
        close(m_in);
        close(m_out);
        int status = 0;
        m_exitedCleanly = waitpid(m_pid, &status, 0) == m_pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        m_pid = -1;
        return m_exitedCleanly;
    }

    // The writer changes every item in a transaction whose pages reach the file, and dies before
    // committing: 'X' once it has, 'E' when the changes failed, 0 when it was gone already.
    char DieMidTransaction()
    {
        if (!Send('x'))
            return 0;
        return ReadAnswer();
    }

    // Ends the writer at once, as a crash or a power cut would, leaving its files as they are.
    void Kill()
    {
        if (m_pid <= 0)
            return;
        kill(m_pid, SIGKILL);
        close(m_in);
        close(m_out);
        int status = 0;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
    }

    // Transactions answered so far: committed, refused as busy, failed otherwise.
    int commits() const { return m_commits; }
    int busy() const { return m_busy; }
    int errors() const { return m_errors; }

private:
    bool Send(char command) { return m_pid > 0 && write(m_in, &command, 1) == 1; }
    // Runs the transaction command asks for and counts its answer.
    char Transaction(char command)
    {
        if (!Send(command))
            return 0;
        const char answer = ReadAnswer();
        Count(answer);
        return answer;
    }
    char ReadAnswer()
    {
        char answer = 0;
        return read(m_out, &answer, 1) == 1 ? answer : 0;
    }
    void Count(char answer)
    {
        if (answer == '+')
            ++m_commits;
        else if (answer == 'B')
            ++m_busy;
        else
            ++m_errors;
    }

    pid_t m_pid = -1;
    int m_in = -1;  // the writer's standard input
    int m_out = -1; // its standard output
    bool m_ready = false;
    bool m_exitedCleanly = false;
    int m_commits = 0;
    int m_busy = 0;
    int m_errors = 0;
};
