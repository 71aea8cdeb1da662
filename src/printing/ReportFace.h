#pragma once

// The face the documents are drawn in. They were designed for Arial; Liberation Sans has the same
// metrics and is a declared dependency of the program (scripts/deps), so a document lays out the
// same on every machine that has the dependencies, whatever else it has installed.

#include <QString>

namespace despachos {

class ReportFace {
public:
    // The family the documents ask for. On first use the installed face files are registered with
    // the application, so that the family is found even where the machine's font configuration
    // does not list their folder.
    static QString family();

    // The folder the face files (LiberationSans-Regular.ttf...) are read from, ending in '/':
    // where Debian's fonts-liberation2 installs them, or beside the program on Windows, where the
    // installer puts them.
    static QString folder();
};

} // namespace despachos
