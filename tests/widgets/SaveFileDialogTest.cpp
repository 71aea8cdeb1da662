#include "widgets/SaveFileDialog.h"

#include "DemoDatabase.h"
#include "HostTool.h"
#include "WidgetsTestSupport.h"
#include "core/DbGateway.h"
#include "core/DespachosBeeCalls.h"
#include "core/SqliteBackend.h"
#include "widgets/WidgetUi.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeDatabase>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace despachos::test {
namespace {

// A program on the database file outside this process: standard output, or a failure.
QString runOutside(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString outsideExec(const QString& database, const QString& text) {
    return runOutside(QStringLiteral(DESPACHOS_DB_EXE), {QStringLiteral("exec"), database, text});
}

class SaveFileDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(demo.isValid());
        m_savedHome = qgetenv("HOME");
    }
    void TearDown() override {
        qputenv("HOME", m_savedHome);
        SqliteBackend::releaseCached({});
    }

    // A new load written by this process, the way the client writes: the connection's database
    // stays open in the process between operations.
    void createLoadHere(const QString& description) {
        ConnectionOptions options;
        options.connectionString = runContext().MainConnectionString;
        QString error;
        const std::unique_ptr<DbConnection> connection =
            openConnection(options, QStringLiteral("main"), &error);
        ASSERT_TRUE(connection) << error.toStdString();
        RowSet rows = connection->execute(
            DespachosBeeCalls::CreateLoad(1, description, QStringLiteral("demo")), &error);
        ASSERT_TRUE(rows.ok()) << error.toStdString();
        rows.rowCount();
    }

    // Shows the save dialog the program uses and, once it is on screen, `inDialog` with it; then
    // the dialog is cancelled.
    void withSaveDialog(const std::function<void(QFileDialog*)>& inDialog) {
        bool seen = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(window);
                if (!dialog || !dialog->isVisible() || seen)
                    continue;
                seen = true;
                poll.stop();
                inDialog(dialog);
                dialog->reject();
            }
        });
        poll.start();
        WidgetUi widgets;
        EXPECT_EQ(widgets.saveFileName(QStringLiteral("Guardar como PDF"), QStringLiteral("Reporte.pdf"),
                                       QStringLiteral("Archivo PDF (*.pdf)")),
                  QString());
        EXPECT_TRUE(seen);
    }

    DemoDatabase demo;

private:
    QByteArray m_savedHome;
};

// The database in use here, its folder listed by the save dialog (every name with its icon and
// type), and then another process writing: Qt's own listing would have opened the database's
// files to sniff their types, and closing them drops the locks SQLite holds for this process.
// The other process would then take itself for the last user and remove the write-ahead log
// under this process's feet, and this process's later writes would be lost.
TEST_F(SaveFileDialogTest, ListingTheDatabasesFolderLosesNoWriteOfEitherProcess) {
    const QString database = demo.databasePath();
    createLoadHere(QStringLiteral("ANTES DEL DIALOGO"));
    ASSERT_TRUE(QFileInfo::exists(database + QStringLiteral("-wal")));

    withSaveDialog([&](QFileDialog* dialog) {
        auto* model = dialog->findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        bool loaded = false;
        QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, [&](const QString& folder) {
            loaded = loaded || QDir(folder) == QDir(demo.folder());
        });
        // Every file shown, as when the user types "*" as the name.
        dialog->setNameFilter(QStringLiteral("*"));
        dialog->setDirectory(demo.folder());
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded; }, 10000));
        const QModelIndex folder = model->index(demo.folder());
        QStringList names;
        for (int row = 0; row < model->rowCount(folder); ++row) {
            names.append(model->index(row, 0, folder).data().toString());
            model->index(row, 0, folder).data(Qt::DecorationRole);
            model->index(row, 2, folder).data();
        }
        // Icons and types are worked out on a thread of the dialog's own.
        QTest::qWait(500);
        EXPECT_TRUE(names.contains(QFileInfo(database).fileName() + QStringLiteral("-wal")))
            << names.join(' ').toStdString();
        EXPECT_TRUE(names.contains(QFileInfo(database).fileName() + QStringLiteral("-shm")));
    });

    outsideExec(database, QStringLiteral("Exec nuvSetDespachosBee @Opcion=1, @IdCD=1, "
                                         "@Descripcion='DE OTRO PROCESO', @IdUsuario='demo'"));
    createLoadHere(QStringLiteral("DESPUES DEL DIALOGO"));

    const QString loads = outsideExec(database, QStringLiteral("Exec nuvGetDespachosBee @Opcion=1"));
    EXPECT_TRUE(loads.contains(QStringLiteral("ANTES DEL DIALOGO")));
    EXPECT_TRUE(loads.contains(QStringLiteral("DE OTRO PROCESO")));
    EXPECT_TRUE(loads.contains(QStringLiteral("DESPUES DEL DIALOGO")));
    EXPECT_EQ(hostToolOutput(QStringLiteral("sqlite3"), {database, QStringLiteral("PRAGMA integrity_check")})
                  .trimmed(),
              QStringLiteral("ok"));
    // And once this process lets the database go, the file holds all three.
    SqliteBackend::releaseCached({});
    const QString after = outsideExec(database, QStringLiteral("Exec nuvGetDespachosBee @Opcion=1"));
    for (const char* description : {"ANTES DEL DIALOGO", "DE OTRO PROCESO", "DESPUES DEL DIALOGO"})
        EXPECT_TRUE(after.contains(QLatin1String(description))) << description;
}

// The dialogs start in the user's documents or home folder, but never in the embedded
// database's: even with the home folder holding it.
TEST_F(SaveFileDialogTest, TheDialogDoesNotStartInTheDatabasesFolder) {
    qputenv("HOME", QFile::encodeName(demo.folder()));
    ASSERT_EQ(
        QFileInfo(SqliteBackend::resolvePath(dataSourceOf(runContext().MainConnectionString))).absolutePath(),
        QDir::cleanPath(demo.folder()));
    const QString start = DialogStartFolder();
    EXPECT_FALSE(start.isEmpty());
    EXPECT_NE(QDir(start), QDir(demo.folder()));
    withSaveDialog([&](QFileDialog* dialog) {
        EXPECT_NE(dialog->directory(), QDir(demo.folder()));
        EXPECT_EQ(dialog->directory(), QDir(start));
    });
}

// The icon provider tells files from folders and names a type by the name alone: a file whose
// content would be taken for a PDF, under a name without a known extension, is no PDF to it.
TEST_F(SaveFileDialogTest, IconsAndTypesComeFromNamesAlone) {
    QTemporaryDir dir;
    const QString pdf = QMimeDatabase().mimeTypeForName(QStringLiteral("application/pdf")).comment();
    const auto write = [&dir](const QString& name) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4\n");
        return QFileInfo(file.fileName());
    };
    const QFileInfo named = write(QStringLiteral("reporte.pdf"));
    const QFileInfo unnamed = write(QStringLiteral("datos.sqlite-wal"));
    ASSERT_EQ(QMimeDatabase().mimeTypeForFile(unnamed).comment(), pdf); // what sniffing finds

    NameOnlyIconProvider icons;
    EXPECT_EQ(icons.type(QFileInfo(dir.path())), QStringLiteral("Carpeta"));
    EXPECT_EQ(icons.type(named), pdf);
    EXPECT_NE(icons.type(unnamed), pdf);
    EXPECT_FALSE(icons.icon(unnamed).isNull());
    EXPECT_FALSE(icons.icon(QFileInfo(dir.path())).isNull());
}

} // namespace
} // namespace despachos::test
