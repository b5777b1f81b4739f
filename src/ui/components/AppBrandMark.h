#pragma once

#include <QIcon>
#include <QImage>
#include <QWidget>

#include <optional>

class QPainter;

namespace tallyvane {

// The app's own icon as a rounded, shadowed square; the hexagon symbol in the accent colour when the bundle has no
// readable icon.
class AppBrandMark : public QWidget {
    Q_OBJECT
    // The fallback symbol's name while it is drawn; empty while the icon is.
    Q_PROPERTY(QString symbolName READ symbolName)

public:
    static constexpr qreal kDefaultSize = 42;
    static constexpr qreal kFallbackInset = 0.2;
    static constexpr qreal kCornerRatio = 0.22;
    static constexpr qreal kShadowRadius = 8;
    static constexpr qreal kShadowOffsetY = 4;
    static constexpr const char *kFallbackSymbol = "circle.hexagongrid.fill";

    struct Input {
        qreal size = kDefaultSize;
    };

    explicit AppBrandMark(QWidget *parent = nullptr);
    explicit AppBrandMark(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    QString symbolName() const;
    bool usesFallback() const;
    qreal cornerRadius() const { return m_input.size * kCornerRatio; }

    static std::optional<QImage> appIcon();
    // The app icon to draw `pixelSide` pixels big: the bundle's smallest copy at least that big, else the full icon.
    static std::optional<QImage> appIcon(qreal pixelSide);
    // The icon every window of the app carries: the app icon, or the fallback mark drawn the same way.
    static QIcon windowIcon();
    // The mark as the widget draws it, without its shadow, in frame: for views that keep a picture of it.
    static void paint(QPainter &painter, const QRectF &frame, qreal devicePixelRatio);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The icon at the mark's size on this screen; absent while the fallback symbol is drawn.
    std::optional<QImage> icon() const;

    Input m_input;
};

} // namespace tallyvane
