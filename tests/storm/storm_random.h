#pragma once

#include <QString>

#include <random>

// The storm's one source of chance: everything it does follows from the seed,
// so a failing run can be repeated step by step.
class StormRandom {
public:
    explicit StormRandom(quint32 seed)
        : engine_(seed) {}

    // A whole number from 0 to count - 1.
    int Below(int count);
    bool OneIn(int count) { return Below(count) == 0; }

    // What a user may put into an entry, with a bias towards numbers so that
    // calculations get past the conversion often enough.
    QString EntryText();
    // A text of a few thousand characters and more, beyond the entries' usual
    // 32767 character limit at times.
    QString LongText();
    // Any UTF-16 code units at all: control characters, line breaks, NUL and
    // unpaired surrogates included, as a paste may bring them.
    QString RawText();

private:
    QString NumberText();
    QString AsciiText();
    QString UnicodeText();

    std::mt19937 engine_;
};
