#pragma once

#include <cstdint>

using FxType = int32_t; // 0 is the empty slot, 1..19 index the catalogue
using Rarity = int32_t; // 0 "N" .. 3 "SSR"

struct FxTypeInfo
{
    const char* name;
    int32_t rarity;
};

inline constexpr FxTypeInfo kFxTypes[20] = {
    { "", 0 },
    { "EQ", 0 },
    { "Compressor", 0 },
    { "Tremolo", 1 },
    { "Delay", 1 },
    { "Room Reverb", 0 },
    { "Chorus", 0 },
    { "Phaser", 1 },
    { "Flanger", 2 },
    { "Tape Delay", 2 },
    { "Plate Reverb", 1 },
    { "Distortion", 2 },
    { "Bitcrusher", 2 },
    { "Ring Modulator", 3 },
    { "Hall Reverb", 2 },
    { "Reverse Delay", 3 },
    { "Pitch Shifter", 3 },
    { "Glitch", 3 },
    { "Lo-Fi", 2 },
    { "8-Bit", 3 },
};

inline constexpr float kRarityWeights[4] = { 50.0f, 30.0f, 15.0f, 5.0f };
inline constexpr int32_t kEffectsPerPull[4] = { 2, 3, 4, 4 };

// Ids outside 0..19 read the nearest record, so callers never index past the table.
inline const FxTypeInfo& getFxTypeInfo (FxType id)
{
    return kFxTypes[id < 0 ? 0 : (id > 19 ? 19 : id)];
}
