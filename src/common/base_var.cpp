/*
 * Keeps the program-wide AppState and the login's SessionState as function-local statics, so each
 * is built on first use and every caller shares one object. reset and clear replace that object
 * with a freshly built default.
 */
#include "common/base_var.h"

AppState &App()
{
    static AppState state;
    return state;
}

CategoryState &AppState::category(const QString &code)
{
    const Category *c = CategoryByCode(code);
    // An unknown code falls back to slot 0, so the caller always gets a valid slot, but that slot
    // belongs to the first category.
    return categories[c ? c->index : 0];
}

void AppState::reset()
{
    *this = AppState();
}

SessionState &Session()
{
    static SessionState state;
    return state;
}

void SessionState::clear()
{
    *this = SessionState();
}

const QStringList &RightColumns()
{
    // The order of this list follows the rights table.
    static const QStringList cols = {
        QStringLiteral("IRSET"), QStringLiteral("IRADD"), QStringLiteral("IREDIT"), QStringLiteral("IRDEL"),
        QStringLiteral("IRPRINT"), QStringLiteral("IRINPUT"), QStringLiteral("IRBORROW"), QStringLiteral("IREXPORT"),
        QStringLiteral("IRBATCH"), QStringLiteral("IRBIN"), QStringLiteral("IR1"), QStringLiteral("IR2"),
        QStringLiteral("IR3"), QStringLiteral("IR4")};
    return cols;
}
