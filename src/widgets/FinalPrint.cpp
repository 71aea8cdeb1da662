#include "widgets/FinalPrint.h"

#include "core/DbRoutines.h"
#include "core/UiSeam.h"
#include "widgets/ReportPreview.h"

namespace despachos {

bool PrintFinal(AppWindow* window, qint64 numero, const QString& question,
                const std::function<QString(qint64)>& finalCall,
                const std::function<std::unique_ptr<Report>(qint64)>& prepare, std::function<void()> onClosed,
                const std::function<void()>& onFinal) {
    if (ui().message(question, QStringLiteral("PROCEDER?"), MessageIcon::Question, MessageButtons::YesNo) !=
        MessageAnswer::Yes)
        return false;
    // A record the database did not make final is not printed as if it were.
    if (!ExecCommand(finalCall(numero)))
        return false;
    if (onFinal)
        onFinal();
    ReportPreview::openFor(window, prepare(numero), std::move(onClosed));
    return true;
}

} // namespace despachos
