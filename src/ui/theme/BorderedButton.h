#pragma once

#include <QPushButton>

namespace tallyvane {

// The quiet secondary button beside a prominent one: a light rounded fill with an outline and the title in its
// role's colour (red for a destructive action). Painted here for the same reason as ProminentButton.
class BorderedButton : public QPushButton {
    Q_OBJECT

public:
    enum class Role { normal, destructive };

    explicit BorderedButton(const QString &text = QString(), Role role = Role::normal, QWidget *parent = nullptr);

    Role role() const { return m_role; }
    QColor titleColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Role m_role;
};

} // namespace tallyvane
