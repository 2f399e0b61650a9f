/*
 * Turns an effect type id into a newly allocated unit that the caller owns and drives through the
 * Fx interface. Creation allocates, so it does not belong on the audio thread. A new unit still
 * needs prepare() before process(), because buffers such as the lo-fi delay lines get their size
 * there.
 */
#include "FxTypes.h"
#include "ChorusFx.h"
#include "CompFx.h"
#include "CrushFx.h"
#include "DelayFx.h"
#include "DistFx.h"
#include "EightBitFx.h"
#include "EqFx.h"
#include "GlitchFx.h"
#include "LoFiFx.h"
#include "PhaserFx.h"
#include "PitchFx.h"
#include "ReverbFx.h"
#include "ReverseFx.h"
#include "RingModFx.h"
#include "TremoloFx.h"

namespace lv
{

std::unique_ptr<Fx> createFx (int typeId)
{
    // Each effect type gets its own instance, also where two types share a class.
    switch (typeId)
    {
        case 1: return std::make_unique<EqFx>();
        case 2: return std::make_unique<CompFx>();
        case 3: return std::make_unique<TremoloFx>();
        case 4: return std::make_unique<DelayFx> (false);
        // The argument selects ReverbFx's setting ranges: 0 is the room here, 1 the plate for id
        // 10 and 2 the hall for id 14.
        case 5: return std::make_unique<ReverbFx> (0);
        case 6: return std::make_unique<ChorusFx> (false);
        case 7: return std::make_unique<PhaserFx>();
        case 8: return std::make_unique<ChorusFx> (true);
        case 9: return std::make_unique<DelayFx> (true);
        case 10: return std::make_unique<ReverbFx> (1);
        case 11: return std::make_unique<DistFx>();
        case 12: return std::make_unique<CrushFx>();
        case 13: return std::make_unique<RingModFx>();
        case 14: return std::make_unique<ReverbFx> (2);
        case 15: return std::make_unique<ReverseFx>();
        case 16: return std::make_unique<PitchFx>();
        case 17: return std::make_unique<GlitchFx>();
        case 18: return std::make_unique<LoFiFx>();
        case 19: return std::make_unique<EightBitFx>();
        // An id such as 0 or 20 gives an empty pointer, so test the result before calling through
        // it.
        default: return {};
    }
}

} // namespace lv
