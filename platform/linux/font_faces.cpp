#include "platform/font_faces.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

namespace platform {
namespace {

// Faces with Arial/Helvetica widths, best first.
const QStringList MetricCompatibleFamilies = {
    QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"),     QStringLiteral("Nimbus Sans"),
    QStringLiteral("Nimbus Sans L"),   QStringLiteral("Helvetica"),
};

} // namespace

void MapWindowsFaces() {
    // Linux has none of the Windows faces: they become the first installed
    // face with their metrics.
    QStringList available;
    const QStringList families = QFontDatabase::families();
    for (const QString& family : MetricCompatibleFamilies) {
        if (families.contains(family, Qt::CaseInsensitive))
            available << family;
    }
    if (available.isEmpty())
        available = MetricCompatibleFamilies;
    for (const QString& alias :
         {QStringLiteral("MS Sans Serif"), QStringLiteral("arial"), QStringLiteral("Arial")})
        QFont::insertSubstitutions(alias, available);
}

} // namespace platform
