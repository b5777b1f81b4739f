#pragma once

#include <memory>
#include <utility>

namespace tallyvane {

// The one process-wide implementation of a platform interface, chosen by the application at start-up and replaced
// by tests. Main thread only, like everything that calls it.
template <typename Interface> class InstalledService {
public:
    InstalledService() = delete;

    // Installs the implementation and answers the one it replaces.
    static std::shared_ptr<Interface> install(std::shared_ptr<Interface> implementation)
    {
        return std::exchange(slot(), std::move(implementation));
    }

    static std::shared_ptr<Interface> current() { return slot(); }

private:
    static std::shared_ptr<Interface> &slot()
    {
        static std::shared_ptr<Interface> implementation;
        return implementation;
    }
};

} // namespace tallyvane
