#pragma once

// The text a command-line program takes from its command line and writes to its standard output
// and error is UTF-8, byte for byte, on every system. On Windows main()'s argv is in the ANSI
// code page, which cannot hold every name (a path, a customer's), and the C library's text mode
// makes "\r\n" of each "\n" that despachos-db's rows, data, end their lines with.

#include <string>
#include <vector>

namespace despachos {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> CommandLineArguments(int argc, char** argv);
// Called first thing in main().
void WriteStandardStreamsUnchanged();

} // namespace despachos
