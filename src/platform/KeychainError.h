#pragma once

#include <QString>

#include <cstdint>
#include <exception>

namespace tallyvane {

// The one failure of the secret store. It carries the status the credential service answered, for diagnosis
// only: the user always reads the same sentence, and neither the status nor the text ever holds the secret.
class KeychainError : public std::exception {
public:
    explicit KeychainError(std::int32_t status) noexcept;

    std::int32_t status() const noexcept { return m_status; }
    QString errorDescription() const;
    const char *what() const noexcept override;

private:
    std::int32_t m_status;
};

} // namespace tallyvane
