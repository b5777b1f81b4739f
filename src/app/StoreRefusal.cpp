/*
 * Builds the message boxes shown when the store cannot be opened at start-up. `window` gives a
 * plain box with Close alone. `damagedWindow` adds a button that runs a caller-supplied function
 * to copy the store's files and open the store past its damage, and hands any opened store back
 * through a `unique_ptr` reference. Both pass through `setUp`, so Close stays the default and the
 * escape button in each.
 */
#include "app/StoreRefusal.h"

#include "store/AccountStore.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <utility>

namespace tallyvane {

namespace {

// A refusal window whose one more button opens the store past its damage, and stays open when that cannot be done.
// A message box closes on any button of its own, so this one's click is taken from it: the window closes only once the
// store is open.
class DamagedStoreWindow : public QMessageBox {
public:
    // `opened` is held by reference, so it must outlive the window; the caller finds the store
    // there once the window has been accepted.
    DamagedStoreWindow(const QString &sentence, QString copy, StoreRefusal::OpenPastDamage openPastDamage,
        std::unique_ptr<AccountStore> &opened)
        : QMessageBox(QMessageBox::Critical, QStringLiteral("Tallyvane"), sentence, QMessageBox::Close)
        , m_copy(std::move(copy))
        , m_openPastDamage(std::move(openPastDamage))
        , m_opened(opened)
    {
        m_open = addButton(StoreRefusal::kOpenPastDamageText, QMessageBox::AcceptRole);
        m_open->setObjectName(QStringLiteral("openPastDamage"));
        m_open->setAccessibleName(StoreRefusal::kOpenPastDamageText);
        setInformativeText(StoreRefusal::kKeptText + u' ' + StoreRefusal::openPastDamageText(m_copy));
        // QMessageBox links each added button's click to its button box, which closes the box;
        // cutting that link leaves only `openPastItsDamage` on the click, so a failed attempt
        // keeps the window open.
        if (auto *buttons = findChild<QDialogButtonBox *>())
            disconnect(m_open, &QAbstractButton::clicked, buttons, nullptr);
        connect(m_open, &QAbstractButton::clicked, this, &DamagedStoreWindow::openPastItsDamage);
    }

private:
    void openPastItsDamage()
    {
        // The outcome is chosen in this order: a store means success, an empty `copy` means the
        // copy failed, and anything else means the copy was made but the opening still failed.
        StoreSetup::PastDamage past = m_openPastDamage(m_copy);
        if (past.store) {
            m_opened = std::move(past.store);
            accept();
            return;
        }
        if (past.copy.isEmpty()) {
            // The button stays, so the user can try again once the cause is dealt with.
            setInformativeText(StoreRefusal::kKeptText + u' ' + StoreRefusal::copyFailedText(m_copy, past.copyFailure));
            return;
        }
        // Copied, and refused all the same: nothing more to offer.
        setText(past.failureMessage);
        setInformativeText(StoreRefusal::copyKeptText(past.copy));
        if (QAbstractButton *close = button(QMessageBox::Close))
            close->setFocus();
        // `deleteLater` rather than `delete`, since this runs inside the button's own clicked
        // signal.
        removeButton(m_open);
        m_open->deleteLater();
    }

    QString m_copy;
    StoreRefusal::OpenPastDamage m_openPastDamage;
    std::unique_ptr<AccountStore> &m_opened;
    // Becomes null by itself once the removed button is deleted.
    QPointer<QPushButton> m_open;
};

void setUp(QMessageBox &box)
{
    box.setAccessibleName(StoreRefusal::kAccessibleName);
    box.setDefaultButton(QMessageBox::Close);
    box.setEscapeButton(QMessageBox::Close);
}

} // namespace

bool StoreRefusal::showsWindow(const QString &platformName)
{
    // Only these two platform names are kept from showing a window; every other name shows one.
    return platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
}

std::unique_ptr<QMessageBox> StoreRefusal::window(const QString &sentence)
{
    auto box = std::make_unique<QMessageBox>(
        QMessageBox::Critical, QStringLiteral("Tallyvane"), sentence, QMessageBox::Close);
    box->setInformativeText(kKeptText);
    setUp(*box);
    return box;
}

std::unique_ptr<QMessageBox> StoreRefusal::damagedWindow(
    const QString &sentence, const QString &copy, OpenPastDamage openPastDamage, std::unique_ptr<AccountStore> &opened)
{
    auto box = std::make_unique<DamagedStoreWindow>(sentence, copy, std::move(openPastDamage), opened);
    setUp(*box);
    return box;
}

QString StoreRefusal::openPastDamageText(const QString &copy)
{
    return QStringLiteral("%1 first copies them as they are to \u201C%2\u201D, then opens the store without the saves "
                          "made after the damage.")
        .arg(kOpenPastDamageText, copy);
}

QString StoreRefusal::copyFailedText(const QString &copy, const QString &reason)
{
    return QStringLiteral("They could not be copied to \u201C%1\u201D (%2), so the store was not opened.")
        .arg(copy, reason);
}

QString StoreRefusal::copyKeptText(const QString &copy)
{
    return QStringLiteral("Its files were first copied as they were to \u201C%1\u201D.").arg(copy);
}

} // namespace tallyvane
