/*
 * Pins down how CZokBuffer keeps the bytes held apart from the room allocated: capacity moves in
 * steps of 1024 and survives emptying, and a read is bounded first by the capacity, then by the
 * bytes held.
 */
#include "net/ZokBuffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ZokBuffer, CapacityGrowsInKilobytesAndNeverShrinks) {
    CZokBuffer b;
    EXPECT_EQ(b.GetSize(), 0u);
    EXPECT_EQ(b.GetData(), nullptr);
    std::vector<std::uint8_t> bytes(1025, 7);
    b.Append(bytes.data(), 1);
    EXPECT_EQ(b.GetCapacity(), 1024u);
    CZokBuffer c;
    EXPECT_EQ(c.Append(bytes.data(), 1025), 1025u);
    EXPECT_EQ(c.GetCapacity(), 2048u);
    c.Reset();
    EXPECT_EQ(c.GetSize(), 0u);
    EXPECT_EQ(c.GetCapacity(), 2048u);
    CZokBuffer d;
    d.Reset();
    EXPECT_EQ(d.GetCapacity(), 1024u);
    EXPECT_EQ(d.Grow(100), 0u);
    // Grow and Reserve return the new capacity when they enlarge the buffer and 0 when it stays as
    // it is; 3000 rounds up to 3 * 1024 = 3072.
    EXPECT_EQ(d.Grow(3000), 3072u);
    d.Append(bytes.data(), 10);
    EXPECT_EQ(d.Reserve(5), 0u);     // not above the bytes held
    EXPECT_EQ(d.Reserve(3000), 0u);  // fits the capacity
    EXPECT_EQ(d.Reserve(5000), 5120u);
    EXPECT_EQ(d.GetSize(), 10u);
    EXPECT_EQ(*d.GetData(9), 7);
}

TEST(ZokBuffer, ReadTakesFromTheFrontWithinTheCapacity) {
    CZokBuffer b;
    b.Append("abcd", 4);
    char out[2000] = {};
    EXPECT_EQ(b.Read(out, 2000), 0u);  // more than the capacity: nothing
    EXPECT_EQ(b.GetSize(), 4u);
    // 10 is within the 1024 bytes of capacity, so the read is accepted and clipped to the 4 bytes
    // held.
    EXPECT_EQ(b.Read(out, 10), 4u);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(b.GetSize(), 0u);

    b.Append("world", 5);
    b.Prepend("hello ", 6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize()), "hello world");
    EXPECT_EQ(b.Discard(6), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.GetData()), b.GetSize()), "world");
}
