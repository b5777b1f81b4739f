#pragma once

#include <QString>
#include <QUuid>

namespace tallyvane {

// The 36-character upper-case text of a UUID, without braces: how ids are stored and used as keys.
inline QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace tallyvane
