// The pull's draw sequence, its statistics, the host gestures it sends, and the small
// parameter and solo operations the editor uses.

#include "processor/LurrenVimboProcessor.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstring>
#include <map>

namespace
{
// The tiers as the catalogue lists them, written out here so that a catalogue fault shows up
// as a wrong line-up rather than being replayed.
const std::vector<FxType> kTierIds[4] = {
    { 1, 2, 5, 6 },
    { 3, 4, 7, 10 },
    { 8, 9, 11, 12, 14, 18 },
    { 13, 15, 16, 17, 19 },
};
// Relative weights of tiers 0 to 3 for the fills that roll for a tier. A pull of rarity r uses
// entries 0 to r and their sum, so rarity 1 gives tier 0 a chance of 50/80 and tier 1 a chance of
// 30/80.
constexpr float kWeights[4] = { 50.0f, 30.0f, 15.0f, 5.0f };
// Filled slots a pull aims for, indexed by rarity. Locked slots that hold a type count towards the
// number, so rarity 2 with one such slot places at most three new types.
constexpr int kPerPull[4] = { 2, 3, 4, 4 };

// Gives -1 for a type in no tier, which includes 0, the empty slot. Callers that index a table
// with the result must pass a listed type.
int tierOf (FxType t)
{
    for (int r = 0; r < 4; ++r)
        if (std::find (kTierIds[r].begin(), kTierIds[r].end(), t) != kTierIds[r].end())
            return r;
    return -1;
}

// Rounds to the 0.1 grid of the amounts, for example 57.34 to 57.3 and 57.36 to 57.4.
float snapToTenth (float v) { return std::round (v * 10.0f) / 10.0f; }

// Stricter than ==: 0.0 and -0.0 differ, and a NaN equals its own copy. That suits checks that a
// value was left alone or copied exactly, where a tolerance would hide a rewrite.
bool sameBits (float a, float b) { return std::memcmp (&a, &b, sizeof (float)) == 0; }

// A generator that counts its draws, for the draw-sequence checks.
struct CountingRandom
{
    // Takes the generator by value, so a replay advances its own copy and leaves the processor's
    // generator where the pull will start.
    explicit CountingRandom (juce::Random r) : random (r) {}
    // This and nextInt (n) each take one step of the generator, so the count can also be replayed
    // as that many plain nextInt() calls.
    float nextFloat() { ++draws; return random.nextFloat(); }
    int nextInt (int n) { ++draws; return random.nextInt (n); }
    juce::Random random;
    int draws = 0;
};

// What a pull must do, worked out from the processor's line-up before it and a copy of its
// generator, one draw at a time in the documented order.
struct ExpectedPull
{
    Rarity rarity = 0;
    // Types and params start as the line-up before the pull. Only unlocked slots are overwritten,
    // so locked entries keep their old values.
    std::array<FxType, 4> types {};
    std::array<lv::FxParams, 4> params {};
    std::array<float, 4> amounts {}; // plain value before snapping, for filled slots
    std::array<bool, 4> touched {};   // unlocked slots
    // The generator's state after the last expected draw. Comparing it with the processor's finds
    // a missing or extra draw even when the line-up happens to agree.
    juce::Random after;
    int draws = 0;
};

// Tries the tier, then each lower one, until a type outside the kept list is left. It draws once
// when it finds candidates and not at all when it returns 0. A tier of -1 skips the loop.
int pickOfTier (CountingRandom& rng, int tier, const std::vector<FxType>& kept)
{
    for (; tier >= 0; --tier)
    {
        std::vector<FxType> candidates;
        // Candidates stay in catalogue order because the drawn number is an index into them. With
        // 12 kept, tier 2 leaves 8, 9, 11, 14, 18, and index 4 gives 18.
        for (auto id : kTierIds[tier])
            if (std::find (kept.begin(), kept.end(), id) == kept.end())
                candidates.push_back (id);

        // The test for an empty list also protects nextInt, which needs a bound above zero.
        if (! candidates.empty())
            return candidates[(size_t) rng.nextInt ((int) candidates.size())];
    }
    return 0;
}

// Must run before the pull it predicts, since it reads the line-up, the locks and the generator
// that the pull then changes. The order of the draws below is the thing under test: swapping two
// of them gives other values from the same seed.
ExpectedPull replayPull (const LurrenVimboProcessor& proc)
{
    ExpectedPull e;
    CountingRandom rng (proc.random);

    std::array<bool, 4> locked {};
    std::vector<FxType> kept;
    // All locked types are collected before any slot is filled, so a type locked in slot 3 is
    // already barred when slot 0 picks.
    for (size_t i = 0; i < 4; ++i)
    {
        e.types[i] = proc.slots[i].type.load();
        e.params[i] = { proc.slots[i].p0.load(), proc.slots[i].p1.load(), proc.slots[i].p2.load() };
        locked[i] = proc.slots[i].locked.load();
        if (locked[i] && e.types[i] != 0)
            kept.push_back (e.types[i]);
    }

    // One roll sets the rarity: below 0.1 gives 3, below 0.25 gives 2, below 0.55 gives 1 and the
    // rest 0. The chances are therefore 10, 15, 30 and 45 percent.
    const float r = rng.nextFloat();
    e.rarity = r < 0.1f ? 3 : r < 0.25f ? 2 : r < 0.55f ? 1 : 0;

    // Kept types can outnumber the target, as with three locked types at rarity 0, where 2 - 3 is
    // clamped to 0 and the unlocked slot is emptied.
    int toFill = std::max (0, kPerPull[e.rarity] - (int) kept.size());
    // Set by placed types only. A locked type of the pull's rarity does not count, so the first
    // fill still goes for the top tier without a tier roll.
    bool topPlaced = false;

    for (size_t i = 0; i < 4; ++i)
    {
        if (locked[i])
            continue;

        FxType type = 0;
        if (toFill > 0)
        {
            int tier = e.rarity;
            // Once a type of the pull's rarity is placed, later fills roll for their tier. At
            // rarity 0 the roll can only give tier 0, yet it still uses a draw.
            if (topPlaced)
            {
                float sum = 0.0f;
                for (int k = 0; k <= e.rarity; ++k)
                    sum += kWeights[k];
                // Scales the roll to the sum of the weights in play and walks down them. At rarity
                // 2 the sum is 95: below 50 is tier 0, 50 to 80 tier 1, and the rest tier 2. If
                // rounding left h past the last weight, tier would keep its starting value, the
                // rarity.
                float h = rng.nextFloat() * sum;
                for (int k = 0; k <= e.rarity; ++k)
                {
                    if (h < kWeights[k]) { tier = k; break; }
                    h -= kWeights[k];
                }
            }

            type = pickOfTier (rng, tier, kept);
            if (type != 0)
            {
                // Adding the new type to the kept list stops a later slot of the same pull from
                // picking it again. The target in toFill was worked out earlier, so it is not
                // affected.
                kept.push_back (type);
                topPlaced = topPlaced || tierOf (type) == e.rarity;
            }
            // Uses up one fill even if no type was found, so the number of attempts does not
            // depend on the picks.
            --toFill;
        }

        e.touched[i] = true;
        e.types[i] = type;
        // The three settings are drawn for emptied slots too, so such a slot still costs three
        // draws. Only the amount draw depends on a type having been placed.
        e.params[i].p0 = rng.nextFloat();
        e.params[i].p1 = rng.nextFloat();
        e.params[i].p2 = rng.nextFloat();
        if (type != 0)
            e.amounts[i] = rng.nextFloat() * 50.0f + 35.0f;
    }

    e.after = rng.random;
    e.draws = rng.draws;
    return e;
}

// Everything a pull may change, captured for before/after comparisons.
struct Snapshot
{
    // Copies plain values out of the processor, so a snapshot stays as it was while later pulls
    // change the slots and parameters. The generator and the global lock are not part of it.
    explicit Snapshot (const LurrenVimboProcessor& p)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            const auto& s = p.slots[i];
            types[i] = s.type.load();
            params[i] = { s.p0.load(), s.p1.load(), s.p2.load() };
            locked[i] = s.locked.load();
            versions[i] = s.version.load();
            amt[i] = p.amtValues[i]->load();
            byp[i] = p.bypValues[i]->load();
        }
        rarity = p.lastPullRarity.load();
        mix = p.mixValue->load();
        bypass = p.bypassValue->load();
    }

    // Covers the lock and the version as well as the sound settings, so a slot rewritten with
    // identical values still counts as changed if its version moved.
    bool slotUnchanged (const Snapshot& o, size_t i) const
    {
        return types[i] == o.types[i] && sameBits (params[i].p0, o.params[i].p0)
               && sameBits (params[i].p1, o.params[i].p1) && sameBits (params[i].p2, o.params[i].p2)
               && locked[i] == o.locked[i] && versions[i] == o.versions[i] && sameBits (amt[i], o.amt[i])
               && sameBits (byp[i], o.byp[i]);
    }

    bool operator== (const Snapshot& o) const
    {
        for (size_t i = 0; i < 4; ++i)
            if (! slotUnchanged (o, i))
                return false;
        return rarity == o.rarity && mix == o.mix && bypass == o.bypass;
    }

    std::array<FxType, 4> types {};
    std::array<lv::FxParams, 4> params {};
    std::array<bool, 4> locked {};
    std::array<int, 4> versions {};
    std::array<float, 4> amt {}, byp {};
    int rarity = 0;
    float mix = 0, bypass = 0;
};

// The next value a generator would give, without moving it.
int64_t peek (juce::Random r) { return r.nextInt64(); }

// Checks a pull that has just run against the replay made before it.
void expectPullMatches (const LurrenVimboProcessor& proc, const Snapshot& before, const ExpectedPull& e)
{
    // The before snapshot must be taken after the test has set up its line-up and parameters,
    // because versions and untouched values are compared with it.
    const Snapshot after (proc);
    EXPECT_EQ (after.rarity, e.rarity);
    // Equal next values mean equal generator positions, which checks the number of draws without
    // the processor having to count them.
    EXPECT_EQ (peek (proc.random), peek (e.after)) << "the pull made another number of draws than " << e.draws;

    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE ("slot " + std::to_string (i));

        if (! e.touched[i])
        {
            // A locked slot is compared with the snapshot as a whole, and the replay's values for
            // it are not needed.
            EXPECT_TRUE (after.slotUnchanged (before, i)) << "a locked slot changed";
            continue;
        }

        EXPECT_EQ (after.types[i], e.types[i]);
        EXPECT_TRUE (sameBits (after.params[i].p0, e.params[i].p0));
        EXPECT_TRUE (sameBits (after.params[i].p1, e.params[i].p1));
        EXPECT_TRUE (sameBits (after.params[i].p2, e.params[i].p2));
        // An unlocked slot's version goes up by exactly one, whether the slot was filled or
        // emptied.
        EXPECT_EQ (after.versions[i], before.versions[i] + 1);

        if (e.types[i] != 0)
        {
            // The tolerance is far below the 0.1 grid step, so an amount that was not snapped, or
            // snapped to the neighbouring step, will normally fail here.
            EXPECT_NEAR (after.amt[i], snapToTenth (e.amounts[i]), 1.0e-4f);
            EXPECT_EQ (after.byp[i], 0.0f);
        }
        else
        {
            EXPECT_TRUE (sameBits (after.amt[i], before.amt[i])) << "an emptied slot's amount changed";
            EXPECT_TRUE (sameBits (after.byp[i], before.byp[i])) << "an emptied slot's bypass changed";
        }
    }
}

// The first seed from `start` whose rarity roll gives `rarity`.
int64_t seedForRarity (Rarity rarity, int64_t start = 1)
{
    // The search has no upper bound, so rarity must be 0 to 3. The thresholds repeat those of
    // replayPull and have to change together with them.
    for (int64_t s = start;; ++s)
    {
        juce::Random r (s);
        const float f = r.nextFloat();
        const Rarity got = f < 0.1f ? 3 : f < 0.25f ? 2 : f < 0.55f ? 1 : 0;
        if (got == rarity)
            return s;
    }
}

// Gives each test its own processor, plus helpers that put it into a known state before a snapshot
// is taken.
struct PullFixture : ::testing::Test
{
    // Marks every amount and bypass with values a pull never sets, so untouched ones show.
    void markParameters()
    {
        for (int i = 0; i < 4; ++i)
        {
            // 12.3 lies outside the 35 to 85 range of drawn amounts, and a pull only turns
            // bypasses off, so a wrong write to either parameter is visible.
            proc.setParam ("amt" + juce::String (i), 12.3f);
            proc.setParam (LurrenVimboProcessor::bypassParamId (i), 1.0f);
        }
    }

    void setLineUp (std::array<FxType, 4> types, std::array<bool, 4> locked)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            // The first setting differs from slot to slot (0.1, 0.2, 0.3, 0.4), so settings copied
            // to the wrong slot would show.
            proc.slots[i].store (types[i], { 0.1f * (float) (i + 1), 0.2f, 0.3f });
            proc.slots[i].locked.store (locked[i]);
        }
    }

    LurrenVimboProcessor proc;
};

//==============================================================================
TEST_F (PullFixture, WorkedPullOfRarityTwo)
{
    // This seed's draws follow the documented example: a roll in [0.1, 0.25), pick 3 of 6, a
    // weighted roll into tier 1 and pick 0, into tier 2 and pick 4 of 5, into tier 0 and pick 2.
    constexpr int64_t seed = 214530;
    setLineUp ({ 0, 0, 0, 0 }, { false, false, false, false });
    proc.random.setSeed (seed);

    const Snapshot before (proc);
    const auto expected = replayPull (proc);
    proc.pull();

    // Written out by hand, so the test does not rest on the replay alone. Index 3 of tier 2 is 12,
    // index 0 of tier 1 is 3, index 4 of tier 2 without 12 is 18, and index 2 of tier 0 is 5.
    const std::array<FxType, 4> lineUp { 12, 3, 18, 5 };
    EXPECT_EQ (Snapshot (proc).types, lineUp);
    EXPECT_EQ (proc.lastPullRarity.load(), 2);

    juce::Random skipped (seed);
    // 24 draws are 1 for the rarity, 5 for slot 0 (pick, three settings, amount) and 6 for each of
    // the other three, which add a tier roll.
    for (int k = 0; k < 24; ++k)
        skipped.nextInt();
    EXPECT_EQ (peek (proc.random), peek (skipped)) << "the worked pull makes 24 draws";

    expectPullMatches (proc, before, expected);
}

// Line-ups and locks before a pull, the rarity its roll gives, and what must follow.
struct PullCase
{
    const char* name;
    std::array<FxType, 4> types;
    std::array<bool, 4> locked;
    Rarity rarity;
    std::array<bool, 4> filled; // after the pull
    // Total draws, counted by hand. With a type locked in slot 3 at rarity 0 they are 1 for the
    // roll, 5 for the one fill and 3 for each of the two emptied slots, 12 in all.
    int draws;
};

// The rows cover each rarity without locks, then locks on empty slots, on filled slots and on all
// four. With all locked the rarity roll is still made, hence one draw and not zero.
const PullCase pullCases[] = {
    // 1 roll, slot 0: pick and 3 settings and amount, slot 1: tier, pick, 3, amount; 3 each after.
    { "rarity 0, no locks", { 0, 0, 0, 0 }, { false, false, false, false }, 0, { true, true, false, false }, 18 },
    { "rarity 1, no locks", { 0, 0, 0, 0 }, { false, false, false, false }, 1, { true, true, true, false }, 21 },
    { "rarity 2, no locks", { 0, 0, 0, 0 }, { false, false, false, false }, 2, { true, true, true, true }, 24 },
    { "rarity 3, no locks", { 0, 0, 0, 0 }, { false, false, false, false }, 3, { true, true, true, true }, 24 },
    { "all locked", { 4, 0, 9, 13 }, { true, true, true, true }, 3, { true, false, true, true }, 1 },
    { "three locked empty, rarity 0", { 0, 0, 0, 8 }, { true, true, true, false }, 0, { false, false, false, true }, 6 },
    { "two locked filled, rarity 0", { 1, 7, 13, 2 }, { false, true, true, false }, 0, { false, true, true, false }, 7 },
    { "locked top type, rarity 3", { 13, 0, 0, 0 }, { true, false, false, false }, 3, { true, true, true, true }, 18 },
    { "one locked filled, rarity 0", { 0, 0, 0, 6 }, { false, false, false, true }, 0, { true, false, false, true }, 12 },
};

class PullCases : public PullFixture, public ::testing::WithParamInterface<PullCase> {};

TEST_P (PullCases, DrawSequenceAndLineUp)
{
    const auto& c = GetParam();
    setLineUp (c.types, c.locked);
    markParameters();
    proc.lastPullRarity.store ((c.rarity + 1) % 4); // so that the pull's own store shows
    proc.random.setSeed (seedForRarity (c.rarity));

    const Snapshot before (proc);
    const auto expected = replayPull (proc);
    // Stops the case if the seed search and the replay disagree on the rarity, since the checks
    // that follow would then be about another pull.
    ASSERT_EQ (expected.rarity, c.rarity);
    proc.pull();

    EXPECT_EQ (expected.draws, c.draws);
    expectPullMatches (proc, before, expected);

    const Snapshot after (proc);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (after.types[i] != 0, c.filled[i]) << "slot " << i;
        if (c.locked[i])
        {
            // Compares with the table and not the snapshot, so a set-up step that failed to store
            // the type is caught as well.
            EXPECT_EQ (after.types[i], c.types[i]) << "slot " << i;
        }
    }

    // The first type a pull places has the pull's own rarity.
    for (size_t i = 0; i < 4; ++i)
        if (! c.locked[i] && after.types[i] != 0)
        {
            // Skipped for rows where nothing is placed, such as two locked types at rarity 0,
            // because no unlocked slot then holds a type.
            EXPECT_EQ (tierOf (after.types[i]), c.rarity);
            break;
        }
}

INSTANTIATE_TEST_SUITE_P (Pull, PullCases, ::testing::ValuesIn (pullCases),
                          [] (const auto& testInfo)
                          {
                              std::string n = testInfo.param.name;
                              // Test names may hold only letters, digits and underscores, so
                              // "rarity 0, no locks" becomes "rarity_0__no_locks". Names must
                              // still differ after this. The cast is needed because isalnum is
                              // undefined for negative char values.
                              std::replace_if (n.begin(), n.end(), [] (char ch) { return ! std::isalnum ((unsigned char) ch); }, '_');
                              return n;
                          });

// Runs three pulls from a seed, then the same three with a globally locked pull after the first.
// If the locked pull took even one draw, the second and third line-ups would come from shifted
// draws.
TEST_F (PullFixture, GlobalLockDrawsNothingAndLeavesTheSequenceAlone)
{
    const int64_t seed = 4242;
    std::vector<std::array<FxType, 4>> free, withLock;

    proc.random.setSeed (seed);
    for (int k = 0; k < 3; ++k)
    {
        proc.pull();
        free.push_back (Snapshot (proc).types);
    }

    proc.random.setSeed (seed);
    for (int k = 0; k < 3; ++k)
    {
        proc.pull();
        withLock.push_back (Snapshot (proc).types);

        if (k == 0)
        {
            proc.globalLock.store (true);
            const Snapshot before (proc);
            // A copy, not a reference, so it keeps the position from before the locked pull.
            const auto generator = proc.random;
            proc.pull();
            EXPECT_TRUE (Snapshot (proc) == before);
            EXPECT_EQ (peek (proc.random), peek (generator));
            proc.globalLock.store (false);
        }
    }

    EXPECT_EQ (free, withLock);
}

//==============================================================================
// The private pick is reached through an explicit instantiation, where access is not checked:
// its empty-candidate branches cannot be reached through a pull, since every tier holds four
// or more types and the kept list never holds more than three.
using PickFn = FxType (LurrenVimboProcessor::*) (Rarity, const std::vector<FxType>&);
// The friend declaration makes pickAccess findable through its PickTag argument, although no
// declaration of it stands at namespace scope.
struct PickTag { friend PickFn pickAccess (PickTag); };
// Defines the function that PickTag declares, with the member pointer baked in. A second
// instantiation with another member would define the same function twice, so each private member
// needs its own tag.
template <PickFn member>
struct PickAccess { friend PickFn pickAccess (PickTag) { return member; } };
// This line brings the definition into being. Without it the call to pickAccess would have nothing
// to link to.
template struct PickAccess<&LurrenVimboProcessor::pickTypeOfRarity>;

TEST_F (PullFixture, PickTypeOfRarityFallsToLowerTiersAndDrawsOnlyWhenItFinds)
{
    auto concat = [] (std::initializer_list<int> tiers)
    {
        std::vector<FxType> v;
        for (int t : tiers)
            v.insert (v.end(), kTierIds[t].begin(), kTierIds[t].end());
        return v;
    };

    // An empty candidates list means that 0 is expected. Otherwise it lists the types left in the
    // tier finally reached, in catalogue order, since the test indexes it with the replayed draw.
    struct Case { Rarity tier; std::vector<FxType> kept; std::vector<FxType> candidates; };
    const Case cases[] = {
        { 0, concat ({ 0 }), {} },
        { 2, concat ({ 0, 1, 2 }), {} },
        { 3, concat ({ 0, 1, 2, 3 }), {} },
        { -1, {}, {} },
        { 2, concat ({ 2 }), kTierIds[1] },                  // falls to tier 1
        { 3, { 13, 15, 16, 17, 19, 8, 9, 11, 12, 14, 18, 3, 4, 7 }, { 10 } }, // down to one of tier 1
        { 3, { 15, 19, 2 }, { 13, 16, 17 } },               // only the tier's own kept types leave
        { 1, { 1, 2, 5, 6 }, kTierIds[1] },                 // lower tiers' kept types do not matter
    };

    const auto pick = pickAccess (PickTag {});

    for (const auto& c : cases)
    {
        // Many seeds per case let different indices come up, so a wrong candidate order or a
        // missing entry is unlikely to pass by chance.
        for (int64_t seed = 1; seed <= 40; ++seed)
        {
            proc.random.setSeed (seed);
            const FxType got = (proc.*pick) (c.tier, c.kept);

            // Advances only in the branch that expects a type. For an empty case it stays at the
            // seed, so the comparison at the end then demands that no draw was made.
            juce::Random replay (seed);
            if (c.candidates.empty())
            {
                EXPECT_EQ (got, 0) << "tier " << c.tier;
            }
            else
            {
                EXPECT_EQ (got, c.candidates[(size_t) replay.nextInt ((int) c.candidates.size())]) << "tier " << c.tier;
            }
            EXPECT_EQ (peek (proc.random), peek (replay)) << "tier " << c.tier << ": one draw when found, none otherwise";
        }
    }
}

//==============================================================================
// The host's view of a pull: each filled slot sends an amount gesture, then a bypass gesture.
struct RecordingListener : juce::AudioProcessorListener
{
    struct Event
    {
        char kind; // 'b' begin, 'v' value, 'e' end
        int index;
        float value;
        int64_t nextDraw; // where the pull's generator stood when the event arrived
        bool operator== (const Event& o) const
        {
            return kind == o.kind && index == o.index && std::abs (value - o.value) < 1.0e-6f && nextDraw == o.nextDraw;
        }
    };

    // Registers for as long as the object lives. It must be destroyed before the processor, as it
    // holds a reference and removes itself at the end.
    explicit RecordingListener (LurrenVimboProcessor& p) : proc (p) { proc.addListener (this); }
    ~RecordingListener() override { proc.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { add ('v', index, value); }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { add ('b', index, 0.0f); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { add ('e', index, 0.0f); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    // Reads the generator while the callback runs, which ties each event to a point in the draw
    // sequence and not just to its place among the events.
    void add (char kind, int index, float value) { events.push_back ({ kind, index, value, peek (proc.random) }); }

    LurrenVimboProcessor& proc;
    std::vector<Event> events;
};

// Checks the order of the events and also their timing: a slot's gestures must come after its own
// amount draw and before the next slot draws anything. A pull that drew everything first and
// notified afterwards would fail.
TEST_F (PullFixture, HostSeesAmountThenBypassGestureForEachFilledSlotInOrder)
{
    // Slot 1 locked and filled: a pull of rarity 2 fills slots 0, 2 and 3 around it.
    setLineUp ({ 0, 9, 0, 0 }, { false, true, false, false });
    markParameters();
    proc.random.setSeed (seedForRarity (2));
    const auto e = replayPull (proc);
    ASSERT_TRUE (e.types[0] != 0 && e.types[2] != 0 && e.types[3] != 0);

    // Where the generator stands after each filled slot's amount draw: the rarity roll, then
    // slot 0's pick, settings and amount, then tier, pick, settings and amount for 2 and 3.
    std::array<int64_t, 4> afterSlot {};
    juce::Random r = proc.random;
    r.nextInt();
    // Slot 1 is locked and draws nothing. Slot 0 has no tier roll, so it takes one draw fewer than
    // slots 2 and 3.
    const int slotDraws[4] = { 5, 0, 6, 6 };
    for (size_t i = 0; i < 4; ++i)
    {
        for (int k = 0; k < slotDraws[i]; ++k)
            r.nextInt();
        afterSlot[i] = peek (r);
    }
    // Confirms that the hand count of 1 + 5 + 6 + 6 = 18 draws agrees with the replay before the
    // positions are used.
    EXPECT_EQ (peek (r), peek (e.after));

    // Created after the parameters are marked, so those changes are not recorded as part of the
    // pull.
    RecordingListener listener (proc);
    proc.pull();

    std::vector<RecordingListener::Event> expected;
    for (int i : { 0, 2, 3 })
    {
        // Amount and bypass indices alternate from 2 on, so slot 2 has 6 and 7. A change in the
        // order of the processor's parameters breaks this.
        const int amtIndex = 2 + 2 * i, bypIndex = 3 + 2 * i;
        // Listeners receive values normalised to 0 to 1, and the amount range is 0 to 100, so an
        // amount of 57.3 arrives as 0.573.
        const float norm = snapToTenth (e.amounts[(size_t) i]) / 100.0f;
        const auto at = afterSlot[(size_t) i];
        expected.push_back ({ 'b', amtIndex, 0.0f, at });
        expected.push_back ({ 'v', amtIndex, norm, at });
        expected.push_back ({ 'e', amtIndex, 0.0f, at });
        expected.push_back ({ 'b', bypIndex, 0.0f, at });
        expected.push_back ({ 'v', bypIndex, 0.0f, at });
        expected.push_back ({ 'e', bypIndex, 0.0f, at });
    }

    // Must stop the test on a mismatch, because the loop indexes both lists with the same counter.
    ASSERT_EQ (listener.events.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k)
        EXPECT_TRUE (listener.events[k] == expected[k])
            << "event " << k << ": got " << listener.events[k].kind << " " << listener.events[k].index << " "
            << listener.events[k].value << ", expected " << expected[k].kind << " " << expected[k].index << " "
            << expected[k].value;
}

//==============================================================================
// Over many pulls, with random slot locks between them: the rarity frequencies and the tiers
// of the fills drawn by weight follow their tables, and every pull keeps its invariants.
TEST_F (PullFixture, ManyPullsFollowTheTablesAndKeepTheirInvariants)
{
    constexpr int numPulls = 40000;
    proc.random.setSeed (20240601);
    // The locks come from a generator of their own, so choosing them takes no draws from the
    // processor's sequence.
    juce::Random dice (99);

    int rarityCount[4] = {};
    int tierCount[4][4] = {}; // [pull rarity][tier] of fills drawn by weight
    int failures = 0;
    std::string firstFailure;
    float minAmount = 100.0f, maxAmount = 0.0f;

    // Counts failures and keeps only the first message, so one broken rule does not print
    // thousands of lines.
    auto fail = [&] (int pullIndex, const std::string& what)
    {
        if (failures++ == 0)
            firstFailure = "pull " + std::to_string (pullIndex) + ": " + what;
    };

    for (int n = 0; n < numPulls; ++n)
    {
        // Each slot is locked with a chance of one in four. The line-up carries over from the
        // previous pull, so both empty and filled slots get locked.
        for (auto& slot : proc.slots)
            slot.locked.store (dice.nextInt (4) == 0);
        markParameters();

        const Snapshot before (proc);
        proc.pull();
        const Snapshot after (proc);

        const Rarity rarity = after.rarity;
        ++rarityCount[rarity];

        std::vector<FxType> kept;
        int unlocked = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            if (before.locked[i] && before.types[i] != 0)
                kept.push_back (before.types[i]);
            unlocked += before.locked[i] ? 0 : 1;
        }

        std::vector<FxType> placed;
        bool emptySeen = false;
        for (size_t i = 0; i < 4; ++i)
        {
            if (before.locked[i])
            {
                if (! after.slotUnchanged (before, i))
                    fail (n, "locked slot " + std::to_string (i) + " changed");
                continue;
            }

            if (after.versions[i] != before.versions[i] + 1)
                fail (n, "version of slot " + std::to_string (i) + " did not move by one");

            const FxType t = after.types[i];
            if (t == 0)
            {
                emptySeen = true;
                if (! sameBits (after.amt[i], before.amt[i]) || ! sameBits (after.byp[i], before.byp[i]))
                    fail (n, "emptied slot's parameters changed");
                continue;
            }

            // Fills go to the unlocked slots from the left until the target is reached, so after
            // the first emptied slot the remaining unlocked ones must be empty too.
            if (emptySeen)
                fail (n, "an unlocked slot after an emptied one was filled");
            if (std::find (placed.begin(), placed.end(), t) != placed.end())
                fail (n, "type placed twice");
            if (std::find (kept.begin(), kept.end(), t) != kept.end())
                fail (n, "a locked slot's type was placed");

            const float a = after.amt[i];
            // The negated range test also rejects NaN, which a plain "below 35 or above 85" would
            // let through.
            if (! (a >= 35.0f && a <= 85.0f) || std::abs (a * 10.0f - std::round (a * 10.0f)) > 1.0e-3f)
                fail (n, "amount " + std::to_string (a) + " off the grid or range");
            if (after.byp[i] != 0.0f)
                fail (n, "a filled slot's bypass is on");
            minAmount = std::min (minAmount, a);
            maxAmount = std::max (maxAmount, a);

            const int tier = tierOf (t);
            if (placed.empty())
            {
                if (tier != rarity)
                    fail (n, "first placed type is not of the pull's rarity");
            }
            else
            {
                // The first fill is left out because its tier is fixed by the rarity. The tier of
                // a later type equals the rolled tier, since at most three types are kept at a
                // pick and no tier has fewer than four, so the counts follow the weights
                // undistorted.
                ++tierCount[rarity][tier];
            }
            placed.push_back (t);
        }

        // The target less the kept types, limited by the free slots. Rarity 3 with two locked
        // empty slots aims for 4 but can place 2, while rarity 0 with one locked type places 1.
        const int expectedPlaced = std::min (std::max (0, kPerPull[rarity] - (int) kept.size()), unlocked);
        if ((int) placed.size() != expectedPlaced)
            fail (n, "placed " + std::to_string (placed.size()) + " instead of " + std::to_string (expectedPlaced));
    }

    EXPECT_EQ (failures, 0) << firstFailure;
    // Amounts from 35 to about 35.05 round to 35.0, roughly one fill in a thousand, so the tens of
    // thousands of fills should include some. The upper end works the same way from about 84.95.
    EXPECT_FLOAT_EQ (minAmount, 35.0f) << "35.0 is on the amount grid and should come up";
    EXPECT_FLOAT_EQ (maxAmount, 85.0f) << "85.0 is on the amount grid and should come up";

    // Each count is binomial; five standard deviations leave a fixed seed's run a wide margin
    // while still catching a moved threshold or weight (for example 10 % against 15 %).
    auto expectBinomial = [] (int count, int trials, double p, const std::string& what)
    {
        // For rarity 3 the mean is 4000 and the deviation 60, so counts within 300 of the mean
        // pass. A chance of 15 percent would give about 6000.
        const double mean = trials * p, sd = std::sqrt (trials * p * (1.0 - p));
        EXPECT_NEAR (count, mean, 5.0 * sd) << what << ": " << count << " of " << trials;
        std::printf ("  %-28s %6.2f %% (expected %6.2f %%, %d of %d)\n", what.c_str(), 100.0 * count / trials, 100.0 * p, count, trials);
    };

    // The widths of the roll's intervals, for example 0.55 - 0.25 = 0.30 for rarity 1.
    const double rarityChance[4] = { 0.45, 0.30, 0.15, 0.10 };
    for (int r = 0; r < 4; ++r)
        expectBinomial (rarityCount[r], numPulls, rarityChance[r], "rarity " + std::to_string (r));

    for (int r = 1; r < 4; ++r)
    {
        int trials = 0;
        float sum = 0.0f;
        for (int t = 0; t <= r; ++t)
        {
            trials += tierCount[r][t];
            sum += kWeights[t];
        }
        // Guards the frequency checks that follow against too few fills, where the margin would be
        // too wide to mean much.
        ASSERT_GT (trials, 1000) << "rarity " << r;
        for (int t = 0; t <= r; ++t)
            expectBinomial (tierCount[r][t], trials, kWeights[t] / sum,
                            "rarity " + std::to_string (r) + " later fill tier " + std::to_string (t));
        for (int t = r + 1; t < 4; ++t)
            EXPECT_EQ (tierCount[r][t], 0);
    }
    for (int t = 1; t < 4; ++t)
        EXPECT_EQ (tierCount[0][t], 0) << "a pull of rarity 0 draws only tier 0";
}

//==============================================================================
// Slot control.

void altClick (LurrenVimboProcessor& proc, int i)
{
    // Read once before the loop, because setting the bypasses changes what isSoloed reports.
    // Asking again inside the loop could switch from soloing to unsoloing halfway.
    const bool s = proc.isSoloed (i);
    // Empty slots keep their bypass. A click on a soloed slot turns every filled bypass off, and
    // any other click leaves only slot i unbypassed.
    for (int j = 0; j < 4; ++j)
        if (proc.slots[(size_t) j].type.load() != 0)
            proc.setParam (LurrenVimboProcessor::bypassParamId (j), (s || j == i) ? 0.0f : 1.0f);
}

// The expected rule: a slot is soloed when it is filled and unbypassed, at least one other slot is
// filled, and all other filled slots are bypassed. The steps of a case run on from each other, so
// each starts from the bypasses the last one left.
TEST_F (PullFixture, SoloFollowsTheAltClickSequence)
{
    struct Step
    {
        int click;                  // slot Alt-clicked before the check, or -1
        std::array<float, 4> byp;   // bypasses after the click
        std::array<bool, 4> soloed;
    };
    struct Case
    {
        const char* name;
        std::array<FxType, 4> types;
        std::array<float, 4> startByp;
        std::vector<Step> steps;
    };

    const Case cases[] = {
        { "three filled, one empty", { 3, 8, 0, 12 }, { 0, 0, 0, 0 },
          { { -1, { 0, 0, 0, 0 }, { false, false, false, false } },
            { 1, { 1, 0, 0, 1 }, { false, true, false, false } },   // solo slot 1
            { 0, { 0, 1, 0, 1 }, { true, false, false, false } },   // solo moves to slot 0
            { 0, { 0, 0, 0, 0 }, { false, false, false, false } },  // unsolo: every filled bypass off
            { 3, { 1, 1, 0, 0 }, { false, false, false, true } } } },
        { "a filled slot alone is never soloed", { 0, 5, 0, 0 }, { 1, 0, 1, 1 },
          { { -1, { 1, 0, 1, 1 }, { false, false, false, false } },
            { 1, { 1, 0, 1, 1 }, { false, false, false, false } } } },
        { "empty slots' bypasses do not matter", { 3, 0, 8, 0 }, { 0, 1, 1, 0 },
          { { -1, { 0, 1, 1, 0 }, { true, false, false, false } },
            { 2, { 1, 1, 0, 0 }, { false, false, true, false } } } },
        { "all filled and bypassed", { 1, 2, 3, 4 }, { 1, 1, 1, 1 },
          { { -1, { 1, 1, 1, 1 }, { false, false, false, false } },
            { 2, { 1, 1, 0, 1 }, { false, false, true, false } },
            { 2, { 0, 0, 0, 0 }, { false, false, false, false } } } },
        { "two unbypassed, no solo", { 1, 2, 3, 0 }, { 0, 0, 1, 0 },
          { { -1, { 0, 0, 1, 0 }, { false, false, false, false } } } },
    };

    for (const auto& c : cases)
    {
        for (size_t i = 0; i < 4; ++i)
        {
            proc.slots[i].store (c.types[i], {});
            proc.setParam (LurrenVimboProcessor::bypassParamId ((int) i), c.startByp[i]);
        }

        for (size_t k = 0; k < c.steps.size(); ++k)
        {
            const auto& step = c.steps[k];
            if (step.click >= 0)
                altClick (proc, step.click);

            for (size_t i = 0; i < 4; ++i)
            {
                // Checks empty slots as well, whose bypasses must stay at their starting values
                // through all the clicks.
                EXPECT_EQ (proc.bypValues[i]->load(), step.byp[i]) << c.name << ", step " << k << ", slot " << i;
                EXPECT_EQ (proc.isSoloed ((int) i), step.soloed[i]) << c.name << ", step " << k << ", slot " << i;
            }
        }
    }
}

TEST_F (PullFixture, ToggleAndSetParamWithGestures)
{
    // Done before the listener exists, so the first recorded event belongs to the first toggle.
    proc.setParam ("byp1", 0.0f);
    RecordingListener listener (proc);

    proc.toggleParam ("byp1");
    EXPECT_EQ (proc.bypValues[1]->load(), 1.0f);
    proc.toggleParam ("byp1");
    EXPECT_EQ (proc.bypValues[1]->load(), 0.0f);
    ASSERT_EQ (listener.events.size(), 6u);
    const char kinds[] = "bvebve";
    for (size_t k = 0; k < 6; ++k)
    {
        EXPECT_EQ (listener.events[k].kind, kinds[k]);
        // Index 5 is the bypass of slot 1, by the same 3 + 2 * i layout as in the gesture test.
        EXPECT_EQ (listener.events[k].index, 5);
    }
    EXPECT_EQ (listener.events[1].value, 1.0f);
    EXPECT_EQ (listener.events[4].value, 0.0f);

    listener.events.clear();
    const Snapshot before (proc);
    // Ids that match no parameter: empty, unknown, one slot too far, cut short, in the wrong case,
    // or with a wrong ending. Both calls must ignore them, sending no gesture and changing no
    // value.
    for (const char* id : { "", "nope", "amt4", "byp", "AMT0", "byps" })
    {
        proc.setParam (id, 50.0f);
        proc.toggleParam (id);
    }
    EXPECT_TRUE (listener.events.empty());
    EXPECT_TRUE (Snapshot (proc) == before);

    // Plain values snap to the parameter's grid and clamp to its range.
    const struct { const char* id; float plain; float expected; } values[] = {
        { "amt2", 57.34f, 57.3f }, { "amt2", 57.36f, 57.4f }, { "mix", -5.0f, 0.0f },
        { "mix", 250.0f, 100.0f }, { "amt0", 100.04f, 100.0f }, { "byp3", 0.7f, 1.0f },
        { "byp3", 0.3f, 0.0f },   { "bypass", 5.0f, 1.0f },    { "bypass", -1.0f, 0.0f },
    };
    for (const auto& v : values)
    {
        proc.setParam (v.id, v.plain);
        // 57.34 and 57.36 lie on either side of a rounding boundary, 100.04 and 250 are held at
        // 100, and a bypass of 0.7 becomes 1 while 0.3 becomes 0.
        EXPECT_NEAR (proc.apvts.getRawParameterValue (v.id)->load(), v.expected, 1.0e-4f) << v.id << " " << v.plain;
    }

    EXPECT_EQ (LurrenVimboProcessor::bypassParamId (2), "byp2");
    EXPECT_EQ (LurrenVimboProcessor::bypassParamId (0), "byp0");
}

} // namespace
