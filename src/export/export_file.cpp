/*
 * Holds what the file writers share: error texts, display widths for sizing spreadsheet columns, a
 * check of sheet names and sizes, and ExportOutput. ExportOutput writes through a QSaveFile with
 * its own 1 MiB buffer. open comes first, patch flushes before seeking back, and commit is the
 * last call, which puts the file in place of the target only when every write succeeded. A failed
 * write only clears m_ok, so later data is dropped and the error is reported at commit.
 */
#include "export/export_file.h"

#include <QDir>
#include <QSet>
#include <algorithm>

#include "export/sheet.h"

bool SetExportError(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString CannotWriteText(const QString &path, const QString &reason)
{
    return QStringLiteral("无法写入文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason);
}

int DisplayWidth(const QString &s)
{
    // Counts UTF-16 units: a high surrogate counts two and its low half nothing, so every
    // character outside the BMP is taken as wide; the listed East Asian ranges count two and
    // everything else one. For example, "ab\n中文" gives max(2, 4) = 4.
    int best = 0;
    int w = 0;
    for (QChar c : s) {
        const ushort u = c.unicode();
        if (u == '\n') {
            best = std::max(best, w);
            w = 0;
        } else if (c.isLowSurrogate()) {
            continue;
        } else if (c.isHighSurrogate()
                   || (u >= 0x1100
                       && (u <= 0x115F || (u >= 0x2E80 && u <= 0xA4CF)
                           || (u >= 0xAC00 && u <= 0xD7A3) || (u >= 0xF900 && u <= 0xFAFF)
                           || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60)
                           || (u >= 0xFFE0 && u <= 0xFFE6)))) {
            w += 2;
        } else {
            w += 1;
        }
    }
    return std::max(best, w);
}

int FittedColumnWidth(int widestText)
{
    // For example, 10 gives 12, 0 gives 6 and 100 gives 62.
    return std::clamp(widestText + 2, 6, 62);
}

int CellDisplayWidth(const SheetCell &c)
{
    switch (c.type) {
    case SheetCell::Text: return DisplayWidth(c.text);
    // Measured as the number prints with 15 significant digits, so 3.5 is 3 wide.
    case SheetCell::Number: return int(QString::number(c.number, 'g', 15).size());
    case SheetCell::Date: return 10;       // yyyy-mm-dd
    case SheetCell::DateTime: return 19;   // yyyy-mm-dd hh:mm:ss
    case SheetCell::Empty: break;
    }
    return 0;
}

QString CellLimited(const QString &s)
{
    if (s.size() <= kExcelMaxCellText)
        return s;
    int n = kExcelMaxCellText;
    if (s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

QString SheetsProblem(const QList<Sheet> &sheets, int maxRows, int maxColumns)
{
    if (sheets.isEmpty())
        return QStringLiteral("工作簿中没有工作表");
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    QSet<QString> names;
    for (const Sheet &s : sheets) {
        const bool badName = s.name.isEmpty() || s.name.size() > kSheetNameMax
            || std::any_of(s.name.cbegin(), s.name.cend(),
                           [](QChar c) { return forbidden.contains(c); })
            || s.name.startsWith(QLatin1Char('\'')) || s.name.endsWith(QLatin1Char('\''));
        if (badName)
            return QStringLiteral("工作表名称“%1”无效").arg(s.name);
        // Duplicates are found case-insensitively, so "Data" and "DATA" clash.
        if (names.contains(s.name.toLower()))
            return QStringLiteral("工作表名称“%1”重复").arg(s.name);
        names.insert(s.name.toLower());
        if (s.rows < 0 || s.columns < 0 || s.rows > maxRows || s.columns > maxColumns)
            return QStringLiteral("工作表“%1”超出容量（最多%2行、%3列）")
                .arg(s.name).arg(maxRows).arg(maxColumns);
        // A sheet with cells needs a cell callback; an empty sheet may have none.
        if (s.rows > 0 && s.columns > 0 && !s.cell)
            return QStringLiteral("工作表“%1”没有数据").arg(s.name);
    }
    return QString();
}

ExportOutput::ExportOutput(const QString &path) : m_file(path), m_path(path) {}

bool ExportOutput::open(QString *error)
{
    if (!m_file.open(QIODevice::WriteOnly))
        return SetExportError(error, CannotWriteText(m_path, m_file.errorString()));
    return true;
}

void ExportOutput::write(const char *data, qsizetype size)
{
    m_buffer.append(data, size);
    // The buffer is flushed once it reaches 1 MiB.
    if (m_buffer.size() >= (1 << 20))
        flush();
}

void ExportOutput::flush()
{
    if (m_buffer.isEmpty())
        return;
    // After the first failed write, later buffers are discarded without being written.
    if (m_ok && m_file.write(m_buffer) != m_buffer.size())
        m_ok = false;
    m_buffer.clear();
}

void ExportOutput::patch(qint64 pos, const QByteArray &bytes)
{
    flush();
    // After the flush nothing is buffered, so the file position is the true end to return to.
    const qint64 end = m_file.pos();
    if (!m_ok || !m_file.seek(pos) || m_file.write(bytes) != bytes.size() || !m_file.seek(end))
        m_ok = false;
}

bool ExportOutput::commit(QString *error)
{
    flush();
    if (!m_ok) {
        // The reason is read before cancelWriting; commit after cancelWriting discards the
        // temporary file and leaves the target unchanged.
        const QString reason = m_file.errorString();
        m_file.cancelWriting();
        m_file.commit();
        return SetExportError(error, CannotWriteText(m_path, reason));
    }
    if (!m_file.commit())
        return SetExportError(error, CannotWriteText(m_path, m_file.errorString()));
    return true;
}
