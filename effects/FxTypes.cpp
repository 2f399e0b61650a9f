#include "FxTypes.h"

namespace lv
{

std::unique_ptr<Fx> createFx (int typeId)
{
    switch (typeId)
    {
        // Each effect type gets its own instance, also where two types share a class.
        default: return {};
    }
}

} // namespace lv
