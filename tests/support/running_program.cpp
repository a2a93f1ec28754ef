/*
 * Builds the program's windows on the calculation with a printer, message box and program counter,
 * then starts them.
 */
#include "tests/support/running_program.h"

RunningProgram::RunningProgram()
    : RunningProgram(printer_, messageBox_) {}

// windows_ is declared last, so the members it is given are built before it.
RunningProgram::RunningProgram(platform::Printer& printer, platform::MessageBox& messageBox)
    : windows_(calculation_, {printer, messageBox, program_}) {
    windows_.Start();
}
