#pragma once

// What a CUPS queue says of itself: its paper, and whether it would print a
// job sent now.

#include "platform/linux/ipp_answer.h"
#include "platform/print_protocol.h"

#include <cups/cups.h>

#include <string_view>

namespace platform::cups {

// The paper and the margins of what the printer prints on, as the program is
// told of them; all 0 when the queue does not say. A PDF goes to the printer
// as a vector document, with no resolution of its own.
using Paper = print_protocol::Paper;

Paper DefaultPaper(ipp_t* attributes);

// Whether a reason of printer-state-reasons keeps the printer from printing.
bool NotPrintingReason(std::string_view reason);

// What the scheduler says of the printer or class at this URI: its state,
// reasons, defaults, the credentials it asks for, its members and paper.
Ipp QueueAttributes(http_t* http, const char* uri);

// Whether the queue of these attributes would print a job sent now: a
// class only when one of its members would.
bool QueueWillPrintNow(http_t* http, ipp_t* attributes);

} // namespace platform::cups
