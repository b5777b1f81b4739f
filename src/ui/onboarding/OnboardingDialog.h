#pragma once

#include "workspace/onboarding/OnboardingSession.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QStackedWidget;

namespace tallyvane {

class Clipboard;
class ConnectionPage;
class NamePage;
class OnboardingFooter;
class OnboardingHeader;
class PageTransition;
class ProviderPage;
class ReadyPage;
class RoundedBox;
class UserSettings;
class WelcomePage;

// The onboarding wizard as a window-modal sheet: a card with the step header, the current page and a footer, over a
// soft gradient. The session holds the state; this only shows it and forwards what the user does. The host's
// callbacks run from the session; the dialog closes itself when the session asks.
class OnboardingDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int kWidth = 760;
    static constexpr int kHeight = 570;
    static constexpr int kCardMargin = 24;
    static constexpr int kCardRadius = 22;
    static constexpr int kEdgeMargin = 28;
    static constexpr int kPageSideMargin = 48;
    static constexpr int kPageVerticalMargin = 12;
    static constexpr qreal kGradientOpacity = 0.08;
    static constexpr int kShadowBlur = 32;
    static constexpr int kShadowOffset = 16;
    static constexpr int kOrbitTurnMilliseconds = 18000;

    struct Options {
        // The desktop asks for less motion (or a test wants none): pages change at once and the orbit stands still.
        bool reduceMotion = false;
        std::shared_ptr<Clipboard> clipboard;
        // Asked whenever the user tries to close the sheet without the wizard's own buttons (Esc, the close button).
        std::function<bool()> mayDismiss;
    };

    // `callbacks.dismiss` is set by the dialog: the session closes the dialog through it.
    OnboardingDialog(UserSettings &settings, OnboardingSession::Callbacks callbacks, OnboardingSession::Context context,
        Options options, QWidget *parent = nullptr);
    ~OnboardingDialog() override;

    OnboardingSession &session() const { return *m_session; }
    WelcomePage *welcomePage() const { return m_welcome; }
    ConnectionPage *connectionPage() const { return m_connection; }
    bool isTransitionRunning() const;

    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateViews();
    void showPage(OnboardingPage page);
    void focusField(OnboardingFocusField field);
    QWidget *widgetFor(OnboardingFocusField field) const;
    // Where the focus goes on the current page: by the session's rule, else the ready page's main button (in the
    // footer), else the page's first shown control.
    QWidget *pageFocus() const;
    // The focus leaves with the page, before anything of it is hidden: otherwise the stacked pages give it back to
    // whatever the new page last had, shown or not, and a footer button being hidden passes it along the Tab order.
    void releaseFocus();
    // Brings the connection page's message into view, right above the footer's buttons, and gives it the focus.
    void focusCreationFailure();
    void pasteKey();
    // The gradient and the card's shadow, drawn once per size and scale: a page at rest repaints small parts of the
    // card, and each of them would otherwise blur the whole card's shadow again.
    const QImage &background();

    Options m_options;
    OnboardingSession *m_session;
    OnboardingHeader *m_header;
    QStackedWidget *m_pages;
    PageTransition *m_transition;
    PageTransition *m_headerTransition;
    PageTransition *m_footerTransition;
    OnboardingFooter *m_footer;
    WelcomePage *m_welcome;
    ProviderPage *m_provider;
    NamePage *m_name;
    ConnectionPage *m_connection;
    ReadyPage *m_ready;
    RoundedBox *m_card;
    QImage m_background;
    QRect m_backgroundCard;
    // The field that carries the page's message as its description while the message shows.
    QPointer<QWidget> m_describedField;
    bool m_appeared = false;
    bool m_updateScheduled = false;
};

} // namespace tallyvane
