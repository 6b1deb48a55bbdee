#include "provider/Database.h"

Database::~Database()
{
    if (m_handle)
        m_engine.close_v2(m_handle);
}

Statement::Statement(const Database& db, const std::string& sql) : m_db(db)
{
    m_prepareResult = db.engine().prepare_v2(db.handle(), sql.c_str(), static_cast<int>(sql.size() + 1),
                                             &m_stmt, nullptr);
    if (m_prepareResult != SQLITE_OK && m_stmt) {
        db.engine().finalize(m_stmt);
        m_stmt = nullptr;
    }
}

Statement::~Statement()
{
    if (m_stmt)
        m_db.engine().finalize(m_stmt);
}

int Statement::Step()
{
    return m_stmt ? m_db.engine().step(m_stmt) : SQLITE_MISUSE;
}

void Statement::Reset()
{
    if (m_stmt)
        m_db.engine().reset(m_stmt);
}

std::string QuoteIdentifier(const std::string& name)
{
    std::string quoted;
    quoted.reserve(name.size() + 2);
    quoted.push_back('"');
    for (char c : name) {
        quoted.push_back(c);
        if (c == '"')
            quoted.push_back('"');
    }
    quoted.push_back('"');
    return quoted;
}
