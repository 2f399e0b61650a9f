#include "FxTypes.h"
#include "EqFx.h"
#include "CompFx.h"
#include "TremoloFx.h"
#include "RingModFx.h"
#include "PitchFx.h"
#include "LoFiFx.h"
#include "GlitchFx.h"
#include "ReverseFx.h"
#include "DelayFx.h"
#include "DistFx.h"
#include "CrushFx.h"
#include "EightBitFx.h"

namespace lv
{

std::unique_ptr<Fx> createFx (int typeId)
{
    switch (typeId)
    {
        // Each effect type gets its own instance, also where two types share a class.
        case 4: return std::make_unique<DelayFx> (false);
        case 9: return std::make_unique<DelayFx> (true);
        case 15: return std::make_unique<ReverseFx>();
        case 17: return std::make_unique<GlitchFx>();
        case 16: return std::make_unique<PitchFx>();
        case 18: return std::make_unique<LoFiFx>();
        case 1: return std::make_unique<EqFx>();
        case 2: return std::make_unique<CompFx>();
        case 3: return std::make_unique<TremoloFx>();
        case 13: return std::make_unique<RingModFx>();
        case 11: return std::make_unique<DistFx>();
        case 12: return std::make_unique<CrushFx>();
        case 19: return std::make_unique<EightBitFx>();
        default: return {};
    }
}

} // namespace lv
