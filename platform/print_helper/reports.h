#pragma once

// What the print helper reports on its standard output, one line each, as
// the print goes on. The program reads them to know how far the print came.
namespace platform::print_helper {

// "printer <width> <height> <left> <top> <right> <bottom>": the default
// printer was found; its paper and margins in hundredths of a millimetre,
// all 0 when it does not say. The helper then reads the job's title, one
// line, and the document, to the end of its input.
constexpr const char* PrinterFound = "printer";
// "job <id>": the server created the job.
constexpr const char* JobCreated = "job";
// The whole document was handed to the server.
constexpr const char* DocumentSent = "sent";
// The server said the job is its to print.
constexpr const char* Printed = "printed";
// The server said it will not print it, or there was no printer to print on.
constexpr const char* Failed = "failed";

} // namespace platform::print_helper
