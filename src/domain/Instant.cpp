#include "domain/Instant.h"
namespace tallyvane { double instantPlaceholder() { return 0; } }
