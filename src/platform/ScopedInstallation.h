#pragma once

#include "platform/InstalledService.h"

namespace tallyvane {

// Installs an implementation for the lifetime of this object and then puts the previous one back; for tests that
// swap in a recording or in-memory stand-in.
template <typename Interface> class ScopedInstallation {
public:
    explicit ScopedInstallation(std::shared_ptr<Interface> implementation)
        : m_previous(InstalledService<Interface>::install(std::move(implementation)))
    {
    }
    ~ScopedInstallation() { InstalledService<Interface>::install(std::move(m_previous)); }
    ScopedInstallation(const ScopedInstallation &) = delete;
    ScopedInstallation &operator=(const ScopedInstallation &) = delete;

private:
    std::shared_ptr<Interface> m_previous;
};

} // namespace tallyvane
