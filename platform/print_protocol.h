#pragma once

// What the program and a print helper say to each other. The helper is a
// process of its own beside the program (skarvel-print on Linux,
// skarvel-spooler.exe on Windows), started at a print's first step with the
// milliseconds the print has left as its one argument, and ended by the
// program when they have passed, whatever it is waiting for then:
//
//   helper -> program  "printer <width> <height> <left> <top> <right> <bottom> <dpi>"
//                      the default printer is there and will print now; its
//                      paper and the margins of what it prints on, in
//                      hundredths of a millimetre (all 0 when it does not
//                      say), and its resolution (0 when the page goes to it
//                      as a vector document)
//   program -> helper  "title <text>"   the document's name
//                      "owner <id>"     the window the print is made from,
//                                       for a question the helper asks
//                      an empty line, then the page as the helper takes it
//                      (see page_document.h) up to the end of the input
//   helper -> program  "choosing"   the user chooses where the printer's
//                      file goes: the print's time stands still
//                      "chosen"     the choice is made: the time runs again
//                      "printed"    the printer has the page and will print it
//                      "failed"     nothing prints, and nothing will later
//                      "dropped"    the user chose not to print: nothing
//                      prints, and there is nothing to tell
//
// A helper that ends without a word has failed. The helper commits the page
// to the printer only while there is time left to hear that it has, so that
// a page that prints is never reported as a fault.
namespace platform::print_protocol {

inline constexpr const char* PrinterFound = "printer";
inline constexpr const char* Choosing = "choosing";
inline constexpr const char* Chosen = "chosen";
inline constexpr const char* Printed = "printed";
inline constexpr const char* Failed = "failed";
inline constexpr const char* Dropped = "dropped";

inline constexpr const char* Title = "title";
inline constexpr const char* Owner = "owner";

// How long before the program's deadline the helper stops, so that its last
// report reaches the program in time: the program's deadline started a
// little before the helper did.
inline constexpr int ReportMarginMs = 250;

} // namespace platform::print_protocol
