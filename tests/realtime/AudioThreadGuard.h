#pragma once

// Counts allocations and blocking calls made by the current thread while a guard is armed.
// The program replaces malloc and friends and the pthread blocking calls, so it sees every
// allocation and lock, whether it comes from our code, JUCE or the C++ runtime.

#include <atomic>

namespace lvtest
{

struct AudioThreadCounts
{
    long allocations = 0;
    long blockingCalls = 0;
};

// Arms counting on this thread for the guard's lifetime.
struct ScopedAudioThreadGuard
{
    ScopedAudioThreadGuard();
    ~ScopedAudioThreadGuard();
};

AudioThreadCounts audioThreadCounts();
void resetAudioThreadCounts();

// How many different mutexes were locked while armed since the last reset (up to 32).
int distinctLockedMutexes();

} // namespace lvtest
