#pragma once

// Why the server's certificate was refused, found by the program itself. FreeTDS ends a failed
// TLS handshake with the same "Unable to connect to data source" as a server that is down, so
// when an encrypted connection does not open the program goes to the server once more and
// names what the certificate lacks: an authority the client trusts, a date inside its validity,
// the name of the host asked for.
//
// The probe enters TLS as SQL Server clients do: a PRELOGIN that asks for encryption, then the
// TLS handshake with its records carried inside PRELOGIN packets (type 0x12). It ends with the
// handshake: no LOGIN7 is sent, so no password leaves the program on this road.
//
// Usage, after the driver's connection failed:
//     const QString reason = ServerCertificateCheck::refusalReason({host, port, caFile}, 5);
//     if (!reason.isEmpty())
//         error = ServerCertificateCheck::failureLine(reason) + u'\n' + error;

#include <QString>

namespace despachos::ServerCertificateCheck {

struct Server {
    QString host; // a name or an address, as the connection names it
    quint16 port = 1433;
    QString caFile; // a PEM file of the trusted authorities; empty: the system's own
};

// In Spanish, why the TLS handshake with `server` does not verify ("el certificado del servidor
// venció el 02/05/2024"); several faults are joined with "; ". Empty when the handshake
// verifies, when the server offers no encryption, and when the server cannot be reached or does
// not answer within `timeoutSeconds`: the driver's own text then says enough.
QString refusalReason(const Server& server, int timeoutSeconds);

// The line a failed connection's message opens with when there is a reason.
QString failureLine(const QString& reason);

} // namespace despachos::ServerCertificateCheck
