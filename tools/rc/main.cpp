// upexrc <script.rc> <output.cpp> <function name>
// Compiles the resource script into C++ tables; writes the output only when it changed,
// so that an unchanged script does not rebuild what depends on it.
#include "RcParser.h"
#include "RcWriter.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: upexrc <script.rc> <output.cpp> <function>\n";
        return 2;
    }
    try {
        RcParser parser;
        parser.ParseScriptFile(argv[1]);
        std::string source = WriteResourceSource(parser.Script(), argv[3]);
        std::ifstream old(argv[2], std::ios::binary);
        std::ostringstream current;
        current << old.rdbuf();
        if (old && current.str() == source)
            return 0;
        std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
        out << source;
        if (!out) {
            std::cerr << "upexrc: cannot write " << argv[2] << "\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "upexrc: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
