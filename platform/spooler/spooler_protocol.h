#pragma once

// What the program and its spooler process say to each other, one line at a
// time; an image's pixels follow its line as they are.
//
//   spooler -> program   "open <dots per inch>"   the default printer is open
//   program -> spooler   "title <text>"           the document's name
//                        "line <points> <bold 0|1> <face>"   an empty line
//                        "image <width> <height> <dots wide> <dots high>"
//                                                 then width*height 32-bit
//                                                 pixels (B, G, R, unused),
//                                                 the top row first
//                        "end"                    the page is complete
//   spooler -> program   "drawn"                  only the hand-over is left
//   program -> spooler   "commit"                 hand the document over
//   spooler -> program   "done"                   the spooler has it
//   spooler -> program   "fault"                  at any step: nothing prints
//
// A spooler whose input ends before "commit" abandons the document.
namespace platform::spooler_protocol {

inline constexpr const char* Open = "open";
inline constexpr const char* Title = "title";
inline constexpr const char* Line = "line";
inline constexpr const char* Image = "image";
inline constexpr const char* End = "end";
inline constexpr const char* Drawn = "drawn";
inline constexpr const char* Commit = "commit";
inline constexpr const char* Done = "done";
inline constexpr const char* Fault = "fault";

// The spooler process, beside the program.
inline constexpr const char* ProgramName = "skarvel-spooler.exe";

} // namespace platform::spooler_protocol
