#pragma once

#include "platform/com/ComTypes.h"
#include "platform/oledb/OleDbTypes.h"
#include "schema/SchemaNode.h"

struct ColumnFacts;
struct ColumnRecord;

// A column of a table: its type, size, nullability and identity. The primary-key flag is set after
// construction, once the table's key constraint has been read; its row shows the current value.
class CColumnNode : public CSchemaNode {
public:
    // Keeps what the column shows from the record; the record is not kept. Rows: "Name",
    // "Primary key", "Identity", "Seed" and "Increment" (identity columns only), "OLE DB Type",
    // "Size", "Nullable".
    explicit CColumnNode(const ColumnRecord& column);

    // Appends "Declared type", "Default" and "Collation" from the provider's facts, after the rows
    // above; only the first call counts.
    void AddFacts(const ColumnFacts& facts);

    LONG GetSize() const { return m_nSize; }
    LONG GetSeed() const { return m_nSeed; }
    LONG GetIncrement() const { return m_nIncrement; }
    bool IsIdentity() const { return m_bIdentity; }
    bool IsNullable() const { return m_bNullable; }
    bool IsPrimaryKey() const { return m_bPrimaryKey; }
    void SetPrimaryKey(bool primaryKey) { m_bPrimaryKey = primaryKey; }
    // OLE DB type number (DBTYPE).
    DBTYPE GetType() const { return m_wType; }

private:
    LONG m_nSize;
    LONG m_nSeed;
    LONG m_nIncrement;
    bool m_bIdentity;
    bool m_bNullable;
    bool m_bPrimaryKey;
    DBTYPE m_wType;
    bool m_bFacts = false;
    std::u16string m_strDeclaredType;
    std::u16string m_strDefault;
    std::u16string m_strCollation;
};
