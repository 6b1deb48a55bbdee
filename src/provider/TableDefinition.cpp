#include "provider/TableDefinition.h"

#include <algorithm>
#include <optional>

#include "platform/com/TaskMem.h"
#include "platform/kernel/WideString.h"
#include "platform/oledb/OwnedResults.h"
#include "provider/CreateTableText.h"
#include "provider/ObjectName.h"
#include "provider/TableShape.h"

namespace {

// Seed and increment are reported for an identity column only; other columns get 0 for both.
constexpr LONG kIdentitySeed = 1;
constexpr LONG kIdentityIncrement = 1;
constexpr ULONG kColumnProperties = 6;

DBUPDELRULE RuleFromText(const std::string& action)
{
    // The text is compared exactly, in upper case, and whatever matches none of these counts as no
    // action.
    if (action == "CASCADE")
        return DBUPDELRULE_CASCADE;
    if (action == "SET NULL")
        return DBUPDELRULE_SETNULL;
    if (action == "SET DEFAULT")
        return DBUPDELRULE_SETDEFAULT;
    // NO ACTION and RESTRICT: the change is refused.
    return DBUPDELRULE_NOACTION;
}

// The primary-key columns of a table in key order; empty when it has none or does not exist.
HRESULT ReadKeyColumns(const Database& db, const std::string& table, std::vector<std::string>* columns)
{
    TableShape shape;
    const HRESULT hr = ReadTableShape(db, table, &shape);
    // A foreign key may name a table that does not exist. Treating that as an empty key lets the
    // definition of the referring table still load.
    if (hr == DB_E_NOTABLE)
        return S_OK;
    if (FAILED(hr))
        return hr;
    for (const IndexShape::KeyColumn& column : shape.key)
        columns->push_back(column.name);
    return S_OK;
}

HRESULT ReadForeignKeys(const Database& db, const std::string& table, const CreateTableText& text,
                        TableDefinition* definition)
{
    // Rows of id, seq, table, from, to, on_update, on_delete, match. The engine numbers foreign keys
    // last declared first; descending ids give declaration order.
    Statement list(db, PragmaOn("foreign_key_list", table));
    if (!list.ok())
        return EngineFailure(list.prepareResult());
    struct Pair {
        std::string from;
        std::optional<std::string> to; // empty when REFERENCES names no columns
    };
    struct ForeignKey {
        std::int64_t id;
        TableDefinition::Constraint constraint;
        std::vector<Pair> pairs;
    };
    std::vector<ForeignKey> keys;
    int rc;
    struct Row {
        std::int64_t id;
        std::int64_t seq;
        std::string table, from, onUpdate, onDelete;
        std::optional<std::string> to;
    };
    // All rows are collected before any is used: they need sorting, and looking up a target's key
    // later runs reads of its own.
    std::vector<Row> rowsRead;
    while ((rc = list.Step()) == SQLITE_ROW) {
        Row row{list.ColumnInt(0),  list.ColumnInt(1),  list.ColumnText(2), list.ColumnText(3),
                list.ColumnText(5), list.ColumnText(6), std::nullopt};
        // A null in the "to" column means that the clause names no columns, which must stay
        // distinct from an empty name.
        if (!list.ColumnIsNull(4))
            row.to = list.ColumnText(4);
        rowsRead.push_back(std::move(row));
    }
    list.Reset();
    // rc still holds what ended the loop, so a step that failed midway is reported instead of
    // passing for a shorter list.
    if (rc != SQLITE_DONE)
        return EngineFailure(rc);
    // Keys go by descending id and the columns within a key by ascending seq: (0,0), (1,1), (1,0)
    // become (1,0), (1,1), (0,0).
    std::stable_sort(rowsRead.begin(), rowsRead.end(),
                     [](const Row& a, const Row& b) { return a.id != b.id ? a.id > b.id : a.seq < b.seq; });
    for (Row& row : rowsRead) {
        // After the sort the rows of one key are neighbours, so comparing with the last key is
        // enough to see where a new one starts. The table and rules are taken from a key's first
        // row; later rows add only a column pair.
        if (keys.empty() || keys.back().id != row.id) {
            ForeignKey key;
            key.id = row.id;
            key.constraint.type = DBCONSTRAINTTYPE_FOREIGNKEY;
            key.constraint.referencedTable = std::move(row.table);
            key.constraint.updateRule = RuleFromText(row.onUpdate);
            key.constraint.deleteRule = RuleFromText(row.onDelete);
            keys.push_back(std::move(key));
        }
        keys.back().pairs.push_back({std::move(row.from), std::move(row.to)});
    }

    // The text's names are used only when the text and the engine agree on how many keys there are.
    const bool namesFit = text.foreignKeyNames.size() == keys.size();
    // Keys are now in declaration order, which lets position n stand for the same key here and in
    // the names from the text.
    for (std::size_t n = 0; n < keys.size(); ++n) {
        ForeignKey& key = keys[n];
        std::vector<std::string> targetKey;
        // The target's key is read only when some pair lacks a column, so a key that names its
        // columns costs no further lookup.
        const bool implicit = std::any_of(key.pairs.begin(), key.pairs.end(), [](const Pair& p) { return !p.to; });
        if (implicit) {
            // A REFERENCES clause without columns means the target's primary key. A target that is
            // missing or has no key leaves the match column empty.
            const HRESULT hr = ReadKeyColumns(db, key.constraint.referencedTable, &targetKey);
            if (FAILED(hr))
                return hr;
        }
        // Pairs match the target's key by position. If two columns refer to a table with a
        // one-column key, the second gets an empty name, which keeps both lists equally long.
        for (std::size_t j = 0; j < key.pairs.size(); ++j) {
            key.constraint.columns.push_back(key.pairs[j].from);
            if (key.pairs[j].to)
                key.constraint.referencedColumns.push_back(*key.pairs[j].to);
            else
                key.constraint.referencedColumns.push_back(j < targetKey.size() ? targetKey[j] : std::string());
        }
        // A generated name uses the position among all foreign keys, named ones included: an
        // unnamed second key of orders is FK_orders_2.
        if (namesFit && text.foreignKeyNames[n])
            key.constraint.name = *text.foreignKeyNames[n];
        else
            key.constraint.name = "FK_" + table + "_" + std::to_string(n + 1);
        definition->constraints.push_back(std::move(key.constraint));
    }
    return S_OK;
}

// count zeroed elements from the task allocator; null for none, as the definition hands out no
// empty arrays, and when out of memory.
template <typename T>
T* AllocateArray(std::size_t count)
{
    return count == 0 ? nullptr : AllocTaskMemArray<T>(count).release();
}

// Copies UTF-16 names one after another into the single string buffer.
class StringBuffer {
public:
    // texts: every name, in the order Next() hands them out; buffer has room for all of them.
    StringBuffer(OLECHAR* buffer, const std::vector<std::u16string>& texts) : m_next(buffer), m_texts(texts) {}
    // Copies the next name into the buffer and returns where it starts.
    LPOLESTR Next()
    {
        // There is no bounds check: the calls must not outnumber the texts, and the buffer must
        // hold each text and its zero.
        const std::u16string& text = m_texts[m_index++];
        LPOLESTR start = m_next;
        std::copy(text.begin(), text.end(), m_next);
        m_next += text.size();
        *m_next++ = 0;
        return start;
    }

private:
    OLECHAR* m_next;
    // Held by reference, so the vector must outlive this object and stay unchanged while names are
    // handed out.
    const std::vector<std::u16string>& m_texts;
    std::size_t m_index = 0;
};

DBID NameId(LPOLESTR name)
{
    // The id borrows the pointer; it stays valid only as long as the string buffer does.
    DBID id{};
    id.eKind = DBKIND_NAME;
    id.uName.pwszName = name;
    return id;
}

// Makes prop a required property of the whole table with an empty value of the given type, and
// returns the value for the caller to set.
VARIANT& RequiredProperty(DBPROP& prop, DBPROPID id, VARTYPE type)
{
    prop.dwPropertyID = id;
    prop.dwOptions = DBPROPOPTIONS_REQUIRED;
    prop.dwStatus = DBPROPSTATUS_OK;
    prop.colid = DB_NULLID;
    VariantInit(&prop.vValue);
    prop.vValue.vt = type;
    return prop.vValue;
}

VARIANT_BOOL BoolValue(bool value)
{
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Every name of the parts wanted, in the order they are packed: each column's name and declared type,
// then each constraint's name, columns, target and match columns. They are all converted before any
// task memory is handed out, so that nothing can fail (or throw) once it is.
std::vector<std::u16string> NamesToPack(const TableDefinition& definition, bool columns, bool constraints)
{
    std::vector<std::u16string> texts;
    if (columns) {
        for (const auto& column : definition.columns) {
            texts.push_back(NameToUtf16(column.name));
            texts.push_back(Utf8ToUtf16(column.declaredType));
        }
    }
    if (constraints) {
        for (const auto& constraint : definition.constraints) {
            texts.push_back(NameToUtf16(constraint.name));
            for (const auto& column : constraint.columns)
                texts.push_back(NameToUtf16(column));
            texts.push_back(NameToUtf16(constraint.referencedTable));
            for (const auto& column : constraint.referencedColumns)
                texts.push_back(NameToUtf16(column));
        }
    }
    return texts;
}

// The column with its one DBPROPSET_COLUMN set; false when out of memory.
bool PackColumn(const TableDefinition::Column& source, StringBuffer& names, DBCOLUMNDESC& column)
{
    column.dbcid = NameId(names.Next());
    LPOLESTR typeName = names.Next();
    column.pwszTypeName = source.declaredType.empty() ? nullptr : typeName;
    column.wType = source.type.type;
    column.ulColumnSize = source.type.size;
    column.bPrecision = source.type.precision;
    column.bScale = source.type.scale;
    column.rgPropertySets = AllocateArray<DBPROPSET>(1);
    if (!column.rgPropertySets)
        return false;
    column.cPropertySets = 1;
    DBPROPSET& set = column.rgPropertySets[0];
    set.guidPropertySet = DBPROPSET_COLUMN;
    set.rgProperties = AllocateArray<DBPROP>(kColumnProperties);
    if (!set.rgProperties)
        return false;
    set.cProperties = kColumnProperties;
    DBPROP* props = set.rgProperties;
    RequiredProperty(props[0], DBPROP_COL_NULLABLE, VT_BOOL).boolVal = BoolValue(source.nullable);
    RequiredProperty(props[1], DBPROP_COL_FIXEDLENGTH, VT_BOOL).boolVal = BoolValue(source.type.fixedLength);
    RequiredProperty(props[2], DBPROP_COL_ISLONG, VT_BOOL).boolVal = BoolValue(source.type.isLong);
    RequiredProperty(props[3], DBPROP_COL_AUTOINCREMENT, VT_BOOL).boolVal = BoolValue(source.identity);
    RequiredProperty(props[4], DBPROP_COL_SEED, VT_I4).lVal = source.identity ? kIdentitySeed : 0;
    RequiredProperty(props[5], DBPROP_COL_INCREMENT, VT_I4).lVal = source.identity ? kIdentityIncrement : 0;
    return true;
}

// The constraint with its id lists; a target and match columns only for a foreign key. False when out
// of memory.
bool PackConstraint(const TableDefinition::Constraint& source, StringBuffer& names, DBCONSTRAINTDESC& constraint)
{
    constraint.ConstraintType = source.type;
    constraint.UpdateRule = source.updateRule;
    constraint.DeleteRule = source.deleteRule;
    constraint.MatchType = DBMATCHTYPE_NONE;
    constraint.Deferrability = DBDEFERRABILITY_NOTDEFERRABLE;
    constraint.pConstraintID = AllocateArray<DBID>(1);
    constraint.rgColumnList = AllocateArray<DBID>(source.columns.size());
    const bool foreign = source.type == DBCONSTRAINTTYPE_FOREIGNKEY;
    if (foreign) {
        constraint.pReferencedTableID = AllocateArray<DBID>(1);
        constraint.rgForeignKeyColumnList = AllocateArray<DBID>(source.referencedColumns.size());
    }
    if (!constraint.pConstraintID || (!source.columns.empty() && !constraint.rgColumnList) ||
        (foreign &&
         (!constraint.pReferencedTableID || (!source.referencedColumns.empty() && !constraint.rgForeignKeyColumnList))))
        return false;
    *constraint.pConstraintID = NameId(names.Next());
    constraint.cColumns = source.columns.size();
    for (std::size_t j = 0; j < source.columns.size(); ++j)
        constraint.rgColumnList[j] = NameId(names.Next());
    // The buffer was sized for these names whether or not the constraint is a foreign key.
    LPOLESTR target = names.Next();
    if (foreign) {
        *constraint.pReferencedTableID = NameId(target);
        constraint.cForeignKeyColumns = source.referencedColumns.size();
    }
    for (std::size_t j = 0; j < source.referencedColumns.size(); ++j) {
        LPOLESTR match = names.Next();
        if (foreign)
            constraint.rgForeignKeyColumnList[j] = NameId(match);
    }
    return true;
}

// Packs the parts wanted into packed, which the caller frees on failure: every name into one buffer,
// each followed by its zero, then the columns, then the constraints.
HRESULT Pack(const TableDefinition& definition, bool wantColumns, bool wantConstraints, OwnedTableDefinition& packed)
{
    const std::vector<std::u16string> texts = NamesToPack(definition, wantColumns, wantConstraints);
    std::size_t characters = 0;
    for (const auto& text : texts)
        characters += text.size() + 1;
    packed.strings = AllocateArray<OLECHAR>(characters == 0 ? 1 : characters);
    if (!packed.strings)
        return E_OUTOFMEMORY;
    StringBuffer names(packed.strings, texts);

    const std::size_t columnCount = wantColumns ? definition.columns.size() : 0;
    packed.columns = AllocateArray<DBCOLUMNDESC>(columnCount);
    if (columnCount > 0 && !packed.columns)
        return E_OUTOFMEMORY;
    packed.columnCount = columnCount;
    for (std::size_t i = 0; i < columnCount; ++i)
        if (!PackColumn(definition.columns[i], names, packed.columns[i]))
            return E_OUTOFMEMORY;

    const std::size_t constraintCount = wantConstraints ? definition.constraints.size() : 0;
    packed.constraints = AllocateArray<DBCONSTRAINTDESC>(constraintCount);
    if (constraintCount > 0 && !packed.constraints)
        return E_OUTOFMEMORY;
    packed.constraintCount = static_cast<ULONG>(constraintCount);
    for (std::size_t i = 0; i < constraintCount; ++i)
        if (!PackConstraint(definition.constraints[i], names, packed.constraints[i]))
            return E_OUTOFMEMORY;
    return S_OK;
}

} // namespace

HRESULT LoadTableDefinition(const Database& db, std::u16string_view table, TableDefinition* definition)
{
    *definition = TableDefinition();
    std::string stored;
    // A name that is empty, holds a zero character or cannot be converted to its stored form is
    // reported as no such table before the engine is asked.
    if (table.empty() || table.find(u'\0') != std::u16string_view::npos || !NameToStored(table, &stored))
        return DB_E_NOTABLE;
    TableShape shape;
    HRESULT hr = ReadTableShape(db, stored, &shape);
    if (FAILED(hr))
        return hr;
    for (std::size_t i = 0; i < shape.columns.size(); ++i) {
        const ColumnShape& source = shape.columns[i];
        TableDefinition::Column column;
        column.name = source.name;
        column.declaredType = source.declaredType;
        column.type = MapDeclaredType(column.declaredType);
        column.nullable = !source.notNull;
        // rowidAlias is a column index, so at most one column is marked as identity.
        column.identity = i == shape.rowidAlias;
        definition->columns.push_back(std::move(column));
    }
    // Without rows of its own the object is described by its columns alone, and neither keys nor
    // the SQL text are looked at.
    if (!shape.HasRows())
        return S_OK;
    const CreateTableText text = ParseCreateTable(shape.sql);
    // The primary key is added before the foreign keys, so when there is one it is the first
    // constraint. Without a name in the text, a table t gets PK_t.
    if (!shape.key.empty()) {
        TableDefinition::Constraint key;
        key.type = DBCONSTRAINTTYPE_PRIMARYKEY;
        key.name = text.primaryKeyName ? *text.primaryKeyName : "PK_" + shape.name;
        for (const IndexShape::KeyColumn& column : shape.key)
            key.columns.push_back(column.name);
        definition->constraints.push_back(std::move(key));
    }
    return ReadForeignKeys(db, shape.name, text, definition);
}

HRESULT PackTableDefinition(const TableDefinition& definition, DBORDINAL* pcColumnDescs, DBCOLUMNDESC* prgColumnDescs[],
                            ULONG* pcPropertySets, DBPROPSET* prgPropertySets[], ULONG* pcConstraintDescs,
                            DBCONSTRAINTDESC* prgConstraintDescs[], OLECHAR** ppwszStringBuffer)
{
    if (!pcColumnDescs != !prgColumnDescs || !pcPropertySets != !prgPropertySets ||
        !pcConstraintDescs != !prgConstraintDescs)
        return E_INVALIDARG;
    const bool wantColumns = pcColumnDescs != nullptr;
    const bool wantConstraints = pcConstraintDescs != nullptr;
    if ((wantColumns || wantConstraints) && !ppwszStringBuffer)
        return E_INVALIDARG;
    // Freed as the caller would free it, unless it is handed out whole. Without a string buffer
    // nothing is wanted.
    OwnedTableDefinition packed;
    const HRESULT hr = ppwszStringBuffer ? Pack(definition, wantColumns, wantConstraints, packed) : S_OK;
    if (FAILED(hr))
        packed.Free();
    // Every output given comes out empty when nothing was packed for it.
    packed.Detach(pcColumnDescs, prgColumnDescs, pcPropertySets, prgPropertySets, pcConstraintDescs, prgConstraintDescs,
                  ppwszStringBuffer);
    return hr;
}
