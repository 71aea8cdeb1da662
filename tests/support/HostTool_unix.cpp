/*
 * Outside Windows there is no wine to translate for: tools run directly through runProgram, and
 * paths pass unchanged.
 */
#include "HostTool.h"

namespace despachos::test {

HostToolRun runHostTool(const QString& program, const QStringList& arguments,
                        const HostToolOptions& options) {
    return runProgram(program, arguments, options);
}

QString hostPath(const QString& path) {
    return path;
}

bool underWine() {
    return false;
}

} // namespace despachos::test
