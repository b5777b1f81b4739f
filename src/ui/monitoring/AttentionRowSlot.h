#pragma once

#include "ui/components/LazyPlace.h"
#include "ui/monitoring/OverviewRules.h"

#include <QWidget>

namespace tallyvane {

class AttentionRowView;

// The place of one account in the "Needs attention" list. Its row exists only while the place is in (or near) view;
// otherwise the place keeps the row's height (that of a one-line row until the row was first made) and reads to a
// screen reader as the row would.
class AttentionRowSlot : public LazyPlace<QWidget> {
    Q_OBJECT

public:
    explicit AttentionRowSlot(const OverviewRules::AttentionRow &input, QWidget *parent = nullptr);

    // Updates a made row in place (only when what it shows changed); an unmade place just keeps the input.
    void setInput(const OverviewRules::AttentionRow &input);
    const OverviewRules::AttentionRow &input() const { return m_input; }

    bool hasRow() const { return hasContent(); }
    AttentionRowView *row() const;
    void makeRow() { makeContent(); }
    void releaseRow() { releaseContent(); }

    // The height of a made row whose status fits on one line, measured once on a real row.
    static int estimatedHeight();

protected:
    QWidget *createContent() override;

private:
    OverviewRules::AttentionRow m_input;
};

} // namespace tallyvane
