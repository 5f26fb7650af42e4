// The help compiler, run by the build: reads a help source file and writes the help file that
// the viewer shows (helpc SOURCE OUTPUT), or with --header NAME a C++ header that holds the
// file's bytes as an array of that name, for a help file that travels inside a library.
// Errors are printed as "SOURCE:LINE: message", and then nothing is written.
#include "help_source.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool WriteHeader(const std::string& path, const std::string& name,
                 const std::vector<uint8_t>& bytes) {
    std::ostringstream text;
    text << "// Written by the help compiler; do not edit.\n#pragma once\n\n#include <cstdint>\n\n"
         << "static const uint8_t " << name << "[] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % 16 == 0) text << "\n    ";
        text << static_cast<unsigned>(bytes[i]) << ',';
    }
    text << "\n};\n";
    std::ofstream out(path, std::ios::trunc);
    out << text.str();
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv) {
    std::string header;
    int first = 1;
    if (argc == 5 && std::string(argv[1]) == "--header") {
        header = argv[2];
        first = 3;
    }
    if (argc - first != 2) {
        std::cerr << "usage: helpc [--header NAME] SOURCE OUTPUT\n";
        return 2;
    }
    std::string source = argv[first], output = argv[first + 1];
    std::ifstream in(source, std::ios::binary);
    if (!in) {
        std::cerr << source << ": cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    win16::winhelp::SourceResult parsed = win16::winhelp::ParseHelpSource(text.str());
    for (const auto& error : parsed.errors)
        std::cerr << source << ':' << error.line << ": " << error.message << '\n';
    if (!parsed.errors.empty()) return 1;
    auto bytes = win16::winhelp::WriteHelpFile(parsed.document);
    if (!bytes) {
        std::cerr << source << ": the help file's limits are exceeded\n";
        return 1;
    }
    bool written =
        header.empty() ? WriteBytes(output, *bytes) : WriteHeader(output, header, *bytes);
    if (!written) {
        std::cerr << output << ": cannot be written\n";
        std::remove(output.c_str());
        return 1;
    }
    return 0;
}
