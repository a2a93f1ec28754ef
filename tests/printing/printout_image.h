#pragma once

#include <QColor>
#include <QImage>
#include <QMap>
#include <QRect>
#include <QString>

class HelpWindowDriver;

// The help window as it shows just before printing, drawn as it would be on
// a screen of the given dots per inch (96 is the usual screen's): its image
// and where its controls lie in it.
struct WindowShot {
    QImage image;
    QColor background;
    double scale = 1;              // image pixels per window pixel
    QMap<QString, QRect> controls; // by object name, in image pixels

    static WindowShot Take(const HelpWindowDriver& help, int dotsPerInch);
};

// Checks a printed page, rendered at the shot's dots per inch, for the window
// of the shot: at the size it has on the screen, with its heading, its text
// and the given figure (0: none) as the window showed them, the text as sharp
// as the window draws it at that density, and with neither the topic list
// nor the two buttons. Reports through QTest.
void CheckPrintout(const QImage& page, const WindowShot& shot, int figure);
