/*
 * Turns the provider's definition of a table into column, index and foreign-key nodes under one
 * table node. ReadTableDefinition gets the definition, builds a record and a node for each column,
 * then handles the constraints, and last lets the index and facts readers work on the same node.
 * The order matters: AddPrimaryKey finds its columns by name among the nodes already made. The
 * names passed around are views into the definition, so they hold only until it is freed.
 */
#include "db/TableDefinitionReader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "platform/com/ComPtr.h"
#include "platform/oledb/OwnedResults.h"
#include "db/ColumnFactsReader.h"
#include "db/IndexReader.h"
#include "db/ObjectFactsReader.h"
#include "schema/ColumnRecord.h"
#include "schema/TableNode.h"

namespace {

// The longest column name a record's field holds; a longer one goes with the record whole.
constexpr std::size_t kMaxColumnName = 128;

// Gives an empty view for a null id or a null name, so callers need no check of their own. Nothing
// is copied: the view lasts as long as the id's string.
std::u16string_view IdName(const DBID* id)
{
    if (!id || !id->uName.pwszName)
        return {};
    return std::u16string_view(id->uName.pwszName);
}

// The flag bits are only ever set here, so a property that is absent or false leaves its bit as it
// was, clear in a freshly zeroed record. Properties with other ids are ignored.
void ApplyColumnProperty(ColumnRecord& record, const DBPROP& prop)
{
    const VARIANT& value = prop.vValue;
    switch (prop.dwPropertyID) {
    case DBPROP_COL_AUTOINCREMENT: record.autoIncrement = value.boolVal; break;
    case DBPROP_COL_NULLABLE:
        if (value.boolVal == VARIANT_TRUE)
            record.flags |= DBCOLUMNFLAGS_ISNULLABLE;
        break;
    case DBPROP_COL_FIXEDLENGTH:
        if (value.boolVal == VARIANT_TRUE)
            record.flags |= DBCOLUMNFLAGS_ISFIXEDLENGTH;
        break;
    case DBPROP_COL_ISLONG:
        if (value.boolVal == VARIANT_TRUE)
            record.flags |= DBCOLUMNFLAGS_ISLONG;
        break;
    case DBPROP_COL_SEED: record.seed = value.lVal; break;
    case DBPROP_COL_INCREMENT: record.increment = value.lVal; break;
    default: break;
    }
}

void BuildColumnRecord(ColumnRecord& record, const DBCOLUMNDESC& desc, ULONG ordinal)
{
    // Properties the provider does not supply keep this zero, and wholeName stays null unless the
    // name is too long for the field.
    std::memset(&record, 0, sizeof record);
    const std::u16string_view whole = IdName(&desc.dbcid);
    // A name of 130 characters leaves its first 128 in the field, with the terminator at index
    // 128, and wholeName then points to all 130. The field therefore needs room for kMaxColumnName
    // + 1 characters.
    const std::u16string_view name = whole.substr(0, kMaxColumnName);
    std::copy(name.begin(), name.end(), record.name);
    record.name[name.size()] = 0;
    // A borrowed pointer into the description: the record must be used up before the definition is
    // freed.
    if (name.size() < whole.size())
        record.wholeName = desc.dbcid.uName.pwszName;
    record.type = desc.wType;
    record.size = static_cast<std::uint32_t>(desc.ulColumnSize);
    record.ordinal = ordinal;
    record.precision = desc.bPrecision;
    record.scale = desc.bScale;
    for (ULONG s = 0; s < desc.cPropertySets; ++s) {
        const DBPROPSET& set = desc.rgPropertySets[s];
        // Property ids have meaning only within their own set, so an equal number in another set
        // must not be applied.
        if (set.guidPropertySet != DBPROPSET_COLUMN)
            continue;
        for (ULONG p = 0; p < set.cProperties; ++p)
            ApplyColumnProperty(record, set.rgProperties[p]);
    }
}

// Needs the column nodes in place. Index columns are added in the order of the constraint's list,
// which is the order of the key and may differ from that of the table.
void AddPrimaryKey(CTableNode& tableNode, const DBCONSTRAINTDESC& constraint)
{
    CIndexNode* index = tableNode.GetIndexes().Emplace(IdName(constraint.pConstraintID), true, true);
    const CNodeArray<CColumnNode>& columns = tableNode.GetColumns();
    for (DBORDINAL j = 0; j < constraint.cColumns; ++j) {
        const std::u16string_view name = IdName(&constraint.rgColumnList[j]);
        for (std::size_t c = 0; c < columns.GetCount(); ++c) {
            // The match is exact, including case; a name that matches no column flags nothing but
            // still goes into the index.
            if (columns.GetAt(c)->GetName() == name) {
                columns.GetAt(c)->SetPrimaryKey(true);
                break;
            }
        }
        // Without an index node the loop still runs, so the columns are flagged all the same.
        if (index)
            index->GetColumns().Emplace(name, SHORT(1));
    }
}

void AddForeignKey(CTableNode& tableNode, const DBCONSTRAINTDESC& constraint)
{
    CForeignKeyNode* foreignKey = tableNode.GetForeignKeys().Emplace(
        IdName(constraint.pConstraintID), IdName(constraint.pReferencedTableID),
        static_cast<LONG>(constraint.UpdateRule), static_cast<LONG>(constraint.DeleteRule));
    if (!foreignKey)
        return;
    // With two constrained columns and one referenced column, the second pair gets an empty
    // referenced name.
    for (DBORDINAL j = 0; j < constraint.cColumns; ++j) {
        // The referenced list is taken to pair with the constrained one; never read past its end.
        const std::u16string_view match = (constraint.rgForeignKeyColumnList && j < constraint.cForeignKeyColumns)
            ? IdName(&constraint.rgForeignKeyColumnList[j])
            : std::u16string_view();
        foreignKey->GetColumns().Emplace(IdName(&constraint.rgColumnList[j]), match);
    }
}

} // namespace

HRESULT ReadTableDefinition(CTableNode& tableNode, IOpenRowset** session)
{
    if (!session || !*session)
        return E_UNEXPECTED;
    ComPtr<ITableCreation> tableCreation;
    HRESULT hr = (*session)->QueryInterface(IID_ITableCreation, tableCreation.OutVoid());
    if (FAILED(hr))
        return hr;

    std::u16string tableName;
    try {
        tableName = tableNode.GetName();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    DBID tableId = {};
    tableId.eKind = DBKIND_NAME;
    tableId.uName.pwszName = tableName.data();

    // Declared outside the block so that the result outlives the definition.
    HRESULT definitionResult = S_OK;
    {
        OwnedTableDefinition definition;
        definitionResult = definition.Get(tableCreation.Get(), &tableId);
        if (SUCCEEDED(definitionResult)) {
            CNodeArray<CColumnNode>& columns = tableNode.GetColumns();
            columns.Reserve(definition.columnCount);
            for (DBORDINAL i = 0; i < definition.columnCount; ++i) {
                ColumnRecord record;
                // Ordinals count from 1, so the first column described gets 1.
                BuildColumnRecord(record, definition.columns[i], static_cast<ULONG>(i + 1));
                columns.Emplace(record);
            }
            // Runs after the column loop because the primary key flags existing nodes. Constraints
            // of other types are passed over.
            for (ULONG i = 0; i < definition.constraintCount; ++i) {
                const DBCONSTRAINTDESC& constraint = definition.constraints[i];
                if (constraint.ConstraintType == DBCONSTRAINTTYPE_PRIMARYKEY)
                    AddPrimaryKey(tableNode, constraint);
                else if (constraint.ConstraintType == DBCONSTRAINTTYPE_FOREIGNKEY)
                    AddForeignKey(tableNode, constraint);
            }
            // Called after the constraints so that the primary key stays the first index node. The
            // result returned still tells only whether the definition was delivered.
            ReadIndexes(tableNode, session);
            ReadIndexFacts(tableNode, session);
            ReadColumnFacts(tableNode, session);
        }
        // The definition is freed here, whatever the outcome; no node points into it.
    }
    return definitionResult;
}
