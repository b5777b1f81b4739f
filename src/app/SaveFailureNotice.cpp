/*
 * Reports the store's save failures. Each saveFailed signal prints a line on standard error.
 * Unless a watched save tells of the failure, show() builds the warning text from the pending
 * removals and the unsaved accounts. It shows that text in one message box over the window the
 * callback answers. A box still open is updated in place; it deletes itself on close, and the
 * QPointer then reads null, so the next failure opens a new one.
 */
#include "app/SaveFailureNotice.h"

#include "store/AccountStore.h"
#include "workspace/WatchedSave.h"

#include <QLocale>

#include <cstdio>

namespace tallyvane {

namespace {

// "“A”, “B” and “C”".
QString quotedNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted.append(QStringLiteral("\u201C%1\u201D").arg(name));
    return QLocale(QLocale::English).createSeparatedList(quoted);
}

} // namespace

SaveFailureNotice::SaveFailureNotice(AccountStore &store, std::function<QWidget *()> window, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_window(std::move(window))
{
    connect(&store, &AccountStore::saveFailed, this, &SaveFailureNotice::show);
}

QString SaveFailureNotice::informativeText(const QString &description, const QStringList &removed, bool changed)
{
    QStringList parts;
    if (!description.isEmpty())
        parts.append(description);
    // Without removals, the fixed sentence covers everything that was not saved.
    if (removed.isEmpty()) {
        parts.append(kInformativeText);
        return parts.join(u' ');
    }
    // A removed account has left the list already; what the user must know is that its row is still on disk.
    const QString names = quotedNames(removed);
    // With removed {A} and changed true this reads "…as is the removal of “A”." and then "…“A” is
    // back in the list…"; two names give "are".
    parts.append(changed ? QStringLiteral("The other changes stay in Tallyvane and are tried again with the next save, "
                                          "at the latest when you quit, as is the removal of %1.")
                               .arg(names)
                         : QStringLiteral("The removal of %1 is tried again with the next save, at the latest when you "
                                          "quit.")
                               .arg(names));
    parts.append(QStringLiteral("If the removal still cannot be saved then, %1 %2 back in the list the next time "
                                "Tallyvane starts.")
                     .arg(names, removed.size() == 1 ? QStringLiteral("is") : QStringLiteral("are")));
    return parts.join(u' ');
}

void SaveFailureNotice::show(const QString &description)
{
    std::fprintf(stderr, "%s\n", (kLinePrefix + description).toLocal8Bit().constData());
    // The watched save tells the user itself, so only the line is printed.
    if (WatchedSave::toldByWatchers(m_store))
        return;
    // The save wrote what it could: every removal still pending is one it could not write.
    QStringList removed;
    for (const auto &account : m_store.pendingRemovals())
        removed.append(account->displayName());
    // Removals are compared against the unsaved accounts: 3 unsaved with 1 pending removal gives
    // changed true, and 1 with 1 gives false.
    const bool changed = m_store.unsavedAccounts().size() > size_t(removed.size());
    const QString informative = informativeText(description, removed, changed);
    // An open warning is refreshed rather than a second one stacked over it.
    if (m_box) {
        m_box->setInformativeText(informative);
        m_box->setDetailedText(description);
        return;
    }
    QWidget *window = m_window ? m_window() : nullptr;
    // With no window open, the failure is told on standard error only.
    if (!window)
        return;
    m_box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallyvane"), kText, QMessageBox::Ok, window);
    m_box->setObjectName(QStringLiteral("saveFailure"));
    m_box->setInformativeText(informative);
    m_box->setDetailedText(description);
    m_box->setAccessibleName(QStringLiteral("Some changes could not be saved"));
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the box window-modal and returns at once, so the signal handler does not block.
    m_box->open();
}

} // namespace tallyvane
