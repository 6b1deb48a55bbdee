/*
 * Fills the owning structs by hand with task-memory arrays and checks who holds the memory after
 * Free and after Detach. Each allocation is released into a raw pointer, so from then on the
 * struct under test is its only owner. The Detach tests receive into a second object of the same
 * type, which takes over the clean-up, so no test frees an array itself.
 */
#include <gtest/gtest.h>

#include "platform/com/Com.h"
#include "platform/com/TaskMem.h"
#include "platform/com/Variant.h"
#include "platform/oledb/OwnedResults.h"

namespace {

// A definition as a provider leaves it when memory ran out halfway: a column whose property array
// was never made, a column without sets, a constraint whose lists were never made. Under the
// sanitizers a leak or a bad free fails the test.
void FillHalfBuilt(OwnedTableDefinition& definition)
{
    definition.strings = AllocTaskMemArray<OLECHAR>(8).release();
    definition.columnCount = 2;
    definition.columns = AllocTaskMemArray<DBCOLUMNDESC>(2).release();
    definition.columns[0].cPropertySets = 2;
    definition.columns[0].rgPropertySets = AllocTaskMemArray<DBPROPSET>(2).release();
    DBPROPSET& set = definition.columns[0].rgPropertySets[0];
    set.cProperties = 1;
    set.rgProperties = AllocTaskMemArray<DBPROP>(1).release();
    set.rgProperties[0].vValue.vt = VT_BSTR;
    // The deepest allocation: a string in a value, in a property, in a set, in a column. Each
    // level holds the only pointer to the next, so freeing has to work from the inside out;
    // freeing the columns first would lose the rest.
    set.rgProperties[0].vValue.bstrVal = SysAllocString(u"owned by the value");
    definition.setCount = 1;
    definition.sets = AllocTaskMemArray<DBPROPSET>(1).release();
    definition.constraintCount = 1;
    definition.constraints = AllocTaskMemArray<DBCONSTRAINTDESC>(1).release();
    definition.constraints[0].pConstraintID = AllocTaskMemArray<DBID>(1).release();
}

TEST(OwnedTableDefinition, FreesWhatIsThereAndIsEmptyAfterwards)
{
    OwnedTableDefinition definition;
    FillHalfBuilt(definition);
    definition.Free();
    EXPECT_EQ(definition.columnCount, 0u);
    EXPECT_EQ(definition.columns, nullptr);
    EXPECT_EQ(definition.setCount, 0u);
    EXPECT_EQ(definition.sets, nullptr);
    EXPECT_EQ(definition.constraintCount, 0u);
    EXPECT_EQ(definition.constraints, nullptr);
    EXPECT_EQ(definition.strings, nullptr);
    // A second call on the emptied definition must find nothing left to free.
    definition.Free();
}

TEST(OwnedTableDefinition, DetachHandsOutTheWantedPartsAndFreesTheOthers)
{
    struct Case {
        const char* name;
        bool columns, sets, constraints;
    };
    const Case cases[] = {
        {"everything", true, true, true},
        {"columns only", true, false, false},
        {"constraints only", false, false, true},
        {"names only", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared outside the inner block, so the checks at the end read arrays that have
        // outlived the definition they came from.
        OwnedTableDefinition given;
        {
            OwnedTableDefinition definition;
            FillHalfBuilt(definition);
            // A null pair marks a part the caller does not want. For "columns only", given
            // receives the count 2 and the array, while its set and constraint counts stay 0. The
            // definition has to let go of the unwanted parts too.
            definition.Detach(c.columns ? &given.columnCount : nullptr, c.columns ? &given.columns : nullptr,
                              c.sets ? &given.setCount : nullptr, c.sets ? &given.sets : nullptr,
                              c.constraints ? &given.constraintCount : nullptr,
                              c.constraints ? &given.constraints : nullptr, &given.strings);
            EXPECT_EQ(definition.columns, nullptr);
            EXPECT_EQ(definition.sets, nullptr);
            EXPECT_EQ(definition.constraints, nullptr);
            EXPECT_EQ(definition.strings, nullptr);
        }
        EXPECT_EQ(given.columnCount, c.columns ? 2u : 0u);
        EXPECT_EQ(given.columns != nullptr, c.columns);
        EXPECT_EQ(given.setCount, c.sets ? 1u : 0u);
        EXPECT_EQ(given.constraints != nullptr, c.constraints);
        EXPECT_NE(given.strings, nullptr);
    }
}

TEST(OwnedColumnInfo, DetachHandsOutBothArrays)
{
    OwnedColumnInfo info;
    info.count = 3;
    info.columns = AllocTaskMemArray<DBCOLUMNINFO>(3).release();
    info.names = AllocTaskMemArray<OLECHAR>(4).release();
    // Kept from before the call, because Detach clears info.columns; the comparison below shows
    // that the same array is handed over, not a copy.
    DBCOLUMNINFO* const columns = info.columns;
    OwnedColumnInfo given;
    info.Detach(&given.count, &given.columns, &given.names);
    EXPECT_EQ(given.count, 3u);
    EXPECT_EQ(given.columns, columns);
    EXPECT_NE(given.names, nullptr);
    EXPECT_EQ(info.count, 0u);
    EXPECT_EQ(info.columns, nullptr);
    EXPECT_EQ(info.names, nullptr);
}

} // namespace
