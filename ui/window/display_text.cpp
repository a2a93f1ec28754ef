/*
 * Decodes the view by its length, then turns each CR LF into one line feed; a lone CR stays.
 */
#include "ui/window/display_text.h"

namespace ui {

QString DisplayText(std::string_view utf8) {
    QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace ui
