#include "widgets/DbColor.h"

namespace despachos {

QColor ColorFromDb(qint64 value) {
    if (value < 0 || value > 0xFFFFFF)
        return QColor();
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace despachos
