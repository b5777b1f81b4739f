/*
 * Builds a notice box tinted with the accent colour: a symbol, a title over a wrapped message, and
 * a red button whose click calls onClearSampleData when one is set. The title and message also
 * become the box's own accessible name and description, so the box itself carries the notice's
 * text for assistive tools.
 */
#include "ui/monitoring/SampleNotice.h"

#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/ActionText.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tallyvane {

namespace {

constexpr int kRadius = 14;
constexpr int kPadding = 14;
constexpr int kSpacing = 12;
constexpr int kTextSpacing = 3;
// A faint fill and a stronger outline, both taken from the accent colour.
constexpr qreal kFillOpacity = 0.09;
constexpr qreal kOutlineOpacity = 0.24;

} // namespace

SampleNotice::SampleNotice(Callbacks callbacks, QWidget *parent)
    : RoundedBox({ Palette::withOpacity(Palette::accent(), kFillOpacity), kRadius,
                     Palette::withOpacity(Palette::accent(), kOutlineOpacity) },
        parent)
    , m_callbacks(std::move(callbacks))
    , m_clear(new QPushButton)
{
    setObjectName(QStringLiteral("sampleNotice"));
    const QString title = tr("You’re looking at sample data");
    const QString message
        = tr("Sample records are local examples. They never contact a provider and are labeled in every account view.");
    auto *row = MonitoringParts::row(this, kSpacing);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    // The symbol is three pixels larger than the title3 text size.
    auto *symbol = new SymbolView(QStringLiteral("sparkles.rectangle.stack.fill"),
        Typography::pixelSize(TextStyle::title3) + 3, Palette::accent());
    // The symbol gets an empty accessible name; the box's own name, set at the end, carries the
    // notice's meaning.
    symbol->setAccessibleName(QString());
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(kTextSpacing);
    auto *titleLabel = Labels::plain(title, TextStyle::subheadline, Palette::text(), QFont::DemiBold);
    titleLabel->setObjectName(QStringLiteral("title"));
    texts->addWidget(titleLabel);
    auto *messageLabel = Labels::wrapped(message, TextStyle::caption, Palette::secondaryText());
    messageLabel->setObjectName(QStringLiteral("message"));
    texts->addWidget(messageLabel);
    // Stretch 1: the text column takes the spare width, leaving the button at its own size on the
    // right.
    row->addLayout(texts, 1);

    const QString clearTitle = tr("Clear sample data");
    m_clear->setObjectName(QStringLiteral("clearSampleData"));
    // The visible text goes through ActionText::escaped, while the accessible name keeps the plain
    // title.
    m_clear->setText(ActionText::escaped(clearTitle));
    m_clear->setAccessibleName(clearTitle);
    // The red is applied both through Labels::setColor and through the ButtonText palette role.
    Labels::setColor(m_clear, Palette::red());
    QPalette palette = m_clear->palette();
    palette.setColor(QPalette::ButtonText, Palette::red());
    m_clear->setPalette(palette);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function throws std::bad_function_call, so the click does nothing
        // when no callback was given.
        if (m_callbacks.onClearSampleData)
            m_callbacks.onClearSampleData();
    });
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    setAccessibleName(title);
    setAccessibleDescription(message);
}

} // namespace tallyvane
