/*
 * Replaces the password mask character of line edits with a small bullet, through one shared proxy
 * style that changes only that hint.
 */
#include "ui/components/SecretField.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>

namespace tallyvane::SecretField {

namespace {

constexpr char16_t kBullet = u'\u2022';

class BulletStyle final : public QProxyStyle {
public:
    int styleHint(
        StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *returnData) const override
    {
        // Only the mask character is overridden; every other hint comes from the underlying style.
        if (hint == SH_LineEdit_PasswordCharacter)
            return kBullet;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void mask(QLineEdit *field)
{
    // One style for every such field, alive as long as the application.
    static QPointer<BulletStyle> style;
    // QPointer becomes null if the style is deleted, so a new one is created on the next call.
    if (!style) {
        style = new BulletStyle;
        // The application object owns the style, keeping it alive for every field that uses it.
        style->setParent(qApp);
    }
    field->setEchoMode(QLineEdit::Password);
    field->setStyle(style);
}

} // namespace tallyvane::SecretField
