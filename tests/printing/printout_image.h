#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QString>

class HelpWindowDriver;

// The help window as it shows just before printing: its image and where its
// controls lie in it.
struct WindowShot {
    QImage image;
    QColor background;
    QMap<QString, QRect> controls; // by object name

    static WindowShot Take(const HelpWindowDriver& help);
};

// Checks a printed page, rendered at 96 dots per inch, for the window of the
// shot: at the size it has on the screen, with its heading, its text and the
// given figure (0: none) as the window showed them, and with neither the
// topic list nor the two buttons. Reports through QTest.
void CheckPrintout(const QImage& page, const WindowShot& shot, int figure);
