// The processor's frame (buses, traits, parameters) and its audio path.

#include "ProcessorFixture.h"

namespace
{
using lvtest::ProcessorFixture;
using Set = juce::AudioChannelSet;

// A layout is accepted only as mono to mono or stereo to stereo. Discrete two channels are refused
// although their count equals stereo's, so the rule depends on the kind of channel set and not on
// the number of channels.
TEST (ProcessorFrame, BusRule)
{
    LurrenVimboProcessor proc;
    const struct { const char* name; std::vector<Set> in, out; bool ok; } cases[] = {
        { "mono to mono", { Set::mono() }, { Set::mono() }, true },
        { "stereo to stereo", { Set::stereo() }, { Set::stereo() }, true },
        { "mono to stereo", { Set::mono() }, { Set::stereo() }, false },
        { "stereo to mono", { Set::stereo() }, { Set::mono() }, false },
        { "stereo out without input bus", {}, { Set::stereo() }, false },
        { "disabled input", { Set::disabled() }, { Set::stereo() }, false },
        { "no output bus", { Set::stereo() }, {}, false },
        { "discrete two channels", { Set::discreteChannels (2) }, { Set::discreteChannels (2) }, false },
        { "5.1", { Set::create5point1() }, { Set::create5point1() }, false },
    };

    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        // An empty list leaves the layout without a bus on that side, which differs from a
        // disabled set: that is a bus with no channels. Both must be refused.
        for (const auto& s : c.in) layout.inputBuses.add (s);
        for (const auto& s : c.out) layout.outputBuses.add (s);
        EXPECT_EQ (proc.isBusesLayoutSupported (layout), c.ok) << c.name;
    }
}

TEST (ProcessorFrame, Traits)
{
    LurrenVimboProcessor proc;
    EXPECT_EQ (proc.getName(), "LurrenVimbo");
    EXPECT_DOUBLE_EQ (proc.getTailLengthSeconds(), 4.0);
    EXPECT_FALSE (proc.acceptsMidi());
    EXPECT_FALSE (proc.producesMidi());
    EXPECT_TRUE (proc.hasEditor());
    EXPECT_EQ (proc.getNumPrograms(), 1);
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    // There is a single fixed program: selecting another index or renaming has to leave no trace,
    // and names stay empty even for indices out of range such as -1 and 7.
    proc.setCurrentProgram (3);
    proc.changeProgramName (0, "x");
    EXPECT_EQ (proc.getCurrentProgram(), 0);
    for (int i : { -1, 0, 1, 7 })
        EXPECT_EQ (proc.getProgramName (i), juce::String());

    EXPECT_EQ (proc.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (proc.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (proc.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (proc.getMainBusNumOutputChannels(), 2);
    // The host is offered no bypass parameter of its own. The one called "bypass" is an ordinary
    // parameter, and the processor fades to the input itself when it is set.
    EXPECT_EQ (proc.getBypassParameter(), nullptr);
    // This type becomes the root tag of the saved state, so changing it would make existing
    // presets unreadable.
    EXPECT_EQ (proc.apvts.state.getType().toString(), "LurrenVimbo");

    // Empties the slots to show that the reported tail is constant and does not follow the loaded
    // effects.
    for (auto& slot : proc.slots)
        slot.store (0, {});
    EXPECT_DOUBLE_EQ (proc.getTailLengthSeconds(), 4.0);
}

TEST (ProcessorFrame, TheTenParameters)
{
    LurrenVimboProcessor proc;
    // The rows stand in the order in which the host sees the parameters, since the loop matches
    // them by index and not by ID.
    const struct { const char* id; const char* name; bool isFloat; float def; } expected[] = {
        { "mix", "Mix", true, 100.0f },          { "bypass", "Bypass", false, 0.0f },
        { "amt0", "FX 1 Amount", true, 50.0f },  { "byp0", "FX 1 Bypass", false, 0.0f },
        { "amt1", "FX 2 Amount", true, 50.0f },  { "byp1", "FX 2 Bypass", false, 0.0f },
        { "amt2", "FX 3 Amount", true, 50.0f },  { "byp2", "FX 3 Bypass", false, 0.0f },
        { "amt3", "FX 4 Amount", true, 50.0f },  { "byp3", "FX 4 Bypass", false, 0.0f },
    };

    const auto& params = proc.getParameters();
    ASSERT_EQ (params.size(), 10);

    for (int i = 0; i < 10; ++i)
    {
        const auto& e = expected[i];
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (64), e.name);
        EXPECT_EQ (p->getVersionHint(), 1);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getLabel(), juce::String());
        // The default is stored normalised, so it is converted back to plain units first: an
        // amount of 50 is held as 0.5.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.def) << e.id;
        EXPECT_EQ (proc.apvts.getParameter (e.id), p);

        if (e.isFloat)
        {
            ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr) << e.id;
            const auto& range = p->getNormalisableRange();
            EXPECT_FLOAT_EQ (range.start, 0.0f);
            EXPECT_FLOAT_EQ (range.end, 100.0f);
            EXPECT_FLOAT_EQ (range.interval, 0.1f);
            EXPECT_FLOAT_EQ (range.skew, 1.0f);
        }
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr) << e.id;
        }
    }

    // The cached raw values point at the parameters' plain values.
    EXPECT_EQ (proc.mixValue, proc.apvts.getRawParameterValue ("mix"));
    EXPECT_EQ (proc.bypassValue, proc.apvts.getRawParameterValue ("bypass"));
    // Comparing addresses shows that the processor reads the live values and not copies taken at
    // construction.
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (proc.amtValues[(size_t) i], proc.apvts.getRawParameterValue ("amt" + juce::String (i)));
        EXPECT_EQ (proc.bypValues[(size_t) i], proc.apvts.getRawParameterValue ("byp" + juce::String (i)));
    }
}

TEST (ProcessorFrame, FirstPullSetsAmountsOfFilledSlotsOnly)
{
    // The pull in the constructor is random, so one instance might show only filled or only empty
    // slots; twenty make both branches likely to run.
    for (int instance = 0; instance < 20; ++instance)
    {
        LurrenVimboProcessor proc;
        EXPECT_FLOAT_EQ (proc.mixValue->load(), 100.0f);
        EXPECT_FLOAT_EQ (proc.bypassValue->load(), 0.0f);

        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_FLOAT_EQ (proc.bypValues[i]->load(), 0.0f);
            const float amount = proc.amtValues[i]->load();

            // Type 0 is an empty slot, whose amount must stay at the default 50. A filled one gets
            // a value from 35 to 85, so only its range can be checked.
            if (proc.slots[i].type.load() == 0)
                EXPECT_FLOAT_EQ (amount, 50.0f);
            else
                EXPECT_TRUE (amount >= 35.0f && amount <= 85.0f) << amount;
        }
    }
}

//==============================================================================
// Audio path

TEST_F (ProcessorFixture, LongBlocksRunInChunksOfThePreparedSize)
{
    // The prepared size is the announced one but at least 512: 64 is raised to 512, and 1024 is
    // kept. Longer blocks are cut into that size plus a remainder, so 1300 at 512 gives 512 + 512
    // + 276.
    const struct { int announced, block; std::vector<int> chunks; int prepared; } cases[] = {
        { 512, 1300, { 512, 512, 276 }, 512 },
        { 64, 700, { 512, 188 }, 512 },
        { 1024, 1300, { 1024, 276 }, 1024 },
        { 512, 5000, { 512, 512, 512, 512, 512, 512, 512, 512, 512, 392 }, 512 },
    };

    for (const auto& c : cases)
    {
        // Inserted before prepareToPlay so that it is prepared along with the chain, and anew for
        // each case so that its chunk list starts empty.
        auto& probe = insertProbe (1, 2);
        proc.prepareToPlay (44100.0, c.announced);
        EXPECT_EQ (probe.preparedBlock, c.prepared);

        juce::AudioBuffer<float> buffer (2, c.block);
        buffer.clear();
        process (buffer);
        EXPECT_EQ (probe.chunks, c.chunks) << "block " << c.block;
    }
}

TEST_F (ProcessorFixture, SoftClip)
{
    proc.prepareToPlay (48000.0, 512);
    // Up to 0.9 in magnitude a sample passes unchanged, hence the zero tolerance. Above that the
    // values follow 0.9 + 0.1 * tanh ((x - 0.9) / 0.1): for 1.0 that is 0.9 + 0.1 * 0.76159 =
    // 0.97616. At 2.0 the curve has already rounded to 1 in float.
    const struct { float in, out, tolerance; } cases[] = {
        { 0.5f, 0.5f, 0.0f },        { 0.9f, 0.9f, 0.0f },        { 0.95f, 0.94621f, 1.0e-5f },
        { 1.0f, 0.97616f, 1.0e-5f }, { -1.0f, -0.97616f, 1.0e-5f }, { 2.0f, 1.0f, 0.0f },
        { 7.0f, 1.0f, 0.0f },        { -0.9f, -0.9f, 0.0f },
    };

    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> buffer (2, 64);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), c.in, 64);

        process (buffer);
        EXPECT_NEAR (buffer.getSample (0, 10), c.out, c.tolerance) << c.in;
        EXPECT_NEAR (buffer.getSample (1, 63), c.out, c.tolerance) << c.in;
    }
}

TEST_F (ProcessorFixture, NaNFromAUnitNeverReachesTheHost)
{
    // The third argument is the constant the probe outputs. NaN comes from the first slot and
    // infinity from the second, so both kinds of bad value arise inside the chain while the input
    // stays finite.
    insertProbe (0, 1, std::numeric_limits<float>::quiet_NaN());
    insertProbe (1, 2, std::numeric_limits<float>::infinity());
    setPlain ("amt0", 100.0f);
    proc.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    // Four blocks are 2048 samples, more than the 0.03 s slot fade of 1440 samples at 48000, so
    // the output is checked both during the fade and after it.
    for (int block = 0; block < 4; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.25f, 512);
        process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << block << " " << ch << " " << i;
    }
}

// A steady chain that outputs silence, so the output shows the global mix: y = d * (1 - m).
struct GlobalMixFixture : ProcessorFixture
{
    void SetUp() override
    {
        insertProbe (0, 1, 0.0f);
        setPlain ("amt0", 100.0f);
        proc.prepareToPlay (44100.0, 512);
        runOnes (10); // crossfade and amount ramp are over
    }

    // Feeds a constant 0.5, despite the name, and returns the left output of the chunks joined
    // together. Processor state carries over between calls, so index 0 is the first sample after
    // whatever the test changed.
    std::vector<float> runOnes (int chunks)
    {
        std::vector<float> out;
        for (int c = 0; c < chunks; ++c)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 512);
            process (buffer);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 512);
        }
        return out;
    }
};

TEST_F (GlobalMixFixture, MixRampsAfterAChange)
{
    EXPECT_FLOAT_EQ (runOnes (1)[100], 0.0f);

    setPlain ("mix", 40.0f);
    const auto out = runOnes (6);
    // The mix moves in a straight line over 0.05 s, 2205 samples at 44100. The first output
    // already includes one step, so sample 1000 has had 1001 of them: 1001 * 0.6 / 2205 = 0.2724,
    // which gives 0.1362 at the output.
    const float step = (1.0f - 0.4f) / 2205.0f;
    EXPECT_NEAR (out[0], 0.5f * (1.0f - (1.0f - step)), 1.0e-6f);
    EXPECT_NEAR (out[1000], 0.5f * (1.0f - (1.0f - 1001.0f * step)), 1.0e-5f);
    EXPECT_NEAR (out[2500], 0.5f * 0.6f, 1.0e-6f);
}

TEST_F (GlobalMixFixture, MixStartsWithoutRampAfterPrepare)
{
    setPlain ("mix", 40.0f);
    // Preparing again makes the mix jump to its target but restarts the slot's fade, so the two
    // effects have to be told apart below.
    proc.prepareToPlay (44100.0, 512);
    const auto out = runOnes (1);

    // The slot fades from its dry input again (g falls from 1), the global mix stays at 0.4.
    for (int i : { 0, 300, 511 })
    {
        // The slot fade lasts 0.03 s, 1323 samples. At sample 300, g = 1023 / 1323 = 0.773, and
        // the output is 0.5 * (1 - 0.227 * 0.4) = 0.4547.
        const float g = (float) (1323 - i) / 1323.0f;
        EXPECT_NEAR (out[(size_t) i], 0.5f * (1.0f + (g - 1.0f) * 0.4f), 1.0e-5f) << i;
    }
}

TEST_F (GlobalMixFixture, GlobalBypassRampsToTheInputAndKeepsFeedingTheScope)
{
    setPlain ("bypass", 1.0f);
    // SetUp has already fed the scope, so only growth beyond this count shows that bypass keeps it
    // supplied.
    const int readyBefore = proc.scopeFifo.getNumReady();
    const auto out = runOnes (6);
    // After 101 of 2205 steps the output is about 0.5 * 0.046 = 0.023. A jump straight to the
    // input would give 0.5 and fail here; sample 2300 lies past the ramp.
    EXPECT_LT (out[100], 0.5f * 0.1f);
    EXPECT_FLOAT_EQ (out[2300], 0.5f);
    EXPECT_GT (proc.scopeFifo.getNumReady(), readyBefore);
}

TEST_F (ProcessorFixture, MonoBufferFeedsScopeWithTheOutputSample)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (Set::mono());
    mono.outputBuses.add (Set::mono());
    // The layout has to change before prepareToPlay, which passes the channel count on to the
    // units.
    ASSERT_TRUE (proc.setBusesLayout (mono));

    auto& probe = insertProbe (2, 3, 0.25f);
    proc.prepareToPlay (48000.0, 512);
    EXPECT_EQ (probe.preparedChannels, 1);

    juce::AudioBuffer<float> buffer (1, 300);
    juce::Random random (3);
    for (int i = 0; i < 300; ++i)
        buffer.setSample (0, i, random.nextFloat() - 0.5f);

    process (buffer);
    EXPECT_EQ (probe.lastChannels, 1);
    ASSERT_EQ (proc.scopeFifo.getNumReady(), 300);

    int s1, n1, s2, n2;
    // The fifo is a ring, so a read can come back as two segments, the second one for data that
    // wraps to the start. The loop compares the first with the processed buffer, which shows that
    // the scope is fed after processing.
    proc.scopeFifo.prepareToRead (300, s1, n1, s2, n2);
    for (int k = 0; k < n1; ++k)
        EXPECT_EQ (proc.scopeBuffer[(size_t) (s1 + k)], buffer.getSample (0, k));
}

TEST_F (ProcessorFixture, ScopeFifoFillsTo8191ThenDropsAndResumesWhenDrained)
{
    proc.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);

    // 20 * 512 = 10240 samples exceed the fifo. The buffer is refilled each time because process
    // overwrites it.
    for (int block = 0; block < 20; ++block)
    {
        for (int i = 0; i < 512; ++i)
        {
            buffer.setSample (0, i, 0.1f);
            buffer.setSample (1, i, 0.3f); // the scope takes the mean of first and last channel
        }
        process (buffer);
    }

    // juce::AbstractFifo keeps one place free to tell full from empty, so 8192 places hold 8191
    // samples. The surplus is dropped, not written over unread data.
    EXPECT_EQ (proc.scopeFifo.getNumReady(), 8191);
    EXPECT_FLOAT_EQ (proc.scopeBuffer[5], 0.2f);

    // Frees 100 places, so the next block of 512 fits only in part: 100 samples go in and 412 are
    // dropped.
    proc.scopeFifo.finishedRead (100);
    process (buffer);
    EXPECT_EQ (proc.scopeFifo.getNumReady(), 8191);
}

TEST_F (ProcessorFixture, TempoFromPlayHeadReachesUnits)
{
    struct Head : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override
        {
            // No position at all and a position without a tempo are separate cases for a host, and
            // both must lead to the fallback of 120.
            if (! hasPosition)
                return {};
            PositionInfo info;
            if (bpm)
                info.setBpm (*bpm);
            return info;
        }
        bool hasPosition = true;
        juce::Optional<double> bpm;
    };

    auto& probe = insertProbe (0, 5);
    proc.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();

    process (buffer);
    EXPECT_DOUBLE_EQ (probe.bpm, 120.0); // no play head

    Head head;
    proc.setPlayHead (&head);
    // The fallback stands in only for a missing tempo. 0 and -15 reach the units unchanged, so a
    // unit that divides by the tempo has to cope with them itself.
    const struct { bool hasPosition; juce::Optional<double> bpm; double expected; } cases[] = {
        { true, 90.0, 90.0 }, { true, {}, 120.0 }, { false, {}, 120.0 }, { true, 0.0, 0.0 }, { true, -15.0, -15.0 },
    };

    for (const auto& c : cases)
    {
        head.hasPosition = c.hasPosition;
        head.bpm = c.bpm;
        process (buffer);
        EXPECT_DOUBLE_EQ (probe.bpm, c.expected);
    }
    // The head is local to this test while the processor lives on in the fixture, so its pointer
    // must be cleared before the head goes away.
    proc.setPlayHead (nullptr);
}

TEST_F (ProcessorFixture, SlotBypassDrivesAmountToZeroWhileUnitRuns)
{
    auto& probe = insertProbe (3, 4, 0.0f);
    setPlain ("amt3", 100.0f);
    setPlain ("byp3", 1.0f);
    proc.prepareToPlay (44100.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 512);
        process (buffer);
    }

    // The unit outputs silence at full amount, so an active slot would give 0 here. Reading 0.5 in
    // the eighth block, well past the ramps, means the slot passes its input.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 100), 0.5f);
    // One chunk per block: a bypassed unit keeps being processed.
    EXPECT_EQ (probe.chunks.size(), 8u);
}

// Any rate a host may prepare with, from 1 Hz up: after the fade the chain settles to the unit's
// level mixed by an amount of 50 %.
TEST_F (ProcessorFixture, AnySampleRateFromOneHertz)
{
    auto& probe = insertProbe (0, 1, 0.25f);
    setPlain ("amt0", 50.0f);

    // Ten blocks of 1300 are 13000 samples, which still covers the 0.03 s fade at 384000, 11520
    // samples. At 1 Hz that fade is shorter than a single sample.
    for (const double rate : { 1.0, 20.0, 100.0, 150.0, 384000.0 })
    {
        proc.prepareToPlay (rate, 512);
        EXPECT_DOUBLE_EQ (probe.preparedRate, rate);

        juce::AudioBuffer<float> buffer (2, 1300);
        for (int block = 0; block < 10; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 1300);
            process (buffer);
        }
        // Half of the input 0.5 plus half of the unit's 0.25 is 0.375. These values are exact in
        // binary, so no tolerance is needed.
        EXPECT_EQ (buffer.getSample (0, 1299), 0.375f) << rate;
        EXPECT_EQ (buffer.getSample (1, 1299), 0.375f) << rate;
    }
}

TEST_F (ProcessorFixture, ReleaseThenPrepareAtAnotherRate)
{
    auto& probe = insertProbe (0, 1);
    proc.prepareToPlay (44100.0, 512);
    proc.releaseResources();
    proc.prepareToPlay (96000.0, 2048);
    EXPECT_DOUBLE_EQ (probe.preparedRate, 96000.0);
    // 0.03 s at 96000 is 2880 samples; a length kept from the first prepare would be 1323.
    EXPECT_EQ (proc.slots[0].fadeLength, 2880);

    juce::AudioBuffer<float> buffer (2, 2048);
    buffer.clear();
    process (buffer);
    // The whole block arrives as one chunk, so the second prepare also raised the chunk size from
    // 512 to 2048.
    EXPECT_EQ (probe.chunks.back(), 2048);
}

} // namespace
