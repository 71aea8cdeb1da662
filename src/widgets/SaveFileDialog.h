#pragma once

// The program's file-save dialog (Qt's own, the same on every platform), made so that showing a
// folder never opens the files in it. Qt's and the platforms' icon providers find a file's type by
// reading its first bytes; a process that opens and closes the embedded database's file (or its
// -wal and -shm files) loses the POSIX locks SQLite holds on it, and other processes then take it
// for unused. Here icons and type names come from the names alone, and the dialog starts in a
// folder that is not the embedded database's:
//
//     const QString chosen = AskSaveFileName(window, "Guardar como PDF", "Reporte.pdf", "Archivo PDF
//     (*.pdf)");

#include <QAbstractFileIconProvider>
#include <QIcon>
#include <QString>

class QWidget;

namespace despachos {

// Icons and type names without opening a file: a folder, a drive or a file, and the type the
// name's extension gives.
class NameOnlyIconProvider : public QAbstractFileIconProvider {
public:
    // Made on the GUI thread: the dialog asks for icons from a thread of its own.
    NameOnlyIconProvider();

    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo& info) const override;
    QString type(const QFileInfo& info) const override;

private:
    QIcon m_folder;
    QIcon m_drive;
    QIcon m_file;
};

// The folder the file dialogs start in: the user's documents, else the home folder, else the
// temporary folder; never the folder of the embedded database the program works on.
QString DialogStartFolder();

// Asks for the name of a file to save; empty when the user cancels. `suggestedName` is a bare
// file name, offered in DialogStartFolder().
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName,
                        const QString& filter);

} // namespace despachos
