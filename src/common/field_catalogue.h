#pragma once
// The 38 generic record columns, their families and the control names built from them.

#include <QHash>
#include <QString>
#include <QStringList>

enum class FieldFamily { Unknown, Text, LongText, Integer, Decimal, Code, Date };

// AS01..AS15, AS50, AI01..AI04, AF01..AF04, AC01..AC10, AD01..AD04, in catalogue order.
const QStringList &FieldCodes();
bool IsFieldCode(const QString &code);          // case-insensitive
FieldFamily FamilyOf(const QString &code);
// "S", "I", "F", "C" or "D"; empty for anything that is not a field code.
QString TypeLetterOf(const QString &code);
FieldFamily FamilyOfTypeLetter(const QString &letter, const QString &code = QString());

// Control names: ControlName("dbed", "AS01") == "dbedAS01";
// with a suffix: ControlName("dbed", "AS01", "_01") == "dbedAS01_01".
QString ControlName(const QString &prefix, const QString &code, const QString &suffix = QString());
// Required-field mark: "lblAS01X".
QString RequiredMarkName(const QString &code);

// The caption list of one category: field code -> caption (empty when the catalogue
// has no row for the code).
class CaptionList
{
public:
    void clear() { m_captions.clear(); }
    void set(const QString &code, const QString &caption);
    QString caption(const QString &code) const { return m_captions.value(code.toUpper()); }
    bool has(const QString &code) const { return m_captions.contains(code.toUpper()); }

private:
    QHash<QString, QString> m_captions;
};

// One level of the category tree: the field shown there and its type letter.
struct TreeLevel
{
    QString field;
    QString type;
    bool isEmpty() const { return field.isEmpty(); }
};

struct TreeLevels
{
    TreeLevel level[5];   // levels 1 .. 5 at 0 .. 4
    void clear() { for (auto &l : level) l = TreeLevel(); }
    // Sets level ino (1..5) from a catalogue row; any other ino is ignored. Returns whether it was used.
    bool setFromRow(const QString &ino, const QString &field, const QString &type);
    int depth() const;    // number of leading levels in use
};
