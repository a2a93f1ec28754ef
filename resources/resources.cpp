// The pictures live in the Qt resource that CMake compiles into this library;
// a static library needs one source file of its own besides.
