/*
 * Builds a date picker from a line edit and a drop-down button that share one stored date, which
 * may be empty. Typed text is parsed when editing finishes. Valid input or an emptied edit goes
 * through pick, which emits dateChanged only when the date really changes. Bad input beeps and
 * restores the previous text. The calendar popup is built on first use and reuses the same pick
 * path.
 */
#include "forms/nullable_date_edit.h"

#include "common/dates.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

NullableDateEdit::NullableDateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    m_edit->setObjectName(QStringLiteral("edit"));
    // Ten characters are enough for "yyyy-mm-dd".
    m_edit->setMaxLength(10);
    m_edit->setPlaceholderText(QString());
    m_button->setObjectName(QStringLiteral("dropButton"));
    m_button->setArrowType(Qt::DownArrow);
    // The button takes no focus, so clicking it leaves focus in the edit.
    m_button->setFocusPolicy(Qt::NoFocus);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    // Focusing the picker focuses its edit.
    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);
    connect(m_button, &QToolButton::clicked, this, &NullableDateEdit::showCalendar);
    // editingFinished fires on Enter or when the edit loses focus, and both are read through
    // commitText.
    connect(m_edit, &QLineEdit::editingFinished, this, &NullableDateEdit::commitText);
}

QString NullableDateEdit::text() const
{
    return m_edit->text();
}

void NullableDateEdit::setDate(const QDate &d)
{
    // Any invalid date is stored as a null QDate, so an empty picker always compares equal to
    // another empty one in pick.
    m_date = d.isValid() ? d : QDate();
    m_edit->setText(FormatDate(m_date));
}

void NullableDateEdit::setBaseColour(const QColor &c)
{
    if (!c.isValid())
        return;
    QPalette p = m_edit->palette();
    p.setColor(QPalette::Base, c);
    m_edit->setPalette(p);
}

QDate NullableDateEdit::parseText(const QString &text, bool *ok)
{
    const QString t = text.trimmed();
    *ok = true;
    // Blank or all-space text is accepted as no date.
    if (t.isEmpty())
        return QDate();
    *ok = false;
    int y = 0, m = 0, d = 0;
    static const QRegularExpression eight(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    static const QRegularExpression parts(QStringLiteral("^(\\d{1,4})[-/.](\\d{1,2})[-/.](\\d{1,2})$"));
    // The eight-digit form is tried first, so an unseparated run of digits is read as 4+2+2.
    if (auto mm = eight.match(t); mm.hasMatch()) {
        y = mm.captured(1).toInt();
        m = mm.captured(2).toInt();
        d = mm.captured(3).toInt();
    } else if (auto pm = parts.match(t); pm.hasMatch()) {
        y = pm.captured(1).toInt();
        // Only one- or two-digit years are shifted: 49 becomes 2049 and 50 becomes 1950, while a
        // three-digit 123 stays year 123.
        if (pm.captured(1).size() <= 2)
            y += y < 50 ? 2000 : 1900;
        m = pm.captured(2).toInt();
        d = pm.captured(3).toInt();
    } else {
        return QDate();
    }
    // Out-of-range parts such as month 13, or day 31 in a 30-day month, give an invalid QDate, and
    // so ok = false.
    const QDate date(y, m, d);
    *ok = date.isValid();
    return *ok ? date : QDate();
}

void NullableDateEdit::commitText()
{
    bool ok = false;
    const QDate d = parseText(m_edit->text(), &ok);
    // The rejected text is replaced by the last accepted date, and the stored date is left
    // unchanged.
    if (!ok) {
        QApplication::beep();
        m_edit->setText(FormatDate(m_date));
        return;
    }
    pick(d);
}

void NullableDateEdit::pick(const QDate &d)
{
    const QDate old = m_date;
    setDate(d);
    // Programmatic setDate never emits the signal; only pick does, and only when the date really
    // changes.
    if (old != m_date)
        emit dateChanged(m_date);
}

void NullableDateEdit::showCalendar()
{
    // The popup and calendar are created once and kept as children of the picker for later
    // openings.
    if (!m_popup) {
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setObjectName(QStringLiteral("calendarPopup"));
        m_popup->setFrameShape(QFrame::Box);
        auto *lay = new QVBoxLayout(m_popup);
        lay->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setObjectName(QStringLiteral("calendar"));
        m_calendar->setGridVisible(true);
        lay->addWidget(m_calendar);
        // A mouse click and Enter or a double click both close the popup, store the date and
        // return focus to the edit.
        auto choose = [this](const QDate &d) {
            m_popup->hide();
            pick(d);
            m_edit->setFocus();
        };
        connect(m_calendar, &QCalendarWidget::clicked, this, choose);
        connect(m_calendar, &QCalendarWidget::activated, this, choose);
    }
    // An empty picker opens the calendar on today.
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_popup->adjustSize();
    // The popup opens just below the picker's bottom-left corner.
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
    m_calendar->setFocus();
}
