/*
 * Shows a tinted box with a credit-card symbol, a bold title over a wrapped explanation, and a
 * pulse badge. The fill, the symbol and the badge all take the colour of the input's health. The
 * constructor builds the layout once and then calls setInput, and later health changes also go
 * through setInput, which recolours the existing widgets without rebuilding them. The texts are
 * fixed and come from titleText and messageText.
 */
#include "ui/monitoring/BillingOnlyCallout.h"

#include "ui/components/PulseBadge.h"
#include "ui/theme/Labels.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/SymbolView.h"
#include "ui/theme/Typography.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tallyvane {

BillingOnlyCallout::BillingOnlyCallout(const Input &input, QWidget *parent)
    : RoundedBox(RoundedBox::tinted(Palette::healthColor(input.health), kFillOpacity, kRadius), parent)
    , m_symbol(new SymbolView(QStringLiteral("creditcard.fill"), Typography::pixelSize(TextStyle::title3),
          Palette::healthColor(input.health)))
    , m_badge(new PulseBadge({ input.health }))
{
    m_symbol->setObjectName(QStringLiteral("symbol"));
    m_badge->setObjectName(QStringLiteral("pulseBadge"));
    QLabel *title = Labels::plain(titleText(), TextStyle::subheadline, Palette::text(), QFont::DemiBold);
    title->setObjectName(QStringLiteral("title"));
    QLabel *message = Labels::plain(messageText(), TextStyle::caption, Palette::secondaryText());
    message->setObjectName(QStringLiteral("message"));
    message->setWordWrap(true);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(Metrics::kTightSpacing);
    texts->addWidget(title);
    texts->addWidget(message);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kSpacing);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);
    // Only the texts stretch, so the symbol and the badge keep their natural size at the two ends.
    row->addLayout(texts, 1);
    row->addWidget(m_badge, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Repeats the colouring done in the initialiser list so that construction and updates go
    // through one path and also stores m_input.
    setInput(input);
}

QString BillingOnlyCallout::titleText()
{
    return tr("Billing signal only");
}

QString BillingOnlyCallout::messageText()
{
    return tr("This provider exposes credits or spend for the billing period, but no short-term or weekly quota.");
}

void BillingOnlyCallout::setInput(const Input &input)
{
    m_input = input;
    const QColor color = Palette::healthColor(input.health);
    // setLook replaces the whole tint, so a change of health recolours the fill as well as the
    // outline.
    setLook(RoundedBox::tinted(color, kFillOpacity, kRadius));
    m_symbol->setColor(color);
    m_badge->setInput({ input.health });
}

} // namespace tallyvane
