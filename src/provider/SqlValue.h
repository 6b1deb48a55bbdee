#pragma once

#include <cstdint>
#include <string>

// A value as the engine holds it: one of SQLite's five storage classes. Text is kept as UTF-8 bytes,
// exactly as stored; a blob as its bytes.
struct SqlValue {
    enum class Kind { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    // Text that is a name of the schema's: as a string its invalid UTF-8 keeps its bytes (ObjectName.h)
    // instead of becoming U+FFFD, so that no two names read as one.
    bool isName = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes; // Text (UTF-8) or Blob; for a Real, the engine's own text of it when known

    static SqlValue Null() { return {}; }
    static SqlValue Int(std::int64_t v)
    {
        SqlValue s;
        s.kind = Kind::Integer;
        s.integer = v;
        return s;
    }
    static SqlValue Real(double v)
    {
        SqlValue s;
        s.kind = Kind::Real;
        s.real = v;
        return s;
    }
    static SqlValue Text(std::string v)
    {
        SqlValue s;
        s.kind = Kind::Text;
        s.bytes = std::move(v);
        return s;
    }
    static SqlValue Name(std::string v)
    {
        SqlValue s = Text(std::move(v));
        s.isName = true;
        return s;
    }
    static SqlValue Blob(std::string v)
    {
        SqlValue s;
        s.kind = Kind::Blob;
        s.bytes = std::move(v);
        return s;
    }
};
