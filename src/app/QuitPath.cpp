#include "app/QuitPath.h"

#include "store/AccountStore.h"
#include "workspace/WatchedSave.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPushButton>

#include <algorithm>
#include <cstdio>

namespace tallyvane {

namespace {

// A window whose closing ends the application, as Qt counts them: shown, and not a popup or a dialog of another
// window.
bool keepsTheAppRunning(const QWidget &widget)
{
    if (!widget.isWindow() || !widget.isVisible() || !widget.testAttribute(Qt::WA_QuitOnClose)
        || widget.testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = widget.windowType();
    return type != Qt::Desktop && type != Qt::Popup && type != Qt::ToolTip
        && !(type == Qt::Dialog && widget.parentWidget());
}

bool isLastWindow(const QWidget &widget)
{
    if (!keepsTheAppRunning(widget))
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::none_of(windows.begin(), windows.end(),
        [&widget](const QWidget *other) { return other != &widget && keepsTheAppRunning(*other); });
}

bool isQuitKey(const QKeyEvent &event)
{
    const QKeyCombination pressed(event.modifiers() & ~Qt::KeypadModifier, Qt::Key(event.key()));
    return QKeySequence(pressed) == QuitPath::shortcut();
}

} // namespace

QuitPath::QuitPath(AccountStore &store, std::function<QWidget *()> window, std::function<void()> end, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_window(std::move(window))
    , m_end(std::move(end))
{
    QCoreApplication::instance()->installEventFilter(this);
}

QuitPath::~QuitPath()
{
    QCoreApplication::instance()->removeEventFilter(this);
    delete m_box.data();
}

QKeySequence QuitPath::shortcut()
{
    const QKeySequence platform(QKeySequence::Quit);
    return platform.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : platform;
}

QString QuitPath::unsavedSentence(const QStringList &changed, const QStringList &removed, const QString &reason)
{
    const QLocale english(QLocale::English);
    const auto quoted = [&english](const QStringList &names) {
        QStringList marked;
        for (const QString &name : names)
            marked.append(QStringLiteral("\u201C%1\u201D").arg(name));
        return english.createSeparatedList(marked);
    };
    QStringList parts;
    if (!changed.isEmpty())
        parts.append(QStringLiteral("The changes to %1").arg(quoted(changed)));
    if (!removed.isEmpty())
        parts.append((parts.isEmpty() ? QStringLiteral("The removal of %1") : QStringLiteral("the removal of %1"))
                         .arg(quoted(removed)));
    const QString subject = parts.isEmpty() ? QStringLiteral("The changes") : parts.join(QStringLiteral(" and "));
    return reason.isEmpty() ? QStringLiteral("%1 could not be saved.").arg(subject)
                            : QStringLiteral("%1 could not be saved (%2).").arg(subject, reason);
}

void QuitPath::quit(QWidget *from)
{
    if (m_ended)
        return;
    if (m_box) {
        m_box->raise();
        m_box->activateWindow();
        return;
    }
    QString details;
    if (const std::optional<QString> sentence = save(&details))
        ask(*sentence, details, from);
    else
        end();
}

void QuitPath::quitFromSignal()
{
    if (m_ended)
        return;
    if (const std::optional<QString> sentence = save())
        std::fprintf(stderr, "%s\n", sentence->toLocal8Bit().constData());
    end();
}

std::optional<QString> QuitPath::save(QString *details)
{
    QString description;
    // The question below tells of a failure; the app-wide notice need not.
    if (WatchedSave::save(m_store, &description))
        return std::nullopt;
    if (details)
        *details = description;
    QStringList changed;
    QStringList removed;
    QStringList reasons;
    for (const auto &account : m_store.accounts()) {
        if (m_store.hasChanges(*account)) {
            changed.append(account->displayName());
            reasons.append(m_store.saveFailureReason(*account));
        }
    }
    for (const auto &account : m_store.pendingRemovals()) {
        removed.append(account->displayName());
        reasons.append(m_store.saveFailureReason(*account));
    }
    // One reason for all is said in the sentence; several are in the details, beside each account.
    reasons.removeDuplicates();
    return unsavedSentence(changed, removed, reasons.size() == 1 ? reasons.front() : QString());
}

void QuitPath::ask(const QString &sentence, const QString &details, QWidget *from)
{
    // Over the window the request came from: a sheet or a question stays where it is, under the box.
    QWidget *over = from ? from->window() : nullptr;
    if (!over)
        over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    if (!over && m_window)
        over = m_window();
    if (!over) {
        std::fprintf(stderr, "%s\n", sentence.toLocal8Bit().constData());
        end();
        return;
    }
    m_box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Tallyvane"), sentence, QMessageBox::NoButton, over);
    m_box->setObjectName(QStringLiteral("quitSaveFailure"));
    m_box->setInformativeText(kInformativeText);
    m_box->setDetailedText(details);
    m_box->setAccessibleName(QStringLiteral("Changes could not be saved before quitting"));
    QPushButton *quitAnyway = m_box->addButton(kQuitAnyway, QMessageBox::DestructiveRole);
    quitAnyway->setObjectName(QStringLiteral("quitAnyway"));
    QPushButton *stay = m_box->addButton(kStay, QMessageBox::RejectRole);
    stay->setObjectName(QStringLiteral("stay"));
    // Staying loses nothing, so it is what Return and Escape do.
    m_box->setDefaultButton(stay);
    m_box->setEscapeButton(stay);
    m_box->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_box, &QMessageBox::buttonClicked, this, [this, quitAnyway](QAbstractButton *button) {
        if (button == quitAnyway)
            end();
    });
    m_box->open();
}

void QuitPath::end()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_end)
        m_end();
}

bool QuitPath::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Quit:
        // The application's own quit request (the Quit command, the desktop's): it ends only this way.
        if (watched != QCoreApplication::instance())
            return false;
        event->ignore();
        quit();
        return true;
    case QEvent::KeyPress:
        // The quit key reaches a widget only when no command took it: in a sheet, a question or a warning, which
        // block their window's commands, and in the settings window.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && isQuitKey(*static_cast<QKeyEvent *>(event))) {
            quit(widget);
            return true;
        }
        return false;
    case QEvent::Close:
        // The last window closing is a quit that may be refused: the window stays until the app ends.
        if (auto *widget = qobject_cast<QWidget *>(watched); widget && isLastWindow(*widget)) {
            event->ignore();
            quit(widget);
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace tallyvane
