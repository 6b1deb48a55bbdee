#pragma once

#include "platform/com/ComTypes.h"
#include "platform/com/Variant.h"
#include "platform/oledb/OleDbTypes.h"

// The text the grid shows for one value of a row copy. Runs for every cell on every paint, so it
// allocates nothing on the heap and never calls the provider: it reads the copy's bytes only, and
// never past the value's slot.

// The picture of timestamp cells, on the 24-hour clock: 13:05:09 shows as 13:05:09.
inline constexpr const WCHAR* kCellTimestampPicture = u"yyyy-MM-dd HH:mm:ss";

// One column's value in a row copy, as the binder laid it out.
struct CellValue {
    DBTYPE wType;       // the column's type as the binder left it (DBTYPE_IUNKNOWN for a stream column)
    const BYTE* pValue; // the value slot inside the row copy; not owned; null gives no text
    DBLENGTH cbSlot;    // bytes of the value slot
    ULONG cbLength;     // the length word: bytes of the whole value, also of one that arrived cut
    DBSTATUS dwStatus;  // the status word
};

// Whether a value of type with status is one the type could not hold, though it was read: text in an
// integer, BOOL, real, date, GUID or NUMERIC column, a number beyond its type's range, a real in an
// integer column (E_CANTCONVERTVALUE, E_DATAOVERFLOW), or a NUMERIC rounded to its scale
// (S_TRUNCATED). Its cell shows the value as stored: the grid reader hands the text of the stored
// value to WriteCellText as a string. Text and stream columns hold every value that is text; their
// blobs keep texts of their own.
bool NeedsStoredValue(DBTYPE type, DBSTATUS status);
// Whether a column of type shows a value it cannot hold as stored: NeedsStoredValue can be true for
// some status.
bool ShowsStoredValues(DBTYPE type);

// Writes the text of a stored value, as the provider gives it in its own storage class (status and
// VARIANT of a DBTYPE_VARIANT binding), into buffer: an integer in decimal, a real in the shortest
// form that reads back as the same double ("Inf" and "-Inf" as the engine writes infinities), text
// as it is, cut to capacity - 1 characters (NUL characters kept), and "(binary)" for a blob (the
// value with no VARIANT: E_CANTCONVERTVALUE). Returns the characters written, not terminated, or -1
// for anything else (nothing was read). Allocates nothing.
int WriteStoredValueText(const VARIANT& value, DBSTATUS status, WCHAR* buffer, int capacity);

// Copies at most capacity - 1 characters of text (a null text is empty) into buffer and always
// writes a terminating zero after them. Writes nothing for a null buffer or a capacity below 1.
void CopyCellText(WCHAR* buffer, int capacity, const WCHAR* text);

// Writes the cell text of value into buffer, at most capacity - 1 characters and a terminating zero.
// "(null)" for a null of any type; a value a text column could not give as text (a blob whose bytes
// are no text: E_CANTCONVERTVALUE) shows as what it is, "(binary)", or "(blob)" in a stream column;
// "(error)" for a value its type could not hold (NeedsStoredValue: only one whose stored value could
// not be read comes here), for any other status that is an error (anything but S_OK, S_ISNULL and
// S_TRUNCATED) and for a value its slot is too small to hold; otherwise the text of the type (a NUL
// character of a string as a space). Types without a text (BSTR, VARIANT, ...) leave buffer
// untouched, as do a null buffer, a null value slot and a capacity below 1.
void WriteCellText(const CellValue& value, WCHAR* buffer, int capacity);
