#include "app/StoreRefusal.h"

#include <QMessageBox>

namespace tallyvane {

bool StoreRefusal::showsWindow(const QString &platformName)
{
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

std::unique_ptr<QMessageBox> StoreRefusal::window(const QString &sentence)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QStringLiteral("Tallyvane"), sentence, QMessageBox::Close);
    box->setInformativeText(kKeptText);
    box->setAccessibleName(kAccessibleName);
    box->setDefaultButton(QMessageBox::Close);
    box->setEscapeButton(QMessageBox::Close);
    return box;
}

} // namespace tallyvane
