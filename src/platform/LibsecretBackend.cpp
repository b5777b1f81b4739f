// glib names struct members "signals", which Qt defines as a macro: its headers must come first.
#include <libsecret/secret.h>

#include "platform/LibsecretBackend.h"

#include "platform/KeychainError.h"
#include "platform/KeychainStore.h"
#include "platform/Utf8Text.h"

#include <QByteArray>

namespace tallyvane {

namespace {

constexpr const char *kSchemaName = "app.tallyvane.Tallyvane.Secret";
constexpr const char *kServiceAttribute = "service";
constexpr const char *kAccountAttribute = "account";
// The Secret Service wants a label for every item; it names the application, never the secret.
constexpr const char *kItemLabel = "Tallyvane account credential";
constexpr const char *kContentType = "text/plain";
// Answered when libsecret fails without saying why.
constexpr std::int32_t kUnknownStatus = -1;

const SecretSchema *schemaOf(void *schema)
{
    return static_cast<const SecretSchema *>(schema);
}

// Owns a GError so every path frees it; its message is never shown or logged, since it may quote the request.
class ErrorSlot {
public:
    ErrorSlot() = default;
    ~ErrorSlot() { g_clear_error(&m_error); }
    ErrorSlot(const ErrorSlot &) = delete;
    ErrorSlot &operator=(const ErrorSlot &) = delete;

    GError **out() { return &m_error; }
    std::int32_t status() const { return m_error ? m_error->code : kUnknownStatus; }
    // The session bus has no Secret Service and cannot start one.
    KeychainError::Cause cause() const
    {
        const bool noService = m_error && m_error->domain == G_DBUS_ERROR
            && (m_error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || m_error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER);
        return noService ? KeychainError::Cause::noSecretService : KeychainError::Cause::failed;
    }

private:
    GError *m_error = nullptr;
};

} // namespace

LibsecretBackend::LibsecretBackend()
    : m_schema(secret_schema_new(kSchemaName, SECRET_SCHEMA_NONE, kServiceAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING,
        kAccountAttribute, SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr))
{
}

LibsecretBackend::~LibsecretBackend()
{
    secret_schema_unref(static_cast<SecretSchema *>(m_schema));
}

void LibsecretBackend::save(const QString &secret, const QString &account)
{
    // The bytes are passed with their length, so the empty text and text holding U+0000 are kept whole.
    const QByteArray bytes = secret.toUtf8();
    SecretValue *value = secret_value_new(bytes.constData(), bytes.size(), kContentType);
    const QByteArray accountName = account.toUtf8();
    ErrorSlot error;
    // Storing an item whose attributes match an existing one replaces it, so each account keeps one item.
    const gboolean stored = secret_password_store_binary_sync(schemaOf(m_schema), SECRET_COLLECTION_DEFAULT, kItemLabel,
        value, nullptr, error.out(), kServiceAttribute, KeychainStore::kService, kAccountAttribute,
        accountName.constData(), nullptr);
    secret_value_unref(value);
    if (!stored)
        throw KeychainError(error.status(), error.cause());
}

std::optional<QString> LibsecretBackend::read(const QString &account)
{
    const QByteArray accountName = account.toUtf8();
    ErrorSlot error;
    SecretValue *value = secret_password_lookup_binary_sync(schemaOf(m_schema), nullptr, error.out(), kServiceAttribute,
        KeychainStore::kService, kAccountAttribute, accountName.constData(), nullptr);
    if (!value) {
        // No item is no error; a service that could not answer is.
        if (*error.out())
            throw KeychainError(error.status(), error.cause());
        return std::nullopt;
    }
    gsize length = 0;
    const gchar *data = secret_value_get(value, &length);
    std::optional<QString> text = decodeUtf8Exactly(QByteArrayView(data, static_cast<qsizetype>(length)));
    secret_value_unref(value);
    if (!text)
        throw KeychainError(kNotTextStatus);
    return text;
}

void LibsecretBackend::remove(const QString &account)
{
    const QByteArray accountName = account.toUtf8();
    ErrorSlot error;
    // A missing item or a failed removal passes silently.
    secret_password_clear_sync(schemaOf(m_schema), nullptr, error.out(), kServiceAttribute, KeychainStore::kService,
        kAccountAttribute, accountName.constData(), nullptr);
}

} // namespace tallyvane
