#pragma once

#include <utility>

// The FFT bins [first, second) that spectrum band 0 to 71 reads at a sample rate.
std::pair<int, int> spectrumBandBins (int band, double sampleRate);
