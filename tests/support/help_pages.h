#pragma once

#include <QString>
#include <QStringList>

// The help window's pages as a user reads them on the screen, written out
// by hand: one line of the window per "\n". Window tests compare the window
// with these, never with the help content the window itself is built from.
namespace help_pages {

struct Page {
    QString listEntry; // empty for the page shown before any topic
    QString title;
    QString text;
    int figure; // the figure that choosing the topic shows; 0 none, -1 keeps
};

// The page of a fresh help window: the heading and the prompt, no figure.
const Page& Fresh();

// The nine topics in list order.
const Page& Topic(int position);

// The nine list entries, top to bottom.
const QStringList& ListEntries();

} // namespace help_pages
