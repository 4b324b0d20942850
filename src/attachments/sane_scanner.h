#pragma once
// Scanning through SANE: the devices in the order SANE lists them, a few of their
// options, and a batch of pages read on a worker thread and handed over one by one.

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

class QThread;

struct ScanSettings
{
    QString source;        // as the device names it ("Flatbed", "Automatic Document Feeder"); empty: its default
    int resolution = 0;    // dpi; 0: the device's default
    QString mode;          // "Color", "Gray", "Lineart"; empty: the device's default
    QString pageSize;      // "A4", "A5", "B5", "Letter"; empty: the whole scan area
    int maxPages = 0;      // a feeder stops after this many pages; 0: when it is empty
};

struct ScanDeviceOptions
{
    QStringList sources;
    QStringList modes;
    int minResolution = 0;
    int maxResolution = 0;
    QList<int> resolutions;   // when the device offers a list instead of a range
    int resolution = 0;       // its current value
};

class SaneScanner : public QObject
{
    Q_OBJECT

public:
    explicit SaneScanner(QObject *parent = nullptr);
    ~SaneScanner() override;

    // The names of the devices, in SANE's order.
    static QStringList devices();
    // The options a device offers; nothing when it cannot be opened.
    static std::optional<ScanDeviceOptions> deviceOptions(int index);

    // Opens device index and starts reading pages on a worker thread. False (with the
    // reason) when there is no such device or it cannot be opened.
    bool start(int index, const ScanSettings &settings, QString *error = nullptr);
    // Stops the batch; the pages read so far stay delivered.
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void pageScanned(const QImage &page);
    // The batch ended: error is empty when it ended normally (the flatbed page was read,
    // the feeder ran empty, the page limit was reached or the batch was cancelled).
    void finished(const QString &error);

private:
    void work(const ScanSettings &settings);
    QMutex m_lock;                // guards the handle between cancel and close
    void *m_handle = nullptr;
    QThread *m_thread = nullptr;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_running{false};
};
