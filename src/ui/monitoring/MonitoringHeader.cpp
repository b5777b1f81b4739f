/*
 * Builds the monitoring heading with a two-button view picker and a sort picker beside it, and
 * reports the user's choices through the given callbacks. Each button's group id and each picker
 * row follow the declared order of its enum, which lets viewMode, sort and setChoices convert
 * between ids, rows and cases by plain casts or indexes. The m_updating flag keeps programmatic
 * changes from setChoices out of the callbacks. The initial choices are set before the signals are
 * connected, so building the header reports nothing.
 */
#include "ui/monitoring/MonitoringHeader.h"

#include "ui/components/AccessibleRoles.h"
#include "ui/components/LabelledComboBox.h"
#include "ui/components/SectionHeading.h"
#include "ui/monitoring/MonitoringParts.h"
#include "ui/theme/Metrics.h"
#include "ui/theme/Palette.h"
#include "ui/theme/Symbol.h"
#include "ui/theme/Typography.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace tallyvane {

namespace {

constexpr int kSymbolSize = 14;

} // namespace

MonitoringHeader::MonitoringHeader(Callbacks callbacks, QWidget *parent)
    : QWidget(parent)
    , m_callbacks(std::move(callbacks))
    , m_modes(new QButtonGroup(this))
    , m_sort(new LabelledComboBox)
{
    setObjectName(QStringLiteral("monitoringHeader"));
    auto *row = MonitoringParts::row(this, Metrics::kStackSpacing);
    // In a narrow window the long subtitle wraps rather than pushing the pickers out of sight.
    auto *heading = new SectionHeading({ tr("Subscription monitoring"),
                                           tr("Every subscription keeps its own native units, limits, freshness, and "
                                              "reset schedule.") },
        SectionHeading::SubtitleLines::wrapped);
    heading->setObjectName(QStringLiteral("monitoringHeading"));
    // Stretch 1 gives the heading all spare width, leaving the pickers at their own sizes at the
    // right.
    row->addWidget(heading, 1, Qt::AlignBottom);

    // A segmented control: two joined toggle buttons, one of them always on.
    auto *picker = new QWidget;
    picker->setObjectName(QStringLiteral("viewModePicker"));
    picker->setAccessibleName(tr("Monitoring view"));
    picker->setFixedWidth(kPickerWidth);
    auto *segments = MonitoringParts::row(picker, 0);
    // With an exclusive group, checking one button unchecks the other, so exactly one view is on
    // once one is set.
    m_modes->setExclusive(true);
    for (MonitoringViewMode mode : allCases<MonitoringViewMode>()) {
        auto *button = new QToolButton;
        // One view of two: read as a radio button, not as a check box.
        AccessibleRoles::setKind(button, AccessibleRoles::Kind::choiceOfOne);
        button->setObjectName(QStringLiteral("viewMode_") + rawValue(mode));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setText(title(mode));
        button->setIcon(Symbol::icon(icon(mode), Palette::text(), kSymbolSize));
        button->setAccessibleName(tr("Monitoring view: %1").arg(title(mode)));
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        button->setFont(Typography::font(TextStyle::callout));
        // The id is the case's value, which lets button() and checkedId() convert back with a
        // cast.
        m_modes->addButton(button, static_cast<int>(mode));
        segments->addWidget(button);
    }
    row->addWidget(picker, 0, Qt::AlignBottom);

    m_sort->setObjectName(QStringLiteral("sortPicker"));
    m_sort->setAccessibleName(tr("Sort subscriptions"));
    // The picker's title is not drawn, but a screen reader finds it through the label it is the buddy of.
    auto *sortTitle = new QLabel(tr("Sort subscriptions"), this);
    sortTitle->setObjectName(QStringLiteral("sortPickerTitle"));
    sortTitle->setBuddy(m_sort);
    sortTitle->hide();
    m_sort->setFont(Typography::font(TextStyle::callout));
    for (MonitoringSort sort : allCases<MonitoringSort>())
        m_sort->addItem(title(sort), rawValue(sort));
    row->addWidget(m_sort, 0, Qt::AlignBottom);

    // Set before the connections below, so the initial choice never reaches the callbacks.
    setChoices(MonitoringViewMode::cards, MonitoringSort::attention);
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled also fires for the button being unchecked; ignoring it reports each change
        // once, for the new mode.
        if (!checked || m_updating || !m_callbacks.onViewModeChanged)
            return;
        m_callbacks.onViewModeChanged(static_cast<MonitoringViewMode>(id));
    });
    connect(m_sort, &QComboBox::currentIndexChanged, this, [this](int index) {
        // An index of -1 means nothing is selected, and is not reported.
        if (index < 0 || m_updating || !m_callbacks.onSortChanged)
            return;
        m_callbacks.onSortChanged(allCases<MonitoringSort>().at(size_t(index)));
    });
}

void MonitoringHeader::setChoices(MonitoringViewMode viewMode, MonitoringSort sort)
{
    // Both setChecked and setCurrentIndex can emit here; the flag makes the handlers return early.
    m_updating = true;
    m_modes->button(static_cast<int>(viewMode))->setChecked(true);
    m_sort->setCurrentIndex(static_cast<int>(sort));
    m_updating = false;
}

MonitoringViewMode MonitoringHeader::viewMode() const
{
    return static_cast<MonitoringViewMode>(m_modes->checkedId());
}

MonitoringSort MonitoringHeader::sort() const
{
    // A missing selection (-1) reads as the first sort case.
    return allCases<MonitoringSort>().at(size_t(std::max(0, m_sort->currentIndex())));
}

QToolButton *MonitoringHeader::modeButton(MonitoringViewMode mode) const
{
    // The cast holds because only QToolButtons are added to the group.
    return static_cast<QToolButton *>(m_modes->button(static_cast<int>(mode)));
}

} // namespace tallyvane
