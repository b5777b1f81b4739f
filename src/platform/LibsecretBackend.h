#pragma once

#include "platform/SecretBackend.h"

namespace tallyvane {

// Secrets in the desktop's Secret Service (GNOME Keyring, KWallet) through libsecret's synchronous calls: one
// item per account in the default collection, found by the attributes service and account.
class LibsecretBackend final : public SecretBackend {
public:
    LibsecretBackend();
    ~LibsecretBackend() override;
    LibsecretBackend(const LibsecretBackend &) = delete;
    LibsecretBackend &operator=(const LibsecretBackend &) = delete;

    void save(const QString &secret, const QString &account) override;
    std::optional<QString> read(const QString &account) override;
    void remove(const QString &account) override;

private:
    // The libsecret schema, kept opaque so glib's headers stay out of Qt code.
    void *m_schema;
};

} // namespace tallyvane
