/*
 * Reads plain text from the application clipboard; the Clipboard interface's destructor is also
 * defined here.
 */
#include "ui/components/SystemClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace tallyvane {

Clipboard::~Clipboard() = default;

std::optional<QString> SystemClipboard::text() const
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // No data and non-text data both give nullopt, so an empty text stays distinct.
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

} // namespace tallyvane
