/*
 * Keeps a thinned list of row keys in which a key's index times the current interval is its
 * position. Add halves the list and doubles the interval together, so that rule survives and
 * Nearest needs only a division.
 */
#include "provider/KeySamples.h"

KeySamples::KeySamples(std::uint64_t firstInterval, std::size_t maxKeys, std::size_t maxBytes)
    : m_firstInterval(firstInterval < 1 ? 1 : firstInterval), m_maxKeys(maxKeys < 2 ? 2 : maxKeys),
      m_maxBytes(maxBytes), m_interval(m_firstInterval)
{
}

void KeySamples::Clear()
{
    m_keys.clear();
    m_keys.shrink_to_fit();
    m_bytes = 0;
    m_interval = m_firstInterval;
}

std::size_t KeySamples::BytesOf(const std::vector<SqlValue>& key)
{
    std::size_t bytes = 0;
    for (const SqlValue& v : key)
        bytes += v.bytes.size();
    return bytes;
}

void KeySamples::Add(std::vector<SqlValue> key)
{
    m_bytes += BytesOf(key);
    m_keys.push_back(std::move(key));
    // Keep the keys at even places, which are those of twice the interval.
    while (m_keys.size() > 1 && (m_keys.size() > m_maxKeys || m_bytes > m_maxBytes)) {
        // With interval 64, keys at 0, 64 and 128 become those at 0 and 128, and the interval 128.
        // One key always stays, even if it alone exceeds the byte bound.
        std::size_t kept = 0;
        m_bytes = 0;
        for (std::size_t i = 0; i < m_keys.size(); i += 2) {
            m_bytes += BytesOf(m_keys[i]);
            if (kept != i)
                m_keys[kept] = std::move(m_keys[i]);
            ++kept;
        }
        m_keys.resize(kept);
        m_interval *= 2;
    }
}

bool KeySamples::Nearest(std::uint64_t position, std::uint64_t* at, const std::vector<SqlValue>** key) const
{
    if (m_keys.empty())
        return false;
    // Positions past the last key use that key: with interval 64 and three keys, position 500
    // gives index 7, cut to 2, so *at is 128.
    std::uint64_t index = position / m_interval;
    if (index >= m_keys.size())
        index = m_keys.size() - 1;
    *at = index * m_interval;
    *key = &m_keys[static_cast<std::size_t>(index)];
    return true;
}
