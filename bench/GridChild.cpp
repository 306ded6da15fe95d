/*
 * Drives the real window through one fixed sequence of steps, jumps and button presses, and
 * reports time and memory along the way. The window is opened once and kept, so each part starts
 * from the state the one before it left: the current row, the rows already read and the scroll
 * position. Times come from one clock; most parts also let pending events run, so that repainting
 * is included. A message box during the run makes it a failed one.
 */
#include "GridChild.h"

#include "ChildAnswerer.h"
#include "ChildReport.h"
#include "GridKeys.h"
#include "Measuring.h"
#include "PaintProbe.h"
#include "ShownWindow.h"
#include "Statistics.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TQuery.h"
#include "Unit1.h"

#include <QElapsedTimer>
#include <QScrollBar>
#include <QToolButton>

using Measuring::msSince;
using Measuring::residentKb;
using Measuring::settle;

GridChild::GridChild(const QElapsedTimer &clock, const ChildAnswerer &answerer, int steps, int startSteps)
    : m_clock(clock)
    , m_answerer(answerer)
    , m_steps(steps)
    , m_startSteps(startSteps)
{
}

// Defined where ShownWindow is a complete type, which destroying the window held by m_window
// needs.
GridChild::~GridChild() = default;

int GridChild::run()
{
    if (!openWindow())
        return 1;
    ChildReport::value("rss_first_kb", double(residentKb()));
    ChildReport::value("rows_first_window", m_window->form().DBGrid1->model()->rowCount());
    // The order is part of the measurement. Stepping at the start comes before Last, the far jump
    // must be the first one after Last, and it also sets m_scrollTop, which the three parts after
    // it use.
    stepNearTheStart();
    pressLast();
    stepAroundTheEnd();
    jumpFarAfterLast();
    scrollToTenPlaces();
    jumpToNewPlaces();
    pressFirstFromFarPlaces();
    return finish();
}

int GridChild::runFirstRowsOnly()
{
    if (!openWindow())
        return 1;
    // Closed before the boxes are looked at, so that one that comes up while closing counts too.
    m_window.reset();
    return m_answerer.texts().isEmpty() ? 0 : 1;
}

bool GridChild::openWindow()
{
    // Taken before the window exists, as the base for the later memory figures.
    ChildReport::value("rss_start_kb", double(residentKb()));
    m_window = ShownWindow::open(m_clock);
    if (!m_window)
        return false;
    ChildReport::value("construct_ms", m_window->constructMs());
    ChildReport::value("first_rows_ms", m_window->firstRowsMs());
    return true;
}

void GridChild::stepNearTheStart()
{
    TDBNavigator *navigator = m_window->form().DBNavigator1;
    // Next goes first, to give Prior rows to go back over; on the first row there is none before
    // it.
    reportSteps("next_start", stepMany(navigator->button(TDBNavigator::nbNext), m_startSteps));
    reportSteps("prior_start", stepMany(navigator->button(TDBNavigator::nbPrior), m_startSteps));
}

// Through the navigator, as a user presses it.
void GridChild::pressLast()
{
    QToolButton *last = m_window->form().DBNavigator1->button(TDBNavigator::nbLast);
    if (last->isEnabled()) {
        const qint64 start = m_clock.nsecsElapsed();
        last->click();
        // Both times count from the same start, so last_events_ms includes last_ms and adds the
        // events that follow the click.
        ChildReport::value("last_ms", msSince(m_clock, start));
        settle();
        ChildReport::value("last_events_ms", msSince(m_clock, start));
    } else { // a result without a second row: already at the end
        ChildReport::value("last_ms", 0);
        ChildReport::value("last_events_ms", 0);
    }
    const TQuery *query = m_window->form().Query1;
    ChildReport::value("rows", double(query->KnownRowCount()));
    ChildReport::value("recno_after_last", double(query->RecNo()));
    ChildReport::value("rss_last_kb", double(residentKb()));
}

void GridChild::stepAroundTheEnd()
{
    TDBNavigator *navigator = m_window->form().DBNavigator1;
    // The other way round than at the start: after Last there is no next row, so Prior makes room
    // for Next.
    reportSteps("prior_end", stepMany(navigator->button(TDBNavigator::nbPrior), m_steps));
    reportSteps("next_end", stepMany(navigator->button(TDBNavigator::nbNext), m_steps));
}

// An eighth of the way down is none of the places measured after it (the
// ten at ninths, the nine new ones between them, First's far places), and
// on a table of more than about 19,000 rows it lies farther from the end
// than PostgreSQL's cursor moves for a page (16,384 rows).
void GridChild::jumpFarAfterLast()
{
    // Read once, after Last, and kept, so that all later jumps are fractions of the same range. A
    // maximum of 8000 makes this first jump go to 1000.
    m_scrollTop = m_window->form().DBGrid1->verticalScrollBar()->maximum();
    ChildReport::value(GridKeys::FirstFarJump, scrollTo(m_scrollTop / 8));
}

void GridChild::scrollToTenPlaces()
{
    std::vector<double> scrolls;
    // Both ends are included: a range of 900 gives 0, 100 and so on to 900. The product is taken
    // in 64 bits, since a large range times 9 does not fit an int.
    for (int i = 0; i < 10; ++i)
        scrolls.push_back(scrollTo(int(qint64(m_scrollTop) * i / 9)));
    ChildReport::value("scroll_median_ms", Statistics::median(scrolls));
    ChildReport::value("scroll_max_ms", Statistics::maximum(scrolls));
}

// Places between the ten before, whose positions are known now.
void GridChild::jumpToNewPlaces()
{
    constexpr int places = GridKeys::JumpPlaces;
    std::vector<double> jumps;
    // Odd eighteenths lie halfway between the ninths. With a range of 1800 the earlier places were
    // multiples of 200, and these are 1700, 1500 and so on down to 100. Index 0 is therefore the
    // place nearest the end.
    for (int i = places; i >= 1; --i)
        jumps.push_back(scrollTo(int(qint64(m_scrollTop) * (2 * i - 1) / (2 * places))));
    ChildReport::value("jump_max_ms", Statistics::maximum(jumps));
    ChildReport::value("jump_median_ms", Statistics::median(jumps));
    for (size_t place = 0; place < jumps.size(); ++place)
        ChildReport::value(GridKeys::jumpAtPlace(int(place)).constData(), jumps[place]);
}

// The jumps' reference: First, from a far place with the current row off
// screen, as many times as there were jumps, so that it is a median and not
// one sample.
void GridChild::pressFirstFromFarPlaces()
{
    constexpr int places = GridKeys::JumpPlaces;
    TDBNavigator *navigator = m_window->form().DBNavigator1;
    QScrollBar *bar = m_window->form().DBGrid1->verticalScrollBar();
    std::vector<double> firsts;
    for (int i = 1; i <= places; ++i) {
        // The round before ended on the first row; Next leaves it, so that First has a row to come
        // back from. Neither this nor the scrolling is timed.
        navigator->button(TDBNavigator::nbNext)->click();
        // With a range of 3600 the places are 300, 700 and so on to 3500, none of them a ninth or
        // an odd eighteenth.
        bar->setValue(int(qint64(m_scrollTop) * (4 * i - 1) / (4 * places)));
        settle();
        const qint64 start = m_clock.nsecsElapsed();
        navigator->button(TDBNavigator::nbFirst)->click();
        settle();
        // Includes settle(), as the times from scrollTo() do, so that the two can be compared.
        firsts.push_back(msSince(m_clock, start));
    }
    ChildReport::value("first_button_ms", Statistics::median(firsts));
    ChildReport::value("first_button_max_ms", Statistics::maximum(firsts));
}

int GridChild::finish()
{
    const QStringList &boxes = m_answerer.texts();
    ChildReport::value("scroll_range", m_scrollTop);
    ChildReport::value("rss_steps_kb", double(residentKb()));
    ChildReport::value("paints", m_window->probe().paints());
    ChildReport::value("boxes", boxes.size());
    // The error line gives the parent the text of the box, and the exit status below fails the run
    // as well.
    if (!boxes.isEmpty())
        ChildReport::text("error", QStringLiteral("unexpected box: ") + boxes.join(QStringLiteral(" | ")));
    m_window.reset();
    return boxes.isEmpty() ? 0 : 1;
}

GridChild::StepTimes GridChild::stepMany(QToolButton *button, int count) const
{
    StepTimes times;
    for (int i = 0; i < count; ++i) {
        // A press on a disabled button would do nothing and add a false short time. A small table
        // thus gives fewer times than asked for, and the "_count" figure tells how many there
        // were.
        if (!button->isEnabled())
            continue;
        const qint64 start = m_clock.nsecsElapsed();
        button->click();
        times.call.push_back(msSince(m_clock, start));
        settle();
        times.withEvents.push_back(msSince(m_clock, start));
    }
    return times;
}

void GridChild::reportSteps(const char *prefix, const StepTimes &times)
{
    const QByteArray key(prefix);
    ChildReport::value((key + "_median_ms").constData(), Statistics::median(times.call));
    ChildReport::value((key + "_max_ms").constData(), Statistics::maximum(times.call));
    ChildReport::value((key + "_events_median_ms").constData(), Statistics::median(times.withEvents));
    ChildReport::value((key + "_count").constData(), double(times.call.size()));
}

double GridChild::scrollTo(int value) const
{
    QScrollBar *bar = m_window->form().DBGrid1->verticalScrollBar();
    const qint64 start = m_clock.nsecsElapsed();
    // Qt's scroll bar signals no change when it already has this value, so such a jump measures
    // little more than settle().
    bar->setValue(value);
    settle();
    return msSince(m_clock, start);
}
