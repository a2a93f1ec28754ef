#include "platform/fonts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

namespace platform {
namespace {

const QString WindowsFamily = QStringLiteral("MS Sans Serif");

// Faces with Arial/Helvetica widths, best first.
const QStringList MetricCompatibleFamilies = {
    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),     QStringLiteral("Nimbus Sans"),
    QStringLiteral("Nimbus Sans L"),   QStringLiteral("Helvetica"),
};

// Controls that name no font of their own use the windows' face at its
// usual size.
constexpr double DefaultPointSize = 8.25;

} // namespace

void InstallFonts() {
    QStringList available;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : MetricCompatibleFamilies) {
        if (families.contains(family, Qt::CaseInsensitive))
            available << family;
    }
    if (available.isEmpty())
        available = MetricCompatibleFamilies;
    for (const QString& alias : {WindowsFamily, QStringLiteral("arial"), QStringLiteral("Arial")})
        QFont::insertSubstitutions(alias, available);

    QApplication::setFont(SansSerif(DefaultPointSize));
}

QFont SansSerif(double pointSize, bool bold) {
    QFont font(WindowsFamily);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace platform
