#include "app/number_symbols.h"

#include <QLocale>

namespace app {

calc::NumberSymbols NumberSymbolsOf(const QLocale& locale) {
    calc::NumberSymbols symbols;
    symbols.decimalSeparator = locale.decimalPoint().toStdString();
    // The C locale names a comma but never writes one.
    if (!locale.numberOptions().testFlag(QLocale::OmitGroupSeparator))
        symbols.groupSeparator = locale.groupSeparator().toStdString();
    symbols.minusSign = locale.negativeSign().toStdString();
    return symbols;
}

} // namespace app
