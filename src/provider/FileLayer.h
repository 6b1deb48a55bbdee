#pragma once

#include <cstddef>

#include "provider/Engine.h"

// What the provider's file layers (ReadAheadFile.h, CipherFile.h) share: each wraps a file of the layer
// under it, which lives in the space the engine reserves for the file, after the layer's own object,
// and passes on every call it has nothing to add to.
struct FileLayer {
    sqlite3_file outer;         // first: the engine's sqlite3_file* of a layer is its FileLayer*
    sqlite3_io_methods methods; // the layer's own, which the engine calls
    sqlite3_file* inner;        // the file of the layer under it, in the same space
};

inline sqlite3_file* InnerOf(sqlite3_file* file)
{
    return reinterpret_cast<FileLayer*>(file)->inner;
}

// The bytes a layer's object of size bytes takes before the inner file: rounded up to 16, so that the
// inner file is aligned as the engine aligns files.
constexpr std::size_t LayerSpace(std::size_t bytes)
{
    return (bytes + 15) / 16 * 16;
}

// Opens name through under as the inner file of layer, whose object takes layerSpace bytes at the start
// of the engine's space for the file. The result of under's xOpen; the inner file's methods are set when
// the engine has to close it, even when opening failed.
int OpenInner(sqlite3_vfs* under, sqlite3_filename name, FileLayer* layer, std::size_t layerSpace, int flags,
              int* outFlags);

// Methods that pass every call on to the inner file, of the inner file's version but never beyond
// mostVersion; the shared-memory and fetch calls only where the inner file has them. xClose is null:
// each layer closes its own object and then the inner file.
sqlite3_io_methods ForwardingMethods(const sqlite3_io_methods& inner, int mostVersion);
