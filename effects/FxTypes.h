#pragma once

#include "Fx.h"
#include <memory>

namespace lv
{

// The unit for one effect type id (1..19), or nothing where no unit serves that id.
std::unique_ptr<Fx> createFx (int typeId);

} // namespace lv
