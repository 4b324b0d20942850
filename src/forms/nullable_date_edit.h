#pragma once
// A date picker that may stay empty: an edit showing "yyyy-mm-dd" with a calendar
// drop-down. Typed dates are read when the edit is left or Enter is pressed: "yyyy-m-d",
// "yy-m-d" (a two-digit year lies in 1950 .. 2049), "yyyymmdd"; an emptied edit means
// no date; text that is no date is put back to the date shown before.

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QCalendarWidget;
class QFrame;

class NullableDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit NullableDateEdit(QWidget *parent = nullptr);

    QDate date() const { return m_date; }          // invalid when empty
    bool isNull() const { return !m_date.isValid(); }
    void setDate(const QDate &d);                  // an invalid date empties the picker
    void clear() { setDate(QDate()); }
    QString text() const;
    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *dropButton() const { return m_button; }

    // Reads a typed date; "" gives an invalid date with ok = true.
    static QDate parseText(const QString &text, bool *ok);

    // Sets the background of the edit.
    void setBaseColour(const QColor &c);

public slots:
    void showCalendar();
    // Reads the typed text now (as leaving the edit does).
    void commitText();

signals:
    // The user changed the date (typing, the calendar or emptying the edit).
    void dateChanged(const QDate &date);

private:
    void pick(const QDate &d);
    QLineEdit *m_edit;
    QToolButton *m_button;
    QFrame *m_popup = nullptr;
    QCalendarWidget *m_calendar = nullptr;
    QDate m_date;
};
