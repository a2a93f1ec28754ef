// render-svg SOURCE.svg TARGET.png WIDTH HEIGHT [BACKGROUND]
//
// Draws an SVG onto an opaque image of exactly WIDTH x HEIGHT pixels and saves
// it as a PNG. The pictures of the program are opaque, so anything the
// drawing leaves uncovered shows BACKGROUND (a colour name or #rrggbb,
// default white) rather than transparency.

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>
#include <QTextStream>

#include <cstdio>

namespace {

int Fail(const QString& message) {
    QTextStream(stderr) << "render-svg: " << message << '\n';
    return 1;
}

bool ParseSize(const QString& text, int& value) {
    bool ok = false;
    value = text.toInt(&ok);
    return ok && value > 0 && value <= 4096;
}

} // namespace

int main(int argc, char* argv[]) {
    // Text in the drawings needs fonts, and fonts need a GUI application;
    // no display is wanted for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QGuiApplication application(argc, argv);

    const QStringList args = QGuiApplication::arguments();
    if (args.size() != 5 && args.size() != 6)
        return Fail(QStringLiteral("usage: render-svg SOURCE.svg TARGET.png WIDTH HEIGHT "
                                   "[BACKGROUND]"));

    int width = 0;
    int height = 0;
    if (!ParseSize(args.at(3), width) || !ParseSize(args.at(4), height))
        return Fail(QStringLiteral("bad size %1 x %2").arg(args.at(3), args.at(4)));

    const QColor background(args.size() == 6 ? args.at(5) : QStringLiteral("white"));
    if (!background.isValid())
        return Fail(QStringLiteral("bad background colour %1").arg(args.at(5)));

    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid())
        return Fail(QStringLiteral("cannot read %1").arg(args.at(1)));

    QImage image(width, height, QImage::Format_RGB32);
    image.fill(background);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }

    if (!image.save(args.at(2), "PNG"))
        return Fail(QStringLiteral("cannot write %1").arg(args.at(2)));
    return 0;
}
