// Settings from a hand-made state far outside 0..1, and sample rates from 1 Hz up: every type
// returns from each block in bounded time with finite output, and a unit driven unstable sounds
// again once its settings are normal, without poisoning the slot after it.

#include "FxTestSupport.h"
#include "processor/FxCatalogue.h"
#include "effects/LoFiFx.h"
#include "effects/RingModFx.h"
#include "effects/TremoloFx.h"
#include "processor/Slot.h"
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>

namespace
{
using lvtest::allFinite;
using lvtest::StereoSignal;

// Ends the test program with a message when a block has not returned in time: a unit that never
// returns would otherwise stall the run until ctest gives up on it.
class HangWatchdog
{
public:
    explicit HangWatchdog (std::chrono::seconds limitToUse) : limit (limitToUse), thread ([this] { watch(); }) {}

    ~HangWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_one();
        thread.join();
    }

    void arm (const std::string& what)
    {
        std::lock_guard<std::mutex> lock (mutex);
        label = what;
        deadline = std::chrono::steady_clock::now() + limit;
        armed = true;
        wake.notify_one();
    }

    void disarm()
    {
        std::lock_guard<std::mutex> lock (mutex);
        armed = false;
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! finished)
        {
            if (armed && std::chrono::steady_clock::now() >= deadline)
            {
                std::fprintf (stderr, "a block did not return within %d s: %s\n", (int) limit.count(), label.c_str());
                std::fflush (stderr);
                std::abort();
            }
            if (armed)
                wake.wait_until (lock, deadline);
            else
                wake.wait (lock);
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::string label;
    std::chrono::steady_clock::time_point deadline;
    bool armed = false, finished = false;
    std::thread thread;
};

using Case = std::tuple<int, double>; // type id, sample rate

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    const auto name = juce::String (getFxTypeInfo (std::get<0> (info.param)).name).replaceCharacter (' ', '_')
                          .removeCharacters ("-");
    return (name + "_at_" + juce::String ((int) std::get<1> (info.param)) + "Hz").toStdString();
}

struct HostileSettings : testing::TestWithParam<Case>
{
    // Runs `blocks` blocks of noise through the slot with the given settings and returns the
    // longest block in seconds; every block's output must be finite.
    double run (const lv::FxParams& params, int blocks, const std::string& what)
    {
        slot.store (type, params);
        double longest = 0.0;

        for (int b = 0; b < blocks; ++b)
        {
            StereoSignal s = noise;
            watchdog.arm (what);
            const auto start = std::chrono::steady_clock::now();
            slot.process (s.pointers(), 2, s.size(), 1.0f, 120.0);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            watchdog.disarm();

            longest = std::max (longest, took.count());
            EXPECT_TRUE (allFinite (s.left) && allFinite (s.right)) << what << ", block " << b;
        }
        return longest;
    }

    const int type = std::get<0> (GetParam());
    const double rate = std::get<1> (GetParam());
    Slot slot;
    StereoSignal noise { 512 };
    HangWatchdog watchdog { std::chrono::seconds (10) };
};

TEST_P (HostileSettings, EveryBlockReturnsInBoundedTimeWithFiniteOutput)
{
    juce::Random random (type);
    lvtest::fillWhiteNoise (noise, random, 0.5f);
    slot.prepare (rate, 512, 2);

    const double normal = run ({ 0.5f, 0.5f, 0.5f }, 8, "normal settings");

    // Generous, so that a loaded machine does not fail it: the faults it is after never return
    // or take seconds.
    const double limit = std::max (0.25, 100.0 * normal);
    const float values[] = { 1.0e6f, -1.0e6f, 1.0e30f, -1.0e30f, 3.0e38f, -3.0e38f };

    for (int index = 0; index < 3; ++index)
    {
        for (const float value : values)
        {
            lv::FxParams p;
            (index == 0 ? p.p0 : index == 1 ? p.p1 : p.p2) = value;
            char what[32];
            std::snprintf (what, sizeof (what), "p%d = %g", index, (double) value);

            EXPECT_LT (run (p, 8, what), limit) << what << " (normal block " << normal << " s)";
        }
    }

    run ({ 0.5f, 0.5f, 0.5f }, 4, "normal settings again");
}

INSTANTIATE_TEST_SUITE_P (AllTypes, HostileSettings,
                          testing::Combine (testing::Range (1, 20), testing::Values (1.0, 20.0, 100.0, 150.0, 48000.0, 384000.0)),
                          caseName);

// Settings that drive a unit unstable, or freeze it, and then return to normal without a type
// change, so that only the slot's rule or the unit's own bounds can bring the sound back. A Delay
// in the slot after it must never see a sample that is not finite and sound at the end.
TEST (HostileSettingsRecovery, UnitSoundsAgainAndTheDelayAfterItIsNotPoisoned)
{
    constexpr double rate = 48000.0;
    constexpr int block = 512;
    const struct { int type; lv::FxParams hostile; bool unstable; const char* what; } cases[] = {
        { 1, { 0.5f, 3.0f, 0.5f }, true, "EQ p1 = 3" },
        { 8, { 0.5f, 0.5f, 3.0f }, true, "Flanger p2 = 3" },
        { 18, { -2.0f, 0.5f, 0.5f }, true, "Lo-Fi p0 = -2" },
        { 5, { 0.5f, 10.0f, 0.5f }, true, "Room Reverb p1 = 10" },
        { 14, { 0.5f, 10.0f, 0.5f }, true, "Hall Reverb p1 = 10" },
        { 19, { 0.5f, -1.0e6f, 0.5f }, false, "8-Bit p1 = -1e6 (no refresh ever)" },
    };

    juce::Random random (8);
    const int blocksPerSecond = (int) (rate / block);

    for (const auto& c : cases)
    {
        // The bare unit really does go wrong with these settings, or the slot's rule is not tested.
        if (c.unstable)
        {
            auto bare = lv::createFx (c.type);
            lvtest::activate (*bare, rate, block, 2, c.hostile);
            StereoSignal s (2 * (int) rate);
            lvtest::fillWhiteNoise (s, random, 0.25f);
            lvtest::processInBlocks (*bare, s, 2, block);
            ASSERT_FALSE (allFinite (s.left) && allFinite (s.right)) << c.what << " stays finite on its own";
        }

        Slot unit, delay;
        unit.prepare (rate, block, 2);
        delay.prepare (rate, block, 2);
        unit.store (c.type, c.hostile);
        delay.store (4, { 0.5f, 0.5f, 0.5f });

        // The level of what varies in the last second: neither silence nor a held value counts.
        struct AcLevel
        {
            void add (const std::vector<float>& v)
            {
                for (const float x : v)
                    sum += x, squares += (double) x * x, ++count;
            }
            double get() const { return std::sqrt (std::max (0.0, squares / count - (sum / count) * (sum / count))); }
            double sum = 0, squares = 0;
            int count = 0;
        } unitLevel, delayLevel;

        for (int b = 0; b < 4 * blocksPerSecond; ++b)
        {
            if (b == blocksPerSecond)
                unit.store (c.type, { 0.5f, 0.5f, 0.5f }); // settings only: no reset

            StereoSignal s (block);
            lvtest::fillWhiteNoise (s, random, 0.25f);
            const bool lastSecond = b >= 3 * blocksPerSecond;

            unit.process (s.pointers(), 2, block, 1.0f, 120.0);
            ASSERT_TRUE (allFinite (s.left) && allFinite (s.right)) << c.what << ": reached the next slot, block " << b;
            if (lastSecond)
                unitLevel.add (s.left);

            delay.process (s.pointers(), 2, block, 1.0f, 120.0);
            ASSERT_TRUE (allFinite (s.left) && allFinite (s.right)) << c.what << ": from the delay, block " << b;
            if (lastSecond)
                delayLevel.add (s.left);
        }

        EXPECT_GT (unitLevel.get(), 0.01) << c.what;
        EXPECT_GT (delayLevel.get(), 0.01) << c.what << ", after the delay";
    }
}

// The units' own sine oscillators keep their phase within one cycle for any rate, so a rate far
// beyond the sample rate cannot push it where single precision freezes it for good.
TEST (HostileSettingsRecovery, OscillatorPhasesStayWithinOneCycle)
{
    lv::TremoloFx tremolo;
    lv::RingModFx ring;
    lv::LoFiFx lofi;
    const struct { lv::Fx& fx; const float& phase; bool onP1; const char* what; } units[] = {
        { tremolo, tremolo.phase, false, "tremolo" },
        { ring, ring.phase, false, "ring modulator" },
        { lofi, lofi.wowPhase, true, "lo-fi wow" },
    };

    for (const auto& u : units)
    {
        for (const double rate : { 1.0, 48000.0 })
        {
            for (const float value : { 0.5f, 40.0f, 1.0e6f, -1.0e6f, 1.0e30f, 3.0e38f, -3.0e38f })
            {
                lv::FxParams p;
                (u.onP1 ? p.p1 : p.p0) = value;
                lvtest::activate (u.fx, rate, 512, 2, p);
                StereoSignal s (512, 0.5f);
                lvtest::processInBlocks (u.fx, s, 2, 512);
                EXPECT_TRUE (u.phase >= 0.0f && u.phase < 1.0f) << u.what << " at " << rate << " Hz, setting " << value
                                                               << ": phase " << u.phase;
            }
        }
    }
}

} // namespace
