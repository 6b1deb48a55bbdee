#pragma once

#include <cstdint>
#include <vector>

#include "provider/SqlValue.h"

// Row keys remembered at a fixed interval of positions during one scan over a table's keys, so that a
// row far away can be reached from a nearby known key. The keys stay within bounds of count and
// bytes: past either, every other key is dropped and the interval doubles.
class KeySamples {
public:
    // firstInterval: rows between two keys to begin with (at least 1); maxKeys (at least 2) and
    // maxBytes: the bounds, bytes counting the text and blob bytes of the keys.
    KeySamples(std::uint64_t firstInterval, std::size_t maxKeys, std::size_t maxBytes);

    // Forgets every key and goes back to the first interval.
    void Clear();

    // Whether the key of the row at position is one to remember; positions are offered in order,
    // from 0, each once.
    bool Wants(std::uint64_t position) const { return position % m_interval == 0; }

    // Remembers the key of the next wanted position.
    void Add(std::vector<SqlValue> key);

    // The remembered key nearest at or before position: false when there is none, else *at gets its
    // position and *key the key (valid until the next Add or Clear).
    bool Nearest(std::uint64_t position, std::uint64_t* at, const std::vector<SqlValue>** key) const;

    std::uint64_t interval() const { return m_interval; }
    std::size_t size() const { return m_keys.size(); }
    std::size_t bytes() const { return m_bytes; }

private:
    static std::size_t BytesOf(const std::vector<SqlValue>& key);

    const std::uint64_t m_firstInterval;
    const std::size_t m_maxKeys;
    const std::size_t m_maxBytes;
    std::uint64_t m_interval;
    std::size_t m_bytes = 0;
    std::vector<std::vector<SqlValue>> m_keys; // key i belongs to position i x m_interval
};
