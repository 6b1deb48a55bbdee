/*
 * Runs ReadEverything in a forked child and measures it from the parent. The child packs its
 * reading into one byte string, writes that to a scratch file and exits, while its standard error
 * goes to a second scratch file. Meanwhile the parent polls for the child's end, looking through
 * /proc at the files it holds open, and kills it at the time limit. The reading counts as finished
 * only after exit code 0 and a successful unpack, so Pack and Unpack must agree on field order.
 * The starting memory and the list of open files are taken before the fork, as baselines for the
 * child's figures.
 */
#include "ChildReading.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "TempDir.h"

namespace {

// Written last by Pack and expected last by Unpack, so a reading cut short or out of step is
// refused.
constexpr int kResultComplete = 0x51;

void PutNumber(std::string& out, std::uint64_t value)
{
    // Lowest byte first, at a fixed width of eight: 0x0102 becomes 02 01 and six zero bytes.
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void PutText(std::string& out, const std::string& text)
{
    PutNumber(out, text.size());
    out += text;
}

// Failure is sticky: once a read runs past the end, ok() stays false, so callers may read several
// fields and check afterwards. It keeps a reference, so the bytes must outlive it.
class Unpacker {
public:
    explicit Unpacker(const std::string& bytes) : m_bytes(bytes) {}
    bool ok() const { return m_ok; }
    std::uint64_t Number()
    {
        if (m_at + 8 > m_bytes.size()) {
            m_ok = false;
            return 0;
        }
        std::uint64_t value = 0;
        // The step through unsigned char matters: where char is signed, a byte of 0xFF would widen
        // to -1 and set all the higher bits.
        for (int i = 0; i < 8; ++i)
            value |= static_cast<std::uint64_t>(static_cast<unsigned char>(m_bytes[m_at + i])) << (8 * i);
        m_at += 8;
        return value;
    }
    std::string Text()
    {
        const std::uint64_t size = Number();
        // Compared with the bytes left rather than by adding to m_at, since a huge damaged size
        // could wrap the sum around. m_at never passes the end, so the subtraction cannot wrap.
        if (!m_ok || size > m_bytes.size() - m_at) {
            m_ok = false;
            return {};
        }
        std::string text = m_bytes.substr(m_at, size);
        m_at += size;
        return text;
    }

private:
    const std::string& m_bytes;
    std::size_t m_at = 0;
    bool m_ok = true;
};

std::string Pack(const Reading& reading)
{
    std::string out;
    // A negative exit code survives the trip: -1 widens to all one bits and narrows back to -1 in
    // Unpack.
    PutNumber(out, static_cast<std::uint64_t>(reading.treeExit));
    PutText(out, reading.treeOut);
    PutText(out, reading.treeErr);
    PutNumber(out, reading.listed);
    PutNumber(out, reading.tables.size());
    for (const TableReading& table : reading.tables) {
        PutText(out, table.name);
        PutNumber(out, static_cast<std::uint64_t>(table.rowsExit));
        PutText(out, table.rowsOut);
        PutText(out, table.rowsErr);
        PutNumber(out, table.backwardOpened ? 1 : 0);
        PutNumber(out, table.backward.size());
        for (const std::string& line : table.backward)
            PutText(out, line);
        PutNumber(out, table.jumps.size());
        for (const auto& [row, line] : table.jumps) {
            PutNumber(out, static_cast<std::uint64_t>(row));
            PutText(out, line);
        }
    }
    PutNumber(out, kResultComplete);
    return out;
}

bool Unpack(const std::string& bytes, Reading& reading)
{
    Unpacker in(bytes);
    reading.treeExit = static_cast<int>(in.Number());
    reading.treeOut = in.Text();
    reading.treeErr = in.Text();
    reading.listed = static_cast<std::size_t>(in.Number());
    const std::uint64_t tables = in.Number();
    // Checking ok() on each round stops a damaged count from looping on long after the bytes have
    // run out.
    for (std::uint64_t i = 0; in.ok() && i < tables; ++i) {
        TableReading table;
        table.name = in.Text();
        table.rowsExit = static_cast<int>(in.Number());
        table.rowsOut = in.Text();
        table.rowsErr = in.Text();
        table.backwardOpened = in.Number() != 0;
        const std::uint64_t lines = in.Number();
        for (std::uint64_t j = 0; in.ok() && j < lines; ++j)
            table.backward.push_back(in.Text());
        const std::uint64_t jumps = in.Number();
        for (std::uint64_t j = 0; in.ok() && j < jumps; ++j) {
            // Read in a statement of its own, because the order in which function arguments are
            // evaluated is unspecified and the row must be taken before its text.
            const int row = static_cast<int>(in.Number());
            table.jumps.emplace_back(row, in.Text());
        }
        reading.tables.push_back(std::move(table));
    }
    return in.Number() == kResultComplete && in.ok();
}

[[noreturn]] void RunChild(const std::string& path, const std::vector<std::string>& extraTables,
                           const std::u16string& password, const std::string& resultPath, const std::string& logPath)
{
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log >= 0) {
        // The duplicate does not inherit O_CLOEXEC. If the log cannot be opened, standard error
        // stays the one shared with the parent.
        dup2(log, STDERR_FILENO);
        close(log);
    }
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const std::string packed = Pack(ReadEverything(path, extraTables, password));
    CoUninitialize();
    WriteFileBytes(resultPath, packed);
    // _exit flushes no stdio buffers, so they are flushed here. It also skips the exit handlers
    // inherited from the parent, and control never returns into ReadInChild's copy of the parent's
    // stack.
    std::fflush(nullptr);
    _exit(0);
}

// This process's resident memory, in bytes; 0 when it cannot be read.
long long ResidentBytes()
{
    const std::string status = ReadFileBytes("/proc/self/status");
    const std::size_t at = status.find("VmRSS:");
    // Skips the six characters of the label. The kernel gives the figure in kB, so 2048 becomes
    // 2097152 bytes.
    return at == std::string::npos ? 0 : std::atoll(status.c_str() + at + 6) * 1024;
}

// The regular files on disk that the process holds open, by device and inode, with the name each
// open file goes by and its size.
struct OpenFile {
    dev_t device;
    ino_t inode;
    std::string name;
    long long bytes;
};

std::vector<OpenFile> OpenRegularFiles(pid_t pid)
{
    std::vector<OpenFile> files;
    const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(folder.c_str());
    if (!fds)
        return files;
    while (const dirent* entry = readdir(fds)) {
        const std::string fd = folder + "/" + entry->d_name;
        char target[4096];
        // readlink adds no terminator, so n bounds the name. The entries "." and ".." are not
        // links and fail here.
        const ssize_t n = readlink(fd.c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        struct stat info {};
        // stat follows the /proc link to the open file itself, so it works even after the name is
        // deleted. A descriptor closed since the listing fails and is left out.
        if (stat(fd.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            files.push_back({info.st_dev, info.st_ino, std::string(target, static_cast<std::size_t>(n)), info.st_size});
    }
    closedir(fds);
    return files;
}

// The size of the largest regular file on disk that the process holds open after it was deleted,
// among those it did not inherit: a test runner may hand its own log down to the test, and a second
// run in the same folder then deletes it.
long long LargestUnlinkedFile(pid_t pid, const std::vector<OpenFile>& inherited)
{
    constexpr char kDeleted[] = " (deleted)";
    constexpr std::size_t kSuffix = sizeof kDeleted - 1;
    long long largest = 0;
    for (const OpenFile& file : OpenRegularFiles(pid)) {
        const std::string& name = file.name;
        // Linux appends the suffix to the link text of a deleted file. Memory files carry it too
        // but take no disk space, hence the "/memfd:" prefix test.
        if (name.size() <= kSuffix || name.compare(name.size() - kSuffix, kSuffix, kDeleted) != 0 ||
            name.rfind("/memfd:", 0) == 0)
            continue;
        // Matched by device and inode because the name changes on deletion: the snapshot may hold
        // "/tmp/a" where the child now shows "/tmp/a (deleted)".
        const bool fromParent = std::any_of(inherited.begin(), inherited.end(), [&](const OpenFile& open) {
            return open.device == file.device && open.inode == file.inode;
        });
        if (!fromParent)
            largest = std::max(largest, file.bytes);
    }
    return largest;
}

} // namespace

ChildReading ReadInChild(const std::string& path, const std::vector<std::string>& extraTables, int limitSeconds,
                         const std::u16string& password, const std::function<void()>& alongside)
{
    ChildReading result;
    TempDir scratch;
    const std::string resultPath = scratch.File("reading");
    const std::string logPath = scratch.File("log");

    // Output still buffered at the fork would be copied into the child and written a second time
    // by its own flush.
    std::fflush(nullptr);
    const long long startBytes = ResidentBytes();
    const std::vector<OpenFile> inherited = OpenRegularFiles(getpid());
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0)
        RunChild(path, extraTables, password, resultPath, logPath);
    // Time spent here counts towards the limit, which is measured from before the fork, but
    // polling starts only once this returns.
    if (alongside)
        alongside();

    // Polls rather than blocks, so that a child that never ends can be killed at the limit.
    const auto deadline = start + std::chrono::seconds(limitSeconds);
    int status = 0;
    rusage usage{};
    for (;;) {
        // Sampled before wait4, since a reaped child has no /proc entry left. A file that lives
        // only between two samples can be missed.
        result.largestUnlinkedBytes = std::max(result.largestUnlinkedBytes, LargestUnlinkedFile(pid, inherited));
        // Returns 0 while the child runs. Its usage covers this child, not others the test program
        // has already waited for.
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid)
            break;
        if (done < 0 && errno != EINTR)
            return result;
        // Tested after wait4, so a child found to have ended is not reported as timed out even if
        // the limit has just passed.
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid, SIGKILL);
            // Reaps the killed child, so no zombie remains and the log is read after its last
            // write.
            waitpid(pid, &status, 0);
            result.end = ChildReading::End::TimedOut;
            result.log = ReadFileBytes(logPath);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // ru_maxrss is in kB on Linux. A peak of 300 MiB over a start of 100 MiB gives 200 MiB; a peak
    // below the start gives 0.
    result.peakGrowthBytes = std::max(0LL, static_cast<long long>(usage.ru_maxrss) * 1024 - startBytes);
    // A child ended by signal 11 gives 139.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.log = ReadFileBytes(logPath);
    // Exit code 0 alone is not enough: if the result is absent or incomplete, end keeps its
    // default of Failed and reading may be partly filled.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && Unpack(ReadFileBytes(resultPath), result.reading))
        result.end = ChildReading::End::Finished;
    return result;
}
