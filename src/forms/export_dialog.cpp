/*
 * Shows the save dialog for a grid export, writes the file and tells the user how it went.
 * ExportGrid drives the flow: AskExportFile yields the chosen format and the final file name, then
 * WriteExportAndReport runs WriteExport under a wait cursor and shows a success or error message.
 * Each accepted choice stores its folder in the screen settings under kFolderKey, and
 * ExportStartFolder reads it back so the next dialog starts there, falling back to the documents
 * folder and then the home folder.
 */
#include "forms/export_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include "common/base_func.h"
#include "forms/screen_settings.h"

namespace {

const QString kFolderKey = QStringLiteral("sdExport/InitialDir");

} // namespace

// A stored folder is used only while it still exists as a directory, so a deleted or unplugged
// folder falls through to the next choice.
QString ExportStartFolder()
{
    const QString last = OpenScreenSettings()->value(kFolderKey).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return documents;
    return QDir::homePath();
}

bool AskExportFile(QWidget *parent, ExportFormat *format, QString *path, const QString &folder)
{
    const QStringList filters = ExportFilterList();
    QFileDialog dlg(parent, QStringLiteral("请录入导出文件名"),
                    folder.isEmpty() ? ExportStartFolder() : folder);
    dlg.setObjectName(QStringLiteral("sdExport"));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    // The written name may differ from the typed one (an extension is added), so the
    // dialog's own check of the typed name would ask about the wrong file.
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setNameFilters(filters);
    // The filter list is in format order and the format numbers are 1-based, so number - 1 indexes
    // it; Csv, number 6, selects filters.at(5).
    dlg.selectNameFilter(filters.at(ExportFormatNumber(format ? *format : ExportFormat::Xls) - 1));
    dlg.selectFile(QStringLiteral("file1"));
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const QStringList files = dlg.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return false;
    // The format comes from the selected filter, not from the typed name, so "a.csv" typed under
    // the Txt filter becomes "a.csv.txt".
    const ExportFormat chosen = ExportFormatFromFilter(dlg.selectedNameFilter());
    if (format)
        *format = chosen;
    if (path)
        *path = ExportFileName(files.first(), chosen);
    // The folder is remembered as soon as the dialog is accepted, before and regardless of whether
    // the write later succeeds.
    const QString chosenFolder = QFileInfo(files.first()).absolutePath();
    if (QFileInfo(chosenFolder).isDir())
        OpenScreenSettings()->setValue(kFolderKey, chosenFolder);
    return true;
}

bool WriteExportAndReport(const GridExportTable &t, ExportFormat format, const QString &path)
{
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = WriteExport(t, format, path, &error);
    QApplication::restoreOverrideCursor();
    if (!ok) {
        ShowError(QStringLiteral("文件导出失败!\n") + error);
        return false;
    }
    ShowInfo(QStringLiteral("文件导出成功!"));
    return true;
}

bool ExportGrid(QWidget *parent, const GridExportTable &t, ExportFormat *format,
                const QString &folder)
{
    // The caller's *format changes only after the dialog is accepted, and it keeps the new format
    // even if writing then fails.
    ExportFormat f = format ? *format : ExportFormat::Xls;
    QString path;
    if (!AskExportFile(parent, &f, &path, folder))
        return false;
    if (format)
        *format = f;
    return WriteExportAndReport(t, f, path);
}
