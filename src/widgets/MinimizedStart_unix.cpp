#include "widgets/MinimizedStart.h"

namespace despachos {

void AskToStartMinimized(QProcess& /*process*/) {}

} // namespace despachos
