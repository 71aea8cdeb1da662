/*
 * Calls keyOf on each row in order and stops at the first match, so with duplicate keys the
 * earliest row is selected.
 */
#include "widgets/KeptSelection.h"

namespace despachos {

bool SelectKeptRow(int rowCount, const QString& kept, const std::function<QString(int)>& keyOf,
                   const std::function<void(int)>& select) {
    if (kept.isEmpty())
        return false;
    for (int row = 0; row < rowCount; ++row) {
        if (keyOf(row) == kept) {
            select(row);
            return true;
        }
    }
    return false;
}

} // namespace despachos
