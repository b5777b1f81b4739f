#pragma once

#include "domain/AIProvider.h"

#include <QAbstractButton>
#include <QString>

#include <functional>

class QLabel;

namespace tallyvane {

class ProviderLogo;
class SymbolView;

// A selectable tile of the editor: the provider's logo, a title and, in the tall form, a subtitle, with a check
// mark while selected. It is a checkable button so the keyboard reaches it, and screen readers announce it as a
// radio button with its selection; clicking never toggles it by itself, the host decides what is selected.
class EditorTile : public QAbstractButton {
    Q_OBJECT

public:
    struct Input {
        AIProvider logo = AIProvider::openAI;
        QString title;
        // Empty in the compact form: the logo, the title and the mark on one row.
        QString subtitle;
        bool isSelected = false;
    };

    EditorTile(const Input &input, std::function<void()> action, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }
    SymbolView *checkMark() const { return m_check; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void nextCheckState() override;
    bool hitButton(const QPoint &position) const override;

private:
    Input m_input;
    // The one-row form (no subtitle), chosen when the tile is made.
    bool m_compact;
    ProviderLogo *m_logo;
    QLabel *m_title;
    QLabel *m_subtitle;
    SymbolView *m_check;
};

} // namespace tallyvane
