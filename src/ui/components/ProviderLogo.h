#pragma once

#include "domain/AIProvider.h"

#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <optional>

namespace tallyvane {

// A provider's logo in a square: our drawing from the image bundle, or the provider's symbol when the bundle has no
// readable image for it.
class ProviderLogo : public QWidget {
    Q_OBJECT
    // The fallback symbol's name while it is drawn; empty while the logo image is.
    Q_PROPERTY(QString symbolName READ symbolName)

public:
    static constexpr qreal kDefaultSize = 24;
    static constexpr qreal kFallbackInset = 0.12;

    struct Input {
        AIProvider provider = AIProvider::openAI;
        qreal size = kDefaultSize;
    };

    explicit ProviderLogo(const Input &input, QWidget *parent = nullptr);

    void setInput(const Input &input);
    const Input &input() const { return m_input; }

    QString symbolName() const;
    bool usesFallback() const;
    // Where the image or the symbol is drawn within the widget.
    QRectF contentRect() const;

    // The bundle names tried in order: the raw value, then the same name in the "ProviderIcons" folder.
    static QStringList resourceNames(AIProvider provider);
    // Logos drawn as a mask in the surrounding text colour; only the xAI mark keeps its own colours.
    static bool isTemplate(AIProvider provider);
    // The first name that exists decides: when its file is not a readable image there is no logo. Looked up once
    // per provider for the whole process (until the bundle's folder changes); every caller shares the one image.
    static std::optional<QImage> logoImage(AIProvider provider);
    // The logo to draw `pixelSide` pixels big: the bundle's smallest copy of it at least that big (see
    // ImageBundle::kSmallerSides), else the full image. The same first name decides as for logoImage.
    static std::optional<QImage> logoImage(AIProvider provider, qreal pixelSide);

    // Draws the logo fitted into `square` (or the fallback symbol inset in it), a template logo in `foreground`.
    // Each scaled and tinted size is made once and shared, so a list of many rows draws from one copy.
    static void paint(QPainter &painter, const QRectF &square, AIProvider provider, const QColor &foreground);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF frame() const;

    Input m_input;
};

} // namespace tallyvane
