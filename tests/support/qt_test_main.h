#pragma once

#include <QObject>

// Runs a QtTest class on the offscreen platform with the program's fonts, so
// window tests need no display and measure the same text as the program.
int RunWindowTest(int argc, char* argv[], QObject& test);

#define SKARVEL_WINDOW_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char* argv[]) {                                                             \
        TestClass test;                                                                            \
        return RunWindowTest(argc, argv, test);                                                    \
    }
