#pragma once

#include <QString>

#include <gtest/gtest.h>

#include <ostream>

#include <string>

namespace tallyvane::test {

// Secrets every backend must give back byte for byte.
struct SecretCase {
    const char *name;
    QString secret;

    // Names the case in test listings instead of dumping its bytes.
    friend void PrintTo(const SecretCase &value, std::ostream *out) { *out << value.name; }
};

inline auto secretCases()
{
    return ::testing::Values(SecretCase { "adminKey", QStringLiteral("sk-admin-abc123") },
        SecretCase { "surroundingBlanks", QStringLiteral("  key with blanks \t\n") },
        SecretCase { "outsideAscii", QStringLiteral("clé·秘密-🔑") }, SecretCase { "empty", QStringLiteral("") },
        SecretCase { "leadingByteOrderMark", QString(QChar(0xFEFF)) + QStringLiteral("key") },
        SecretCase { "embeddedNul", QStringLiteral("before") + QChar(u'\0') + QStringLiteral("after") });
}

inline std::string secretCaseName(const ::testing::TestParamInfo<SecretCase> &info)
{
    return info.param.name;
}

} // namespace tallyvane::test
