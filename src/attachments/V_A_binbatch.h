#pragma once
// Batch attachment: files attached to the records of category "01" whose chosen field
// equals the file's name without extension.

#include "forms/base_dbform.h"

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

class Tfrm_V_A_binbatch : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    explicit Tfrm_V_A_binbatch(QWidget *parent = nullptr);

    QComboBox *dbcbField;    // "附件文件名对应字段": caption shown, field code as data
    QPushButton *btnBrowse;  // "选择上传附件"
    QPushButton *Button1;    // "清除上传列表"
    QPlainTextEdit *Memo1;   // one path a line
    QPushButton *Button2;    // "上传"
    QPushButton *Button3;    // "关闭"
    QFrame *Panel1;          // progress while uploading
    QProgressBar *PBar1;
    QLabel *lblSummary;      // what the last upload did

public slots:
    void btnBrowseClick();
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void FormShow() override;
};

void ShowBatchAttach(const QColor &window, QWidget *parent);
