#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace tallyvane {

// One symbol drawn from the icon font at a fixed pixel size. The name stays readable as a property so tests can
// assert which symbol a view shows without comparing glyphs.
class SymbolView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString symbolName READ symbolName)

public:
    SymbolView(const QString &name, int pixelSize, const QColor &color, QWidget *parent = nullptr);

    QString symbolName() const { return m_name; }
    QColor color() const { return m_color; }
    int pixelSize() const { return m_pixelSize; }

    void setSymbol(const QString &name);
    void setColor(const QColor &color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    const int m_pixelSize;
    QColor m_color;
};

} // namespace tallyvane
