// The yardstick: the least a Qt Widgets program does to show one window of
// the calculator's size, given as width and height on the command line. With
// a third argument, "text", the window also shows one line of text: the floor
// for any window with writing in it, which brings up the font system.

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
    if (arguments.size() >= 4 && arguments[3] == QStringLiteral("text"))
        new QLabel(QStringLiteral("Skarvel Calculator"), &window);
    window.show();
    return QApplication::exec();
}
