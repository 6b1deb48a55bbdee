/*
 * Checks how KeySamples keeps a bounded sample of row keys. Scan plays the part of a table scan:
 * it asks Wants about each position and calls Add only when told to. Because a key is its own row
 * number, ExpectNearestKeys can put the same positions to Nearest and compare the key with the
 * position returned.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "provider/KeySamples.h"

namespace {

// Offers the keys of rows 0 .. count - 1 as one scan does; row n's key is the integer n (with
// `textBytes` bytes of text beside it).
void Scan(KeySamples& samples, std::uint64_t count, std::size_t textBytes = 0)
{
    for (std::uint64_t position = 0; position < count; ++position)
        if (samples.Wants(position))
            samples.Add(
                {SqlValue::Int(static_cast<std::int64_t>(position)), SqlValue::Text(std::string(textBytes, 'k'))});
}

// Every position finds the key of the nearest remembered row at or before it.
void ExpectNearestKeys(const KeySamples& samples, std::uint64_t count)
{
    for (std::uint64_t position = 0; position < count; ++position) {
        std::uint64_t at = 0;
        const std::vector<SqlValue>* key = nullptr;
        ASSERT_TRUE(samples.Nearest(position, &at, &key));
        ASSERT_LE(at, position);
        // Within the sampled stretch the gap stays under one interval: with interval 64, position
        // 130 must find row 128. Positions beyond it get only the looser check above.
        if (position / samples.interval() < samples.size()) {
            ASSERT_LT(position - at, samples.interval());
        }
        ASSERT_EQ((*key)[0].integer, static_cast<std::int64_t>(at)) << "the key belongs to its position";
    }
}

TEST(KeySamples, RemembersEveryIntervalthKey)
{
    KeySamples samples(64, 1000, 1 << 20);
    Scan(samples, 1000);
    EXPECT_EQ(samples.interval(), 64u);
    EXPECT_EQ(samples.size(), 16u); // rows 0, 64, ..., 960
    ExpectNearestKeys(samples, 1000);
}

TEST(KeySamples, WidensTheIntervalToStayWithinTheCount)
{
    // At interval 64 the scan would still leave 16 keys, over the limit of 10; at 128 it leaves 8.
    KeySamples samples(4, 10, 1 << 20);
    Scan(samples, 1000);
    EXPECT_LE(samples.size(), 10u);
    EXPECT_EQ(samples.interval(), 128u); // 1000 / 4 = 250 keys, halved five times
    ExpectNearestKeys(samples, 1000);
}

TEST(KeySamples, WidensTheIntervalToStayWithinTheBytes)
{
    KeySamples samples(1, 100000, 10000);
    Scan(samples, 500, 1000);
    EXPECT_LE(samples.bytes(), 10000u);
    // Eight keys of 1000 text bytes fit in 10000, the sixteen of interval 32 do not.
    EXPECT_EQ(samples.interval(), 64u);
    ExpectNearestKeys(samples, 500);
}

TEST(KeySamples, AKeyLargerThanTheBoundStillGivesTheFirstRow)
{
    // Even one key is over 10 bytes, yet row 0 must stay so that Nearest has an answer.
    KeySamples samples(1, 100, 10);
    Scan(samples, 50, 1000);
    ASSERT_EQ(samples.size(), 1u);
    std::uint64_t at = 7;
    const std::vector<SqlValue>* key = nullptr;
    ASSERT_TRUE(samples.Nearest(49, &at, &key));
    EXPECT_EQ(at, 0u);
}

TEST(KeySamples, ClearForgetsAndStartsOver)
{
    KeySamples samples(2, 4, 1 << 20);
    Scan(samples, 100);
    samples.Clear();
    EXPECT_EQ(samples.size(), 0u);
    EXPECT_EQ(samples.interval(), 2u);
    std::uint64_t at;
    const std::vector<SqlValue>* key;
    EXPECT_FALSE(samples.Nearest(5, &at, &key));
}

} // namespace
