// Properties every registered effect unit must keep, whatever its type.

#include "FxTestSupport.h"
#include "effects/ChorusFx.h"
#include "effects/CompFx.h"
#include "effects/CrushFx.h"
#include "effects/DelayFx.h"
#include "effects/DistFx.h"
#include "effects/EightBitFx.h"
#include "effects/EqFx.h"
#include "effects/GlitchFx.h"
#include "effects/LoFiFx.h"
#include "effects/PhaserFx.h"
#include "effects/PitchFx.h"
#include "effects/ReverbFx.h"
#include "effects/ReverseFx.h"
#include "effects/RingModFx.h"
#include "effects/TremoloFx.h"
#include "processor/Slot.h"
#include <set>
#include <gtest/gtest.h>

namespace
{
using namespace lvtest;

// A plain function, so that it fits the table's function pointer. A null unit gives false, so a
// type that cannot be created is reported as a failed check and not a crash.
template <typename T>
bool isA (lv::Fx* fx) { return dynamic_cast<T*> (fx) != nullptr; }

TEST (AllFx, TypeTableNamesTheClassAndFlagOfEveryId)
{
    // Where several ids share a class, the class alone proves nothing and the flag is checked too:
    // 4 and 9 differ by isTape, 6 and 8 by isFlanger, and 5, 10 and 14 by kind. The lambdas
    // capture nothing, which lets them convert to function pointers.
    const struct { int id; bool (*check) (lv::Fx*); } table[] = {
        { 1, isA<lv::EqFx> },
        { 2, isA<lv::CompFx> },
        { 3, isA<lv::TremoloFx> },
        { 4, [] (lv::Fx* f) { auto* d = dynamic_cast<lv::DelayFx*> (f); return d != nullptr && ! d->isTape; } },
        { 5, [] (lv::Fx* f) { auto* r = dynamic_cast<lv::ReverbFx*> (f); return r != nullptr && r->kind == 0; } },
        { 6, [] (lv::Fx* f) { auto* c = dynamic_cast<lv::ChorusFx*> (f); return c != nullptr && ! c->isFlanger; } },
        { 7, isA<lv::PhaserFx> },
        { 8, [] (lv::Fx* f) { auto* c = dynamic_cast<lv::ChorusFx*> (f); return c != nullptr && c->isFlanger; } },
        { 9, [] (lv::Fx* f) { auto* d = dynamic_cast<lv::DelayFx*> (f); return d != nullptr && d->isTape; } },
        { 10, [] (lv::Fx* f) { auto* r = dynamic_cast<lv::ReverbFx*> (f); return r != nullptr && r->kind == 1; } },
        { 11, isA<lv::DistFx> },
        { 12, isA<lv::CrushFx> },
        { 13, isA<lv::RingModFx> },
        { 14, [] (lv::Fx* f) { auto* r = dynamic_cast<lv::ReverbFx*> (f); return r != nullptr && r->kind == 2; } },
        { 15, isA<lv::ReverseFx> },
        { 16, isA<lv::PitchFx> },
        { 17, isA<lv::GlitchFx> },
        { 18, isA<lv::LoFiFx> },
        { 19, isA<lv::EightBitFx> },
    };

    // The temporary that owns the unit lives to the end of the full expression, so the pointer
    // stays valid during the check.
    for (const auto& row : table)
        EXPECT_TRUE (row.check (lv::createFx (row.id).get())) << "type " << row.id;

    // The ids just outside the range 1 to 19 give no unit.
    EXPECT_EQ (lv::createFx (0), nullptr);
    EXPECT_EQ (lv::createFx (20), nullptr);

    // Every slot owns an instance of its own for every id, shared classes included.
    Slot a, b;
    // A set keeps equal pointers once, so a unit shared between ids or between the two slots would
    // bring the size below 2 x 19 = 38.
    std::set<lv::Fx*> seen;
    for (int id = 1; id <= 19; ++id)
    {
        seen.insert (a.units[id].get());
        seen.insert (b.units[id].get());
    }
    EXPECT_EQ (seen.size(), 38u);
    // Needed beside the size: with a single unit absent, 37 pointers and one null would still make
    // 38.
    EXPECT_EQ (seen.count (nullptr), 0u);
    EXPECT_EQ (a.units[0], nullptr);
}

// The units that keep a ring per channel clear all of it on reset, not only the write position.
template <typename Unit>
void expectResetClearsRings (Unit& unit, const char* name)
{
    juce::Random noise (17);
    // High settings on all three parameters, with noise on both channels, so that the rings hold
    // something before the reset.
    activate (unit, 44100.0, 512, 2, { 0.9f, 0.9f, 0.9f });
    StereoSignal s (5 * 44100); // longer than any of the rings
    fillWhiteNoise (s, noise);
    processInBlocks (unit, s, 2, 512);

    unit.reset();
    for (const auto& ring : unit.lines)
    {
        EXPECT_EQ (ring.writePos, 0) << name;
        EXPECT_EQ (peakAbs (ring.buffer), 0.0f) << name;
        // A ring without memory could meet the peak check while proving nothing.
        EXPECT_FALSE (ring.buffer.empty()) << name;
    }
}

TEST (AllFx, ResetClearsTheRings)
{
    // One class with both values of its flag, as the two variants share the reset under test.
    lv::DelayFx delay (false), tape (true);
    lv::PitchFx pitch;
    lv::LoFiFx lofi;
    expectResetClearsRings (delay, "delay");
    expectResetClearsRings (tape, "tape delay");
    expectResetClearsRings (pitch, "pitch shifter");
    expectResetClearsRings (lofi, "lo-fi");
}

TEST (AllFx, FullScaleNoiseWithAnySettingsStaysFinite)
{
    // Two generators, so that the settings drawn do not depend on how much noise was used before
    // them. The fixed seeds make a failure repeatable.
    juce::Random settings (1234), noise (99);

    for (int id = 1; id <= 19; ++id)
    {
        auto fx = lv::createFx (id);
        // The type table test already reports an id without a unit; skipping it here avoids using
        // a null pointer.
        if (fx == nullptr)
            continue;

        // One instance serves all twelve runs of a type, mono first and then stereo, and is
        // activated again before each.
        for (int numChannels = 1; numChannels <= 2; ++numChannels)
        {
            for (int trial = 0; trial < 6; ++trial)
            {
                // The corners of the settings range, then random points inside it.
                lv::FxParams p;
                // Trial 0 sets all three to 0 and trial 1 all three to 1; trials 2 to 5 are
                // random. Mixed corners such as 0, 1, 0 are not tried.
                if (trial < 2)
                    p = { (float) trial, (float) trial, (float) trial };
                else
                    p = { settings.nextFloat(), settings.nextFloat(), settings.nextFloat() };

                activate (*fx, 48000.0, 512, numChannels, p);
                fx->setBpm (120.0);

                // One second at 48 kHz, which gives feedback inside a unit time to build up.
                StereoSignal s (48000);
                fillWhiteNoise (s, noise);
                processInBlocks (*fx, s, numChannels, 512);

                // Asks only for finite samples and sets no limit on the level.
                EXPECT_TRUE (allFinite (s.left)) << "type " << id << " channels " << numChannels << " trial " << trial;
                EXPECT_TRUE (allFinite (s.right)) << "type " << id << " channels " << numChannels << " trial " << trial;
            }
        }
    }
}

} // namespace
