/*
 * A table view bound to a Query dataset through DbGridModel that keeps the view's current row and
 * the dataset's record in step in both directions. d->syncing marks moves the grid makes itself,
 * so currentRowChanged and the dataset's afterScroll do not echo each other, and many dataset
 * moves collapse into one queued followDataSet. Leaving an edited or inserted row posts it first;
 * a failed post puts the selection back on the dataset's record. A sum row, a QHeaderView over
 * FooterModel, is laid over the bottom of the rows by updateGeometries and kept matching the main
 * header's widths, order, hidden state and offset by syncFooter. The grid also sorts on title
 * clicks, builds export tables and saves and restores its layout and look through QSettings.
 */
#include "forms/grid/db_grid.h"

#include "forms/grid/db_grid_model.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSettings>
#include <QSet>
#include <QStyledItemDelegate>

namespace {

// A date editor shows this date as blank: the cell is emptied.
const QDate kBlankDate(1752, 9, 14);

// Chooses the editor by column: a combo box when the column has a pick list, a date editor for
// date columns, otherwise a line edit. Null maps to the combo's empty selection, the blank date,
// or an untouched empty text, and back again.
class DbGridDelegate : public QStyledItemDelegate
{
public:
    DbGridDelegate(DbGridModel *model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int c = index.column();
        const DbGridColumn &col = m_model->columns()[c];
        if (!col.pickList.isEmpty()) {
            auto *cb = new QComboBox(parent);
            cb->setFrame(false);
            // The stored data of each item is always the value; when the display list is shorter
            // than the value list, the value itself is shown.
            for (int i = 0; i < col.pickList.values.size(); ++i)
                cb->addItem(i < col.pickList.items.size() ? col.pickList.items[i] : col.pickList.values[i],
                            col.pickList.values[i]);
            return cb;
        }
        if (m_model->isDateColumn(c)) {
            auto *de = new QDateEdit(parent);
            de->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            de->setCalendarPopup(true);
            // With the minimum date set to kBlankDate and a special value text, the minimum is
            // displayed as a single space, which is how the editor shows and accepts "no date".
            de->setMinimumDate(kBlankDate);
            de->setSpecialValueText(QStringLiteral(" "));
            return de;
        }
        auto *le = new QLineEdit(parent);
        le->setFrame(false);
        if (m_model->isNumberColumn(c))
            le->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return le;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            // findData gives -1 for a value not in the list, leaving no current item; setModelData
            // then writes null for it.
            cb->setCurrentIndex(cb->findData(v.toString()));
        } else if (auto *de = qobject_cast<QDateEdit *>(editor)) {
            const QDate d = v.toDate();
            de->setDate(d.isValid() ? d : kBlankDate);
        } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            le->setText(v.toString());
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *cb = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, cb->currentIndex() < 0 ? QVariant() : cb->currentData(), Qt::EditRole);
        } else if (auto *de = qobject_cast<QDateEdit *>(editor)) {
            // Picking the minimum, the blank date, writes null instead of that date.
            model->setData(index, de->date() == kBlankDate ? QVariant() : QVariant(de->date()), Qt::EditRole);
        } else if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            const QString t = le->text();
            // The old value decides how an empty text is written: a cell that had a value and is
            // cleared gets an empty string, while an empty cell that stays empty stays null.
            const QVariant old = index.data(Qt::EditRole);
            // an untouched empty cell stays null
            model->setData(index, (t.isEmpty() && old.isNull()) ? QVariant() : QVariant(t), Qt::EditRole);
        } else {
            QStyledItemDelegate::setModelData(editor, model, index);
        }
    }

private:
    DbGridModel *m_model;
};

// The sum row: a header over a model without rows whose titles are the sums.
class FooterModel : public QAbstractTableModel
{
public:
    // Model and grid resets are forwarded, so the footer's section count follows the grid's column
    // count; sumsChanged only repaints the section titles.
    explicit FooterModel(DbGridModel *grid, QObject *parent) : QAbstractTableModel(parent), m_grid(grid)
    {
        connect(grid, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
        connect(grid, &QAbstractItemModel::modelReset, this, [this] { endResetModel(); });
        connect(grid, &DbGridModel::sumsChanged, this, [this] {
            // Without this check a grid with no columns would report the invalid range 0..-1.
            if (columnCount() > 0)
                emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
        });
    }
    int rowCount(const QModelIndex & = QModelIndex()) const override { return 0; }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_grid->columnCount();
    }
    QVariant data(const QModelIndex &, int) const override { return QVariant(); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal)
            return QVariant();
        if (role == Qt::DisplayRole)
            return m_grid->sumText(section);
        if (role == Qt::TextAlignmentRole)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    }

private:
    DbGridModel *m_grid;
};

class FooterView : public QHeaderView
{
public:
    explicit FooterView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {}
    // room under the row-number column, left of the first section
    void setLeftMargin(int left)
    {
        // Called on every geometry pass, so the margins are set only when they differ, avoiding
        // needless relayouts.
        if (viewportMargins().left() != left)
            setViewportMargins(left, 0, 0, 0);
    }
};

QString colourName(const QColor &c)
{
    // Gives "#rrggbb", or an empty string for an invalid colour; readColour turns that empty
    // string back into its fallback.
    return c.isValid() ? c.name(QColor::HexRgb) : QString();
}

} // namespace

struct DbGrid::Private
{
    FooterView *footer = nullptr;
    FooterModel *footerModel = nullptr;
    GridAppearance appearance;
    bool sortOnTitleClick = true;
    bool shadeReadOnly = false;
    bool syncing = false;        // the grid is moving the dataset or the other way round
    // Set while updateGeometries places the footer and the row-number column, because resizing
    // those can start another geometry pass.
    bool inGeometries = false;
    // A queued followDataSet is already waiting; further dataset scrolls add nothing until it
    // runs.
    bool followPending = false;
};

DbGrid::DbGrid(QWidget *parent)
    : QTableView(parent), m_model(new DbGridModel(this)), d(new Private)
{
    setModel(m_model);
    setItemDelegate(new DbGridDelegate(m_model, this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing stays off until setEditable turns it on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    // Sorting is done by the model through titleClick, not by QTableView's own sorting.
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView *h = horizontalHeader();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    // The floor of 4 matches the qMax(width, 4) used when widths are applied.
    h->setMinimumSectionSize(4);
    h->setDefaultSectionSize(75);
    h->setStretchLastSection(false);
    h->setSortIndicatorShown(false);
    QHeaderView *v = verticalHeader();
    v->setSectionResizeMode(QHeaderView::Fixed);
    v->setMinimumSectionSize(1);
    v->setHighlightSections(false);

    d->footerModel = new FooterModel(m_model, this);
    d->footer = new FooterView(this);
    d->footer->setObjectName(QStringLiteral("gridFooter"));
    d->footer->setModel(d->footerModel);
    d->footer->setSectionsClickable(false);
    d->footer->setSectionsMovable(false);
    d->footer->setMinimumSectionSize(0);
    d->footer->setStretchLastSection(false);
    d->footer->setSectionResizeMode(QHeaderView::Fixed);
    d->footer->setFocusPolicy(Qt::NoFocus);
    d->footer->hide();

    connect(h, &QHeaderView::sectionClicked, this, &DbGrid::onHeaderClicked);
    // User-dragged widths are written back to the column so saveSettings keeps them. A size of 0
    // comes from hiding the section and is not stored, so the column keeps its width for when it
    // is shown again.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0 && logical < m_model->columns().size())
            m_model->column(logical).width = size;
        if (size > 0)
            d->footer->resizeSection(logical, size);
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] { syncFooter(); });
    // A reset brings new header sections, so the stored widths and hidden states are applied again
    // and the selection is put on the dataset's record.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        applyColumnLayout();
        followDataSet();
    });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &DbGrid::onCurrentRowChanged);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            emit rowDoubleClicked(m_model->datasetRow(index.row()));
    });

    // The look of the design: face-coloured 3D titles, window-coloured rows, navy selection.
    const QPalette pal = QApplication::palette();
    // Every colour is given explicitly because setAppearance keeps the old colour for any invalid
    // one, and the private part starts out with invalid colours.
    GridAppearance a;
    a.titleColour = pal.color(QPalette::Button);
    a.oddColour = pal.color(QPalette::Base);
    a.evenColour = pal.color(QPalette::Base);
    a.footerColour = pal.color(QPalette::Base);
    a.selectedColour = QColor(0, 0, 128);
    a.titleFont = font();
    a.font = font();
    setAppearance(a);
}

DbGrid::~DbGrid()
{
    // nothing may reach the private part while the view and its children go
    if (Query *q = m_model->dataSet())
        disconnect(q, nullptr, this, nullptr);
    disconnect(horizontalHeader(), nullptr, this, nullptr);
    disconnect(m_model, nullptr, this, nullptr);
    disconnect(selectionModel(), nullptr, this, nullptr);
    disconnect(this, nullptr, this, nullptr);
    delete d;
    d = nullptr;
}

// ------------------------------------------------------------------------ binding

void DbGrid::setDataSet(Query *q)
{
    // The old dataset's connections are dropped so its scrolls no longer move this grid.
    if (Query *old = m_model->dataSet())
        disconnect(old, nullptr, this, nullptr);
    m_model->setDataSet(q);
    if (q) {
        // Code that walks the dataset row by row moves it many times between two
        // paints; the grid catches up once, when the event loop runs.
        connect(q, &Query::afterScroll, this, [this] {
            // A move made by the grid itself is ignored, and only one catch-up is queued at a
            // time; a loop that steps through 500 records runs followDataSet once.
            if (d->syncing || d->followPending)
                return;
            d->followPending = true;
            QMetaObject::invokeMethod(this, [this] {
                d->followPending = false;
                followDataSet();
            }, Qt::QueuedConnection);
        });
        connect(q, &Query::stateChanged, this, [this] {
            Query *ds = dataSet();
            // Entering insert state selects the model's insert row, when it has one.
            if (ds && ds->state() == Query::State::Insert && m_model->hasInsertRow())
                selectViewRow(m_model->insertRow());
        });
    }
    // Selects the new dataset's current record at once.
    followDataSet();
}

Query *DbGrid::dataSet() const
{
    return m_model->dataSet();
}

void DbGrid::setColumns(const QList<DbGridColumn> &columns)
{
    m_model->setColumns(columns);
    // a new column set starts in its designed order
    QHeaderView *h = horizontalHeader();
    // For each logical column in turn, its section is moved to the visual position of the same
    // number; the earlier positions already hold their own columns, so moving from further right
    // leaves them in place.
    for (int c = 0; c < h->count(); ++c)
        if (h->visualIndex(c) != c)
            h->moveSection(h->visualIndex(c), c);
    applyColumnLayout();
}

const QList<DbGridColumn> &DbGrid::columns() const
{
    return m_model->columns();
}

DbGridColumn *DbGrid::columnByField(const QString &field)
{
    const int c = columnIndexOfField(field);
    return c < 0 ? nullptr : &m_model->column(c);
}

int DbGrid::columnIndexOfField(const QString &field) const
{
    const QList<DbGridColumn> &cols = m_model->columns();
    for (int c = 0; c < cols.size(); ++c)
        if (cols[c].field.compare(field.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

void DbGrid::setColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= m_model->columns().size())
        return;
    m_model->setColumnVisible(column, visible);
    // The model's flag and the view's hidden state are set together; exportTable only takes
    // columns that agree on being shown.
    setColumnHidden(column, !visible);
    // A section shown again at size 0 gets back its stored width, at least 4.
    if (visible && columnWidth(column) <= 0)
        setColumnWidth(column, qMax(m_model->columns()[column].width, 4));
    syncFooter();
}

void DbGrid::setColumnTitle(int column, const QString &title)
{
    if (column < 0 || column >= m_model->columns().size())
        return;
    m_model->column(column).title = title;
    m_model->columnChanged(column);
}

void DbGrid::setColumnPickList(int column, const PickList &list)
{
    if (column < 0 || column >= m_model->columns().size())
        return;
    m_model->column(column).pickList = list;
    m_model->columnChanged(column);
}

QList<int> DbGrid::visualOrder() const
{
    QList<int> order;
    const QHeaderView *h = horizontalHeader();
    // Lists the logical column at each visual position, left to right; with column 2 dragged to
    // the front of three columns this gives [2, 0, 1].
    for (int v = 0; v < h->count(); ++v)
        order << h->logicalIndex(v);
    return order;
}

void DbGrid::applyColumnLayout()
{
    const QList<DbGridColumn> &cols = m_model->columns();
    QHeaderView *h = horizontalHeader();
    // The header's section count may differ from the column list, so only columns present in both
    // are laid out.
    for (int c = 0; c < cols.size() && c < h->count(); ++c) {
        h->resizeSection(c, qMax(cols[c].width, 4));
        h->setSectionHidden(c, !cols[c].visible);
    }
    syncFooter();
}

void DbGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                       : QAbstractItemView::NoEditTriggers);
}

bool DbGrid::isEditable() const
{
    return m_model->isEditable();
}

// -------------------------------------------------------------------- current row

void DbGrid::selectViewRow(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    // Keeps the current column if it is still visible, otherwise takes the first visible column in
    // visual order, falling back to column 0 when all are hidden.
    int col = currentIndex().isValid() ? currentIndex().column() : -1;
    if (col < 0 || isColumnHidden(col)) {
        col = 0;
        for (int v = 0; v < horizontalHeader()->count(); ++v) {
            const int logical = horizontalHeader()->logicalIndex(v);
            if (!isColumnHidden(logical)) {
                col = logical;
                break;
            }
        }
    }
    // With no columns there is no valid index to select.
    if (m_model->columnCount() == 0)
        return;
    const QModelIndex idx = m_model->index(row, col);
    // syncing is raised so currentRowChanged does not move the dataset back, and its earlier value
    // is restored rather than cleared so an outer syncing stays in force.
    const bool was = d->syncing;
    d->syncing = true;
    selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    d->syncing = was;
    // Calls the override below, which also keeps the row clear of the sum row.
    scrollTo(idx);
}

void DbGrid::followDataSet()
{
    // A move that started in the view is not reflected back to it.
    if (d->syncing)
        return;
    Query *q = dataSet();
    if (!q || !q->isActive()) {
        return;
    }
    if (q->state() == Query::State::Insert && m_model->hasInsertRow()) {
        selectViewRow(m_model->insertRow());
        return;
    }
    // When the model gives no view row for the record (a negative value), the selection is left as
    // it is.
    const int v = m_model->viewRow(q->recNo());
    if (v >= 0)
        selectViewRow(v);
}

bool DbGrid::postEditedRow()
{
    Query *q = dataSet();
    // Nothing to post counts as success.
    if (!q || !q->isEditing())
        return true;
    try {
        q->post();
        return true;
    } catch (const DbError &e) {
        ShowError(SqlErrorText(e));
        return false;
    }
}

void DbGrid::onCurrentRowChanged(const QModelIndex &current, const QModelIndex &previous)
{
    if (d->syncing || !current.isValid())
        return;
    Query *q = dataSet();
    if (!q || !q->isActive())
        return;
    const int target = m_model->datasetRow(current.row());
    // Leaving means the insert row exists and the new current row is a different row, or an edit
    // is pending and the click targets another record.
    const bool leavingInsert = m_model->hasInsertRow() && current.row() != m_model->insertRow();
    const bool leavingEdit = q->state() == Query::State::Edit && target != q->recNo();
    // syncing covers both the post and the move, so the dataset's scroll signals do not queue a
    // followDataSet back onto the view.
    d->syncing = true;
    bool ok = true;
    if (leavingInsert || leavingEdit)
        ok = postEditedRow();
    // A negative dataset row moves nothing.
    if (ok && target >= 0)
        q->moveTo(target);
    d->syncing = false;
    // The queued call runs after the view has finished handling the click that changed the current
    // index, so the selection lands back on the dataset's record; the QPointer skips it if the
    // grid was deleted meanwhile.
    if (!ok) {
        // Stay on the row that could not be saved, once the click has been handled.
        QPointer<DbGrid> self(this);
        QMetaObject::invokeMethod(this, [self] {
            if (self)
                self->followDataSet();
        }, Qt::QueuedConnection);
        return;
    }
    // After leaving an insert the selection is taken from the dataset again, as the view's rows
    // may no longer match those at the time of the click.
    if (leavingInsert)
        followDataSet();
    Q_UNUSED(previous);
}

void DbGrid::keyPressEvent(QKeyEvent *e)
{
    Query *q = dataSet();
    // Escape outside a cell editor cancels the dataset's pending edit or insert and reselects its
    // record; inside an editor it goes to QTableView, which closes the editor.
    if (e->key() == Qt::Key_Escape && state() != QAbstractItemView::EditingState && q && q->isEditing()) {
        q->cancel();
        followDataSet();
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

// ------------------------------------------------------------------------ sorting

void DbGrid::onHeaderClicked(int logical)
{
    if (d->sortOnTitleClick)
        titleClick(logical);
    // titleClicked is emitted whether or not the click sorts.
    emit titleClicked(logical);
}

void DbGrid::setSortOnTitleClick(bool on)
{
    d->sortOnTitleClick = on;
}

bool DbGrid::sortOnTitleClick() const
{
    return d->sortOnTitleClick;
}

void DbGrid::titleClick(int column)
{
    Query *q = dataSet();
    // An inactive or empty dataset and an out-of-range column are not sorted.
    if (!q || !q->isActive() || q->isEmpty() || column < 0 || column >= m_model->columnCount())
        return;
    // A pending edit must post first; if posting fails the order stays unchanged.
    if (q->isEditing() && !postEditedRow())
        return;
    // Each click steps the clicked column None, Descending, Ascending, None; a click on another
    // column starts at Descending, because sortMark gives None for every column but the sorted
    // one.
    SortMark next = SortMark::Descending;
    switch (sortMark(column)) {
    case SortMark::None: next = SortMark::Descending; break;
    case SortMark::Descending: next = SortMark::Ascending; break;
    case SortMark::Ascending: next = SortMark::None; break;
    }
    const bool was = d->syncing;
    // The reordering's row moves must not move the dataset, so syncing is held during sortBy and
    // the selection then follows the dataset once.
    d->syncing = true;
    m_model->sortBy(column, next);
    d->syncing = was;
    followDataSet();
}

DbGrid::SortMark DbGrid::sortMark(int column) const
{
    return column == m_model->sortColumn() ? m_model->sortMark() : SortMark::None;
}

QString DbGrid::sortText() const
{
    // Gives the sorted column's field with its direction, such as "AMOUNT DESC", or an empty
    // string when nothing is sorted.
    const int c = m_model->sortColumn();
    if (c < 0)
        return QString();
    const QString field = m_model->columns()[c].field;
    switch (m_model->sortMark()) {
    case SortMark::Descending: return field + QStringLiteral(" DESC");
    case SortMark::Ascending: return field + QStringLiteral(" ASC");
    default: return QString();
    }
}

int DbGrid::datasetRow(int viewRow) const
{
    return m_model->datasetRow(viewRow);
}

int DbGrid::viewRow(int datasetRow) const
{
    return m_model->viewRow(datasetRow);
}

int DbGrid::rowCount() const
{
    // Returns the model's loaded row count, the same count exportTable uses.
    return m_model->loadedRows();
}

QString DbGrid::cellText(int viewRow, int column) const
{
    return m_model->cellText(viewRow, column);
}

// --------------------------------------------------------------------------- sums

double DbGrid::footerSum(int column, bool *hasValue) const
{
    return m_model->sum(column, hasValue);
}

QString DbGrid::footerText(int column) const
{
    // Unlike footerSum, this checks whether sums are switched on and gives an empty text when they
    // are off.
    return m_model->sumsEnabled() ? m_model->sumText(column) : QString();
}

QHeaderView *DbGrid::footer() const
{
    return d->footer;
}

int DbGrid::footerPasses() const
{
    return m_model->sumPasses();
}

void DbGrid::syncFooter()
{
    QHeaderView *f = d->footer;
    QHeaderView *h = horizontalHeader();
    // Counts differ while the two models are between resets; the next reset's layout pass calls
    // this again.
    if (!f || f->count() != h->count())
        return;
    for (int c = 0; c < h->count(); ++c) {
        // Hidden sections keep their footer size; only visible ones take the main header's width.
        f->setSectionHidden(c, h->isSectionHidden(c));
        if (!h->isSectionHidden(c))
            f->resizeSection(c, h->sectionSize(c));
    }
    // Left to right, each footer section is moved to the visual position its column has in the
    // main header, so the earlier positions already match.
    for (int v = 0; v < h->count(); ++v) {
        const int fv = f->visualIndex(h->logicalIndex(v));
        if (fv != v)
            f->moveSection(fv, v);
    }
    // The footer scrolls sideways with the columns.
    f->setOffset(h->offset());
}

// The sum row lies over the bottom of the rows' area, above the horizontal scroll bar,
// and reaches under the row-number column. The scroll range grows by the rows it
// covers, so the last row can still be brought into view above it.
int DbGrid::footerHeight() const
{
    // Zero when the footer is hidden, so updateGeometries and scrollTo behave as a plain table
    // view.
    return d->footer && d->footer->isVisibleTo(this) ? d->footer->height() : 0;
}

void DbGrid::updateGeometries()
{
    // The base class lays out first; the footer and scroll range are then adjusted over its
    // result.
    QTableView::updateGeometries();
    // The footer is made after the model is set, so the first pass has no footer; inGeometries
    // stops the pass that resizing starts again.
    if (!d->footer || d->inGeometries)
        return;   // (the footer is made after the model is set)
    const int fh = footerHeight();
    if (fh <= 0)
        return;
    d->inGeometries = true;
    const QRect vg = viewport()->geometry();
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    // With a viewport from y 20 to 219 and a 18 px footer, the footer spans y 202 to 219. It
    // starts left of the viewport by the row-number width so it also covers the area under that
    // column, and the left margin keeps its sections over the columns.
    d->footer->setGeometry(vg.left() - left, vg.bottom() + 1 - fh, vg.width() + left, fh);
    d->footer->setLeftMargin(left);
    d->footer->setOffset(horizontalHeader()->offset());
    // Raised so it paints above the viewport it overlaps.
    d->footer->raise();

    // The row numbers end where the sum row begins: the view scrolls its last row to
    // the end of the row-number column.
    QHeaderView *v = verticalHeader();
    QRect hg = v->geometry();
    hg.setHeight(qMax(0, vg.height() - fh));
    v->setGeometry(hg);
    if (v->isHidden())
        QMetaObject::invokeMethod(v, "updateGeometries");

    QScrollBar *sb = verticalScrollBar();
    // Example, 200 px viewport, 18 px footer, 20 px rows: avail 182, fit 9; 100 visible rows per
    // item give range 0..91 with page 9, and 2000 px of rows per pixel give range 0..1818 with
    // page 182. When the rows fit, the base class's range stands.
    const int avail = qMax(1, vg.height() - fh);
    const int length = verticalHeader()->length();
    if (length > avail) {
        if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
            const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
            const int fit = qMax(1, avail / rowHeight);
            const int rows = verticalHeader()->count() - verticalHeader()->hiddenSectionCount();
            sb->setRange(0, qMax(0, rows - fit));
            sb->setPageStep(fit);
        } else {
            sb->setRange(0, length - avail);
            sb->setPageStep(avail);
        }
    }
    d->inGeometries = false;
}

void DbGrid::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTableView::scrollTo(index, hint);
    const int fh = footerHeight();
    if (fh <= 0 || !index.isValid())
        return;
    // below is how far the row's bottom reaches under the top of the sum row; with a 200 px
    // viewport, 18 px footer and a row ending at 195 it is 13.
    const int below = visualRect(index).bottom() - (viewport()->height() - fh);
    if (below <= 0)
        return;
    QScrollBar *sb = verticalScrollBar();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        const int rowHeight = qMax(1, verticalHeader()->defaultSectionSize());
        // Rounds up to whole rows: 13 px with 20 px rows scrolls one row.
        sb->setValue(sb->value() + (below + rowHeight - 1) / rowHeight);
    } else {
        sb->setValue(sb->value() + below);
    }
}

void DbGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only horizontal scrolling concerns the footer; vertical scrolling leaves its sections in
    // place.
    if (dx != 0 && d->footer)
        d->footer->setOffset(horizontalHeader()->offset());
}

// ---------------------------------------------------------------------- appearance

void DbGrid::setRowColour(std::function<QColor(int)> fn)
{
    m_model->setRowColour(std::move(fn));
}

void DbGrid::setShadeReadOnlyColumns(bool on)
{
    d->shadeReadOnly = on;
    applyAppearance();
}

QColor DbGrid::readOnlyShade() const
{
    return m_model->readOnlyShade();
}

void DbGrid::setAppearance(const GridAppearance &a)
{
    const GridAppearance old = d->appearance;
    GridAppearance n = a;
    // colours left unset keep what the grid has
    if (!n.titleColour.isValid()) n.titleColour = old.titleColour;
    if (!n.oddColour.isValid()) n.oddColour = old.oddColour;
    if (!n.evenColour.isValid()) n.evenColour = old.evenColour;
    if (!n.footerColour.isValid()) n.footerColour = old.footerColour;
    if (!n.selectedColour.isValid()) n.selectedColour = old.selectedColour;
    // Title height is clamped to 1..80 and row height raised to at least 1; fonts and switches are
    // taken as given.
    n.titleHeight = qBound(1, n.titleHeight, 80);
    n.rowHeight = qMax(1, n.rowHeight);
    d->appearance = n;
    applyAppearance();
}

GridAppearance DbGrid::appearance() const
{
    return d->appearance;
}

void DbGrid::applyAppearance()
{
    const GridAppearance &a = d->appearance;
    QPalette p = palette();
    // The colours are set for both active and inactive groups so the selection looks the same when
    // the grid loses focus.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(g, QPalette::Base, a.oddColour);
        p.setColor(g, QPalette::AlternateBase, a.evenColour);
        p.setColor(g, QPalette::Highlight, a.selectedColour);
        p.setColor(g, QPalette::HighlightedText, Qt::white);
    }
    setPalette(p);
    // Alternating colours are used only when the odd and even colours differ.
    setAlternatingRowColors(a.oddColour != a.evenColour);
    setFont(a.font);
    setFrameShape(a.flat ? QFrame::Box : QFrame::StyledPanel);
    setFrameShadow(a.flat ? QFrame::Plain : QFrame::Sunken);

    // The border colour is the title colour darkened by 160; the 3D style draws white top and left
    // edges with dark bottom and right ones.
    const QString dark = colourName(a.titleColour.darker(160));
    const QString section = a.title3D
        ? QStringLiteral("QHeaderView::section { background-color: %1; color: black; padding: 0px 2px;"
                         " border-style: solid; border-width: 1px; border-color: white %2 %2 white; }")
              .arg(colourName(a.titleColour), dark)
        : QStringLiteral("QHeaderView::section { background-color: %1; color: black; padding: 0px 2px;"
                         " border: none; border-right: 1px solid %2; border-bottom: 1px solid %2; }")
              .arg(colourName(a.titleColour), dark);
    horizontalHeader()->setStyleSheet(section);
    verticalHeader()->setStyleSheet(section);
    horizontalHeader()->setFont(a.titleFont);
    verticalHeader()->setFont(a.font);
    horizontalHeader()->setFixedHeight(a.titleHeight);
    verticalHeader()->setDefaultSectionSize(a.rowHeight);
    verticalHeader()->setVisible(a.rowNumbers);

    d->footer->setStyleSheet(QStringLiteral("QHeaderView { background-color: %1; border: none;"
                                            " border-top: 1px solid %2; }"
                                            " QHeaderView::section { background-color: %1; color: black;"
                                            " padding: 0px 2px; border: none; border-right: 1px solid %2; }")
                                 .arg(colourName(a.footerColour), colourName(a.footerColour.darker(160))));
    d->footer->setFont(a.font);
    d->footer->setFixedHeight(a.rowHeight);
    // An invalid colour is passed to the model when read-only shading is off.
    m_model->setReadOnlyShade(d->shadeReadOnly ? a.oddColour.darker(112) : QColor());
    m_model->setSumsEnabled(a.sumRow);
    d->footer->setVisible(a.sumRow);
    syncFooter();
    // The footer's visibility and height may have changed, so the geometry is computed again.
    updateGeometries();
}

// -------------------------------------------------------------------------- export

GridExportTable DbGrid::exportTable() const
{
    GridExportTable t;
    // All records are fetched first so the loaded row count covers the whole dataset.
    if (Query *q = dataSet(); q && q->isActive())
        q->fetchAll();
    QList<int> cols;
    // Columns are taken in visual order, and only those shown both by the view and by the model's
    // visible flag.
    for (int logical : visualOrder())
        if (!isColumnHidden(logical) && m_model->columns()[logical].visible)
            cols << logical;
    for (int c : cols) {
        t.titles << m_model->columns()[c].title;
        const Query::Kind k = m_model->kindOf(c);
        const bool numeric = k == Query::Kind::Integer || k == Query::Kind::Float;
        // Kinds are D for dates, N for numbers and for check-box columns over integer or float
        // data, S for the rest.
        if (m_model->isDateColumn(c))
            t.kinds << 'D';
        else if (m_model->isNumberColumn(c) || (numeric && m_model->columns()[c].checkBox))
            t.kinds << 'N';
        else
            t.kinds << 'S';
    }
    t.rowCount = m_model->loadedRows();
    // code-to-name lists as they are now, looked up by hash over every row
    QList<QHash<QString, QString>> names;
    for (int c : cols) {
        QHash<QString, QString> h;
        const PickList &p = m_model->columns()[c].pickList;
        // Walked from last to first so that, for a value listed twice, the first entry's name is
        // the one kept.
        for (int i = p.values.size() - 1; i >= 0; --i)
            h.insert(p.values[i], i < p.items.size() ? p.items[i] : p.values[i]);
        names << h;
    }
    QPointer<DbGridModel> model(m_model);
    // The closures hold a QPointer to the model and copies of the column list and names, so they
    // outlive this call but yield empty text or null once the model is gone. Pick-list columns
    // export the name of the raw value, or the raw value itself when it is not listed.
    t.cell = [model, cols, names](int row, int column) {
        if (!model || column < 0 || column >= cols.size())
            return QString();
        if (names[column].isEmpty())
            return model->cellText(row, cols[column]);
        const QString value = model->valueText(row, cols[column]);
        return names[column].value(value, value);
    };
    t.number = [model, cols](int row, int column, bool *isNull) {
        if (!model || column < 0 || column >= cols.size()) {
            if (isNull)
                *isNull = true;
            return 0.0;
        }
        return model->cellNumber(row, cols[column], isNull);
    };
    return t;
}

// ------------------------------------------------------------------------ settings

namespace {

// Settings key of each column: its field name in upper case, "#2", "#3" ... for a
// field shown more than once.
QStringList columnKeys(const QList<DbGridColumn> &cols)
{
    // Example: fields "Name", "code", "NAME" give keys "NAME", "CODE", "NAME#2".
    QStringList keys;
    QHash<QString, int> seen;
    for (const DbGridColumn &c : cols) {
        const QString f = c.field.trimmed().toUpper();
        const int n = ++seen[f];
        keys << (n == 1 ? f : f + QStringLiteral("#%1").arg(n));
    }
    return keys;
}

QColor readColour(QSettings &s, const QString &key, const QColor &fallback)
{
    // A missing or unparsable value gives the fallback.
    const QColor c(s.value(key).toString());
    return c.isValid() ? c : fallback;
}

QFont readFont(QSettings &s, const QString &key, const QFont &fallback)
{
    QFont f = fallback;
    const QString text = s.value(key).toString();
    // A failed parse restores the fallback in full, whatever fromString left in f.
    if (!text.isEmpty() && !f.fromString(text))
        f = fallback;
    return f;
}

} // namespace

void DbGrid::saveSettings(QSettings &s, const QString &group) const
{
    const QList<DbGridColumn> &cols = m_model->columns();
    const QStringList keys = columnKeys(cols);
    s.beginGroup(group);
    QStringList order;
    for (int logical : visualOrder())
        order << keys.value(logical);
    s.setValue(QStringLiteral("ColumnOrder"), order.join(QLatin1Char(';')));
    // The old Columns group is cleared first so columns no longer present leave no entries.
    s.remove(QStringLiteral("Columns"));
    for (int c = 0; c < cols.size(); ++c) {
        s.setValue(QStringLiteral("Columns/%1/Visible").arg(keys[c]), cols[c].visible);
        s.setValue(QStringLiteral("Columns/%1/Width").arg(keys[c]), cols[c].width);
    }
    const GridAppearance &a = d->appearance;
    s.setValue(QStringLiteral("TitleColour"), colourName(a.titleColour));
    s.setValue(QStringLiteral("OddColour"), colourName(a.oddColour));
    s.setValue(QStringLiteral("EvenColour"), colourName(a.evenColour));
    s.setValue(QStringLiteral("FooterColour"), colourName(a.footerColour));
    s.setValue(QStringLiteral("SelectedColour"), colourName(a.selectedColour));
    s.setValue(QStringLiteral("TitleFont"), a.titleFont.toString());
    s.setValue(QStringLiteral("Font"), a.font.toString());
    s.setValue(QStringLiteral("Flat"), a.flat);
    s.setValue(QStringLiteral("Title3D"), a.title3D);
    s.setValue(QStringLiteral("TitleHeight"), a.titleHeight);
    s.setValue(QStringLiteral("RowHeight"), a.rowHeight);
    s.setValue(QStringLiteral("RowNumbers"), a.rowNumbers);
    s.setValue(QStringLiteral("SumRow"), a.sumRow);
    s.endGroup();
}

void DbGrid::restoreSettings(QSettings &s, const QString &group)
{
    const QList<DbGridColumn> &cols = m_model->columns();
    const QStringList keys = columnKeys(cols);
    s.beginGroup(group);

    // Order: the stored columns take the places the current layout gives to stored
    // columns, in the stored order; columns the layout did not know keep their place.
    if (s.contains(QStringLiteral("ColumnOrder"))) {
        QList<int> stored;
        QSet<int> storedSet;
        for (const QString &k : s.value(QStringLiteral("ColumnOrder")).toString().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Unknown keys and repeated keys are skipped.
            const int c = keys.indexOf(k.trimmed().toUpper());
            if (c >= 0 && !storedSet.contains(c)) {
                stored << c;
                storedSet.insert(c);
            }
        }
        // Example: visual order A B C D with stored "C;A" gives C B A D: the positions of A and C
        // are filled with C then A, and B and D keep theirs.
        QList<int> order = visualOrder();
        int next = 0;
        for (int &logical : order)
            if (storedSet.contains(logical))
                logical = stored[next++];
        QHeaderView *h = horizontalHeader();
        // Each visual position is filled left to right, so positions already set are not
        // disturbed.
        for (int v = 0; v < order.size(); ++v) {
            const int from = h->visualIndex(order[v]);
            if (from != v)
                h->moveSection(from, v);
        }
    }
    for (int c = 0; c < cols.size(); ++c) {
        const QString base = QStringLiteral("Columns/%1/").arg(keys[c]);
        if (s.contains(base + QStringLiteral("Width"))) {
            const int w = s.value(base + QStringLiteral("Width")).toInt();
            // A stored width of 0 or less is ignored; the model always takes a valid width, the
            // view only while the column is shown.
            if (w > 0) {
                m_model->column(c).width = w;
                if (!isColumnHidden(c))
                    setColumnWidth(c, w);
            }
        }
        if (s.contains(base + QStringLiteral("Visible")))
            setColumnVisible(c, s.value(base + QStringLiteral("Visible")).toBool());
    }

    // Values not stored keep the current ones; setAppearance then fills invalid colours from the
    // current look and clamps the heights.
    GridAppearance a = d->appearance;
    a.titleColour = readColour(s, QStringLiteral("TitleColour"), a.titleColour);
    a.oddColour = readColour(s, QStringLiteral("OddColour"), a.oddColour);
    a.evenColour = readColour(s, QStringLiteral("EvenColour"), a.evenColour);
    a.footerColour = readColour(s, QStringLiteral("FooterColour"), a.footerColour);
    a.selectedColour = readColour(s, QStringLiteral("SelectedColour"), a.selectedColour);
    a.titleFont = readFont(s, QStringLiteral("TitleFont"), a.titleFont);
    a.font = readFont(s, QStringLiteral("Font"), a.font);
    a.flat = s.value(QStringLiteral("Flat"), a.flat).toBool();
    a.title3D = s.value(QStringLiteral("Title3D"), a.title3D).toBool();
    a.titleHeight = s.value(QStringLiteral("TitleHeight"), a.titleHeight).toInt();
    a.rowHeight = s.value(QStringLiteral("RowHeight"), a.rowHeight).toInt();
    a.rowNumbers = s.value(QStringLiteral("RowNumbers"), a.rowNumbers).toBool();
    a.sumRow = s.value(QStringLiteral("SumRow"), a.sumRow).toBool();
    s.endGroup();
    setAppearance(a);
    syncFooter();
}
