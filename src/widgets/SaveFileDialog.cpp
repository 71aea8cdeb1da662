/*
 * Gives Qt's file dialog an icon provider that answers from three icons made once and from the
 * file's name, and picks a start folder away from the embedded database's before the dialog is
 * built. AskSaveFileName ties these together: it builds the non-native dialog already in
 * DialogStartFolder(), puts the provider in, and returns the first chosen path, or empty.
 */
#include "widgets/SaveFileDialog.h"

#include "core/DbGateway.h"
#include "core/RunContext.h"
#include "core/SqliteBackend.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStandardPaths>
#include <QStyle>

namespace despachos {

// The three icons are taken from the application's style here, once, so each later icon call only
// hands one back.
NameOnlyIconProvider::NameOnlyIconProvider()
    : m_folder(QApplication::style()->standardIcon(QStyle::SP_DirIcon)),
      m_drive(QApplication::style()->standardIcon(QStyle::SP_DriveHDIcon)),
      m_file(QApplication::style()->standardIcon(QStyle::SP_FileIcon)) {}

// Computer, Drive and Network share the drive icon, and File falls through to the file icon after
// the switch.
QIcon NameOnlyIconProvider::icon(IconType type) const {
    switch (type) {
    case Computer:
    case Drive:
    case Network:
        return m_drive;
    case Folder:
    case Desktop:
    case Trashcan:
        return m_folder;
    case File:
        break;
    }
    return m_file;
}

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
    // A root is also a directory, so it is tested first to get the drive icon rather than the
    // folder one.
    if (info.isRoot())
        return m_drive;
    return info.isDir() ? m_folder : m_file;
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
    if (info.isRoot())
        return QStringLiteral("Unidad");
    if (info.isDir())
        return QStringLiteral("Carpeta");
    // The name alone: MatchExtension never reads the file.
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension).comment();
}

QString DialogStartFolder() {
    // When the main connection names an embedded SQLite file, its folder is found so it can be
    // skipped; for any other source databaseFolder stays empty and matches no candidate.
    const QString dataSource = dataSourceOf(runContext().MainConnectionString);
    const QString database =
        SqliteBackend::isEmbeddedSource(dataSource) ? SqliteBackend::resolvePath(dataSource) : QString();
    const QString databaseFolder = database.isEmpty() ? QString() : QFileInfo(database).absolutePath();
    for (const auto location :
         {QStandardPaths::DocumentsLocation, QStandardPaths::HomeLocation, QStandardPaths::TempLocation}) {
        // The path is cleaned so it compares with absolutePath(): if Documents is the database's
        // folder, Home is tried next, and empty is returned when none of the three qualifies.
        QString folder = QDir::cleanPath(QStandardPaths::writableLocation(location));
        if (!folder.isEmpty() && QFileInfo(folder).isDir() && folder != databaseFolder)
            return folder;
    }
    return {};
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& suggestedName,
                        const QString& filter) {
    // The constructor lists its folder at once, with Qt's own icon provider: it must already be
    // the start folder, never the current one (which may hold the database).
    QFileDialog dialog(parent, title, DialogStartFolder(), filter);
    // Non-native, so the provider set below is the one Qt uses for icons and type names.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    NameOnlyIconProvider icons;
    dialog.setIconProvider(&icons);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(suggestedName);
    // Both a cancel and an empty selection give the empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

} // namespace despachos
