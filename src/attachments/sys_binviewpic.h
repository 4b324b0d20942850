#pragma once
// The picture viewer: the picture attachments of one record, one at a time, fitted to
// the window, zoomed in fifteen steps, dragged, paged through and printed. Besides
// JPEG and BMP it shows PNG, GIF, every page of a TIFF and of a PDF.

#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <memory>

#include "forms/base_dbform.h"

class QLabel;
class QPdfDocument;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;

// The zoom factor of a step (1 .. 15; step 9 is the natural size).
double ZoomFactor(int step);
// The step the fit gives for a picture of natural size w x h in a box of boxW x boxH,
// and the size it is shown at; the step is brought into 1 .. 15.
struct ViewFit
{
    int step = 9;
    QSize size;
    bool natural = true;
};
ViewFit FitPicture(const QSize &picture, const QSize &box);

// One attachment's pictures: a JPEG decoded at the scale the screen needs, other
// pictures whole, TIFF and PDF page by page.
class PictureSource
{
public:
    PictureSource();
    ~PictureSource();
    // False when the file holds no picture this viewer can show.
    bool load(const QString &path, const QString &ext);
    int pageCount() const { return m_pages; }
    QSize naturalSize(int page) const;
    // The page at least this large (its natural size at most), as fast as it can be had.
    QImage picture(int page, const QSize &atLeast);

private:
    enum class Kind { None, Jpeg, Image, Pdf } m_kind = Kind::None;
    QString m_path;
    QByteArray m_jpeg;
    QList<QImage> m_images;
    std::unique_ptr<QPdfDocument> m_pdf;
    int m_pages = 0;
    // The last decoded page and the size it was decoded at.
    int m_cachedPage = -1;
    QImage m_cached;
};

class PictureView : public QWidget
{
    Q_OBJECT
public:
    using QWidget::QWidget;
    QImage image;
    QString message;     // shown instead of a picture that cannot be loaded

signals:
    void dragged(const QPoint &delta);
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *) override;

private:
    QPoint m_origin;
};

class Tfrm_sys_binviewpic : public Tfrm_base_dbform
{
    Q_OBJECT

public:
    Tfrm_sys_binviewpic(const QString &table, qint64 owner, qint64 iid, const QString &folder, QWidget *parent = nullptr);
    ~Tfrm_sys_binviewpic() override;

    QToolBar *toolBar;
    QToolButton *tlbPre, *tlbNext, *tlbZoomIn, *tlbZoomOut, *tlbZoomOrigin, *tlbPrint;
    QScrollArea *ScrollBox1;
    PictureView *Image1;
    QStatusBar *StatusBar1;
    Query *Qry1;   // the record's pictures

    int zoomStep() const { return m_step; }
    int page() const { return m_page; }
    QString currentName() const;
    // Prints the picture stretched over the printable area of one page.
    void printTo(QPrinter &printer);

public slots:
    void tlbPreClick();
    void tlbNextClick();
    void tlbZoomInClick();
    void tlbZoomOutClick();
    void tlbZoomOriginClick();
    void tlbPrintClick();

protected:
    void FormShow() override;
    void keyPressEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;

private:
    bool showCurrent(int page, bool fit);
    void applyZoom(int step);
    void setPictureSize(const QSize &size);
    void updateButtons();

    QString m_table;
    qint64 m_owner;
    qint64 m_first;
    QString m_folder;
    std::unique_ptr<PictureSource> m_source;
    int m_page = 0;
    int m_step = 9;
    bool m_opened = false;
};

// Opens the viewer maximised and modal on the attachment iid of record owner.
void ShowPictureViewer(const QString &table, qint64 owner, qint64 iid, const QString &folder, QWidget *parent);

// Whether the viewer shows files of this extension (any letter case).
bool IsViewerFile(const QString &fileName);
