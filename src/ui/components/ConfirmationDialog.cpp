#include "ui/components/ConfirmationDialog.h"

#include "ui/components/DialogKeys.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tallyvane {

namespace {

// Room the window manager takes beside the title for its own buttons; the title must not be cut to make room.
constexpr int kTitleBarAllowance = 160;

} // namespace

ConfirmationDialog::Texts ConfirmationDialog::deleteAccount()
{
    return { tr("Delete this account?"),
        tr("Only this account's metadata, snapshot, and keychain credential will be removed."), tr("Delete Account") };
}

ConfirmationDialog::Texts ConfirmationDialog::clearSampleData()
{
    return { tr("Remove sample data?"),
        tr("This removes only accounts created in sample mode. Your manually configured and official API "
           "accounts stay untouched."),
        tr("Clear Sample Data") };
}

ConfirmationDialog::ConfirmationDialog(const Texts &texts, QWidget *parent)
    : QDialog(parent)
    , m_title(Labels::plain(texts.title, TextStyle::headline, Palette::text()))
    , m_message(Labels::plain(texts.message, TextStyle::body, Palette::text()))
{
    setWindowTitle(texts.title);
    // A question, not a window of its own: nothing to maximize or minimize.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    m_title->setObjectName(QStringLiteral("title"));
    m_title->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setWordWrap(true);
    const int titleBarWidth = QFontMetrics(font()).horizontalAdvance(texts.title) + kTitleBarAllowance;
    const int textWidth = std::max(kMessageWidth, titleBarWidth - kSymbolSize - Metrics::kStackSpacing);
    m_title->setFixedWidth(textWidth);
    m_message->setFixedWidth(textWidth);

    auto *buttons = new QDialogButtonBox;
    m_confirm = buttons->addButton(ActionText::escaped(texts.confirmTitle), QDialogButtonBox::DestructiveRole);
    m_confirm->setObjectName(QStringLiteral("confirm"));
    // The destructive choice reads in red, so it is never mistaken for the safe one.
    QPalette confirmPalette = m_confirm->palette();
    confirmPalette.setColor(QPalette::ButtonText, Palette::red());
    m_confirm->setPalette(confirmPalette);
    m_cancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    // Some styles give Cancel a red cross; only the destructive choice may read red, and the pair reads alike.
    m_cancel->setIcon(QIcon());
    // Return answers the safe question, unless the destructive button has the focus: a deliberate Tab to it and
    // Return deletes, as Return presses the focused button in any dialog of this desktop.
    m_cancel->setDefault(true);
    DialogKeys::returnPressesFocusedButton(*this);
    connect(m_confirm, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *symbol = new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), kSymbolSize, Palette::orange());
    symbol->setObjectName(QStringLiteral("symbol"));
    auto *textColumn = new QVBoxLayout;
    textColumn->setSpacing(Metrics::kPanelSpacing);
    textColumn->addWidget(m_title);
    textColumn->addWidget(m_message);
    auto *body = new QHBoxLayout;
    body->setSpacing(Metrics::kStackSpacing);
    body->addWidget(symbol, 0, Qt::AlignTop);
    body->addLayout(textColumn, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(
        Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding, Metrics::kCardPadding);
    layout->setSpacing(Metrics::kCardPadding);
    layout->addLayout(body);
    layout->addWidget(buttons);
    // As large as the texts need at their width, and no other size.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Focus set once the button is in this window (it moved here with the button box); otherwise the first button,
    // the destructive one, would have it and Space would answer yes.
    m_cancel->setFocus();
}

QString ConfirmationDialog::title() const
{
    return m_title->text();
}

QString ConfirmationDialog::message() const
{
    return m_message->text();
}

ConfirmationDialog *ConfirmationDialog::open(
    QWidget *parent, const Texts &texts, const QString &objectName, std::function<void(bool confirmed)> onClosed)
{
    auto *dialog = new ConfirmationDialog(texts, parent);
    dialog->setObjectName(objectName);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Reports once: closing a dialog that is already on its way out must not repeat the answer.
    QObject::connect(dialog, &QDialog::finished, dialog, [onClosed = std::move(onClosed)](int result) mutable {
        auto report = std::exchange(onClosed, nullptr);
        if (report)
            report(result == QDialog::Accepted);
    });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->QDialog::open();
    return dialog;
}

} // namespace tallyvane
