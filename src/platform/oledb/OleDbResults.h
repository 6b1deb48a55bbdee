#pragma once

#include "platform/com/ComTypes.h"

// Result codes of the OLE DB interfaces.
constexpr HRESULT DB_S_ENDOFROWSET = 0x00040EC6;
constexpr HRESULT DB_S_ERRORSOCCURRED = 0x00040EDA;
constexpr HRESULT DB_E_BADACCESSORHANDLE = static_cast<HRESULT>(0x80040E00u);
constexpr HRESULT DB_E_BADCHAPTER = static_cast<HRESULT>(0x80040E06u);
constexpr HRESULT DB_E_DELETEDROW = static_cast<HRESULT>(0x80040E23u);
constexpr HRESULT DB_E_CANTSCROLLBACKWARDS = static_cast<HRESULT>(0x80040E29u);
constexpr HRESULT DB_E_BADROWHANDLE = static_cast<HRESULT>(0x80040E04u);
constexpr HRESULT DB_E_BADBINDINFO = static_cast<HRESULT>(0x80040E08u);
constexpr HRESULT DB_E_NOTABLE = static_cast<HRESULT>(0x80040E37u);
constexpr HRESULT DB_E_ERRORSINCOMMAND = static_cast<HRESULT>(0x80040E14u);
constexpr HRESULT DB_E_ERRORSOCCURRED = static_cast<HRESULT>(0x80040E21u);
constexpr HRESULT DB_E_BADACCESSORFLAGS = static_cast<HRESULT>(0x80040E46u);
constexpr HRESULT DB_E_ALREADYINITIALIZED = static_cast<HRESULT>(0x80040E52u);
constexpr HRESULT DB_E_NOINDEX = static_cast<HRESULT>(0x80040E35u);
constexpr HRESULT DB_E_NOTSUPPORTED = static_cast<HRESULT>(0x80040E53u);
constexpr HRESULT DB_E_CANTFETCHBACKWARDS = static_cast<HRESULT>(0x80040E24u);
constexpr HRESULT DB_E_ROWSNOTRELEASED = static_cast<HRESULT>(0x80040E25u);
constexpr HRESULT DB_E_BADBOOKMARK = static_cast<HRESULT>(0x80040E0Eu);
constexpr HRESULT DB_SEC_E_AUTH_FAILED = static_cast<HRESULT>(0x80040E4Du);
constexpr HRESULT DB_E_BADORDINAL = static_cast<HRESULT>(0x80040E55u);
constexpr HRESULT DB_E_NOTINITIALIZED = static_cast<HRESULT>(0x8000FFFFu); // E_UNEXPECTED, as OLE DB answers it

// Why a data source did not initialise, where the user can act on it: the storage codes of the
// platform where they fit, and codes of the provider's own interface (FACILITY_ITF) where none does.
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);    // no such file
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);    // the file may not be read
constexpr HRESULT STG_E_LOCKVIOLATION = static_cast<HRESULT>(0x80030021u);   // another program holds it
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);   // not a database file
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109u);  // a damaged database file
constexpr HRESULT DB_E_FILEISFOLDER = static_cast<HRESULT>(0x80040201u);     // the name is a folder's
constexpr HRESULT DB_E_INTERRUPTEDCHANGE = static_cast<HRESULT>(0x80040202u); // a writer stopped mid-change
constexpr HRESULT DB_SEC_E_WRONGKEY = static_cast<HRESULT>(0x80040203u);     // wrong password, or an unread cipher
// A row read on in order whose place cannot be told: the file changed since the row before it was
// read, and a rowset without a key (a view) cannot say which row follows that one now. Also a value
// read in pieces whose row may have changed since its size was read.
constexpr HRESULT DB_E_ROWSCHANGED = static_cast<HRESULT>(0x80040204u);
