/*
 * Moves a dataset with four arrow buttons and enables them by the dataset's position. Three
 * signals of the data source lead to updateButtons, which reads the state afresh and ignores the
 * signals' arguments. A click goes the other way, through press to the dataset, and changes no
 * button itself: the buttons follow once the data source signals the change. The constructor fills
 * m_buttons first, as the other methods use its entries unchecked.
 */
#include "TDBNavigator.h"

#include "EventGuard.h"
#include "TDataSource.h"
#include "TGlyph.h"
#include "TQuery.h"

#include <QEvent>
#include <QPainter>
#include <QPolygonF>
#include <QToolButton>

namespace {
// Indexed by Button, so the order must match the enum. The first word of each also becomes the
// button's object name.
const char *const buttonHints[] = {"First record", "Prior record", "Next record", "Last record"};

// A small arrow glyph: a triangle pointing left or right, with a bar for First and Last.
QIcon arrowIcon(TDBNavigator::Button which, const QPalette &palette)
{
    return TGlyph::paint(QSize(12, 12), palette, [which](QPainter &painter) {
        const bool left = which == TDBNavigator::nbFirst || which == TDBNavigator::nbPrior;
        // For nbPrior the tip is at x = 3 and the base at x = 9, giving (3, 6), (9, 1.5), (9,
        // 10.5); nbNext mirrors this about x = 6.
        const qreal tip = left ? 3 : 9, base = left ? 9 : 3;
        painter.drawPolygon(QPolygonF({QPointF(tip, 6), QPointF(base, 1.5), QPointF(base, 10.5)}));
        if (which == TDBNavigator::nbFirst)
            painter.drawRect(QRectF(1, 1.5, 1.5, 9));
        if (which == TDBNavigator::nbLast)
            painter.drawRect(QRectF(9.5, 1.5, 1.5, 9));
    });
}
} // namespace

TDBNavigator::TDBNavigator(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    for (int which = nbFirst; which <= nbLast; ++which) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(buttonHints[which]).section(QLatin1Char(' '), 0, 0));
        button->setToolTip(QString::fromLatin1(buttonHints[which]));
        button->setAccessibleName(button->toolTip()); // a screen reader has no arrows to show
        button->setFocusPolicy(Qt::NoFocus);
        button->setEnabled(false);
        connect(button, &QToolButton::clicked, this, [this, which] { press(Button(which)); });
        m_buttons[which] = button;
    }
    paintArrows();
}

void TDBNavigator::paintArrows()
{
    for (int which = nbFirst; which <= nbLast; ++which)
        m_buttons[which]->setIcon(arrowIcon(Button(which), m_buttons[which]->palette()));
}

// The arrows take their colours from the palette: drawn again when it changes.
void TDBNavigator::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintArrows();
}

void TDBNavigator::setDataSource(TDataSource *dataSource)
{
    // Drops the old source's connections to the navigator, so setting the same source twice does
    // not double the updates.
    if (m_dataSource)
        disconnect(m_dataSource, nullptr, this, nullptr);
    m_dataSource = dataSource;
    if (m_dataSource) {
        connect(m_dataSource, &TDataSource::activeChanged, this, &TDBNavigator::updateButtons);
        connect(m_dataSource, &TDataSource::flagsChanged, this, &TDBNavigator::updateButtons);
        connect(m_dataSource, &TDataSource::dataSetChanged, this, &TDBNavigator::updateButtons);
    }
    // The new source may be null or its dataset already open; neither would send a signal now.
    updateButtons();
}

void TDBNavigator::updateButtons()
{
    const TQuery *dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
    const bool active = dataSet && dataSet->Active();
    const bool backward = active && !dataSet->Bof();
    const bool forward = active && !dataSet->Eof();
    m_buttons[nbFirst]->setEnabled(backward);
    m_buttons[nbPrior]->setEnabled(backward);
    m_buttons[nbNext]->setEnabled(forward);
    m_buttons[nbLast]->setEnabled(forward);
}

void TDBNavigator::press(Button which)
{
    EventGuard::Run([this, which] {
        // Looked up at each click, as the source may have changed its dataset.
        TQuery *dataSet = m_dataSource ? m_dataSource->DataSet() : nullptr;
        if (!dataSet)
            return;
        switch (which) {
        case nbFirst: dataSet->First(); break;
        case nbPrior: dataSet->Prior(); break;
        case nbNext: dataSet->Next(); break;
        case nbLast: dataSet->Last(); break;
        }
    });
}

// The buttons share the width evenly and fill the height, as the layout sizes the navigator.
void TDBNavigator::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int count = int(m_buttons.size());
    for (int which = 0; which < count; ++which) {
        // Both edges are computed from the full width, so rounding leaves no gaps: a width of 102
        // gives edges 0, 25, 51, 76 and 102.
        const int left = width() * which / count;
        const int right = width() * (which + 1) / count;
        m_buttons[which]->setGeometry(left, 0, right - left, height());
    }
}
