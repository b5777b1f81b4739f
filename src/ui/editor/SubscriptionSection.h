#pragma once

#include "domain/AIProvider.h"
#include "ui/editor/EditorSection.h"

#include <QWidget>

#include <vector>

class QGridLayout;
class QLineEdit;

namespace tallyvane {

class EditorTile;

// The editor's first block: one tile per provider and the account label.
class SubscriptionSection : public QWidget {
    Q_OBJECT

public:
    struct Callbacks {
        std::function<void(AIProvider)> onChooseProvider;
        EditorEdit onEdit;
    };

    // Tile columns are at least this wide, with this gap between columns and rows.
    static constexpr int kTileMinimumWidth = 135;
    static constexpr int kTileGap = 8;

    explicit SubscriptionSection(Callbacks callbacks, QWidget *parent = nullptr);

    void setInput(const EditorSectionInput &input);
    const std::vector<EditorTile *> &tiles() const { return m_tiles; }
    QLineEdit *labelField() const { return m_label; }

    // How many tile columns fit in a width.
    static int columnsFor(int width);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeTiles(int columns);

    Callbacks m_callbacks;
    std::vector<EditorTile *> m_tiles;
    QGridLayout *m_grid;
    QLineEdit *m_label;
    int m_columns = 0;
};

} // namespace tallyvane
