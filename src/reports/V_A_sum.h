#pragma once
// The statistics screen of a category ("分类汇总统计"): the records of the category's
// record table counted by up to three chosen fields and, optionally, up to two decimal
// fields summed per group, in a grid with a chart beside it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "common/category.h"
#include "forms/base_dbsingle.h"

class QComboBox;
class QSplitter;
class SumChart;

namespace statistics {

// The value a drop-down carries for "空字段".
inline const QString kNoField = QStringLiteral("null");

struct SumField
{
    QString field;      // AF01 ..
    QString caption;    // as the drop-down shows it
};

// The grouping list: the chosen fields in order, comma-separated; "" when none.
QString GroupList(const QStringList &values);
// A column alias quoted for both databases, so that any caption works.
QString QuoteAlias(const QString &alias);
// "select G,sum(F) as "C求和" ,count(*) as 计数 from V_A group by G"; "" without a
// grouping field.
QString Statement(const Category &category, const QStringList &groupValues, const QList<SumField> &sums);

} // namespace statistics

class Tfrm_V_A_sum : public Tfrm_base_dbsingle
{
    Q_OBJECT

public:
    Tfrm_V_A_sum(const Category &category, QWidget *parent = nullptr);
    ~Tfrm_V_A_sum() override;

    // Opens the screen of a category modally.
    static void ShowSum(const Category &category, QWidget *parent = nullptr);

    const Category &category() const { return m_category; }

    QComboBox *dbcbClass1, *dbcbClass2, *dbcbClass3;   // grouping fields
    QComboBox *dbcbClass4, *dbcbClass5;                // sum fields
    QSplitter *splSum;
    SumChart *chtSum;
    QAction *actExportChart;   // "导出图表"

    // Where the chart's PNG goes (a save dialog by default); "" cancels.
    static std::function<QString(QWidget *parent)> chartFileDialog;

    // Colours and the grid's look are kept, the columns of a result are not.
    void saveScreenSettings() override;

public slots:
    void actDoQueryExecute();
    void actExportChartExecute();
    void actPrintTableExecute() override;

protected:
    void FormShow() override;

private:
    void fillDropDowns();
    QList<DbGridColumn> resultColumns(const QStringList &groups, const QList<statistics::SumField> &sums);
    void showChart(const QStringList &groups);
    QString captionOf(const QString &field) const;

    Category m_category;
    QHash<QString, PickList> m_codeLists;   // AC01 .. AC10: code -> name
};
