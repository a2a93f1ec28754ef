#pragma once

#include "calc/number_text.h"

class QLocale;

namespace app {

// How a locale writes numbers, handed to the calculation so that it reads the
// entries as the user writes them.
calc::NumberSymbols NumberSymbolsOf(const QLocale& locale);

} // namespace app
