// The yardstick: the least a Qt Widgets program does to show one window of
// the calculator's size, given as width and height on the command line, with
// one line of text in it. The text brings up the font system, as any window
// with writing does, so both programs pay for it.

#include <QApplication>
#include <QLabel>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    QWidget window;
    window.setWindowTitle(QStringLiteral("minimal"));
    if (arguments.size() >= 3)
        window.resize(arguments[1].toInt(), arguments[2].toInt());
    new QLabel(QStringLiteral("Skarvel Calculator"), &window);
    window.show();
    return QApplication::exec();
}
