// Another program inserts, updates and deletes rows and commits while Quillory pages through the same
// tables, in rollback-journal and in WAL mode, either keeping the file open or opening it for each
// transaction and closing it after (in WAL mode the reader then mostly finds the file as its last
// writer left it, without a log, and reads it taking no locks). The writer must never be refused a
// lock because of the reader, and the reader must show each row whole (every cell from one version
// of one row) or not at all (empty cells), never cells of two rows.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kernel/WideString.h"
#include "quillory-dump/TreeDump.h"
#include "GridPage.h"
#include "TempDir.h"
#include "WriterProcess.h"
#include "writer/ChangingRows.h"

namespace {

constexpr int kItems = 400;
constexpr int kCellChars = kCellTextCapacity - 1;
constexpr std::size_t kSlotChars = 1024; // a TEXT column's slot: longer values arrive cut

struct ModeCase {
    const char* name;
    const char* journalMode; // as the writer sets it
    bool closing;            // the writer closes the file after every transaction
};

// Test names show the case's name rather than its bytes.
void PrintTo(const ModeCase& c, std::ostream* out)
{
    *out << c.name;
}

const ModeCase kModes[] = {{"RollbackJournal", "delete", false},
                           {"Wal", "wal", false},
                           {"RollbackJournalClosedAfterEachWrite", "delete", true},
                           {"WalClosedAfterEachWrite", "wal", true}};

// What the reader saw.
struct Seen {
    long long wholeRows = 0;         // rows whose every cell belongs to one version of one row
    long long emptyRows = 0;         // rows drawn empty (not read)
    int refusedOpens = 0;            // table pages that could not open the table, and so showed no rows
    int refusedTrees = 0;            // tree reads that could not read the table list, and so showed the root alone
    std::vector<std::string> faults; // rows that were neither, described
};

std::u16string Cut(const std::string& text, std::size_t chars)
{
    return Utf8ToUtf16(text.substr(0, chars));
}

bool ParseNumber(const std::u16string& cell, std::int64_t& value)
{
    const std::string text = Utf16ToUtf8(cell);
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return *end == '\0';
}

// The texts one version of one row shows, column by column, for the columns a table has; empty
// when the serial and version cells do not even read as numbers.
std::vector<std::u16string> Expected(const std::string& table, const std::vector<std::u16string>& cells)
{
    std::int64_t serial = 0, ver = 0;
    if (table == "pairs") {
        // a, b, serial, ver, payload
        std::int64_t b = 0;
        if (cells.size() != 5 || !ParseNumber(cells[1], b) || !ParseNumber(cells[2], serial) ||
            !ParseNumber(cells[3], ver))
            return {};
        return {Utf8ToUtf16(changing_rows::PairGroup(b)), cells[1], cells[2], cells[3],
                Cut(changing_rows::Payload(serial, ver), kCellChars)};
    }
    // items: k, serial, ver, label, amount, note; odd_items: the same without the note.
    const std::size_t width = table == "items" ? 6 : 5;
    std::int64_t key = 0;
    if (cells.size() != width || !ParseNumber(cells[0], key) || !ParseNumber(cells[1], serial) ||
        !ParseNumber(cells[2], ver))
        return {};
    std::vector<std::u16string> expected = {cells[0], cells[1], cells[2],
                                            Utf8ToUtf16(changing_rows::Label(serial, ver)),
                                            Utf8ToUtf16(std::to_string(changing_rows::Amount(serial, ver)))};
    if (table == "items")
        expected.push_back(Cut(changing_rows::Note(serial, ver).substr(0, kSlotChars), kCellChars));
    if (table == "odd_items" && serial % 2 == 0)
        return {};
    return expected;
}

void CheckRow(const std::string& table, int row, const std::vector<std::u16string>& cells, Seen& seen)
{
    bool empty = true;
    for (const std::u16string& cell : cells)
        empty = empty && cell.empty();
    if (empty) {
        ++seen.emptyRows;
        return;
    }
    if (Expected(table, cells) == cells) {
        ++seen.wholeRows;
        return;
    }
    std::string shown;
    for (const std::u16string& cell : cells)
        shown += " [" + Utf16ToUtf8(cell).substr(0, 40) + "]";
    seen.faults.push_back(table + " row " + std::to_string(row) + ":" + shown);
}

// A small deterministic generator for the places the reader jumps to.
class Jumps {
public:
    explicit Jumps(unsigned seed) : m_state(seed) {}
    int Below(int n)
    {
        m_state = m_state * 1103515245u + 12345u;
        return n <= 0 ? 0 : static_cast<int>((m_state >> 8) % static_cast<unsigned>(n));
    }

private:
    unsigned m_state;
};

// Reads the table as a user pages through it: screen after screen to the end, screen by screen
// back to the start (every step back a restart), one row at a time down a stretch, then jumps.
// afterHint runs after every hint, once the hinted rows have been drawn.
void PageThrough(IOpenRowset** session, const std::string& table, Jumps& jumps, Seen& seen,
                 const std::function<void()>& afterHint)
{
    GridPage page(session, Utf8ToUtf16(table));
    if (!page.opened()) {
        ++seen.refusedOpens;
        afterHint();
        return;
    }
    const int rows = page.rows();
    const int screen = kScreenRows;
    auto show = [&](int from) {
        const int to = std::min(from + screen, rows) - 1;
        page.Hint(from, to);
        for (int row = from; row <= to; ++row)
            CheckRow(table, row, page.Cells(row), seen);
        afterHint();
    };
    for (int from = 0; from < rows; from += screen)
        show(from);
    for (int from = (rows - 1) / screen * screen; from >= 0; from -= screen)
        show(from);
    for (int from = 100; from < 140 && from < rows; ++from)
        show(from);
    for (int i = 0; i < 20; ++i)
        show(jumps.Below(rows));
}

const char* const kTables[] = {"items", "pairs", "odd_items"};

// The tree as the Open command fills it, read again while it shows the root alone. In rollback-journal
// mode a writer that commits with hardly a pause can hold the file for longer than the reader waits for
// its lock (the engine's locks queue no one), and the table list then cannot be read; the user sees the
// root alone and opens the file again. Each such read counts as refused.
std::string ReadTree(const std::string& path, IOpenRowset** session, Seen& seen)
{
    constexpr int kAttempts = 10;
    const std::string rootAlone = path + "\n";
    std::string tree;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        tree.clear();
        DumpTree(Utf8ToUtf16(path), session, tree);
        if (tree != rootAlone)
            break;
        ++seen.refusedTrees;
    }
    return tree;
}

class ConcurrentWriters : public testing::TestWithParam<ModeCase> {
protected:
    void TearDown() override
    {
        if (writer) {
            EXPECT_TRUE(writer->Quit()) << "the writer did not close cleanly";
        }
    }

    // Starts the writer on a fresh database and opens it as the Open command does.
    void Start(unsigned seed)
    {
        path = dir.File("shared.db");
        writer = std::make_unique<WriterProcess>(GetParam().journalMode, path, seed, kItems, GetParam().closing);
        ASSERT_TRUE(writer->ready());
        ASSERT_TRUE(OpenDatabase(connection, path));
    }

    void Report(const char* phase, int commitsDuringBrowsing, const Seen& seen)
    {
        std::printf("[ figures  ] %s %s: %d writer commits during browsing, %d busy, %d failed; "
                    "%lld rows whole, %lld drawn empty, %zu mixed, %d table opens refused, %d tree reads refused\n",
                    GetParam().name, phase, commitsDuringBrowsing, writer->busy(), writer->errors(), seen.wholeRows,
                    seen.emptyRows, seen.faults.size(), seen.refusedOpens, seen.refusedTrees);
    }

    void ExpectNoFaults(const Seen& seen)
    {
        EXPECT_EQ(writer->busy(), 0) << "the writer was refused a lock";
        EXPECT_EQ(writer->errors(), 0);
        EXPECT_GT(seen.wholeRows, 0);
        EXPECT_TRUE(seen.faults.empty()) << seen.faults.size() << " rows mixed, the first: " << seen.faults.front();
    }

    TempDir dir;
    std::string path;
    std::unique_ptr<WriterProcess> writer;
    CDbConnection connection; // still open when TearDown tells the writer to quit
};

TEST_P(ConcurrentWriters, CommitsBetweenAnyTwoReadsNeverMixRows)
{
    // A commit after every screen read: whatever the reader remembers of the table (its count, its
    // place, rows read ahead, keys) is out of date at the next screen.
    ASSERT_NO_FATAL_FAILURE(Start(7));
    Seen seen;
    Jumps jumps(11);
    const auto commit = [&] { EXPECT_EQ(writer->CommitOnce(), '+'); };
    for (const char* table : kTables) {
        ASSERT_NO_FATAL_FAILURE(PageThrough(connection.GetSession(), table, jumps, seen, commit));
        commit();
    }
    // The writer waits meanwhile, so the tree reads at the first attempt.
    std::string tree;
    DumpTree(Utf8ToUtf16(path), connection.GetSession(), tree);
    EXPECT_NE(tree.find("\n  items\n"), std::string::npos) << tree.substr(0, 400);
    Report("commit after every screen", writer->commits(), seen);
    ExpectNoFaults(seen);
}

TEST_P(ConcurrentWriters, WriterCommittingThroughoutBrowsingIsNeverRefused)
{
    // The writer commits one transaction after another, a millisecond apart, while the reader pages
    // through every table and the tree.
    ASSERT_NO_FATAL_FAILURE(Start(23));
    Seen seen;
    Jumps jumps(5);
    ASSERT_TRUE(writer->StartFree());
    const auto drain = [&] { writer->Drain(); };
    for (const char* table : kTables)
        ASSERT_NO_FATAL_FAILURE(PageThrough(connection.GetSession(), table, jumps, seen, drain));
    const std::string tree = ReadTree(path, connection.GetSession(), seen);
    EXPECT_NE(tree.find("\n  items\n"), std::string::npos) << tree.substr(0, 400);
    // However fast this machine reads, browsing goes on until the writer has committed a good number
    // of times meanwhile.
    constexpr int kEnoughCommits = 50;
    for (int i = 0; i < 1000 && writer->commits() + writer->busy() + writer->errors() < kEnoughCommits; ++i)
        ASSERT_NO_FATAL_FAILURE(PageThrough(connection.GetSession(), kTables[i % 3], jumps, seen, drain));
    ASSERT_TRUE(writer->StopFree());
    Report("writer committing throughout", writer->commits(), seen);
    EXPECT_GE(writer->commits(), kEnoughCommits);
    ExpectNoFaults(seen);
}

TEST_P(ConcurrentWriters, WriterDyingInTheMiddleOfATransactionShowsNothingItWrote)
{
    // Its changed pages are in the file (rollback journal: the journal beside it is hot) or in the
    // log without a commit (WAL). The reader must neither show them nor repair the file.
    ASSERT_NO_FATAL_FAILURE(Start(31));
    Seen seen;
    Jumps jumps(17);
    const auto nothing = [] {};
    ASSERT_NO_FATAL_FAILURE(PageThrough(connection.GetSession(), "items", jumps, seen, nothing));
    ASSERT_EQ(writer->DieMidTransaction(), 'X');
    EXPECT_TRUE(writer->Quit());
    if (std::string(GetParam().journalMode) == "delete") {
        ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
    }
    const auto left = SnapshotFolder(dir.path());
    const long long wholeBefore = seen.wholeRows;
    for (const char* table : kTables)
        ASSERT_NO_FATAL_FAILURE(PageThrough(connection.GetSession(), table, jumps, seen, nothing));
    std::string tree;
    DumpTree(Utf8ToUtf16(path), connection.GetSession(), tree);
    EXPECT_EQ(SnapshotFolder(dir.path()), left);
    std::printf("[ figures  ] %s writer died mid-transaction: %lld rows whole after it, %lld drawn empty, %zu mixed or "
                "torn, %d table opens refused\n",
                GetParam().name, seen.wholeRows - wholeBefore, seen.emptyRows, seen.faults.size(), seen.refusedOpens);
    EXPECT_TRUE(seen.faults.empty()) << seen.faults.size() << " rows mixed or torn, the first: " << seen.faults.front();
}

INSTANTIATE_TEST_SUITE_P(Modes, ConcurrentWriters, testing::ValuesIn(kModes),
                         [](const testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

} // namespace
