/*
 * Registers slow_cost as an automatic extension of the SQLite library, so that connections opened
 * while a SlowCostFunction lives get the function, and supplies an SQL expression that is slow by
 * itself. The SQLite functions used here are looked up by name in the library at run time instead
 * of being linked.
 */
#include "SlowCost.h"

#include <dlfcn.h>
#include <sqlite3.h>

#include <thread>

#include "FixtureEngine.h"

namespace {

// An entry point of the engine library the provider loads.
template <typename Function>
Function* EngineEntry(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL), name));
}

void SlowCost(sqlite3_context* context, int, sqlite3_value** values)
{
    static auto* valueInt = EngineEntry<decltype(sqlite3_value_int)>("sqlite3_value_int");
    static auto* resultInt = EngineEntry<decltype(sqlite3_result_int)>("sqlite3_result_int");
    std::this_thread::sleep_for(kSlowCostCall);
    resultInt(context, valueInt(values[0]) * 4);
}

int AddSlowCost(sqlite3* db, char**, const void*)
{
    static auto* createFunction = EngineEntry<decltype(sqlite3_create_function_v2)>("sqlite3_create_function_v2");
    return createFunction(db, "slow_cost", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr, SlowCost,
                          nullptr, nullptr, nullptr);
}

void (*Entry())()
{
    // SQLite takes automatic extensions as void (*)() but calls them with the connection, an error
    // message slot and its API table, hence the cast.
    return reinterpret_cast<void (*)()>(AddSlowCost);
}

} // namespace

SlowCostFunction::SlowCostFunction() : m_engine(LoadFixtureEngine("libsqlite3.so.0"))
{
    m_added = m_engine.autoExtension && m_engine.autoExtension(Entry()) == 0;
}

SlowCostFunction::~SlowCostFunction()
{
    // Only a registration that succeeded is cancelled, by the same pointer that was registered,
    // since SQLite finds the entry by comparing pointers.
    if (m_added)
        m_engine.cancelAutoExtension(Entry());
}

std::string SlowStepExpression()
{
    return "instr(printf('%.*c', 8000000, 'a'), printf('%.*c', 4000000, 'a') || 'b')";
}
