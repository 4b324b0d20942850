#pragma once
// The page preview of every print-out (grid print-outs and report templates): pages
// one below the other, the first shown while later ones are still being prepared;
// page navigation, zoom, printing through the system's printer dialog and export of
// the pages as PDF or PNG pictures.

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QImage>
#include <functional>

class PageSource;
class QAction;
class QComboBox;
class QLabel;
class QPrinter;
class QTimer;
class QToolBar;

// The pages on screen.
class PageView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    enum class Fit { None, Width, Page };

    explicit PageView(PageSource *source, QWidget *parent = nullptr);

    // Zoom: 1.0 is the paper's real size on this screen.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    Fit fit() const { return m_fit; }
    void setFit(Fit fit);
    // The page at the middle of the window (0-based) and moving to a page's top.
    int currentPage() const;
    void goToPage(int page);
    // The picture of a page as the screen shows it at the current zoom.
    QImage pageImage(int page);

    void pagesChanged();     // more pages prepared: scroll range and page label
    void layoutChanged();    // pages prepared anew: pictures thrown away, back to the top
    void refreshPictures();  // the pages' texts changed (the page count became known)

signals:
    void currentPageChanged(int page);
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    int dpi() const;
    QSize pagePixels() const;
    void applyFit();
    void updateScrollBars();

    PageSource *m_source;
    double m_zoom = 1.0;
    Fit m_fit = Fit::Width;
    QCache<int, QImage> m_images{12};
    int m_lastPage = -1;
};

class PagePreview : public QDialog
{
    Q_OBJECT

public:
    // The preview does not take ownership of the source; it prepares its pages while
    // it is shown.
    explicit PagePreview(PageSource *source, QWidget *parent = nullptr);
    ~PagePreview() override;

    PageSource *source() const { return m_source; }
    PageView *view() const { return m_view; }

    QAction *actFirstPage, *actPriorPage, *actNextPage, *actLastPage, *actZoomIn, *actZoomOut, *actLandscape,
        *actPrintPages, *actExportPdf, *actExportPng;
    QComboBox *cbZoom;
    QLabel *lblPage;

    // The system's printer dialog; true when the user chose to print. Tests replace it.
    static std::function<bool(QPrinter &printer, QWidget *parent)> printDialog;
    // The file dialog of the exports: the chosen file name, "" when cancelled.
    static std::function<QString(QWidget *parent, const QString &caption, const QString &proposed,
                                 const QString &filter)>
        saveFileDialog;

public slots:
    void actPrintPagesExecute();
    void actExportPdfExecute();
    void actExportPngExecute();

private:
    void prepareSlice();
    void updatePageLabel();
    void zoomChosen(int index);
    void syncZoomBox();
    QString proposedFileName(const QString &suffix) const;

    PageSource *m_source;
    PageView *m_view;
    QToolBar *m_toolBar;
    QTimer *m_prepare;
};

// Shows the preview of a source modally (maximised) and returns when it is closed.
void ShowPagePreview(PageSource *source, QWidget *parent);
