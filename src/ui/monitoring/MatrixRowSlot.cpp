#include "ui/monitoring/MatrixRowSlot.h"

#include "ui/components/ReaderText.h"
#include "ui/monitoring/OverviewRules.h"

#include <memory>

namespace tallyvane {

namespace {

// The height of the row made last: rows of one store are mostly alike, so a new place starts close to its row.
int lastRowHeight = 0;

int estimatedHeight()
{
    if (lastRowHeight == 0) {
        // A usual row: a pulse, a status, a source and a reset line in the status column.
        SubscriptionMatrix::Row sample;
        sample.displayName = QStringLiteral("Account");
        sample.identityLine = QStringLiteral("OpenAI · #000000");
        sample.source = UsageSource::officialAPI;
        sample.resetText = QStringLiteral("Resets in 1h");
        const std::unique_ptr<QWidget> content(SubscriptionMatrix::makeRowContent(sample));
        content->ensurePolished();
        lastRowHeight = content->heightForWidth(SubscriptionMatrix::kStatusColumnWidth * 6);
    }
    return lastRowHeight;
}

} // namespace

MatrixRowSlot::MatrixRowSlot(QWidget *parent)
    : LazyPlace(estimatedHeight(), parent, 0, SizedByOwner {})
{
    setObjectName(QStringLiteral("matrixRow"));
}

void MatrixRowSlot::setRow(const SubscriptionMatrix::Row &row)
{
    if (m_hasRow && row == m_row)
        return;
    m_row = row;
    m_hasRow = true;
    ReaderText::setName(this, OverviewRules::accountAccessibleName(row.displayName, row.pulse, row.status));
    remakeContent();
}

void MatrixRowSlot::contentMade()
{
    // Only a place laid out in a shown list has its real width.
    if (isVisible())
        lastRowHeight = heightForWidth(width());
}

QWidget *MatrixRowSlot::createContent()
{
    if (!m_hasRow)
        return nullptr;
    return SubscriptionMatrix::makeRowContent(m_row);
}

} // namespace tallyvane
