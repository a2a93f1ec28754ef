#pragma once

#include "platform/page_document.h"

#include <memory>

namespace platform {

// The page as a Windows bitmap (BMP) of what is drawn on it, from the top
// left corner of the printable area, at the printer's resolution up to a
// limit; the bitmap's own resolution says how large it is on paper.
std::unique_ptr<PageDocument> MakeBitmapDocument(const PrinterPage& page);

} // namespace platform
