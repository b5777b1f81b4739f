/*
 * The account-name step: a captioned line edit, provider-specific examples, a validation message,
 * a duplicate-name warning with a "Use anyway" link, and a preview row with the provider's logo.
 * The page decides nothing itself. It shows only what setInput hands it, and reports edits and the
 * override through the optional callbacks. The constructor builds every widget once and ends with
 * setInput, which every later update also goes through. revealValidationMessage only has an effect
 * when a ScrollingPage sits somewhere above the page.
 */
#include "ui/onboarding/NamePage.h"

#include "ui/components/ProviderLogo.h"
#include "ui/onboarding/OnboardingButtons.h"
#include "ui/onboarding/OnboardingViewRules.h"
#include "ui/onboarding/ScrollingPage.h"
#include "ui/onboarding/StepHeading.h"
#include "ui/onboarding/SymbolLabel.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/RoundedBox.h"
#include "ui/theme/SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tallyvane {

namespace {

constexpr int kSectionSpacing = 18;
constexpr int kFieldSpacing = 6;

} // namespace

NamePage::NamePage(const Input &input, Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
{
    auto *heading = new StepHeading(StepHeading::Input { QStringLiteral("What should we call this one?"),
                                        QStringLiteral("Use a name you\u2019ll recognize in two seconds.") },
        this);
    heading->setObjectName(QStringLiteral("heading"));

    QLabel *caption
        = Labels::plain(QStringLiteral("Account name"), TextStyle::subheadline, Palette::text(), QFont::DemiBold, this);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("labelField"));
    m_field->setAccessibleName(QStringLiteral("Account name"));
    Typography::apply(m_field, TextStyle::title3);
    caption->setBuddy(m_field);
    // Return reaches the dialog's default button ("Continue") on its own; answering it here as well would advance
    // two pages.
    connect(m_field, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Each callback may be left empty; an unset std::function is skipped rather than called.
        if (m_callbacks.onLabelChanged)
            m_callbacks.onLabelChanged(text);
    });
    m_examples = Labels::plain(QString(), TextStyle::caption, Palette::secondaryText(), std::nullopt, this);
    m_examples->setWordWrap(true);
    m_examples->setObjectName(QStringLiteral("examples"));
    m_validation = new SymbolLabel(SymbolLabel::Input { .symbol = QStringLiteral("exclamationmark.circle.fill"),
                                       .text = QString(),
                                       .style = TextStyle::caption,
                                       .color = Palette::red(),
                                       .weight = QFont::DemiBold },
        this);
    m_validation->setObjectName(QStringLiteral("validationMessage"));

    m_duplicateRow = new QWidget(this);
    m_duplicateRow->setObjectName(QStringLiteral("duplicateRow"));
    auto *duplicate = new SymbolLabel(SymbolLabel::Input { .symbol = QStringLiteral("exclamationmark.triangle.fill"),
                                          .text = QStringLiteral("You already have an account with this name."),
                                          .style = TextStyle::caption,
                                          .color = Palette::orange(),
                                          .weight = std::nullopt },
        m_duplicateRow);
    // One line with the button beside it: the page is always wide enough, and a wrapped warning pushed its second
    // half under the first while the rest of the row stood empty.
    duplicate->findChild<QLabel *>(QStringLiteral("text"))->setWordWrap(false);
    QPushButton *useAnyway = OnboardingButtons::link(QStringLiteral("Use anyway"), TextStyle::caption, m_duplicateRow);
    useAnyway->setObjectName(QStringLiteral("useAnywayButton"));
    connect(useAnyway, &QPushButton::clicked, this, [this] {
        if (m_callbacks.onUseAnyway)
            m_callbacks.onUseAnyway();
    });
    auto *duplicateLayout = new QHBoxLayout(m_duplicateRow);
    duplicateLayout->setContentsMargins(0, 0, 0, 0);
    duplicateLayout->addWidget(duplicate);
    duplicateLayout->addWidget(useAnyway);
    // The trailing stretch packs the warning and its button to the left instead of spreading them
    // across the row.
    duplicateLayout->addStretch(1);

    auto *fieldBlock = new QVBoxLayout;
    fieldBlock->setSpacing(kFieldSpacing);
    fieldBlock->addWidget(caption);
    fieldBlock->addWidget(m_field);
    fieldBlock->addWidget(m_examples);
    fieldBlock->addWidget(m_validation);
    fieldBlock->addWidget(m_duplicateRow);

    // The preview is tinted with the text colour at kPreviewFillOpacity (0.06) and rounded by
    // kPreviewRadius (14).
    auto *preview = new RoundedBox(RoundedBox::tinted(Palette::text(), kPreviewFillOpacity, kPreviewRadius), this);
    preview->setObjectName(QStringLiteral("preview"));
    m_previewLogo = new ProviderLogo(ProviderLogo::Input { input.provider, kPreviewLogoSize }, preview);
    Labels::setColor(m_previewLogo, Palette::accent());
    m_preview = Labels::plain(QString(), TextStyle::headline, Palette::text(), std::nullopt, preview);
    m_preview->setObjectName(QStringLiteral("previewText"));
    auto *check = new SymbolView(
        QStringLiteral("checkmark.circle.fill"), Typography::pixelSize(TextStyle::title3), Palette::green(), preview);
    auto *previewLayout = new QHBoxLayout(preview);
    previewLayout->setContentsMargins(kPreviewInset, kPreviewInset, kPreviewInset, kPreviewInset);
    previewLayout->setSpacing(Metrics::kLineSpacing);
    previewLayout->addWidget(m_previewLogo);
    // Stretch factor 1 gives the preview text all the spare width, which pushes the check mark to
    // the right edge.
    previewLayout->addWidget(m_preview, 1);
    previewLayout->addWidget(check);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSectionSpacing);
    layout->addWidget(heading);
    layout->addLayout(fieldBlock);
    layout->addWidget(preview);
    // When the page is taller than its content, the stretch keeps the sections together at the
    // top.
    layout->addStretch(1);
    // Called last because it writes to every widget built above.
    setInput(input);
}

void NamePage::setInput(const Input &input)
{
    // Only a change from outside replaces the text, so typing keeps its cursor.
    if (m_field->text() != input.label)
        m_field->setText(input.label);
    // The placeholder, examples and logo are recomputed on each call because the provider in the
    // input can change between calls.
    m_field->setPlaceholderText(OnboardingViewRules::labelPlaceholder(input.provider));
    m_examples->setText(OnboardingViewRules::nameExamples(input.provider));
    // Without a message the label is only hidden, and its text is kept. It is replaced the next
    // time a message arrives.
    m_validation->setVisible(input.validationMessage.has_value());
    if (input.validationMessage)
        m_validation->setInput(SymbolLabel::Input { .symbol = QStringLiteral("exclamationmark.circle.fill"),
            .text = *input.validationMessage,
            .style = TextStyle::caption,
            .color = Palette::red(),
            .weight = QFont::DemiBold });
    // The warning stays visible until an input arrives with isDuplicateName false. Pressing "Use
    // anyway" only reports the press through onUseAnyway.
    m_duplicateRow->setVisible(input.isDuplicateName);
    m_previewLogo->setInput(ProviderLogo::Input { input.provider, kPreviewLogoSize });
    // The preview is rebuilt from the provider and the label on each call, so it follows typing
    // once the owner passes the new label back in.
    m_preview->setText(OnboardingViewRules::namePreview(input.provider, input.label));
}

QWidget *NamePage::validationLabel() const
{
    return m_validation;
}

void NamePage::revealValidationMessage()
{
    // Walks up the parent chain and reveals the message in the nearest ScrollingPage. With no such
    // ancestor, nothing happens.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *scroll = qobject_cast<ScrollingPage *>(ancestor)) {
            scroll->reveal(m_validation);
            return;
        }
    }
}

} // namespace tallyvane
