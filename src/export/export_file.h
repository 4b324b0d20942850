#pragma once
// What the file writers share: the output file that replaces its target only when the
// whole file was written, the error texts, text widths and the checks of sheets.

#include <QByteArray>
#include <QList>
#include <QSaveFile>
#include <QString>

struct Sheet;
struct SheetCell;

// Sets *error (when given) and returns false.
bool SetExportError(QString *error, const QString &text);
// "无法写入文件“path”：reason"
QString CannotWriteText(const QString &path, const QString &reason);

// Width of a text in character cells: East Asian wide characters take two; of a text
// with line breaks, its widest line.
int DisplayWidth(const QString &s);
// A column width in character cells for the widest text of the column: a little room
// on both sides, never narrower than 6 nor wider than 62.
int FittedColumnWidth(int widestText);
// Width of a sheet cell as a spreadsheet shows it, in character cells.
int CellDisplayWidth(const SheetCell &c);
// A text cut to what one spreadsheet cell holds, never between the halves of a
// surrogate pair.
QString CellLimited(const QString &s);

// "" when the sheets can be written in a book of at most maxRows rows and maxColumns
// columns a sheet, else the reason, for the user.
QString SheetsProblem(const QList<Sheet> &sheets, int maxRows, int maxColumns);

// The file being written, buffered; the target is replaced on commit only.
class ExportOutput
{
public:
    explicit ExportOutput(const QString &path);

    bool open(QString *error);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    void write(const char *data, qsizetype size);
    // Writes at an absolute position and returns to the end.
    void patch(qint64 pos, const QByteArray &bytes);
    qint64 pos() const { return m_file.pos() + m_buffer.size(); }
    // Replaces the target with what was written; on any failure leaves it alone.
    bool commit(QString *error);

private:
    void flush();

    QSaveFile m_file;
    QString m_path;
    QByteArray m_buffer;
    bool m_ok = true;
};
