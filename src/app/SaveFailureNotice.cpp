#include "app/SaveFailureNotice.h"

#include "store/AccountStore.h"
#include "workspace/WatchedSave.h"

#include <cstdio>

namespace tallyvane {

SaveFailureNotice::SaveFailureNotice(AccountStore &store, std::function<QWidget *()> window, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_window(std::move(window))
{
    connect(&store, &AccountStore::saveFailed, this, &SaveFailureNotice::show);
}

QString SaveFailureNotice::informativeText(const QString &description)
{
    return description.isEmpty() ? kInformativeText : description + u' ' + kInformativeText;
}

void SaveFailureNotice::show(const QString &description)
{
    std::fprintf(stderr, "%s\n", (kLinePrefix + description).toLocal8Bit().constData());
    if (WatchedSave::toldByWatchers(m_store))
        return;
    if (m_box) {
        m_box->setInformativeText(informativeText(description));
        m_box->setDetailedText(description);
        return;
    }
    QWidget *window = m_window ? m_window() : nullptr;
    if (!window)
        return;
    m_box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallyvane"), kText, QMessageBox::Ok, window);
    m_box->setObjectName(QStringLiteral("saveFailure"));
    m_box->setInformativeText(informativeText(description));
    m_box->setDetailedText(description);
    m_box->setAccessibleName(QStringLiteral("Some changes could not be saved"));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    m_box->open();
}

} // namespace tallyvane
