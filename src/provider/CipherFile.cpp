#include "provider/CipherFile.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "provider/CipherKeys.h"
#include "provider/CipherReadAhead.h"
#include "provider/FileLayer.h"
#include "provider/FileStamp.h"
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
    decltype(&sqlite3_uri_boolean) uriBoolean;
};

// The wrapper, at the start of the space the engine reserves for a file; the file of the layer under
// it follows at kCipherFileSize.
struct CipherFile {
    FileLayer layer; // first: the engine's sqlite3_file* of ours is a CipherFile*; version 2 at most,
                     // so that the engine never maps the file
    std::shared_ptr<const CipherKeys> keys;
    PageCipher cipher;
    bool clear = false;            // not encrypted (a journal, a temporary file): passed on as it is
    bool wal = false;              // a -wal: pages sit in frames behind frame headers
    std::unique_ptr<unsigned char[]> page; // one page's room for reads of part of a page; null until needed
    // The database file's pages read ahead (never a -wal's), and what tells whether they are still the
    // file's: read under this connection's lock, or since then with the file's stamp unchanged.
    std::unique_ptr<CipherReadAhead> readAhead;
    std::string path;              // the database file's, for its stamp
    bool unchanging = false;       // opened immutable or through a private index: the provider
                                   // replaces the connection when the file changes
    int lock = SQLITE_LOCK_NONE;   // the lock this connection holds on the file
    bool sharedMemory = false;     // read through a writer's shared memory (WAL): a checkpoint may write
                                   // the file under the lock
    FileStamp stamp;               // taken when the lock was taken, before the pages read ahead were read
    bool stamped = false;

    bool MayReadAhead() const { return readAhead && (unchanging || lock >= SQLITE_LOCK_SHARED) && !sharedMemory; }
};

constexpr std::size_t kCipherFileSize = LayerSpace(sizeof(CipherFile));

CipherFile* Self(sqlite3_file* file)
{
    return reinterpret_cast<CipherFile*>(file);
}

int Close(sqlite3_file* file)
{
    sqlite3_file* inner = InnerOf(file);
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

// Reads page pgno (pageBytes at pageOffset) into out, for a read of all of it (wholeAsked) or of part:
// from what was read ahead when that may be used.
int ReadPageFor(CipherFile* self, sqlite3_file* inner, std::uint32_t pgno, sqlite3_int64 pageOffset, bool wholeAsked,
                unsigned char* out)
{
    int rc = SQLITE_OK;
    if (!self->wal && self->MayReadAhead() && self->readAhead->Read(inner, pageOffset, wholeAsked, out, &rc))
        return rc;
    return ReadPage(self, inner, pgno, pageOffset, out);
}

// Reads amount bytes from within one page (pageBytes at pageOffset, page pgno) at offset.
int ReadWithinPage(CipherFile* self, sqlite3_file* inner, std::uint32_t pgno, sqlite3_int64 pageOffset,
                   unsigned char* buffer, int amount, sqlite3_int64 offset)
{
    const unsigned pageBytes = self->cipher.settings().pageBytes;
    if (offset == pageOffset && static_cast<unsigned>(amount) == pageBytes)
        return ReadPageFor(self, inner, pgno, pageOffset, true, buffer);
    if (!self->page)
        self->page.reset(new (std::nothrow) unsigned char[pageBytes]);
    if (!self->page)
        return SQLITE_IOERR_NOMEM;
    const int rc = ReadPageFor(self, inner, pgno, pageOffset, false, self->page.get());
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
    sqlite3_file* inner = InnerOf(file);
    auto* bytes = static_cast<unsigned char*>(buffer);
    if (self->clear || amount <= 0 || offset < 0)
        return inner->pMethods->xRead(inner, buffer, amount, offset);
    return self->wal ? ReadWal(self, inner, bytes, amount, offset) : ReadDatabase(self, inner, bytes, amount, offset);
}

// An encrypted file is never written: a plain page written there would destroy it. Temporary files
// are written as usual.
int Write(sqlite3_file* file, const void* buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file* inner = InnerOf(file);
    return Self(file)->clear ? inner->pMethods->xWrite(inner, buffer, amount, offset) : SQLITE_READONLY;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    sqlite3_file* inner = InnerOf(file);
    return Self(file)->clear ? inner->pMethods->xTruncate(inner, size) : SQLITE_READONLY;
}

// Taking the lock from none: a writer may have changed the file since the pages read ahead were read,
// under an earlier lock. They are still the file's when its stamp is as it was then, and that stamp was
// taken a clock tick after the file's last change (FileStamp.h): every later write changes its times.
void OnLockTaken(CipherFile* self)
{
    if (!self->readAhead || self->unchanging || self->sharedMemory)
        return;
    FileStamp now;
    const bool stamped = TakeStamp(self->path, &now);
    if (stamped && self->stamped && SameStamp(now, self->stamp) && !MayHideAChange(self->stamp))
        return;
    self->readAhead->Forget();
    self->stamp = now;
    self->stamped = stamped;
}

int Lock(sqlite3_file* file, int level)
{
    CipherFile* self = Self(file);
    sqlite3_file* inner = InnerOf(file);
    const int rc = inner->pMethods->xLock(inner, level);
    if (rc != SQLITE_OK)
        return rc;
    if (self->lock == SQLITE_LOCK_NONE && level >= SQLITE_LOCK_SHARED)
        OnLockTaken(self);
    self->lock = std::max(self->lock, level);
    return rc;
}

int Unlock(sqlite3_file* file, int level)
{
    CipherFile* self = Self(file);
    sqlite3_file* inner = InnerOf(file);
    const int rc = inner->pMethods->xUnlock(inner, level);
    // Whatever the result, the lock may be lower now: read as if it were.
    self->lock = std::min(self->lock, level);
    return rc;
}

// The file is never mapped: asked for the mapping's size, it has none.
int FileControl(sqlite3_file* file, int operation, void* argument)
{
    if (operation == SQLITE_FCNTL_MMAP_SIZE) {
        *static_cast<sqlite3_int64*>(argument) = 0;
        return SQLITE_OK;
    }
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xFileControl(inner, operation, argument);
}

// From the first use of a writer's shared memory on, nothing is read ahead: its checkpoints write the
// file while this connection holds its lock.
int ShmMap(sqlite3_file* file, int region, int regionSize, int extend, void volatile** memory)
{
    CipherFile* self = Self(file);
    self->sharedMemory = true;
    if (self->readAhead)
        self->readAhead->Forget();
    sqlite3_file* inner = InnerOf(file);
    return inner->pMethods->xShmMap(inner, region, regionSize, extend, memory);
}

// Our methods, of the inner file's version but never beyond 2: without xFetch the engine reads every
// page through xRead, which decrypts it.
sqlite3_io_methods MethodsLike(const sqlite3_io_methods& inner)
{
    sqlite3_io_methods methods = ForwardingMethods(inner, 2);
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xFileControl = FileControl;
    if (methods.iVersion >= 2 && methods.xShmMap)
        methods.xShmMap = ShmMap;
    return methods;
}

int OpenCipher(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* self = reinterpret_cast<CipherVfs*>(vfs);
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
        // Without room to read ahead, every page is read as asked.
        if (!cipherFile->wal) {
            cipherFile->readAhead.reset(new (std::nothrow) CipherReadAhead(*keys));
            cipherFile->path = name;
            cipherFile->unchanging = self->uriBoolean(name, "immutable", 0) != 0 ||
                self->uriBoolean(name, kPrivateIndexParameter, 0) != 0;
        }
    }
    const int rc = OpenInner(self->under, name, &cipherFile->layer, kCipherFileSize, flags, outFlags);
    // The engine closes a file whose methods are set even when opening failed; ours pass that on.
    if (!cipherFile->layer.inner->pMethods) {
        cipherFile->~CipherFile();
        file->pMethods = nullptr;
        return rc;
    }
    cipherFile->layer.methods = MethodsLike(*cipherFile->layer.inner->pMethods);
    file->pMethods = &cipherFile->layer.methods;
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
    layer->uriBoolean = engine.uri_boolean;
    if (engine.vfs_register(&layer->vfs, 0) != SQLITE_OK)
        return nullptr;
    registered->emplace(&engine, layer.release());
    return kVfsName;
}

std::string CipherUriParameter(const CipherKeys& keys)
{
    return std::string(kKeysParameter) + "=" + std::to_string(keys.id());
}
