#include "tests/storm/storm_random.h"

#include <array>

namespace {

// Blocks of printable code points from many scripts, digits of other number
// systems among them: a technician's keyboard may be set to any of them.
struct CodeBlock {
    char32_t first;
    char32_t last;
};
constexpr std::array<CodeBlock, 14> UnicodeBlocks{{
    {0x00A0, 0x00FF},   // Latin-1: no-break space, umlauts, the decimal middle dot
    {0x0300, 0x036F},   // combining marks
    {0x0391, 0x03C9},   // Greek
    {0x0410, 0x044F},   // Cyrillic
    {0x05D0, 0x05EA},   // Hebrew, right to left
    {0x0660, 0x066C},   // Arabic-Indic digits and the Arabic decimal separator
    {0x0905, 0x0939},   // Devanagari
    {0x2000, 0x200F},   // spaces of all widths, zero-width joiners, direction marks
    {0x2212, 0x2212},   // the minus sign
    {0x4E00, 0x4E80},   // CJK ideographs
    {0xFEFF, 0xFEFF},   // byte order mark
    {0xFF10, 0xFF19},   // full-width digits
    {0x1D7CE, 0x1D7FF}, // mathematical digits, outside the basic plane
    {0x1F600, 0x1F64F}, // emoji, outside the basic plane
}};

constexpr std::array<const char*, 22> NumberSamples{
    "0.01", "100", "-0.05", ".5", "0",    "1",   "1e308", "1e-320", "0,01", "1.2.3",   "25.4",
    " 3 ",  "+7",  "1e",    "-",  "0x10", "inf", "nan",   "1 000",  "2.",   "0.05806", "1E+2",
};

} // namespace

int StormRandom::Below(int count) {
    return std::uniform_int_distribution<int>(0, count - 1)(engine_);
}

QString StormRandom::EntryText() {
    switch (Below(8)) {
    case 0:
        return AsciiText();
    case 1:
        return UnicodeText();
    case 2:
        return NumberText() + UnicodeText();
    default:
        return NumberText();
    }
}

QString StormRandom::NumberText() {
    if (OneIn(3))
        return QString::fromLatin1(
            NumberSamples[static_cast<std::size_t>(Below(static_cast<int>(NumberSamples.size())))]);
    QString text;
    if (OneIn(6))
        text += QLatin1Char(' ');
    if (OneIn(4))
        text += QLatin1Char(OneIn(2) ? '-' : '+');
    const int integerDigits = Below(4);
    for (int i = 0; i < integerDigits; ++i)
        text += QLatin1Char(static_cast<char>('0' + Below(10)));
    if (integerDigits == 0 || OneIn(2)) {
        text += QLatin1Char('.');
        const int fractionDigits = 1 + Below(5);
        for (int i = 0; i < fractionDigits; ++i)
            text += QLatin1Char(static_cast<char>('0' + Below(10)));
    }
    if (OneIn(6)) {
        text += QLatin1Char(OneIn(2) ? 'e' : 'E');
        if (OneIn(2))
            text += QLatin1Char(OneIn(2) ? '-' : '+');
        text += QString::number(Below(400));
    }
    return text;
}

QString StormRandom::AsciiText() {
    QString text;
    const int length = 1 + Below(12);
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(static_cast<char>(' ' + Below('~' - ' ' + 1)));
    return text;
}

QString StormRandom::UnicodeText() {
    QString text;
    const int length = 1 + Below(8);
    while (text.size() < length) {
        const CodeBlock& block =
            UnicodeBlocks[static_cast<std::size_t>(Below(static_cast<int>(UnicodeBlocks.size())))];
        const auto span = static_cast<int>(block.last - block.first) + 1;
        const char32_t codePoint = block.first + static_cast<char32_t>(Below(span));
        // A gap in a block is no character that a keyboard can type.
        if (QChar::category(codePoint) != QChar::Other_NotAssigned)
            text += QString::fromUcs4(&codePoint, 1);
    }
    return text;
}

QString StormRandom::LongText() {
    const int length = OneIn(4) ? 32000 + Below(8000) : 200 + Below(4000);
    QString text;
    text.reserve(length + 8);
    switch (Below(3)) {
    case 0: // a number with very many digits: too large, or zero after the point
        text = OneIn(2) ? QStringLiteral("1") : QStringLiteral("0.");
        text += QString(length, QLatin1Char('0'));
        text += QLatin1Char('1');
        break;
    case 1:
        while (text.size() < length)
            text += NumberText();
        break;
    default:
        while (text.size() < length)
            text += UnicodeText();
        break;
    }
    return text;
}

QString StormRandom::RawText() {
    QString text;
    const int length = 1 + Below(24);
    for (int i = 0; i < length; ++i)
        text += QChar(static_cast<char16_t>(OneIn(2) ? Below(0x80) : Below(0x10000)));
    return text;
}
