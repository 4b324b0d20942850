#pragma once
// Scanning pages into attachments of one record: the pages a scanner delivers are
// collected, flipped and paged through, and each page the clerk stores becomes a JPEG
// attachment (or the pages together one PDF attachment).

#include <QImage>
#include <QList>

#include "attachments/sane_scanner.h"
#include "forms/base_dbform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

// The picture of the current page, fitted into the panel.
class ScanPageView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    void setImage(const QImage &image);
    QImage image() const { return m_image; }
    QString placeholder;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QImage m_image;
};

class Tfrm_sys_scan : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    // table: V_BIN .. R_BIN; owner: the record's AIID; folder: the category's attachment folder.
    Tfrm_sys_scan(const QString &table, qint64 owner, const QString &folder, QWidget *parent = nullptr);
    ~Tfrm_sys_scan() override;

    ScanPageView *Image;
    QComboBox *dbcbSB;       // "1#扫描设备" .. "6#扫描设备"
    QPushButton *btnH;       // "水平翻转图片"
    QPushButton *btnV;       // "垂直翻图片"
    QPushButton *Button1;    // "扫描获取图片"
    QPushButton *btnSave;    // "图片存入附件"
    QPushButton *btnClose;   // "关闭"
    QPushButton *GoBack, *GoForward;
    QPushButton *btnStop;    // stops a feeder batch
    QPushButton *btnSetup;   // the device's options
    QCheckBox *chkPdf;       // the pages together as one PDF attachment
    QLabel *Current;         // the current page, from 1
    QLabel *lbSum;           // "共" + n + "个扫描图片"
    QLabel *lbFlag;          // "此图片已存入附件"
    QLabel *lblState;        // scanning / why a batch stopped
    QLineEdit *Edit1;        // the file number
    QListWidget *ListBox1;   // hidden: "0"/"1" per page, stored or not

    ScanSettings settings;   // source, resolution, mode, page size (kept in pemo120.ini)
    SaneScanner *scanner() { return &m_scanner; }
    QList<QImage> pages() const { return m_pages; }
    int currentPage() const { return m_current; }

public slots:
    void Button1Click();
    void btnSaveClick();
    void btnHClick();
    void btnVClick();
    void GoBackClick();
    void GoForwardClick();
    void btnStopClick();
    void btnSetupClick();
    void btnCloseClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void pageArrived(const QImage &page);
    void batchEnded(const QString &error);
    void showPage(int index);
    void updateNavigation();
    QString pageName(int index) const;
    void saveSettings();

    QString m_table;
    qint64 m_owner;
    QString m_folder;
    QList<QImage> m_pages;
    int m_current = -1;
    SaneScanner m_scanner;
};

// The small dialog of a device's options (SANE devices bring no window of their own).
bool ChooseScanSettings(int device, ScanSettings &settings, QWidget *parent);

// The pages as one PDF document, each page at the size it was scanned (at dpi).
QByteArray PagesToPdf(const QList<QImage> &pages, int dpi);
