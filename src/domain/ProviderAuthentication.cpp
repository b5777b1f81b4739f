/*
 * Gives each provider a fixed reference page, parsed into an absolute QUrl before it is handed
 * out, and the fixed note saying that visiting such a page is not a connection.
 */
#include "domain/ProviderAuthentication.h"

namespace tallyvane {

namespace {

const char *pageAddress(AIProvider provider)
{
    switch (provider) {
    case AIProvider::openAI:
        return "https://platform.openai.com/settings/organization/api-keys";
    case AIProvider::anthropic:
        return "https://claude.ai";
    case AIProvider::xAI:
        return "https://grok.com";
    case AIProvider::gemini:
        return "https://gemini.google.com";
    }
    // Reached only for a value outside the enum's cases; browserURL then gives no URL for the
    // empty text.
    return "";
}

} // namespace

std::optional<QUrl> ProviderAuthentication::browserURL(AIProvider provider)
{
    const QUrl url(QString::fromLatin1(pageAddress(provider)), QUrl::StrictMode);
    // Strict parsing together with the relative-URL check means only a well-formed absolute
    // address reaches the caller.
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

QString ProviderAuthentication::securityNote()
{
    return QStringLiteral(
        "For security, the app never reads browser cookies, copies hidden tokens, or treats a provider website visit "
        "as a live connection. This build has a supported live connector only for OpenAI Platform API keys; other "
        "providers use manual tracking until a vendor-approved integration is available.");
}

} // namespace tallyvane
