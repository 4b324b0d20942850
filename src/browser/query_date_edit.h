#pragma once
// The date pickers of the query panels, which may stay empty: a text box for
// "yyyy-mm-dd" (or eight digits) with a calendar button beside it. Empty text means no
// date; text that is no date stays as typed, so that the search can say so.

#include <QDate>
#include <QWidget>

class QLineEdit;
class QToolButton;
class QCalendarWidget;
class QMenu;

class QueryDateEdit : public QWidget
{
    Q_OBJECT

public:
    explicit QueryDateEdit(QWidget *parent = nullptr);

    // The date shown; null when the box is empty or its text is no date.
    QDate date() const;
    void setDate(const QDate &d);      // a null date empties the box

    QString text() const;               // as typed, trimmed
    bool isEmpty() const { return text().isEmpty(); }
    // Text that is there but reads as no date.
    bool hasInvalidText() const { return !isEmpty() && !date().isValid(); }

    QLineEdit *lineEdit() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    // Opens the calendar under the box (also the button's click).
    void showCalendar();

public slots:
    void clear();

signals:
    void dateChanged(const QDate &d);

private:
    QLineEdit *m_edit;
    QToolButton *m_button;
    QMenu *m_popup;
    QCalendarWidget *m_calendar;
};
