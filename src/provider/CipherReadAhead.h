#pragma once

#include <cstdint>
#include <memory>

#include "provider/CipherWorkers.h"
#include "provider/Engine.h"
#include "provider/PageCipher.h"

class CipherKeys;

// The pages of one encrypted database file read ahead a window at a time and checked and decrypted on
// worker threads (CipherWorkers.h) while the engine goes through the pages before them: one read of the
// system per window, and the HMAC, the larger part of the cost of an encrypted page, off the engine's
// thread. The reading thread checks a page itself when no worker has come to it yet, and leaves a page
// that a worker is still checking to the caller after about one check's time, so a busy machine is no
// slower than reading page by page. A page comes from here exactly as CipherFile.h's own reading would
// give it: its HMAC checked against the bytes read, then decrypted, or refused as damaged when the
// check fails.
//
// Nothing here knows whether the bytes read are still the file's: the file (CipherFile.cpp) asks only
// while they are (its lock held, the file unchanged since) and calls Forget when they may not be.
// One object per open file, used by one thread at a time.
class CipherReadAhead {
public:
    // keys outlive the object.
    explicit CipherReadAhead(const CipherKeys& keys);
    // Waits for the work in flight, which writes into the windows.
    ~CipherReadAhead();
    CipherReadAhead(const CipherReadAhead&) = delete;
    CipherReadAhead& operator=(const CipherReadAhead&) = delete;

    // The page at pageOffset of inner (of the settings' page bytes) into page, for a read of the whole
    // page or of part of it (wholePage false): true, with *rc SQLITE_OK or SQLITE_CORRUPT, when a window
    // holds it, or when the engine reads whole pages on in order and a window starting there could be
    // read. False otherwise: the caller reads the page itself.
    bool Read(sqlite3_file* inner, std::int64_t pageOffset, bool wholePage, unsigned char* page, int* rc);

    // Drops every window: what was read may not be the file's any more.
    void Forget();

private:
    struct Window;

    bool Prepare();
    bool Fill(Window& window, sqlite3_file* inner, std::int64_t start);
    Window* Holding(std::int64_t pageOffset);
    unsigned char Checked(Window& window, int index);

    const CipherKeys& m_keys;
    PageCipher m_own; // the reading thread's, for the pages it checks itself
    unsigned m_pageBytes = 0;
    int m_windowPages = 0;
    bool m_failed = false;                // no windows could be made: every page is read as asked
    std::unique_ptr<Window[]> m_windows;  // two: the one read from and the one after it; null until needed
    std::int64_t m_nextInOrder = -1;      // where a read that goes on from the last one starts
    int m_run = 0;                        // whole-page reads in order, one after the other, until the last
    std::int64_t m_noWindowFrom = INT64_MAX; // no whole page lies from here: the end of the file
};
