#pragma once

#include "calc/number_text.h"

class QLocale;

namespace ui {

// How a locale writes numbers, handed to the calculation so that it reads the
// entries as the user writes them.
calc::NumberSymbols NumberSymbolsOf(const QLocale& locale);

} // namespace ui
