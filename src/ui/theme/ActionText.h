#pragma once

#include <QString>

namespace tallyvane::ActionText {

// Button and menu texts read "&" as a mnemonic marker; a text that holds one must still show it as written.
inline QString escaped(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace tallyvane::ActionText
