#pragma once

// An invoice's series and number as a person types them or a barcode scanner sends them:
// "FQ-12313", "FQ 12313", "fq12313". The series holds at least one letter and is what stands
// before the number: the shortest such start that leaves only digits after it, so that "FQ12313"
// is series FQ and "F1-200" series F1. A hyphen or blanks between them are allowed; letters are
// read as capitals. Digits alone are no invoice.
//
//     if (const std::optional<InvoiceCode> code = ReadInvoiceCode(tEscanear->text()))
//         ... code->Serie, code->Numero ...

#include <QString>
#include <optional>

namespace despachos {

struct InvoiceCode {
    QString Serie;
    qint64 Numero = 0;

    // "FQ-12313": how the windows name the invoice back to the user.
    QString text() const;
};

// None when the text holds no series followed by a number.
std::optional<InvoiceCode> ReadInvoiceCode(const QString& text);

} // namespace despachos
