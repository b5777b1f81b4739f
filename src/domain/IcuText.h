#pragma once

#include <QString>
#include <QStringView>

#include <unicode/unistr.h>

namespace tallyvane {

// Qt and ICU both hold text as UTF-16, so text passes between them as it is.
inline icu::UnicodeString toIcuText(QStringView text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), static_cast<int32_t>(text.size()));
}

inline QString fromIcuText(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

} // namespace tallyvane
