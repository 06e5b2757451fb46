// make-manual <help.html> <manual.pdf>: the shipped PDF manual, made from the HTML one.

#include "tools/make-manual/ManualWriter.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-manual <help.html> <manual.pdf>\n");
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    std::string error;
    if (!writeManual(argv[1], argv[2], error)) {
        std::fprintf(stderr, "make-manual: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
