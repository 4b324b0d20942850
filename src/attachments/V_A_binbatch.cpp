/*
 * Uploads many attachment files at once, matching each file to a record of category 01 through the
 * field chosen in the combo box. FormShow fills the field list from BatchFields. The browse button
 * appends the selected paths to the read-only list, and the clear button empties it. Upload takes
 * the non-empty lines, shows the progress panel, and hands the paths and the chosen field code to
 * BatchAttach::run, which reports each file back. Afterwards the summary line gives the attached,
 * unmatched and failed counts.
 */
#include "attachments/V_A_binbatch.h"

#include "attachments/bin_batch.h"
#include "attachments/bin_list.h"
#include "attachments/bin_store.h"
#include "common/base_func.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

Tfrm_V_A_binbatch::Tfrm_V_A_binbatch(QWidget *parent)
    : Tfrm_base_dbform(parent)
{
    setObjectName(QStringLiteral("frm_V_A_binbatch"));
    setWindowTitle(QStringLiteral("按附件文件名对应字段批量上传"));

    dbcbField = new QComboBox(this);
    dbcbField->setObjectName(QStringLiteral("dbcbField"));
    dbcbField->setMinimumWidth(180);
    btnBrowse = new QPushButton(QStringLiteral("选择上传附件"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    Button1 = new QPushButton(QStringLiteral("清除上传列表"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setMinimumSize(560, 300);
    Button2 = new QPushButton(QStringLiteral("上传"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button3 = new QPushButton(QStringLiteral("关闭"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    // None of the four buttons becomes the default when it has focus.
    for (QPushButton *b : {btnBrowse, Button1, Button2, Button3})
        b->setAutoDefault(false);
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *pl = new QVBoxLayout(Panel1);
    pl->addWidget(new QLabel(QStringLiteral("正在上传附件,请稍等......"), Panel1));
    PBar1 = new QProgressBar(Panel1);
    PBar1->setObjectName(QStringLiteral("PBar1"));
    pl->addWidget(PBar1);
    Panel1->hide();

    auto *lay = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("附件文件名对应字段"), this));
    top->addWidget(dbcbField);
    top->addStretch();
    top->addWidget(btnBrowse);
    top->addWidget(Button1);
    lay->addLayout(top);
    lay->addWidget(Memo1);
    lay->addWidget(Panel1);
    lay->addWidget(lblSummary);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(Button2);
    bottom->addWidget(Button3);
    lay->addLayout(bottom);

    connect(btnBrowse, &QPushButton::clicked, this, &Tfrm_V_A_binbatch::btnBrowseClick);
    connect(Button1, &QPushButton::clicked, this, &Tfrm_V_A_binbatch::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tfrm_V_A_binbatch::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &Tfrm_V_A_binbatch::Button3Click);
    FormCreate();
}

void Tfrm_V_A_binbatch::FormShow()
{
    Tfrm_base_dbform::FormShow();
    dbcbField->clear();
    // Items show the field caption and carry the field code as data. CategoryByCode("01") is
    // dereferenced without a check, so that category must exist.
    for (const BatchField &f : BatchFields(*Qry, *CategoryByCode(QStringLiteral("01"))))
        dbcbField->addItem(f.caption, f.code);
    // No field is selected at first, so the upload will not start until one is chosen.
    dbcbField->setCurrentIndex(-1);
}

void Tfrm_V_A_binbatch::btnBrowseClick()
{
    QFileDialog OpenDialog1(this, QStringLiteral("请选择导入文件"));
    OpenDialog1.setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1.setFileMode(QFileDialog::ExistingFiles);
    OpenDialog1.setNameFilters(BinFileFilters());
    if (OpenDialog1.exec() != QDialog::Accepted)
        return;
    // Adds one path per line; choosing the same file twice lists it twice.
    for (const QString &p : OpenDialog1.selectedFiles())
        Memo1->appendPlainText(p);
}

void Tfrm_V_A_binbatch::Button1Click()
{
    Memo1->clear();
}

void Tfrm_V_A_binbatch::Button2Click()
{
    const QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // Nothing happens when the list is empty, starts with a blank line, or no field is chosen.
    if (lines.isEmpty() || lines.first().isEmpty() || dbcbField->currentIndex() < 0)
        return;
    QStringList paths;
    for (const QString &l : lines)
        if (!l.isEmpty())
            paths << l;
    lblSummary->clear();
    // Example: three listed paths give a bar running from 0 to 3.
    PBar1->setRange(0, int(paths.size()));
    PBar1->setValue(0);
    Panel1->show();
    repaint();
    // Lets the panel paint before the upload begins, while keyboard and mouse input is held back
    // so the list cannot change during the run.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    BatchAttach batch(*CategoryByCode(QStringLiteral("01")), dbcbField->currentData().toString());
    // The first callback keeps the window painting between files; the second reports each file
    // with its index and result.
    const BatchAttach::Outcome out = batch.run(
        paths, [](int) { QApplication::processEvents(QEventLoop::ExcludeUserInputEvents); },
        [this](int i, const QString &path, BatchAttach::Result r) {
            if (r == BatchAttach::Result::Failed)
                ShowInfo(QStringLiteral("增加") + QFileInfo(path).fileName() + QStringLiteral("附件失败!"));
            // Files with no matching record leave the bar where it is, so it may end short of
            // full.
            if (r != BatchAttach::Result::NoRecord)
                PBar1->setValue(i + 1);
        });
    // Names in lostFiles get the same failure message after the run.
    for (const QString &name : out.lostFiles)
        ShowInfo(QStringLiteral("增加") + name + QStringLiteral("附件失败!"));
    Panel1->hide();
    // Example: 5 attached, 2 without a record and 1 failed reads as 增加附件5个，没有对应记录2个，失败1个.
    lblSummary->setText(QStringLiteral("上传结束：增加附件%1个，没有对应记录%2个，失败%3个。")
                            .arg(out.attached)
                            .arg(out.unmatched)
                            .arg(out.failed));
}

void Tfrm_V_A_binbatch::Button3Click()
{
    close();
}

void ShowBatchAttach(const QColor &window, QWidget *parent)
{
    Tfrm_V_A_binbatch dlg(parent);
    dlg.setWindowColour(window);
    dlg.exec();
}
