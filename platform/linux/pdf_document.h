#pragma once

#include "platform/page_document.h"

#include <memory>

namespace platform {

// The page as a PDF document made in memory, so that nothing is ever written
// to disk: text stays text and pictures keep all their pixels, on paper of
// the printer's size.
std::unique_ptr<PageDocument> MakePdfDocument(const PrinterPage& page);

} // namespace platform
