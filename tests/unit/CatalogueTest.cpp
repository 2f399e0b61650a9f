// The effect catalogue and the two tables that steer the pull.

#include "processor/FxCatalogue.h"
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <vector>

namespace
{
// Comparing addresses rather than contents shows that the lookup returns a reference into the
// table itself. Ids below 0 land on record 0 and ids above 19 on record 19, so 20 and INT_MAX both
// give the last record.
TEST (Catalogue, LookupLimitsTheIdToTheTable)
{
    const struct { FxType id; FxType record; } cases[] = {
        { INT_MIN, 0 }, { -3, 0 }, { -1, 0 }, { 0, 0 }, { 1, 1 }, { 12, 12 },
        { 19, 19 },     { 20, 19 }, { 21, 19 }, { 1000, 19 }, { INT_MAX, 19 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (&getFxTypeInfo (c.id), &kFxTypes[c.record]) << "id " << c.id;

    EXPECT_STREQ (getFxTypeInfo (-3).name, "");
    EXPECT_EQ (getFxTypeInfo (-3).rarity, 0);
    EXPECT_STREQ (getFxTypeInfo (20).name, "8-Bit");
    EXPECT_EQ (getFxTypeInfo (20).rarity, 3);
}

TEST (Catalogue, TiersHoldTheirTypesInAscendingOrder)
{
    const std::vector<FxType> tiers[4] = {
        { 1, 2, 5, 6 },
        { 3, 4, 7, 10 },
        { 8, 9, 11, 12, 14, 18 },
        { 13, 15, 16, 17, 19 },
    };

    std::vector<FxType> found[4];
    // Starts at 1 because record 0, the empty one, also has rarity 0 and would be counted in the
    // first tier.
    for (FxType id = 1; id <= 19; ++id)
    {
        const auto r = getFxTypeInfo (id).rarity;
        // Must abort the test rather than just record a failure, since r indexes found on the next
        // line.
        ASSERT_TRUE (r >= 0 && r <= 3) << "id " << id;
        found[r].push_back (id);
    }

    const size_t sizes[4] = { 4, 4, 6, 5 };
    for (int r = 0; r < 4; ++r)
    {
        EXPECT_EQ (found[r].size(), sizes[r]) << "tier " << r;
        EXPECT_EQ (found[r], tiers[r]) << "tier " << r;
    }
}

TEST (Catalogue, NamesAreNonNullPlainAscii)
{
    for (FxType id = 0; id <= 19; ++id)
    {
        const char* name = getFxTypeInfo (id).name;
        // Stops here on null, before strlen and the character loop read through the pointer.
        ASSERT_NE (name, nullptr);
        EXPECT_EQ (id == 0, std::strlen (name) == 0) << "id " << id;
        // A byte of 0x80 or more fails whether char is signed (negative, under 0x20) or unsigned
        // (above 0x7e).
        for (const char* c = name; *c != 0; ++c)
            EXPECT_TRUE (*c >= 0x20 && *c < 0x7f) << "id " << id;
    }

    // The two names with a hyphen use the ASCII hyphen-minus.
    EXPECT_STREQ (getFxTypeInfo (18).name, "Lo-Fi");
    EXPECT_STREQ (getFxTypeInfo (19).name, "8-Bit");
    EXPECT_STREQ (getFxTypeInfo (12).name, "Bitcrusher");
    EXPECT_STREQ (getFxTypeInfo (5).name, "Room Reverb");
    EXPECT_STREQ (getFxTypeInfo (3).name, "Tremolo");
}

TEST (Catalogue, WeightsAndCountsPerRarity)
{
    const float partialSums[4] = { 50.0f, 80.0f, 95.0f, 100.0f };
    float sum = 0.0f;
    for (int r = 0; r < 4; ++r)
    {
        sum += kRarityWeights[r];
        // Checking each running sum pins the single weights to 50, 30, 15 and 5; whole numbers
        // this small add exactly in float, so no tolerance is needed.
        EXPECT_EQ (sum, partialSums[r]) << "tiers 0 to " << r;
    }

    const int32_t counts[4] = { 2, 3, 4, 4 };
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ (kEffectsPerPull[r], counts[r]) << "rarity " << r;
}
} // namespace
