#include "provider/CipherFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "provider/CipherKeys.h"
#include "provider/PageCipher.h"
#include "provider/ReadOnlyVfs.h"

namespace {

constexpr char kVfsName[] = "quillory-cipher";
constexpr char kKeysParameter[] = "cipher";
constexpr int kWalHeaderBytes = 32;
constexpr int kFrameHeaderBytes = 24;

struct CipherVfs {
    sqlite3_vfs vfs;                       // first, so that a sqlite3_vfs* of ours is a CipherVfs*
    sqlite3_vfs* under;                    // the read-only layer; owned by the engine
    decltype(&sqlite3_uri_int64) uriInt64; // the engine's, for the parameters of a file's name
};

// The wrapper, at the start of the space the engine reserves for a file; the file of the layer under
// it follows at kCipherFileSize.
struct CipherFile {
    sqlite3_file outer;         // first: the engine's sqlite3_file* of ours is a CipherFile*
    sqlite3_io_methods methods; // ours: version 2 at most, so the engine never maps the file
    std::shared_ptr<const CipherKeys> keys;
    PageCipher cipher;
    bool clear = false;            // not encrypted (a journal, a temporary file): passed on as it is
    bool wal = false;              // a -wal: pages sit in frames behind frame headers
    std::unique_ptr<unsigned char[]> page; // one page's room for reads of part of a page; null until needed
};

constexpr std::size_t RoundUp(std::size_t bytes)
{
    return (bytes + 15) / 16 * 16;
}

constexpr std::size_t kCipherFileSize = RoundUp(sizeof(CipherFile));

CipherFile* Self(sqlite3_file* file)
{
    return reinterpret_cast<CipherFile*>(file);
}

sqlite3_file* Inner(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(file) + kCipherFileSize);
}

int Close(sqlite3_file* file)
{
    sqlite3_file* inner = Inner(file);
    const int rc = inner->pMethods->xClose(inner);
    Self(file)->~CipherFile();
    return rc;
}

// Reads the encrypted page pgno, pageBytes at offset of the inner file, into out and opens it. A page
// that is not all there, or that fails its check, is a damaged page; one wholly past the end of the file
// reads as the engine's own file reads it, zeros and a short read.
int ReadPage(CipherFile* self, sqlite3_file* inner, std::uint32_t pgno, sqlite3_int64 offset, unsigned char* out)
{
    const int pageBytes = static_cast<int>(self->cipher.settings().pageBytes);
    int rc = inner->pMethods->xRead(inner, out, pageBytes, offset);
    if (rc == SQLITE_IOERR_SHORT_READ) {
        sqlite3_int64 size = 0;
        if (inner->pMethods->xFileSize(inner, &size) == SQLITE_OK && offset >= size) {
            std::memset(out, 0, static_cast<std::size_t>(pageBytes));
            return SQLITE_IOERR_SHORT_READ;
        }
        return SQLITE_CORRUPT;
    }
    if (rc != SQLITE_OK)
        return rc;
    return pgno != 0 && self->cipher.Open(out, pgno) ? SQLITE_OK : SQLITE_CORRUPT;
}

// Reads amount bytes from within one page (pageBytes at pageOffset, page pgno) at offset.
int ReadWithinPage(CipherFile* self, sqlite3_file* inner, std::uint32_t pgno, sqlite3_int64 pageOffset,
                   unsigned char* buffer, int amount, sqlite3_int64 offset)
{
    const unsigned pageBytes = self->cipher.settings().pageBytes;
    if (offset == pageOffset && static_cast<unsigned>(amount) == pageBytes)
        return ReadPage(self, inner, pgno, pageOffset, buffer);
    if (!self->page)
        self->page.reset(new (std::nothrow) unsigned char[pageBytes]);
    if (!self->page)
        return SQLITE_IOERR_NOMEM;
    const int rc = ReadPage(self, inner, pgno, pageOffset, self->page.get());
    if (rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ)
        std::memcpy(buffer, self->page.get() + (offset - pageOffset), static_cast<std::size_t>(amount));
    return rc;
}

std::uint32_t ReadBigEndian32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The database file: page n at (n - 1) x pageBytes. The engine reads whole pages, and parts of page 1
// (its header); a read across pages is read page by page.
int ReadDatabase(CipherFile* self, sqlite3_file* inner, unsigned char* buffer, int amount, sqlite3_int64 offset)
{
    const sqlite3_int64 pageBytes = self->cipher.settings().pageBytes;
    int result = SQLITE_OK;
    while (amount > 0) {
        const sqlite3_int64 pageOffset = offset / pageBytes * pageBytes;
        const int part = static_cast<int>(std::min<sqlite3_int64>(amount, pageOffset + pageBytes - offset));
        const auto pgno = static_cast<std::uint32_t>(offset / pageBytes + 1);
        const int rc = ReadWithinPage(self, inner, pgno, pageOffset, buffer, part, offset);
        if (rc == SQLITE_IOERR_SHORT_READ)
            result = rc;
        else if (rc != SQLITE_OK)
            return rc;
        buffer += part;
        amount -= part;
        offset += part;
    }
    return result;
}

// The -wal: a clear header, then frames of a clear frame header (its first four bytes the page number)
// and an encrypted page. A read that starts in a header is passed on as it is; one inside a frame's
// page is that page, decrypted.
int ReadWal(CipherFile* self, sqlite3_file* inner, unsigned char* buffer, int amount, sqlite3_int64 offset)
{
    const sqlite3_int64 pageBytes = self->cipher.settings().pageBytes;
    const sqlite3_int64 frameBytes = kFrameHeaderBytes + pageBytes;
    const sqlite3_int64 inFrame = offset < kWalHeaderBytes ? -1 : (offset - kWalHeaderBytes) % frameBytes;
    if (inFrame < kFrameHeaderBytes)
        return inner->pMethods->xRead(inner, buffer, amount, offset);
    const sqlite3_int64 frameOffset = offset - inFrame;
    const sqlite3_int64 pageOffset = frameOffset + kFrameHeaderBytes;
    if (offset + amount > pageOffset + pageBytes)
        return SQLITE_IOERR_READ;
    unsigned char frameHeader[kFrameHeaderBytes];
    int rc = inner->pMethods->xRead(inner, frameHeader, sizeof frameHeader, frameOffset);
    if (rc == SQLITE_IOERR_SHORT_READ)
        return SQLITE_CORRUPT;
    if (rc != SQLITE_OK)
        return rc;
    return ReadWithinPage(self, inner, ReadBigEndian32(frameHeader), pageOffset, buffer, amount, offset);
}

int Read(sqlite3_file* file, void* buffer, int amount, sqlite3_int64 offset)
{
    CipherFile* self = Self(file);
    sqlite3_file* inner = Inner(file);
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (self->clear || amount <= 0 || offset < 0)
        return inner->pMethods->xRead(inner, buffer, amount, offset);
    return self->wal ? ReadWal(self, inner, bytes, amount, offset) : ReadDatabase(self, inner, bytes, amount, offset);
}

// An encrypted file is never written: a plain page written there would destroy it. Temporary files
// are written as usual.
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* inner = Inner(file);
    return Self(file)->clear ? inner->pMethods->xWrite(inner, buffer, amount, offset) : SQLITE_READONLY;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* inner = Inner(file);
    return Self(file)->clear ? inner->pMethods->xTruncate(inner, size) : SQLITE_READONLY;
}

int Sync(sqlite3_file* file, int flags)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xSync(inner, flags);
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xFileSize(inner, size);
}

int Lock(sqlite3_file* file, int level)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xLock(inner, level);
}

int Unlock(sqlite3_file* file, int level)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xUnlock(inner, level);
}

int CheckReservedLock(sqlite3_file* file, int* reserved)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xCheckReservedLock(inner, reserved);
}

// The file is never mapped: asked for the mapping's size, it has none.
int FileControl(sqlite3_file* file, int operation, void* argument)
{
    if (operation == SQLITE_FCNTL_MMAP_SIZE) {
        *static_cast<sqlite3_int64*>(argument) = 0;
        return SQLITE_OK;
    }
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xFileControl(inner, operation, argument);
}

int SectorSize(sqlite3_file* file)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xSectorSize(inner);
}

int DeviceCharacteristics(sqlite3_file* file)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xDeviceCharacteristics(inner);
}

int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** memory)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xShmMap(inner, region, regionSize, extend, memory);
}

int ShmLock(sqlite3_file* file, int offset, int count, int flags)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xShmLock(inner, offset, count, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    sqlite3_file* inner = Inner(file);
    inner->pMethods->xShmBarrier(inner);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    sqlite3_file* inner = Inner(file);
    return inner->pMethods->xShmUnmap(inner, deleteFlag);
}

// Our methods, of the inner file's version but never beyond 2: without xFetch the engine reads every
// page through xRead, which decrypts it.
sqlite3_io_methods MethodsLike(const sqlite3_io_methods& inner)
{
    sqlite3_io_methods methods{};
    methods.iVersion = std::min(inner.iVersion, 2);
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    if (methods.iVersion >= 2) {
        methods.xShmMap = inner.xShmMap ? ShmMap : nullptr;
        methods.xShmLock = inner.xShmLock ? ShmLock : nullptr;
        methods.xShmBarrier = inner.xShmBarrier ? ShmBarrier : nullptr;
        methods.xShmUnmap = inner.xShmUnmap ? ShmUnmap : nullptr;
    }
    return methods;
}

int OpenCipher(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* self = reinterpret_cast<CipherVfs*>(vfs);
    sqlite3_vfs* under = self->under;
    sqlite3_file* inner = Inner(file);
    file->pMethods = nullptr;
    CipherFile* cipherFile = new (file) CipherFile{};
    cipherFile->clear = !name || !(flags & (SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_WAL));
    cipherFile->wal = (flags & SQLITE_OPEN_WAL) != 0;
    if (!cipherFile->clear) {
        cipherFile->keys = CipherKeys::Lookup(static_cast<std::uint64_t>(self->uriInt64(name, kKeysParameter, 0)));
        const CipherKeys* keys = cipherFile->keys.get();
        if (!keys || !cipherFile->cipher.Start(keys->key(), keys->hmacKey(), keys->settings())) {
            cipherFile->~CipherFile();
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
    }
    inner->pMethods = nullptr;
    const int rc = under->xOpen(under, name, inner, flags, outFlags);
    // The engine closes a file whose methods are set even when opening failed; ours pass that on.
    if (!inner->pMethods) {
        cipherFile->~CipherFile();
        file->pMethods = nullptr;
        return rc;
    }
    cipherFile->methods = MethodsLike(*inner->pMethods);
    file->pMethods = &cipherFile->methods;
    return rc;
}

} // namespace

const char* CipherVfsName(const SqliteEngine& engine)
{
    static std::mutex lock;
    // Never freed: the engine keeps pointing at a registered layer until the process ends.
    static auto* registered = new std::map<const SqliteEngine*, CipherVfs*>;
    std::lock_guard<std::mutex> guard(lock);
    if (registered->count(&engine))
        return kVfsName;
    const char* underName = ReadOnlyVfsName(engine);
    sqlite3_vfs* under = underName ? engine.vfs_find(underName) : nullptr;
    if (!under)
        return nullptr;
    auto layer = std::make_unique<CipherVfs>();
    layer->vfs = *under;
    layer->vfs.pNext = nullptr;
    layer->vfs.zName = kVfsName;
    layer->vfs.xOpen = OpenCipher;
    layer->vfs.szOsFile = static_cast<int>(kCipherFileSize) + under->szOsFile;
    layer->under = under;
    layer->uriInt64 = engine.uri_int64;
    if (engine.vfs_register(&layer->vfs, 0) != SQLITE_OK)
        return nullptr;
    registered->emplace(&engine, layer.release());
    return kVfsName;
}

std::string CipherUriParameter(const CipherKeys& keys)
{
    return std::string(kKeysParameter) + "=" + std::to_string(keys.id());
}
