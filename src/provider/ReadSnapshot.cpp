// RowLocator: the one read transaction of each call, and what is forgotten when the file changed.

#include "provider/RowLocator.h"

#include <atomic>
#include <chrono>

#include "provider/RowLocatorShared.h"

namespace {

// A stamp for what is known of a table from now on, unique in the process, so that a row's version
// tells rows of two locators apart as well as two versions of one row.
std::uint64_t NextEpoch()
{
    static std::atomic<std::uint64_t> last{0};
    return ++last;
}

} // namespace

// One read transaction around the work of one call, within the call's budget: every statement of the
// call sees the same data, and the lock goes when the call returns. The data version is checked at
// its start, after the statements have followed the database's connection. A call that follows one
// cut short by the budget without a pause fails at once.
class RowLocator::Snapshot {
public:
    explicit Snapshot(RowLocator& locator) : m_locator(locator), m_budget(*locator.m_db)
    {
        m_result = locator.FollowConnection();
        if (FAILED(m_result))
            return;
        const Database& db = *locator.m_db;
        if (locator.m_cut && std::chrono::steady_clock::now() - locator.m_lastCall < WorkBudget::PauseAfterCut()) {
            m_result = E_FAIL;
            return;
        }
        locator.m_cut = false;
        // Inside a transaction someone else began, that transaction already gives one view.
        if (db.engine().get_autocommit(db.handle()) != 0) {
            const int rc = locator.m_begin->Step();
            locator.m_begin->Reset();
            if (rc != SQLITE_DONE) {
                m_result = EngineFailure(rc);
                return;
            }
            m_began = true;
        }
        m_result = locator.CheckVersion();
    }

    ~Snapshot() { Finish(); }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    HRESULT result() const { return m_result; }

    // Ends the transaction; a failed commit is rolled back so that no lock stays. Neither is cut by
    // the budget, which may have run out by now.
    HRESULT Finish()
    {
        if (m_finished)
            return m_finishResult;
        m_finished = true;
        m_locator.m_cut = m_locator.m_cut || m_budget.ranOut();
        m_locator.m_lastCall = std::chrono::steady_clock::now();
        // A statement left mid-step keeps the read transaction open after the commit below.
        if (!m_locator.m_keepPlace || m_locator.m_cut)
            m_locator.DropPlace();
        if (!m_began)
            return S_OK;
        m_budget.Lift();
        const int rc = m_locator.m_commit->Step();
        m_locator.m_commit->Reset();
        if (rc == SQLITE_DONE)
            return S_OK;
        m_locator.m_rollback->Step();
        m_locator.m_rollback->Reset();
        m_finishResult = EngineFailure(rc);
        return m_finishResult;
    }

private:
    RowLocator& m_locator;
    WorkBudget m_budget;
    bool m_began = false;
    bool m_finished = false;
    HRESULT m_result = S_OK;
    HRESULT m_finishResult = S_OK;
};

HRESULT RowLocator::ReadInSnapshot(const std::function<HRESULT()>& work)
{
    // One budget for the call, however often the file makes it read again.
    WorkBudget budget(*m_db);
    return m_db->Read([&] {
        Snapshot snapshot(*this);
        HRESULT hr = snapshot.result();
        if (SUCCEEDED(hr))
            hr = work();
        const HRESULT finished = snapshot.Finish();
        return FAILED(hr) ? hr : finished;
    });
}

HRESULT RowLocator::CheckVersion()
{
    ResetGuard reset(*m_versionQuery);
    const int rc = m_versionQuery->Step();
    if (rc != SQLITE_ROW)
        return EngineFailure(rc);
    const std::int64_t version = m_db->engine().column_int64(m_versionQuery->get(), 0);
    // The data version of a connection that takes no locks moves with every read transaction it makes;
    // a change of its file is seen by Database::Read instead, which replaces the connection
    // (FollowConnection).
    if (!m_haveVersion || (version != m_version && !m_db->guarded()))
        ForgetTable();
    m_version = version;
    m_haveVersion = true;
    return S_OK;
}

void RowLocator::ForgetTable()
{
    // Whatever call notices the change (a count, a long value), reading on goes on from the last row.
    KeepResumeKey();
    m_countKnown = false;
    m_density = Density::Unknown;
    ForgetKeys();
    m_keysTooLong = false;
    m_batchCount = 0;
    // A place kept mid-step stays: its statement still reads the version it began on. (Only a new
    // connection ends it, in FollowConnection.)
    m_epoch = NextEpoch();
}
