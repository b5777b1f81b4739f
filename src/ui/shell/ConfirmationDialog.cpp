/*
 * Supplies the texts for the two removal questions and opens them as a QMessageBox. open builds a
 * window-modal box that deletes itself when closed. It adds a destructive confirm button and a
 * Cancel that is both the default and the escape button. It then connects finished to the caller's
 * callback before showing the box without blocking. The caller gets the box back, but the answer
 * arrives only through onClosed.
 */
#include "ui/shell/ConfirmationDialog.h"

#include "ui/theme/ActionText.h"

#include <QMessageBox>
#include <QPushButton>

#include <utility>

namespace tallyvane {

ConfirmationDialog::Texts ConfirmationDialog::deleteAccount()
{
    return { QObject::tr("Delete this account?"),
        QObject::tr("Only this account's metadata, snapshot, and Keychain credential will be removed."),
        QObject::tr("Delete Account") };
}

ConfirmationDialog::Texts ConfirmationDialog::clearSampleData()
{
    return { QObject::tr("Remove sample data?"),
        QObject::tr("This removes only accounts created in sample mode. Your manually configured and official API "
                    "accounts stay untouched."),
        QObject::tr("Clear Sample Data") };
}

QMessageBox *ConfirmationDialog::open(
    QWidget *parent, const Texts &texts, const QString &objectName, std::function<void(bool confirmed)> onClosed)
{
    auto *box = new QMessageBox(parent);
    box->setObjectName(objectName);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(texts.title);
    // Plain text, so a title or message is never read as rich text.
    box->setTextFormat(Qt::PlainText);
    box->setText(texts.title);
    box->setInformativeText(texts.message);
    QPushButton *confirm = box->addButton(ActionText::escaped(texts.confirmTitle), QMessageBox::DestructiveRole);
    confirm->setObjectName(QStringLiteral("confirm"));
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    // With Cancel as default, Return does not confirm a removal, and Escape also counts as Cancel.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Reports once: closing a dialog that is already on its way out must not repeat the answer.
    QObject::connect(box, &QMessageBox::finished, box, [box, confirm, onClosed = std::move(onClosed)]() mutable {
        // std::exchange empties the stored callback on the first finished, so a later one finds
        // nothing to call.
        auto report = std::exchange(onClosed, nullptr);
        if (report)
            report(box->clickedButton() == confirm);
    });
    box->setWindowModality(Qt::WindowModal);
    // Returns at once; the modality set above applies because it is set before open.
    box->open();
    return box;
}

} // namespace tallyvane
