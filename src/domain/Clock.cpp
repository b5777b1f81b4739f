#include "domain/Clock.h"

namespace tallyvane {

Clock::~Clock() = default;

} // namespace tallyvane
