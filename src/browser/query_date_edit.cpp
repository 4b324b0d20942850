/*
 * Builds the optional date picker from a line edit and a tool button that opens a calendar inside
 * a menu popup. The edit's text is the only state. date() parses it on every call, setDate writes
 * it, and choosing a day in the calendar goes through setDate and then closes the popup. Every
 * text change, whether typed or set, emits dateChanged with the parsed date, which is null for
 * empty or unreadable text.
 */
#include "browser/query_date_edit.h"

#include "common/base_func.h"
#include "common/dates.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QWidgetAction>

QueryDateEdit::QueryDateEdit(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this)), m_popup(new QMenu(this)),
      m_calendar(new QCalendarWidget(m_popup))
{
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_edit, 1);
    lay->addWidget(m_button);
    m_edit->setPlaceholderText(QString());
    // Nineteen characters fit "yyyy-mm-dd hh:mm:ss", the longest form the parser accepts.
    m_edit->setMaxLength(19);
    m_button->setText(QStringLiteral("▾"));
    m_button->setFocusPolicy(Qt::NoFocus);
    // Focus given to the widget passes to the edit; the button takes no focus, so tabbing skips
    // it.
    setFocusProxy(m_edit);

    auto *wa = new QWidgetAction(m_popup);
    wa->setDefaultWidget(m_calendar);
    m_popup->addAction(wa);
    m_calendar->setGridVisible(true);

    connect(m_button, &QToolButton::clicked, this, &QueryDateEdit::showCalendar);
    // Both clicked and activated are handled, so a single click, a double-click or Enter each
    // choose the day.
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &d) {
        setDate(d);
        m_popup->close();
    });
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &d) {
        setDate(d);
        m_popup->close();
    });
    connect(m_edit, &QLineEdit::textChanged, this, [this] { emit dateChanged(date()); });
}

QDate QueryDateEdit::date() const
{
    const QString t = text();
    if (t.isEmpty())
        return QDate();
    try {
        return ParseDateText(t).date();
    } catch (const DateConvertError &) {
        return QDate();
    }
}

void QueryDateEdit::setDate(const QDate &d)
{
    m_edit->setText(FormatDate(d));
}

void QueryDateEdit::clear()
{
    m_edit->clear();
}

QString QueryDateEdit::text() const
{
    return m_edit->text().trimmed();
}

void QueryDateEdit::showCalendar()
{
    const QDate d = date();
    // With no readable date in the box, the calendar opens on today.
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    // The popup opens under the widget's bottom-left corner.
    m_popup->popup(mapToGlobal(QPoint(0, height())));
}
