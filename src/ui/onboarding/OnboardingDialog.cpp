/*
 * Hosts the onboarding wizard as a modal dialog in which one OnboardingSession holds all the
 * state, and the five stacked pages, header and footer only display it. Page and footer callbacks
 * call straight into the session. The session's changed signal drives updateViews, which pushes a
 * fresh Input into every view and then switches pages through showPage. During that switch the
 * page area slides and the header and footer cross-fade, unless motion is reduced or the dialog is
 * hidden. Focus is set in three places: updateViews when the page changes, focusField when the
 * session asks, and an application-wide focusChanged hook that pulls focus off any control that
 * cannot show it.
 */
#include "ui/onboarding/OnboardingDialog.h"

#include "ui/components/Clipboard.h"
#include "ui/components/DialogKeys.h"
#include "ui/components/ReaderText.h"
#include "ui/components/ShownFocus.h"
#include "ui/onboarding/ConnectionPage.h"
#include "ui/onboarding/NamePage.h"
#include "ui/onboarding/OnboardingFooter.h"
#include "ui/onboarding/OnboardingHeader.h"
#include "ui/onboarding/OnboardingOrbit.h"
#include "ui/onboarding/PageTransition.h"
#include "ui/onboarding/ProviderPage.h"
#include "ui/onboarding/ReadyCheckMark.h"
#include "ui/onboarding/ReadyPage.h"
#include "ui/onboarding/ScrollingPage.h"
#include "ui/onboarding/WelcomePage.h"
#include "ui/theme/PaintBands.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"
#include "ui/theme/SoftShadow.h"

#include <QApplication>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

// A one-pixel-high strip filled with the separator colour and square corners, used above and below
// the page area.
QWidget *divider(QWidget *parent)
{
    auto *line = new RoundedBox(RoundedBox::Look { Palette::separator(), 0, Qt::transparent }, parent);
    line->setFixedHeight(1);
    return line;
}

// The manual block reports windows as a bool. This helper maps that bool to the session's Window
// enum so each reset callback can pass it through.
OnboardingSession::Window windowOf(bool weekly)
{
    return weekly ? OnboardingSession::Window::weekly : OnboardingSession::Window::current;
}

} // namespace

OnboardingDialog::OnboardingDialog(UserSettings &settings, OnboardingSession::Callbacks callbacks,
    OnboardingSession::Context context, Options options, QWidget *parent)
    : QDialog(parent)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("onboardingDialog"));
    setWindowTitle(QStringLiteral("Welcome to Tallyvane"));
    setAccessibleName(QStringLiteral("Set up Tallyvane"));
    // WindowModal blocks input only to the parent window and its children, not to the whole
    // application.
    setWindowModality(Qt::WindowModal);
    setMinimumSize(kWidth, kHeight);
    resize(kWidth, kHeight);

    // The session may close the sheet from inside one of its own calls; the close is deferred past that call.
    callbacks.dismiss = [this] { QTimer::singleShot(0, this, [this] { done(QDialog::Accepted); }); };
    m_session = new OnboardingSession(settings, std::move(callbacks), std::move(context), this);
    // Every callback below captures this reference, so all of them reach the single session
    // object, which the dialog creates as its own child.
    OnboardingSession &session = *m_session;

    auto *card = new RoundedBox(RoundedBox::material(kCardRadius), this);
    card->setObjectName(QStringLiteral("card"));
    m_card = card;

    m_header = new OnboardingHeader(OnboardingHeader::Input {}, card);
    m_header->setObjectName(QStringLiteral("header"));
    m_footer = new OnboardingFooter(OnboardingFooter::Input {},
        OnboardingFooter::Callbacks { .onBack = [&session] { session.back(); },
            .onSaveForLater = [&session] { session.saveDraftAndDismiss(); },
            .onContinue = [&session] { session.next(); },
            .onAddAnother = [&session] { session.resetForAnother(); },
            .onOpenDashboard = [&session] { session.openDashboard(); } },
        card);
    m_footer->setObjectName(QStringLiteral("footer"));

    m_welcome = new WelcomePage(WelcomePage::Input {},
        WelcomePage::Callbacks { .onStart = [&session] { session.startSetup(); },
            .onStartOver = [&session] { session.startOver(); },
            .onTrySample = [&session] { session.trySampleWorkspace(); },
            .onLater = [&session] { session.later(); } });
    m_welcome->setObjectName(QStringLiteral("welcomePage"));
    m_provider = new ProviderPage(ProviderPage::Input {},
        ProviderPage::Callbacks { .onSelect = [&session](AIProvider provider) { session.selectProvider(provider); } });
    m_provider->setObjectName(QStringLiteral("providerPage"));
    m_name = new NamePage(NamePage::Input {},
        NamePage::Callbacks { .onLabelChanged = [&session](const QString &label) { session.setLabel(label); },
            .onUseAnyway = [&session] { session.confirmDuplicateName(); } });
    m_name->setObjectName(QStringLiteral("namePage"));
    // onPaste goes through the dialog's pasteKey because the clipboard comes from the options, not
    // from the session. onManualInstead switches mode exactly as choosing the manual card does.
    m_connection = new ConnectionPage(ConnectionPage::Input {},
        ConnectionPage::Callbacks {
            .onSelectMode = [&session](ConnectionMode mode) { session.selectConnectionMode(mode); },
            .key = ApiKeyBlock::Callbacks { .onKeyChanged = [&session](const QString &key) { session.setApiKey(key); },
                .onPaste = [this] { pasteKey(); },
                .onTest = [&session] { session.testConnection(); },
                .onCancel = [&session] { session.cancelConnectionTest(); },
                .onManualInstead = [&session] { session.selectConnectionMode(ConnectionMode::manual); } },
            .manual = ManualLimitsBlock::Callbacks {
                .onUnitChanged = [&session](UsageUnit unit) { session.setManualUnit(unit); },
                .onTextChanged
                = [&session](OnboardingFocusField field, const QString &text) { session.setManualText(field, text); },
                .onResetModeChanged
                = [&session](bool weekly, OnboardingResetMode mode) { session.setResetMode(windowOf(weekly), mode); },
                .onResetDateChanged
                = [&session](bool weekly, Instant date) { session.setResetDate(windowOf(weekly), date); },
                .onOverageConfirmed = [&session](bool on) { session.setOverageConfirmed(on); },
                .onOverdueConfirmed = [&session](bool on) { session.setOverdueConfirmed(on); } } });
    m_connection->setObjectName(QStringLiteral("connectionPage"));
    // The pages are built without a parent and placed in the stack below.
    m_ready = new ReadyPage(ReadyPage::Input {});
    m_ready->setObjectName(QStringLiteral("readyPage"));

    auto *pageArea = new QWidget(card);
    m_pages = new QStackedWidget(pageArea);
    // Each page keeps its own height in a short window and scrolls instead; the connection page scrolls by itself.
    const auto scrolling = [this](QWidget *page) { return new ScrollingPage(page, m_pages); };
    // This order fixes the stack indices that pageNumber(page) is used to look up: welcome,
    // provider, name, connection, ready. A page inserted here must keep that mapping consistent.
    m_pages->addWidget(scrolling(m_welcome));
    m_pages->addWidget(scrolling(m_provider));
    m_pages->addWidget(scrolling(m_name));
    m_pages->addWidget(m_connection);
    m_pages->addWidget(scrolling(m_ready));
    auto *pageLayout = new QVBoxLayout(pageArea);
    pageLayout->setContentsMargins(kPageSideMargin, kPageVerticalMargin, kPageSideMargin, kPageVerticalMargin);
    pageLayout->addWidget(m_pages);
    // The overlays are siblings of what they animate: the page slide lives on pageArea, and the
    // header and footer fades live on the card. Each is given the card's material colour as its
    // background.
    m_transition = new PageTransition(PageTransition::Motion::slide, pageArea);
    m_transition->setObjectName(QStringLiteral("pageTransition"));
    m_transition->setBackground(Palette::material());
    m_headerTransition = new PageTransition(PageTransition::Motion::fade, card);
    m_headerTransition->setObjectName(QStringLiteral("headerTransition"));
    m_headerTransition->setBackground(Palette::material());
    m_footerTransition = new PageTransition(PageTransition::Motion::fade, card);
    m_footerTransition->setObjectName(QStringLiteral("footerTransition"));
    m_footerTransition->setBackground(Palette::material());

    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    cardLayout->setSpacing(0);
    auto *headerBox = new QVBoxLayout;
    // The header box sits 6 px closer to the card's top edge than the side margins, and its bottom
    // margin is 4 px larger than the page's vertical margin.
    headerBox->setContentsMargins(kEdgeMargin, kEdgeMargin - 6, kEdgeMargin, kPageVerticalMargin + 4);
    headerBox->addWidget(m_header);
    cardLayout->addLayout(headerBox);
    cardLayout->addWidget(divider(card));
    cardLayout->addWidget(pageArea, 1);
    cardLayout->addWidget(divider(card));
    auto *footerBox = new QVBoxLayout;
    footerBox->setContentsMargins(kEdgeMargin, kPageVerticalMargin + 2, kEdgeMargin, kPageVerticalMargin + 4);
    footerBox->addWidget(m_footer);
    cardLayout->addLayout(footerBox);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    outer->addWidget(card);

    // A session change re-renders every view, and a focus request is handled after that re-render
    // by the deferred focusField.
    connect(m_session, &OnboardingSession::changed, this, &OnboardingDialog::updateViews);
    connect(m_session, &OnboardingSession::focusRequested, this, &OnboardingDialog::focusField);
    // However else it moves, the focus never stays on a control that is not shown: no key may reach one.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Focus that leaves the application or lands outside the dialog is left alone, as is any
        // control ShownFocus accepts. Only a focused control inside the dialog that cannot hold
        // focus is corrected. The target != now test avoids refocusing the same widget.
        if (!now || !isAncestorOf(now) || ShownFocus::canHold(now, this))
            return;
        if (QWidget *target = pageFocus(); target && target != now)
            target->setFocus(Qt::OtherFocusReason);
    });
    connect(m_session, &OnboardingSession::creationFailed, this, &OnboardingDialog::focusCreationFailure);
    // The first render happens while the dialog is still hidden, so every page is filled with no
    // animation and no focus move.
    updateViews();
    DialogKeys::returnPressesFocusedButton(*this);
}

OnboardingDialog::~OnboardingDialog() = default;

bool OnboardingDialog::isTransitionRunning() const
{
    // The dialog counts as transitioning while any of the three overlays is still running.
    return m_transition->isRunning() || m_headerTransition->isRunning() || m_footerTransition->isRunning();
}

void OnboardingDialog::reject()
{
    // Esc and the window's close button: only while the host allows it, and never finishing onboarding.
    if (m_options.mayDismiss && !m_options.mayDismiss())
        return;
    m_session->later();
}

void OnboardingDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // showEvent fires on every show. m_appeared makes session.appear() and the orbit animation run
    // only on the first one.
    if (m_appeared)
        return;
    m_appeared = true;
    m_session->appear();
    if (!m_options.reduceMotion)
        m_welcome->orbit()->startTurning(kOrbitTurnMilliseconds);
}

const QImage &OnboardingDialog::background()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(this->size()) * ratio).toSize();
    // The cache is keyed on the device-pixel size, the pixel ratio and the card geometry. For
    // example, a 600 by 500 dialog at ratio 2 needs a 1200 by 1000 image, and a new one is drawn
    // only when one of these three values changes.
    if (m_background.size() == size && m_background.devicePixelRatio() == ratio
        && m_backgroundCard == m_card->geometry())
        return m_background;
    m_backgroundCard = m_card->geometry();
    m_background = QImage(size, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    QPainter painter(&m_background);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, Palette::windowBackground());
    gradient.setColorAt(1, Palette::withOpacity(Palette::accent(), kGradientOpacity));
    // The solid fill comes first because the gradient ends in a translucent accent, which needs an
    // opaque base underneath.
    painter.fillRect(rect(), Palette::windowBackground());
    painter.fillRect(rect(), gradient);
    // The card's shadow: its rounded shape, blurred, a little below it.
    QImage shape = SoftShadow::clearImage(this->size(), ratio);
    QPainter shapePainter(&shape);
    shapePainter.setRenderHint(QPainter::Antialiasing);
    shapePainter.setPen(Qt::NoPen);
    shapePainter.setBrush(Qt::black);
    shapePainter.drawRoundedRect(QRectF(m_backgroundCard).translated(0, kShadowOffset), kCardRadius, kCardRadius);
    shapePainter.end();
    painter.drawImage(
        QPointF(0, 0), SoftShadow::cast(shape, Palette::withOpacity(Qt::black, Palette::kShadowOpacity), kShadowBlur));
    painter.end();
    return m_background;
}

void OnboardingDialog::paintEvent(QPaintEvent *event)
{
    // The cached image is fetched before this painter opens because background() may redraw it
    // with its own painter.
    const QImage &picture = background();
    QPainter painter(this);
    // In bands, so a tall part is laid on this thread rather than on Qt's pool (see PaintBands).
    PaintBands::draw(
        painter, event->rect() & rect(), PaintBands::kLineRows, [&] { painter.drawImage(QPointF(0, 0), picture); });
}

void OnboardingDialog::updateViews()
{
    const OnboardingSession &session = *m_session;
    const OnboardingFields &fields = session.fields();
    const OnboardingPage page = session.page();
    // The header and footer change with the page: pictures of them as they were, for the cross-fade.
    const bool pageChanges = m_pages->currentWidget() != m_pages->widget(pageNumber(page));
    const bool animate = pageChanges && !m_options.reduceMotion && isVisible();
    // Focus is dropped before any view changes so it does not stay on a control of the page being
    // left. The new page's focus is set at the end.
    if (pageChanges)
        releaseFocus();
    PageTransition::Side headerBefore;
    PageTransition::Side footerBefore;
    if (animate) {
        // The header and footer are captured before setInput changes them, so the fade runs from
        // the old look to the new.
        headerBefore.picture = PageTransition::picture(m_header);
        footerBefore.picture = PageTransition::picture(m_footer);
    }
    m_header->setInput(OnboardingHeader::Input { page });
    m_footer->setInput(OnboardingFooter::Input { page, session.isTestingConnection() });
    m_welcome->setInput(WelcomePage::Input { session.hasSavedDraft() });
    m_provider->setInput(ProviderPage::Input { fields.provider });
    // Each page gets the validation message only while it is the current page; the other page gets
    // nullopt, so a stale message never shows on a page that is not shown.
    m_name->setInput(NamePage::Input { fields.provider, fields.label,
        page == OnboardingPage::name ? session.validationMessage() : std::nullopt, session.isDuplicateName() });
    m_connection->setInput(ConnectionPage::Input { fields, session.now(), session.isTestingConnection(),
        session.connectionVerified(), session.connectionTestMessage(), session.connectionMetadata(),
        page == OnboardingPage::connection ? session.validationMessage() : std::nullopt,
        session.connectionTestFailed() });
    m_ready->setInput(ReadyPage::Input {
        fields.provider, fields.label, fields.connectionMode, session.connectionMetadata().has_value() });
    // The switch happens after every input is set, so the incoming page is captured or shown with
    // its new content.
    showPage(page);
    if (animate) {
        m_headerTransition->setGeometry(m_header->geometry());
        // Each fade overlay is placed exactly over its widget and runs from the old picture to the
        // live widget.
        m_headerTransition->run(headerBefore, PageTransition::Side { {}, m_header });
        m_footerTransition->setGeometry(m_footer->geometry());
        m_footerTransition->run(footerBefore, PageTransition::Side { {}, m_footer });
    }
    // Once the session has no message, the description that focusField placed on a field is
    // removed.
    if (!session.validationMessage() && m_describedField) {
        m_describedField->setAccessibleDescription(QString());
        m_describedField = nullptr;
    }
    // The welcome page uses its own start button as the default; every other page uses the
    // footer's.
    QPushButton *primary = page == OnboardingPage::welcome ? m_welcome->startButton() : m_footer->defaultButton();
    DialogKeys::setDefault(*this, primary);
    // The ready page has no field: its primary button takes the focus, and the headline becomes the dialog's
    // description, so a screen reader says both as the page comes.
    ReaderText::setDescription(this, page == OnboardingPage::ready ? m_ready->headline() : QString());
    // Focus moves only when the page changed and the dialog is visible. Ordinary updates while
    // typing leave the focus where it is.
    if (pageChanges && isVisible()) {
        if (QWidget *target = pageFocus())
            target->setFocus(Qt::OtherFocusReason);
    }
}

void OnboardingDialog::releaseFocus()
{
    QWidget *focus = QApplication::focusWidget();
    if (focus && isAncestorOf(focus))
        focus->clearFocus();
}

QWidget *OnboardingDialog::widgetFor(OnboardingFocusField field) const
{
    switch (field) {
    case OnboardingFocusField::label:
        return m_name->labelField();
    case OnboardingFocusField::choice:
        // The "choice" target depends on the page: the chosen provider card on the provider page,
        // otherwise the chosen connection card.
        return m_session->page() == OnboardingPage::provider ? m_provider->chosenCard() : m_connection->chosenCard();
    case OnboardingFocusField::apiKey:
    case OnboardingFocusField::shortUsed:
    case OnboardingFocusField::shortLimit:
    case OnboardingFocusField::weeklyUsed:
    case OnboardingFocusField::weeklyLimit:
        break;
    }
    // The key field and the four amount fields all come from the connection page.
    return m_connection->field(field);
}

QWidget *OnboardingDialog::pageFocus() const
{
    const OnboardingPage page = m_session->page();
    QWidget *scope = m_pages->widget(pageNumber(page));
    // The session's focused field is preferred, but only when it lies on the current page and can
    // hold focus. Next, on the ready page, comes the footer's primary button. Otherwise the first
    // focusable control of the page is used.
    if (const std::optional<OnboardingFocusField> field = m_session->focusedField()) {
        QWidget *widget = widgetFor(*field);
        if (widget && scope->isAncestorOf(widget) && ShownFocus::canHold(widget, this))
            return widget;
    }
    QPushButton *primary = m_footer->defaultButton();
    if (page == OnboardingPage::ready && ShownFocus::canHold(primary, this))
        return primary;
    return ShownFocus::first(scope);
}

void OnboardingDialog::showPage(OnboardingPage page)
{
    QWidget *target = m_pages->widget(pageNumber(page));
    QWidget *current = m_pages->currentWidget();
    if (target == current)
        return;
    // There is no animation when motion is reduced, when the dialog is hidden, or when there is no
    // current page to slide away from.
    const bool animate = !m_options.reduceMotion && isVisible() && current;
    PageTransition::Side from;
    const bool leavingReady = current == m_pages->widget(pageNumber(OnboardingPage::ready));
    const bool enteringReady = target == m_pages->widget(pageNumber(OnboardingPage::ready));
    if (animate) {
        // The ready page's check mark scales and fades with the page, so that page is drawn live.
        if (leavingReady) {
            from.live = current;
            m_ready->checkMark()->disappear();
        } else {
            from.picture = PageTransition::picture(current);
        }
    }
    m_pages->setCurrentWidget(target);
    // Entering the ready page always sets the mark to full presence first, so it is fully shown
    // even when there is no animation. With motion, appear() then runs alongside the slide.
    if (enteringReady)
        m_ready->checkMark()->setPresence(1.0);
    if (animate) {
        if (enteringReady)
            m_ready->checkMark()->appear();
        m_transition->setGeometry(m_pages->geometry());
        // The incoming side is a picture of the target, except for the ready page, which is passed
        // live for the same check-mark reason.
        m_transition->run(from,
            enteringReady ? PageTransition::Side { {}, target }
                          : PageTransition::Side { PageTransition::picture(target), {} });
    }
}

void OnboardingDialog::focusField(OnboardingFocusField field)
{
    // After the page it lives on is shown; the page scrolls to the focused field by itself, then to the message,
    // which the field then carries as its description, so a screen reader says why the focus came there. A field
    // that is not shown (a page left with a hidden block) gives way to the page's own focus.
    QTimer::singleShot(0, this, [this, field] {
        QWidget *widget = widgetFor(field);
        if (!ShownFocus::canHold(widget, this))
            widget = pageFocus();
        if (!widget)
            return;
        widget->setFocus(Qt::OtherFocusReason);
        QWidget *message = nullptr;
        // Only the connection and name pages carry a message label. A widget on any other page
        // gets focus but no description.
        if (m_connection->isAncestorOf(widget)) {
            m_connection->revealValidationMessage();
            message = m_connection->validationLabel();
        } else if (m_name->isAncestorOf(widget)) {
            m_name->revealValidationMessage();
            message = m_name->validationLabel();
        }
        const std::optional<QString> &text = m_session->validationMessage();
        // A description is attached only when there is both a message label and text, and the
        // label is actually shown.
        if (!message || !text || !message->isVisibleTo(this))
            return;
        // Only one field carries the message as its description at a time, so the previously
        // described field is cleared first.
        if (m_describedField && m_describedField != widget)
            m_describedField->setAccessibleDescription(QString());
        m_describedField = widget;
        widget->setAccessibleDescription(*text);
        DialogKeys::announce(message);
    });
}

void OnboardingDialog::focusCreationFailure()
{
    QWidget *message = m_connection->validationLabel();
    // Laid out first, so the page scrolls to where the message now is.
    for (int pass = 0; pass < 2; ++pass)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A hidden message gets no focus and no announcement.
    if (!message->isVisibleTo(this))
        return;
    m_connection->revealValidationMessage();
    // Focused, a screen reader reads the message out; Tab goes on from there.
    message->setFocus(Qt::OtherFocusReason);
    DialogKeys::announce(message);
}

void OnboardingDialog::pasteKey()
{
    // With no clipboard in the options, or no text on it, the key is set to an empty string, which
    // clears the field.
    const std::optional<QString> text = m_options.clipboard ? m_options.clipboard->text() : std::nullopt;
    m_session->setApiKey(text.value_or(QString()));
}

} // namespace tallyvane
