#pragma once

#include <string>

#include "platform/com/ComTypes.h"

// Why a plain database file does not open, as the data source's initialisation result: each cause a
// user can act on has a result of its own (OleDbResults.h), any other failure gives E_FAIL, and a
// lack of memory E_OUTOFMEMORY.

// For a file at path (absolute) that could not be opened and read as a regular file: missing,
// unreadable, a folder, or of another kind than a database file.
HRESULT FileRefusal(const std::string& path);

// For a header that does not describe a sound database file: another format (or an empty file) when
// it does not start as a database file does, a damaged one when it does.
HRESULT HeaderRefusal(bool startsAsDatabase);

// For an engine result of opening the file or reading its schema: damaged, held by another program,
// or left in the middle of a change by a program that stopped (a hot journal, which only a writer may
// roll back).
HRESULT EngineRefusal(int rc);
