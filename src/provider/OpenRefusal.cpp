#include "provider/OpenRefusal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/oledb/OleDbResults.h"
#include "provider/Engine.h"

namespace {

HRESULT ErrnoRefusal(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return STG_E_FILENOTFOUND;
    case EACCES:
    case EPERM: return STG_E_ACCESSDENIED;
    case EISDIR: return DB_E_FILEISFOLDER;
    default: return E_FAIL;
    }
}

} // namespace

HRESULT FileRefusal(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return ErrnoRefusal(errno);
    if (S_ISDIR(info.st_mode))
        return DB_E_FILEISFOLDER;
    // A FIFO, a device or a socket is no database, and is never opened: that could block.
    if (!S_ISREG(info.st_mode))
        return STG_E_INVALIDHEADER;
    // Asked without opening it: closing a descriptor of the file would drop the locks of this process's
    // connections that read it (FileStart.h).
    if (faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0)
        return ErrnoRefusal(errno);
    // Readable, yet it could not be read as a database file.
    return STG_E_INVALIDHEADER;
}

HRESULT HeaderRefusal(bool startsAsDatabase)
{
    return startsAsDatabase ? STG_E_DOCFILECORRUPT : STG_E_INVALIDHEADER;
}

HRESULT EngineRefusal(int rc)
{
    switch (rc & 0xFF) {
    case SQLITE_NOMEM: return E_OUTOFMEMORY;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return STG_E_DOCFILECORRUPT;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return STG_E_LOCKVIOLATION;
    default: break;
    }
    if (rc == SQLITE_READONLY_ROLLBACK)
        return DB_E_INTERRUPTEDCHANGE;
    return E_FAIL;
}
