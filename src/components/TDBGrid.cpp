/*
 * Assembles the grid from a view, a separate scroll bar and the parts that act on them, and routes
 * the data source's signals to those parts. A change of source, dataset or open state, or new
 * fields, goes through resultChanged(), which starts the grid again; a moved current row, a grown
 * row count or replaced rows take narrower paths to the follower. The parts reach the dataset
 * through a callback, so they hold no pointer that a new source would leave stale.
 */
#include "TDBGrid.h"

#include "GridCopyActions.h"
#include "GridExportActions.h"
#include "GridDataSetFollower.h"
#include "GridKeyboard.h"
#include "GridMouse.h"
#include "GridSelectionController.h"
#include "GridView.h"
#include "TDBGridModel.h"
#include "TDataSource.h"
#include "TQuery.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QScrollBar>

// The view is built on the model, so m_model has to stay declared before m_view in the class.
TDBGrid::TDBGrid(QWidget *parent)
    : QFrame(parent)
    , m_model(new TDBGridModel(this))
    , m_view(new GridView(m_model, this))
    , m_scrollBar(new QScrollBar(Qt::Vertical, this))
{
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(frameWidth(), frameWidth(), frameWidth(), frameWidth());
    layout->setSpacing(0);
    layout->addWidget(m_view);
    layout->addWidget(m_scrollBar);
    // Drawn once here because changeEvent() redraws it only on a later palette or style change.
    m_model->paintIndicator(palette());
    setFocusProxy(m_view);
    setFocusPolicy(Qt::StrongFocus);
    // An empty range until there are rows to scroll over.
    m_scrollBar->setRange(0, 0);
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    createParts();
}

// Defined here, where the parts' types are complete: the header only declares them, and unique_ptr
// needs the full type to delete one.
TDBGrid::~TDBGrid() = default;

void TDBGrid::createParts()
{
    // Looks the dataset up at each call, so the parts follow setDataSource() without being told.
    const auto dataSetNow = [this] { return dataSet(); };
    // The order counts: the follower takes a reference to the selection, the keyboard and mouse
    // take the follower, and the export actions add to the menu of the copy actions.
    m_selection = std::make_unique<GridSelectionController>(m_view, m_model);
    m_follower = std::make_unique<GridDataSetFollower>(m_view, m_scrollBar, m_model, *m_selection, dataSetNow);
    m_keyboard = std::make_unique<GridKeyboard>(m_view, m_model, *m_follower,
                                                [this](bool forward) { focusNextPrevChild(forward); });
    m_mouse = std::make_unique<GridMouse>(m_view, m_model, *m_follower, m_selection->selection());
    m_copyActions = std::make_unique<GridCopyActions>(m_view, m_model, *m_selection, dataSetNow, this);
    // A copy that cannot read its rows finds the result gone, as a cell does.
    connect(m_copyActions.get(), &GridCopyActions::readFailed, m_follower.get(), &GridDataSetFollower::readFailed);
    m_exportActions = std::make_unique<GridExportActions>(m_view, m_model, *m_selection, dataSetNow, this,
                                                          m_copyActions->menu());
    connect(m_exportActions.get(), &GridExportActions::readFailed, m_follower.get(),
            &GridDataSetFollower::readFailed);
}

// The row indicator takes its colours from the palette: drawn again when it changes.
void TDBGrid::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        m_model->paintIndicator(palette());
}

TQuery *TDBGrid::dataSet() const
{
    // Null both without a source and with a source that has no dataset.
    return m_dataSource ? m_dataSource->DataSet() : nullptr;
}

void TDBGrid::setDataSource(TDataSource *dataSource)
{
    // Drops every connection from the old source to this grid, the lambda's included, since that
    // one has the grid as its context object.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &TDataSource::dataSetChanged, this, &TDBGrid::resultChanged);
        connect(m_dataSource, &TDataSource::activeChanged, this, &TDBGrid::resultChanged);
        connect(m_dataSource, &TDataSource::currentRowChanged, this, [this] { m_follower->currentRowChanged(); });
        connect(m_dataSource, &TDataSource::knownRowCountChanged, this, &TDBGrid::knownRowsChanged);
        connect(m_dataSource, &TDataSource::rowsReplaced, this, &TDBGrid::rowsReplaced);
    }
    // Runs for a null source too, so that the old result does not stay on show.
    resultChanged();
}

QFont TDBGrid::TitleFont() const
{
    return m_view->horizontalHeader()->font();
}

void TDBGrid::setTitleFont(const QFont &font)
{
    m_view->horizontalHeader()->setFont(font);
}

QTableView *TDBGrid::view() const
{
    return m_view;
}

int TDBGrid::fullyVisibleRows() const
{
    return m_view->fullyVisibleRows();
}

// The actions are set before the view, whose first rows are read from the
// engine and may fail.
void TDBGrid::resultChanged()
{
    m_copyActions->updateEnabled();
    m_exportActions->updateEnabled();
    m_follower->resultChanged();
}

void TDBGrid::knownRowsChanged()
{
    // More known rows can change what the actions may do, so they are updated along with the view.
    m_copyActions->updateEnabled();
    m_exportActions->updateEnabled();
    m_follower->knownRowsChanged();
}

// New columns make a new grid.
void TDBGrid::rowsReplaced(bool fieldsChanged)
{
    if (fieldsChanged)
        resultChanged();
    else
        m_follower->rowsReplaced();
}
