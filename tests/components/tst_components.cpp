// The component layer, driven the way the window drives it: real queries on a
// scratch SQLite database, real widgets on the offscreen platform, real modal
// boxes answered by ModalBoxAnswerer.

#include "DbError.h"
#include "GridCopy.h"
#include "ModalBoxAnswerer.h"
#include "ResultSet.h"
#include "ErrorText.h"
#include "EventGuard.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "ScreenFit.h"
#include "TForm.h"
#include "TMessageBox.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TestDatabase.h"

#include <QAbstractEventDispatcher>
#include <QAccessible>
#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyleFactory>
#include <QWindow>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

namespace {

// The alias the queries below open, and the name the error texts are expected to show on their
// alias line.
const QString alias = QStringLiteral("haksa");

// The scratch database holds tables numbers0, numbers1, ... whose rows are
// n = 0 .. rows-1 with the label "row n", so a row's values tell its position.
const QList<int> numberTableSizes = {0, 1, 2, 3, 256, 600, 5000};

// Gives the statement as two lines. The first ends in a blank, so they read as one statement
// whether or not a break is put between them. The order by n is what makes a row's position equal
// to its n.
QStringList numbersStatement(int rows)
{
    return {QStringLiteral("select n, label "), QStringLiteral("from numbers%1 order by n").arg(rows)};
}

// Prepares the query without opening it. Both setters close a query that is open, as
// changingTheStatementClosesTheQuery() checks, so the caller opens it afterwards. `rows` has to be
// one of numberTableSizes, or no such table exists.
void configure(TQuery &query, int rows)
{
    query.setDatabaseName(alias);
    query.SQL().setLines(numbersStatement(rows));
}

// One move of a dataset and what must hold after it, written as
// "Next -> 2 eof": the move (with an optional distance for MoveBy and an
// optional repeat count "x10"), then the current row and the flags that are set.
struct Step
{
    // The step as written in the test data, before it is taken apart.
    QString text;
    QString move;
    // Rows to move for MoveBy, negative towards the first row; apply() does not look at it for the
    // other moves.
    qint64 distance = 0;
    // How many times the move is made before anything is compared.
    int repeat = 1;
    // -1 stands for no current row, as in a closed or an empty query.
    qint64 row = -1;
    bool bof = false;
    bool eof = false;
};

// Splits the text at its arrow: the left side gives the move and its options, the right side the
// state expected. "MoveBy -2 -> 0" becomes the move MoveBy with distance -2 and row 0; "Next x599
// -> 599" becomes 599 repeats of Next and row 599. A flag that is not written is expected to be
// clear.
Step parseStep(const QString &text)
{
    Step step;
    step.text = text;
    const QStringList sides = text.split(QStringLiteral("->"));
    // One arrow has to be there. A negative row after it, as in "Close -> -1", does not split the
    // text again.
    Q_ASSERT(sides.size() == 2);
    const QStringList action = sides[0].simplified().split(QLatin1Char(' '));
    step.move = action[0];
    for (const QString &word : action.mid(1)) {
        // A word beginning with x is the repeat count, another one the distance. A word that is no
        // number would become 0.
        if (word.startsWith(QLatin1Char('x')))
            step.repeat = word.mid(1).toInt();
        else
            step.distance = word.toLongLong();
    }
    // The first word on this side has to be the row; the flags may follow in either order.
    const QStringList expected = sides[1].simplified().split(QLatin1Char(' '));
    step.row = expected[0].toLongLong();
    step.bof = expected.contains(QStringLiteral("bof"));
    step.eof = expected.contains(QStringLiteral("eof"));
    return step;
}

// Makes the step's move as often as it asks for and compares nothing; that is left to the caller,
// which knows what to look at. Errors the query throws pass through.
void apply(TQuery &query, const Step &step)
{
    // An unknown word ends the whole test program in qFatal, so a misspelt move cannot pass for
    // one that does nothing.
    for (int i = 0; i < step.repeat; ++i) {
        if (step.move == QLatin1String("Open"))
            query.Open();
        else if (step.move == QLatin1String("Close"))
            query.Close();
        else if (step.move == QLatin1String("First"))
            query.First();
        else if (step.move == QLatin1String("Prior"))
            query.Prior();
        else if (step.move == QLatin1String("Next"))
            query.Next();
        else if (step.move == QLatin1String("Last"))
            query.Last();
        else if (step.move == QLatin1String("MoveBy"))
            query.MoveBy(step.distance);
        else
            qFatal("unknown move %s", qPrintable(step.move));
    }
}

// "FPNL" with a '.' for each disabled button, in the navigator's order.
QString navigatorState(const TDBNavigator &navigator)
{
    // Indexed by the button's enum value, which works as long as nbFirst is 0 and Prior, Next and
    // Last follow it in this order. A query on a middle row gives "FPNL", one at the end "FP..".
    const char letters[] = "FPNL";
    QString state;
    for (int which = TDBNavigator::nbFirst; which <= TDBNavigator::nbLast; ++which)
        state += navigator.button(TDBNavigator::Button(which))->isEnabled() ? QLatin1Char(letters[which])
                                                                           : QLatin1Char('.');
    return state;
}

// The contrast ratio of two colours as the accessibility guidelines define it (1 to 21).
double contrastRatio(const QColor &a, const QColor &b)
{
    // Relative luminance, from 0 for black to 1 for white. Each channel is made linear first and
    // then weighted by what it adds to the brightness seen; the weights sum to 1.
    const auto luminance = [](const QColor &colour) {
        const auto channel = [](double value) {
            return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour is divided by the darker, so the order of the arguments does not matter.
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21, two equal colours 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A dark scheme as desktop themes make them: light text on dark grey buttons.
QPalette darkPalette()
{
    // From the button and the window colour QPalette derives the roles that are not set below.
    QPalette palette(QColor(0x35, 0x35, 0x35), QColor(0x2a, 0x2a, 0x2a));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::All, role, QColor(0xee, 0xee, 0xee));
    // Has to come after the loop above: QPalette::All covers the disabled group too, so in the
    // other order the light text colour would overwrite this grey.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
    palette.setColor(QPalette::All, QPalette::Button, QColor(0x35, 0x35, 0x35));
    return palette;
}

// Fusion's own light scheme. The style is made only to ask it: a widget
// does not own the style it is given, so nothing else would free it.
QPalette lightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    // The palette is returned by value and so outlives the style, which is freed here.
    return fusion->standardPalette();
}

// The colour in `area` of `image` that stands out most from `background`.
QColor inkIn(const QImage &image, const QRect &area, const QColor &background)
{
    // Starts at the background itself, with a contrast of 1. An area without a glyph therefore
    // gives the background back, and the caller's contrast check fails. The area has to lie inside
    // the image.
    QColor ink = background;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A blurred edge pixel is a mix with the background and has less contrast than a solid
            // one, so the scan ends on the glyph's full colour.
            if (contrastRatio(pixel, background) > contrastRatio(ink, background))
                ink = pixel;
        }
    return ink;
}

// Compares the centre of the frame, title bar included, with that of the primary screen's
// available area, not of the whole screen.
bool isCentredOnScreen(const QRect &frame)
{
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    // Allows one pixel in one direction, since the middle of a side with an even number of pixels
    // falls between two of them.
    return (frame.center() - screenCentre).manhattanLength() <= 1;
}

// A window with an edit, a grid and a navigator over one query, as the
// program's window has them, but sized for the tests.
struct GridBench
{
    // The query and data source outlive the widgets that point at them.
    TQuery query;
    TDataSource source;
    // Declared after the query and the source, and so destroyed before them, together with the
    // widgets it owns.
    TForm window;
    // The window deletes these three as its children; the pointers own nothing.
    TEdit *edit = nullptr;
    TDBGrid *grid = nullptr;
    TDBNavigator *navigator = nullptr;

    // Builds the controls, links them through the source and shows the window, but leaves the
    // query closed. A test can so look at the closed state, give the query another statement, or
    // wait for the window before it opens the query. `rows` picks the numbers table.
    explicit GridBench(int rows)
    {
        window.resize(440, 300);
        edit = new TEdit(&window);
        edit->setGeometry(8, 8, 121, 21);
        grid = new TDBGrid(&window);
        grid->setGeometry(8, 40, 420, 200);
        navigator = new TDBNavigator(&window);
        navigator->setGeometry(8, 250, 224, 25);
        configure(query, rows);
        source.setDataSet(&query);
        grid->setDataSource(&source);
        navigator->setDataSource(&source);
        // Showing and activating are only asked for here. A test that depends on the focus waits
        // for the active window, one that depends on the layout for the exposed one.
        window.show();
        window.activateWindow();
    }

    QTableView *view() const { return grid->view(); }
    TDBGridModel *model() const { return grid->model(); }

    // The field names in the model's column order. That order stays as it is when the user moves a
    // title; the order on screen is the horizontal header's, so code that needs it converts with
    // logicalIndex() or visualIndex().
    QStringList titles() const
    {
        QStringList result;
        for (int column = 0; column < model()->columnCount(); ++column)
            result << model()->headerData(column, Qt::Horizontal).toString();
        return result;
    }

    // The shown cells, row by row.
    QStringList shownValues() const
    {
        // Holds just the rows the model has laid out, not the whole result. The cells of a row are
        // joined with a bar, as in "1|one"; a null leaves its part empty, so a row ending in one
        // ends in a bar.
        QStringList result;
        for (int row = 0; row < model()->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < model()->columnCount(); ++column)
                cells << model()->index(row, column).data().toString();
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

    // In the viewport's coordinates. The row counts from the first row on show, not from the start
    // of the result, and the column is the model's.
    QRect cellRect(int row, int column) const { return view()->visualRect(model()->index(row, column)); }

    // The middle of a shown cell, its column counted as the titles show them.
    QPoint cellCentre(int shownRow, int visualColumn) const
    {
        // Turns the shown position into the model's column. After the first two titles are
        // swapped, shown column 0 is model column 1, the label.
        return cellRect(shownRow, view()->horizontalHeader()->logicalIndex(visualColumn)).center();
    }

    // The grid's context menu, asked for on a shown cell as a right click asks.
    QMenu *openContextMenu(int shownRow, int visualColumn) const
    {
        // A context menu request carries its position twice, relative to the viewport that gets it
        // and on the screen.
        const QPoint at = cellCentre(shownRow, visualColumn);
        QContextMenuEvent request(QContextMenuEvent::Mouse, at, view()->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(view()->viewport(), &request);
        // The grid owns the menu; the caller gets a plain pointer, null when the grid has none.
        return grid->findChild<QMenu *>();
    }

    // The middle of a shown row's place in the indicator column.
    QPoint indicatorCentre(int shownRow) const
    {
        // The view's vertical header serves as the indicator column. Its section position is the
        // row's top edge in the header's viewport, so half the section's height leads to the
        // middle.
        const QHeaderView *indicator = view()->verticalHeader();
        return {indicator->width() / 2,
                indicator->sectionViewportPosition(shownRow) + indicator->sectionSize(shownRow) / 2};
    }
};

// The grid shows the dataset's current row: it is within the shown rows,
// fully on screen, the view's current row, the only one with the indicator,
// and it shows that row's values.
void verifyGridFollowsDataSet(const GridBench &bench)
{
    // The model holds only the rows on show, so result row `current` is model row `current - top`:
    // with row 302 current and the top at 299, shown row 3. A check that fails here returns from
    // this helper alone; a caller whose next steps depend on it asks QTest::currentTestFailed().
    const qint64 current = bench.query.RecNo();
    const qint64 top = bench.model()->top();
    QVERIFY2(current >= top && current < top + bench.grid->fullyVisibleRows(),
             qPrintable(QStringLiteral("row %1 is not shown (top %2)").arg(current).arg(top)));
    // The check above has bounded the difference by the rows on screen, so it fits an int and is
    // not negative.
    const int shownRow = int(current - top);
    QCOMPARE(bench.view()->currentIndex().row(), shownRow);
    // Only the current cell is highlighted.
    QCOMPARE(bench.view()->selectionModel()->selectedIndexes(), QModelIndexList({bench.view()->currentIndex()}));
    QVERIFY(bench.view()->viewport()->rect().contains(bench.view()->visualRect(bench.view()->currentIndex())));
    // Goes over all shown rows, so an indicator left behind on an earlier row fails as well as a
    // missing one.
    for (int row = 0; row < bench.model()->rowCount(); ++row) {
        const bool marked = !bench.model()->headerData(row, Qt::Vertical, Qt::DecorationRole).isNull();
        QVERIFY2(marked == (row == shownRow), qPrintable(QStringLiteral("indicator on shown row %1").arg(row)));
    }
    // Takes column 0 for n and column 1 for the label, so this helper suits the numbers tables and
    // no other statement.
    QCOMPARE(bench.model()->index(shownRow, 0).data().toLongLong(), current);
    QCOMPARE(bench.model()->index(shownRow, 1).data().toString(), QStringLiteral("row %1").arg(current));
}

// The numbers tables' rows as the grid copies them as text: one line per row
// with the fields named ("n", "label"), in that order, separated by tabs.
QString numbersText(qint64 first, qint64 last, const QStringList &fields)
{
    // Each line ends in a line break, the last one included, and the rows run from `first` to
    // `last` inclusive. Row 1 with both fields becomes "1", a tab, "row 1" and a break.
    QString text;
    for (qint64 row = first; row <= last; ++row) {
        QStringList cells;
        // Any field other than n is written as the label, so the names passed in have to be these
        // two.
        for (const QString &field : fields)
            cells << (field == QLatin1String("n") ? QString::number(row) : QStringLiteral("row %1").arg(row));
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return text;
}

// Something on the clipboard before a copy, to see whether the copy replaced it.
void putMarkerOnClipboard()
{
    // The clipboard takes the data over, so the pointer gives it up at the end.
    auto marker = std::make_unique<QMimeData>();
    marker->setText(QStringLiteral("before"));
    // Set beside the text because a copy of the grid puts both forms there; a copy that replaced
    // just one of them is noticed too.
    marker->setHtml(QStringLiteral("<p>before</p>"));
    QGuiApplication::clipboard()->setMimeData(marker.release());
}

// True while both forms are still those of putMarkerOnClipboard(). A test uses it to prove that a
// refused, failed or cancelled copy left the clipboard alone.
bool clipboardHoldsTheMarker()
{
    // The pointer can be null when the clipboard has nothing to give, hence the check before it is
    // used.
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->text() == QLatin1String("before") && data->html() == QLatin1String("<p>before</p>");
}

// The shown cells that the view paints as selected, as "shown row,column" (the model's column).
QStringList paintedSelection(const GridBench &bench)
{
    QStringList cells;
    for (const QModelIndex &index : bench.view()->selectionModel()->selectedIndexes())
        cells << QStringLiteral("%1,%2").arg(index.row()).arg(index.column());
    // Sorted, as the selection model gives the cells in no order to rely on. As text "10,0" comes
    // before "2,0", which does no harm because shownCellsOf() sorts its list in the same way.
    cells.sort();
    return cells;
}

// The shown cells of result rows `first` to `last` in the columns `fields`.
QStringList shownCellsOf(const GridBench &bench, qint64 first, qint64 last, const QStringList &fields)
{
    QStringList cells;
    const qint64 top = bench.model()->top();
    // Cuts the wanted rows down to those the model holds. With the top at 3 and 8 rows laid out,
    // rows 0 to 4999 become 3 to 10, which are shown rows 0 to 7. A range that lies off screen
    // gives an empty list. The column comes from the field's title, so it is the model's whatever
    // the order on screen.
    for (qint64 row = qMax(first, top); row <= qMin(last, top + bench.model()->rowCount() - 1); ++row)
        for (const QString &field : fields)
            cells << QStringLiteral("%1,%2").arg(row - top).arg(bench.titles().indexOf(field));
    cells.sort();
    return cells;
}

// Drives the grid as its user does, from words separated by blanks: a key
// as QKeySequence spells it ("Shift+Down", "Ctrl+A"), or a mouse action on
// a shown row and column (as the titles show them): "click:R,C",
// "shiftclick:R,C", "drag:R,C>R,C", "indicator:R", "shiftindicator:R",
// "indicatordrag:R>R", and "swap" to swap the first two columns.
void drive(GridBench &bench, const QString &actions)
{
    QWidget *cells = bench.view()->viewport();
    QWidget *indicator = bench.view()->verticalHeader()->viewport();
    // Splits at commas and at the mark between the two ends of a drag alike: "1,0>4,1" gives 1, 0,
    // 4, 1 and "2>5" gives 2, 5.
    const auto numbers = [](const QString &text) {
        QList<int> values;
        for (const QString &part : text.split(QRegularExpression(QStringLiteral("[,>]"))))
            values << part.toInt();
        return values;
    };
    // Places are worked out when their action runs, so a row counts from the rows on show after
    // the actions before it. In "shiftclick:6,1 click:4,0" the second click takes the grid as the
    // first one left it.
    for (const QString &action : actions.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString verb = action.section(QLatin1Char(':'), 0, 0);
        // A key has no colon and so gets a single 0 here, which its branch does not use.
        const QList<int> at = numbers(action.section(QLatin1Char(':'), 1));
        if (verb == QLatin1String("click") || verb == QLatin1String("shiftclick")) {
            const Qt::KeyboardModifiers shift = verb == QLatin1String("shiftclick") ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::mouseClick(cells, Qt::LeftButton, shift, bench.cellCentre(at[0], at[1]));
        } else if (verb == QLatin1String("drag")) {
            // The press goes to the first cell, the move and the release to the last, so the drag
            // ends where its last move led.
            QTest::mousePress(cells, Qt::LeftButton, {}, bench.cellCentre(at[0], at[1]));
            QTest::mouseMove(cells, bench.cellCentre(at[2], at[3]));
            QTest::mouseRelease(cells, Qt::LeftButton, {}, bench.cellCentre(at[2], at[3]));
        } else if (verb == QLatin1String("indicator") || verb == QLatin1String("shiftindicator")) {
            const Qt::KeyboardModifiers shift = verb == QLatin1String("shiftindicator") ? Qt::ShiftModifier : Qt::NoModifier;
            QTest::mouseClick(indicator, Qt::LeftButton, shift, bench.indicatorCentre(at[0]));
        } else if (verb == QLatin1String("indicatordrag")) {
            // The same three events on the header's own viewport; with one number for each end,
            // the target row is at[1], not at[2].
            QTest::mousePress(indicator, Qt::LeftButton, {}, bench.indicatorCentre(at[0]));
            QTest::mouseMove(indicator, bench.indicatorCentre(at[1]));
            QTest::mouseRelease(indicator, Qt::LeftButton, {}, bench.indicatorCentre(at[1]));
        } else if (verb == QLatin1String("swap")) {
            // Moves the first shown title one place to the right, which swaps it with the second.
            // The model's columns keep their numbers.
            bench.view()->horizontalHeader()->moveSection(0, 1);
        } else {
            // An action with no verb of its own is read as a key.
            const QKeyCombination key = QKeySequence::fromString(action)[0];
            // Fails on a key name that cannot be read, so a misspelt action does not pass as a key
            // press without effect.
            QVERIFY2(key.key() != Qt::Key_unknown, qPrintable(action));
            QTest::keyClick(bench.view(), key.key(), key.keyboardModifiers());
        }
    }
}

// Watches for the progress box of a copy: records what it shows and, when
// asked, presses its cancel button as soon as it is on screen.
class ProgressBoxWatcher : public QObject
{
public:
    // Takes whether to cancel, and starts to watch at once; it has to be made before the copy
    // starts, since the copy returns after its box is gone.
    explicit ProgressBoxWatcher(bool cancel)
        : m_cancel(cancel)
    {
        // Watches the events of the whole application, because the box is made inside the copy and
        // nobody outside holds a pointer to it. Qt takes the filter off again when the watcher is
        // destroyed.
        qApp->installEventFilter(this);
    }

    // Counts how often a progress box was shown. The label, button and modality below are those of
    // the last showing.
    int shown = 0;
    QString label;
    QString button;
    Qt::WindowModality modality = Qt::NonModal;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QProgressDialog *>(watched);
        // Everything but the showing of a progress box passes by unnoticed. At that moment the box
        // has its label and button, so they can be read.
        if (!box || event->type() != QEvent::Show)
            return false;
        ++shown;
        label = box->findChild<QLabel *>()->text();
        QPushButton *cancel = box->findChild<QPushButton *>();
        button = cancel->text();
        modality = box->windowModality();
        // Pressed once the box is up and the copy goes on.
        if (m_cancel)
            QMetaObject::invokeMethod(cancel, &QPushButton::click, Qt::QueuedConnection);
        // False lets the event go on to the box, which is shown as if nobody watched.
        return false;
    }

private:
    bool m_cancel;
};

// A widget whose key handler fails, to test the last line of defence.
class FailingWidget : public QWidget
{
public:
    using QWidget::QWidget;
    // Lets a test see that the handler ran, and that it ran once.
    int keys = 0;

protected:
    void keyPressEvent(QKeyEvent *) override
    {
        // Counted before the throw; after it the call would leave no trace.
        ++keys;
        throw std::runtime_error("key handler failed");
    }
};

// What a handler can throw: standard errors that differ in their message, the engine's DbError,
// and a value that is no std::exception at all.
enum class Failure { Standard, Engine, EndsWithFullStop, Korean, NotStandard };

// Throws what `failure` names, so that the tests of ErrorText and of EventGuard see the same
// errors. It does not return.
[[noreturn]] void fail(Failure failure)
{
    switch (failure) {
    case Failure::Standard: throw std::runtime_error("boom");
    case Failure::Engine: throw DbError(QStringLiteral("no such table: x"), alias);
    case Failure::EndsWithFullStop: throw std::runtime_error("Disk is full.");
    case Failure::Korean: throw std::runtime_error("테이블이 없습니다");
    case Failure::NotStandard: throw 42;
    }
    // Reached by a value outside the enum alone; it keeps the promise of noreturn there as well.
    throw 0;
}

} // namespace

// Lets a data column hold a Failure. The macro specialises a template of Qt, so it stands outside
// the unnamed namespace.
Q_DECLARE_METATYPE(Failure)

class TestComponents : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this once before the test functions and cleanupTestCase() once after them. The
    // other private slots run in the order declared, those with a _data() function once for each
    // row it adds.
    void initTestCase();
    void cleanupTestCase();

    // TQuery
    void eachMoveSetsTheRowAndBothFlags_data();
    void eachMoveSetsTheRowAndBothFlags();
    void rowsAreReadInPagesWhenNeeded();
    void rowsStayRightBeyondTheKeptPages_data();
    void rowsStayRightBeyondTheKeptPages();
    void stepAtTheLastRowAnnouncesEofOnly();
    void stepAtTheFirstRowAnnouncesBofOnly();
    void stepBetweenRowsAnnouncesTheRowOnce();
    void openAnnouncesACompleteState();
    void nothingIsAnnouncedWhileClosed();
    void changingTheStatementClosesTheQuery_data();
    void changingTheStatementClosesTheQuery();
    void closeAnnouncesOnce();
    void failedOpenLeavesTheQueryClosed();
    void execSqlClosesFirstAndRunsTheStatement();
    void dataSourcePassesTheSignalsOn();

    // TDBNavigator
    void navigatorFollowsTheDataSet_data();
    void navigatorFollowsTheDataSet();
    void navigatorButtonsMoveTheDataSet();
    void formIsAWindowToScreenReaders();
    void formClosesOnceItsCommandHasEnded_data();
    void formClosesOnceItsCommandHasEnded();
    void navigatorButtonsAreHintedAndNeverTakeFocus();

    // TDBGrid
    void gridShowsFieldsAndMarksTheCurrentRow();
    void gridRefusesEditing_data();
    void gridRefusesEditing();
    void gridModelIsReadOnly();
    void clickingARowMakesItCurrent();
    void gridKeysMoveTheDataSet_data();
    void gridKeysMoveTheDataSet();
    void gridTabWalksTheCells_data();
    void gridTabWalksTheCells();
    void gridTabLeavesAnEmptyResult();
    void dataSetMovesScrollTheGrid();
    void scrollingToTheEndShowsTheLastRows();
    void aKeyAfterScrollingAwayBringsTheCurrentRowBack();
    void eachMovePaintsTheCellsOnce_data();
    void eachMovePaintsTheCellsOnce();
    void closingTheQueryEmptiesGridAndNavigator();
    void gridShowsTheTableAsItIsAfterAPause();

    // TDBGrid: selecting and copying
    void gridSelectsAndCopies_data();
    void gridSelectsAndCopies();
    void draggingPastTheLastRowScrollsOn();
    void selectingEverythingAsksForTheCountAndKeepsTheCurrentRow();
    void copyPutsTextAndATable_data();
    void copyPutsTextAndATable();
    void contextMenuOffersCopyAndSelectAll();
    void contextMenuActsOnTheCellClicked();
    void nothingIsCopiedFromAClosedOrEmptyResult();
    void copyBeyondASheetIsRefused();
    void copyRefusalCountsTheRowsAndTheLimit_data();
    void copyRefusalCountsTheRowsAndTheLimit();
    void longCopyShowsProgressAndCanBeCancelled_data();
    void longCopyShowsProgressAndCanBeCancelled();
    void failedReadDuringACopyIsReportedAndCopiesNothing();

    // ErrorText
    void titleIsTheFileNameBeforeItsFirstFullStop_data();
    void titleIsTheFileNameBeforeItsFirstFullStop();
    void titleIsTheProgramFilesOwn();
    void fullStopIsAddedAfterAnyCharacterAboveIt_data();
    void fullStopIsAddedAfterAnyCharacterAboveIt();
    void errorIsToldByItsKindAndMessage_data();
    void errorIsToldByItsKindAndMessage();

    // EventGuard
    void handlerErrorIsReportedInOneBox_data();
    void handlerErrorIsReportedInOneBox();
    void guardTellsWhetherTheHandlerSucceeded();

    // TApplication
    void eventErrorsDoNotCrossTheLoop_data();
    void eventErrorsDoNotCrossTheLoop();

    // TSpeedButton
    void speedButtonNeverTakesTheFocus();
    void speedButtonCommitsTheCompositionFirst_data();
    void speedButtonCommitsTheCompositionFirst();

    // TMessageBox
    void errorBoxIsOwnedAndPlain();
    void informationIsCaptionedWithTheTitleAndCentred();
    void warningConfirmationOffersYesAndNoCentred();
    void warningConfirmationAnswers_data();
    void warningConfirmationAnswers();
    void applicationErrorShowsKindAndMessageInOneCentredBox();
    void everyBoxFitsTheScreen_data();
    void everyBoxFitsTheScreen();
    void boxTextCanBeSelectedAndCopied();

    // TForm
    void frameKeptInsideTheAvailableArea_data();
    void frameKeptInsideTheAvailableArea();
    void formIsPlacedOnceAtItsFirstShow();
    void formTooLargeForTheScreenIsMovedNotResized();

    // TGlyph
    void glyphsFollowThePalette_data();
    void glyphsFollowThePalette();
    void gridIndicatorFollowsThePalette();
    void glyphsAreDrawnAtTheDevicePixelRatio_data();
    void glyphsAreDrawnAtTheDevicePixelRatio();

private:
    // One scratch database for the whole run, made in initTestCase(). The tests share it, so the
    // two that create tables, exec_probe and paused, drop them again.
    std::unique_ptr<TestDatabase> m_db;
};

void TestComponents::initTestCase()
{
    // No input method runs here to commit a composition when reset: the edits
    // need not wait long before committing it themselves.
    TEdit::setCommitWait(std::chrono::milliseconds(100));
    m_db = std::make_unique<TestDatabase>();
    // A failure in initTestCase() keeps QTest from running the test functions, none of which could
    // do anything useful without the database.
    QVERIFY(m_db->isValid());
    for (int rows : numberTableSizes) {
        // The recursion starts at 0 and adds 1 while the next number is below the size. The last
        // condition takes out the 0 it starts with when the table is to stay empty. Size 3 gives
        // the rows 0, 1 and 2, size 0 none.
        m_db->exec(QStringLiteral("CREATE TABLE numbers%1 (n integer PRIMARY KEY, label text NOT NULL);"
                                  "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x + 1 < %1) "
                                  "INSERT INTO numbers%1 SELECT x, 'row ' || x FROM c WHERE x < %1")
                       .arg(rows));
        // The tests read a row's position off its n, so the tables have to be whole before
        // anything builds on them.
        QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM numbers%1").arg(rows)), qint64(rows));
    }
}

void TestComponents::cleanupTestCase()
{
    m_db.reset();
}

// ---------------------------------------------------------------- TQuery

void TestComponents::eachMoveSetsTheRowAndBothFlags_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("steps");

    // Without an open result there is no row and neither flag is set. That tells a closed query
    // from an open one without rows, which has both flags set.
    QTest::newRow("closed: nothing moves") << 3 << QStringList{
        "Next -> -1", "Prior -> -1", "First -> -1", "Last -> -1", "MoveBy 2 -> -1"};
    QTest::newRow("no rows: both flags whatever the move") << 0 << QStringList{
        "Open -> -1 bof eof", "Next -> -1 bof eof", "Prior -> -1 bof eof", "First -> -1 bof eof",
        "Last -> -1 bof eof", "MoveBy 5 -> -1 bof eof", "MoveBy -5 -> -1 bof eof"};
    // The single row is both the first and the last, so a move changes just the flags: opening
    // sets bof, the step down that finds no row clears it and sets eof, and the step up swaps them
    // back.
    QTest::newRow("one row") << 1 << QStringList{
        "Open -> 0 bof", "Next -> 0 eof", "Next -> 0 eof", "Prior -> 0 bof", "Prior -> 0 bof",
        "Last -> 0 eof", "First -> 0 bof", "MoveBy 1 -> 0 eof", "MoveBy -1 -> 0 bof"};
    // Arriving on the first row does not set bof; the step after it, which finds no row, does. So
    // Last and Prior lead to row 0 with both flags clear.
    QTest::newRow("two rows: Last then Prior clears both") << 2 << QStringList{
        "Open -> 0 bof", "Last -> 1 eof", "Prior -> 0", "Prior -> 0 bof", "Next -> 1", "Next -> 1 eof"};
    // The worked example of TQuery's contract, step by step.
    QTest::newRow("three rows: worked example") << 3 << QStringList{
        "Open -> 0 bof", "Next -> 1", "Next -> 2", "Next -> 2 eof", "Prior -> 1", "Prior -> 0",
        "Prior -> 0 bof", "Last -> 2 eof", "Next -> 2 eof"};
    // A distance that ends exactly on a row clears both flags, at an end row too: MoveBy 2 from
    // row 0 gives row 2 without eof. One that goes further stops at the end and sets its flag:
    // MoveBy 10 from row 0 gives row 2 with eof. MoveBy 0 leaves the row and the flags alone.
    QTest::newRow("three rows: moving by distances") << 3 << QStringList{
        "Open -> 0 bof", "MoveBy 2 -> 2", "MoveBy 1 -> 2 eof", "MoveBy -2 -> 0", "MoveBy -1 -> 0 bof",
        "MoveBy 10 -> 2 eof", "MoveBy -10 -> 0 bof", "MoveBy 0 -> 0 bof"};
    // Closing forgets the position: the result left on row 2 opens on row 0 again.
    QTest::newRow("three rows: reopening starts again") << 3 << QStringList{
        "Open -> 0 bof", "Last -> 2 eof", "Close -> -1", "Open -> 0 bof", "Open -> 0 bof"};
    // MoveBy 255 stands on the last row with eof clear, as nothing has shown yet that there is no
    // row 256; the step that looks for it sets the flag.
    QTest::newRow("one read exactly: the end is found by a step") << 256 << QStringList{
        "Open -> 0 bof", "MoveBy 255 -> 255", "Next -> 255 eof", "Prior -> 254", "Last -> 255 eof"};
    // Going from row 255 to 256 and back are ordinary steps: neither the flags nor the row numbers
    // may show where one page ends and the next begins.
    QTest::newRow("600 rows: stepping across the page boundary") << 600 << QStringList{
        "Open -> 0 bof", "MoveBy 254 -> 254", "Next -> 255", "Next -> 256", "Next -> 257", "Prior -> 256",
        "Prior -> 255", "Last -> 599 eof", "Prior -> 598", "Next -> 599", "Next -> 599 eof", "First -> 0 bof"};
    // 599 steps from row 0 end on the last row with eof clear, and one more sets it. The way back
    // mirrors this with bof.
    QTest::newRow("600 rows: stepping through every row") << 600 << QStringList{
        "Open -> 0 bof", "Next x599 -> 599", "Next -> 599 eof", "Prior x599 -> 0", "Prior -> 0 bof"};
    // MoveBy 1000 and MoveBy 599 end on the same row, 599, but the first overshoots and sets eof
    // while the second arrives exactly and does not.
    QTest::newRow("600 rows: moving past either end") << 600 << QStringList{
        "Open -> 0 bof", "MoveBy 1000 -> 599 eof", "MoveBy -1000 -> 0 bof", "MoveBy 599 -> 599",
        "Next -> 599 eof", "MoveBy -599 -> 0", "Prior -> 0 bof"};
    // Row 2000 lies beyond what opening has read and beyond the end as well; the query has to find
    // the true last row, 599, before it can stop there.
    QTest::newRow("600 rows: moving far past the rows read so far") << 600 << QStringList{
        "Open -> 0 bof", "MoveBy 2000 -> 599 eof", "Prior -> 598"};
    // Leaves the first rows far behind and comes back to them, so pages that were given up have to
    // be read again. The distances add up: 4500 + 300 = 4800, less 4000 is 800, and 4998 less 4998
    // is row 0, reached exactly and so without bof.
    QTest::newRow("5000 rows: more pages than are kept") << 5000 << QStringList{
        "Open -> 0 bof", "Last -> 4999 eof", "First -> 0 bof", "MoveBy 4500 -> 4500", "Next x300 -> 4800",
        "MoveBy -4000 -> 800", "Last -> 4999 eof", "Prior -> 4998", "MoveBy -4998 -> 0", "Prior -> 0 bof"};
}

// Plays the steps on one query and compares after each of them the row, both flags, the values at
// the current row and the navigator's buttons. The navigator hangs on the query through a data
// source, so the way its signals take is tested along with the moves.
void TestComponents::eachMoveSetsTheRowAndBothFlags()
{
    QFETCH(int, rows);
    QFETCH(QStringList, steps);

    TQuery query;
    configure(query, rows);
    TDataSource source;
    source.setDataSet(&query);
    TDBNavigator navigator;
    navigator.setDataSource(&source);

    // The state carries over: a step starts from the row and flags the one before it left, so the
    // order in the list matters.
    for (const QString &text : steps) {
        const Step step = parseStep(text);
        apply(query, step);
        // Put into the messages, because a failure would otherwise not tell which step of the list
        // it belongs to.
        const QString where = QStringLiteral("after \"%1\"").arg(text);
        QVERIFY2(query.RecNo() == step.row,
                 qPrintable(where + QStringLiteral(": row %1").arg(query.RecNo())));
        QVERIFY2(query.Bof() == step.bof, qPrintable(where + QStringLiteral(": bof %1").arg(query.Bof())));
        QVERIFY2(query.Eof() == step.eof, qPrintable(where + QStringLiteral(": eof %1").arg(query.Eof())));
        // The current row's values are those of that row, whichever page it is on.
        if (query.RecNo() >= 0) {
            QVERIFY2(query.Value(query.RecNo(), 0).toLongLong() == query.RecNo(), qPrintable(where));
            QVERIFY2(query.Value(query.RecNo(), 1).toString() == QStringLiteral("row %1").arg(query.RecNo()),
                     qPrintable(where));
        }
        // The navigator follows the flags at every step.
        const bool active = query.Active();
        QString expected;
        // First and Prior hang on bof, Next and Last on eof. Row 1 of 3 gives "FPNL", the end
        // "FP..", and a result without rows, which has both flags set, four dots.
        expected += active && !step.bof ? QStringLiteral("FP") : QStringLiteral("..");
        expected += active && !step.eof ? QStringLiteral("NL") : QStringLiteral("..");
        QVERIFY2(navigatorState(navigator) == expected,
                 qPrintable(where + QStringLiteral(": navigator %1").arg(navigatorState(navigator))));
    }
}

// Follows how much of a result is known as rows are asked for: after opening, after a row just
// past the part read, and after the last one. Further queries then show Last completing the count,
// and the counts of a small and of an empty result.
void TestComponents::rowsAreReadInPagesWhenNeeded()
{
    TQuery query;
    configure(query, 600);
    // Attached before Open(), so the opening itself is the first of the three announcements
    // counted below.
    QSignalSpy known(&query, &TQuery::knownRowCountChanged);
    query.Open();

    // Opening reads the first few pages and does not count the rest.
    const int opened = TQuery::OpenRows;
    QCOMPARE(query.KnownRowCount(), qint64(opened));
    // Until this is true the known count is a lower bound: the result has at least that many rows.
    QVERIFY(!query.RowCountComplete());
    QCOMPARE(query.FieldNames(), QStringList({"n", "label"}));
    QCOMPARE(query.Value(opened - 1, 1).toString(), QStringLiteral("row %1").arg(opened - 1));
    // The last row read at opening was already there, so asking for it brought no further read.
    QCOMPARE(query.KnownRowCount(), qint64(opened));

    // A row past them reads on. An ordered statement is read by offset (the
    // engine sorts its way to every read), so one read brings several pages.
    const int read = ResultSet::RowsPerReadByOffset;
    // Keeps the numbers here honest should the constants change: the table has to go on after the
    // second read, so that the count is still open then, and its last page has to be short, so
    // that reading it shows the end.
    static_assert(600 > TQuery::OpenRows + ResultSet::RowsPerReadByOffset && 600 % TQuery::PageSize != 0,
                  "the table ends inside a page of a later read");
    QCOMPARE(query.Value(opened, 0).toLongLong(), qint64(opened));
    QCOMPARE(query.KnownRowCount(), qint64(opened + read));
    QVERIFY(!query.RowCountComplete());

    // The short last page completes the count.
    QCOMPARE(query.Value(599, 1).toString(), QStringLiteral("row 599"));
    QCOMPARE(query.KnownRowCount(), qint64(600));
    QVERIFY(query.RowCountComplete());
    // Outside the result a value is invalid and no error is thrown; the three lines try past the
    // last row, past the last column and before the first row.
    QVERIFY(!query.Value(600, 0).isValid());
    QVERIFY(!query.Value(0, 2).isValid());
    QVERIFY(!query.Value(-1, 0).isValid());

    // Each change of what is known was announced once.
    QCOMPARE(known.size(), 3);
    // The two arguments are the count known and whether it is complete.
    QCOMPARE(known.at(0), QVariantList({qint64(opened), false}));
    QCOMPARE(known.at(1), QVariantList({qint64(opened + read), false}));
    QCOMPARE(known.at(2), QVariantList({qint64(600), true}));

    // The current row did not move while rows were read.
    QCOMPARE(query.RecNo(), qint64(0));
    QVERIFY(query.Bof());

    // Last on a fresh result asks for the count.
    TQuery other;
    configure(other, 600);
    other.Open();
    // Has to know where the result ends, so this one call completes the count that opening left
    // open.
    other.Last();
    QCOMPARE(other.KnownRowCount(), qint64(600));
    QVERIFY(other.RowCountComplete());
    QCOMPARE(other.Value(599, 0).toLongLong(), qint64(599));

    // A small result is complete at once.
    TQuery small;
    configure(small, 3);
    small.Open();
    QCOMPARE(small.KnownRowCount(), qint64(3));
    QVERIFY(small.RowCountComplete());
    QVERIFY(!small.IsEmpty());

    TQuery empty;
    configure(empty, 0);
    empty.Open();
    QVERIFY(empty.IsEmpty());
    // A result without rows still has its fields, from which the grid takes its titles.
    QCOMPARE(empty.FieldNames(), QStringList({"n", "label"}));
}

void TestComponents::rowsStayRightBeyondTheKeptPages_data()
{
    QTest::addColumn<QList<qint64>>("rows");
    // Goes forward in strides of several hundred rows, so later pages push out earlier ones.
    QTest::newRow("forward over every page") << QList<qint64>{0, 300, 700, 1100, 1500, 1900, 2300, 2700, 3100,
                                                               3500, 3900, 4300, 4700, 4999};
    // Jumps from one end to the other, and to neighbours such as 255 and 256 or 4095 and 4096 one
    // after the other.
    QTest::newRow("back and forth") << QList<qint64>{4999, 0, 2600, 10, 4000, 255, 256, 4095, 4096, 1};
    QTest::newRow("all pages, then the first again") << QList<qint64>{0,    256,  512,  768,  1024, 1280, 1536,
                                                                       1792, 2048, 2304, 2560, 2816, 3072, 3328,
                                                                       3584, 3840, 4096, 4352, 4608, 4864, 0, 5};
}

// Reads both columns at each row of the list. As the values are made from the position, a row
// taken from the wrong page shows at once.
void TestComponents::rowsStayRightBeyondTheKeptPages()
{
    QFETCH(QList<qint64>, rows);
    TQuery query;
    configure(query, 5000);
    query.Open();
    for (qint64 row : rows) {
        // MoveBy() takes a distance, so the current row is subtracted: from 4999 to row 0 it is
        // -4999.
        query.MoveBy(row - query.RecNo());
        QCOMPARE(query.RecNo(), row);
        QCOMPARE(query.Value(row, 0).toLongLong(), row);
        QCOMPARE(query.Value(row, 1).toString(), QStringLiteral("row %1").arg(row));
    }
}

// Separates arriving at the last row from finding the end. The third Next finds no row 3: it sets
// eof, leaves the row at 2 and reads nothing that would change the known count.
void TestComponents::stepAtTheLastRowAnnouncesEofOnly()
{
    TQuery query;
    configure(query, 3);
    query.Open();
    query.Next();
    query.Next();
    QCOMPARE(query.RecNo(), qint64(2));
    QVERIFY(!query.Eof());

    // Attached after the two steps that lead to the last row, so they see the step under test
    // alone.
    QSignalSpy flags(&query, &TQuery::flagsChanged);
    QSignalSpy row(&query, &TQuery::currentRowChanged);
    QSignalSpy active(&query, &TQuery::activeChanged);
    QSignalSpy known(&query, &TQuery::knownRowCountChanged);

    query.Next();
    QCOMPARE(flags.size(), 1);
    // The arguments are bof and eof, in this order.
    QCOMPARE(flags.at(0), QVariantList({false, true}));
    QCOMPARE(row.size(), 0);
    QCOMPARE(active.size(), 0);
    QCOMPARE(known.size(), 0);

    // Another step at the end does nothing at all.
    query.Next();
    query.MoveBy(1);
    // Still one: listeners are told of changes, not of calls, and eof was set already.
    QCOMPARE(flags.size(), 1);
    QCOMPARE(row.size(), 0);
}

// The mirror image at the other end. The query has to leave row 0 and come back first, since
// opening sets bof itself and a Prior right after it would have nothing to announce.
void TestComponents::stepAtTheFirstRowAnnouncesBofOnly()
{
    TQuery query;
    configure(query, 3);
    query.Open();
    query.Next();
    query.Prior();
    QCOMPARE(query.RecNo(), qint64(0));
    QVERIFY(!query.Bof());

    QSignalSpy flags(&query, &TQuery::flagsChanged);
    QSignalSpy row(&query, &TQuery::currentRowChanged);
    // The row stays 0 while bof goes from clear to set, so flagsChanged is sent and
    // currentRowChanged is not.
    query.Prior();
    QCOMPARE(flags.size(), 1);
    QCOMPARE(flags.at(0), QVariantList({true, false}));
    QCOMPARE(row.size(), 0);

    query.Prior();
    query.MoveBy(-1);
    QCOMPARE(flags.size(), 1);
    QCOMPARE(row.size(), 0);
}

// Checks that a move tells its listeners no more than what changed: each announcement makes the
// grid and the navigator work, so a double one would cost a second update.
void TestComponents::stepBetweenRowsAnnouncesTheRowOnce()
{
    TQuery query;
    configure(query, 600);
    query.Open();
    QSignalSpy flags(&query, &TQuery::flagsChanged);
    QSignalSpy row(&query, &TQuery::currentRowChanged);

    query.Next(); // leaves the beginning: row and flags change
    QCOMPARE(row.size(), 1);
    QCOMPARE(row.at(0).at(0).toLongLong(), qint64(1));
    QCOMPARE(flags.size(), 1);
    QCOMPARE(flags.at(0), QVariantList({false, false}));

    query.Next(); // flags stay clear: only the row is announced
    QCOMPARE(row.size(), 2);
    QCOMPARE(row.at(1).at(0).toLongLong(), qint64(2));
    QCOMPARE(flags.size(), 1);

    // From row 2 by 300 to row 302; the rows and pages passed on the way are not announced.
    query.MoveBy(300); // across a page: one announcement of the row
    QCOMPARE(row.size(), 3);
    QCOMPARE(row.at(2).at(0).toLongLong(), qint64(302));
    QCOMPARE(flags.size(), 1);
}

// Guards the order inside Open() and Close(): the state has to be complete before the first signal
// goes out, since a listener reads the query from within its slot.
void TestComponents::openAnnouncesACompleteState()
{
    TQuery query;
    configure(query, 600);
    QStringList seen;
    // Writes down the whole state as a listener finds it at that moment, with the signal's name in
    // front. A signal sent halfway through a change would show in its line.
    auto record = [&](const char *signal) {
        seen << QStringLiteral("%1 active=%2 row=%3 bof=%4 eof=%5 fields=%6 known=%7")
                    .arg(QLatin1String(signal))
                    .arg(query.Active())
                    .arg(query.RecNo())
                    .arg(query.Bof())
                    .arg(query.Eof())
                    .arg(query.FieldCount())
                    .arg(query.KnownRowCount());
    };
    connect(&query, &TQuery::activeChanged, this, [&] { record("active"); });
    connect(&query, &TQuery::currentRowChanged, this, [&] { record("row"); });
    connect(&query, &TQuery::flagsChanged, this, [&] { record("flags"); });
    connect(&query, &TQuery::knownRowCountChanged, this, [&] { record("known"); });

    query.Open();
    // Every listener sees the whole new state, whichever signal it hears first.
    QCOMPARE(seen.size(), 4);
    // All four lines have to report the same finished state: active, row 0 with bof, two fields
    // and the rows read at opening.
    for (const QString &line : seen)
        QVERIFY2(line.endsWith(QStringLiteral("active=1 row=0 bof=1 eof=0 fields=2 known=%1").arg(TQuery::OpenRows)),
                 qPrintable(line));
    // activeChanged has to be heard first; the order of the others is left open.
    QVERIFY(seen.at(0).startsWith(QLatin1String("active ")));

    seen.clear();
    query.Close();
    // Closing sends activeChanged alone. A listener has to take from it that the row, the flags,
    // the fields and the count are gone too.
    QCOMPARE(seen, QStringList({"active active=0 row=-1 bof=0 eof=0 fields=0 known=0"}));
}

// Calls everything that moves, reads or changes a query on one that was not opened. Nothing may
// throw, nothing may be announced, and the state has to stay that of a closed query.
void TestComponents::nothingIsAnnouncedWhileClosed()
{
    TQuery query;
    configure(query, 3);
    QSignalSpy active(&query, &TQuery::activeChanged);
    QSignalSpy row(&query, &TQuery::currentRowChanged);
    QSignalSpy flags(&query, &TQuery::flagsChanged);
    QSignalSpy known(&query, &TQuery::knownRowCountChanged);

    query.Close();
    query.First();
    query.Next();
    query.Prior();
    query.Last();
    query.MoveBy(2);
    query.MoveBy(-2);
    query.FetchRowsUpTo(10);
    QVERIFY(!query.Value(0, 0).isValid());
    // Changing the lines closes an open query; here there is nothing to close, and so nothing to
    // announce.
    query.SQL().Add(QStringLiteral(" "));
    query.setActive(false);

    QCOMPARE(active.size() + row.size() + flags.size() + known.size(), 0);
    QVERIFY(!query.Active());
    QCOMPARE(query.RecNo(), qint64(-1));
    QVERIFY(!query.Bof());
    QVERIFY(!query.Eof());
}

void TestComponents::changingTheStatementClosesTheQuery_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("Clear") << "Clear";
    QTest::newRow("Add") << "Add";
    QTest::newRow("setLines") << "setLines";
    // Setting lines equal to the old ones closes the query all the same.
    QTest::newRow("setLines with the same lines") << "same";
    QTest::newRow("another alias") << "alias";
}

// Makes one kind of change on an open query and checks that the whole result is gone: row, flags,
// fields and count. Otherwise the grid would go on showing rows of a statement the query no longer
// holds.
void TestComponents::changingTheStatementClosesTheQuery()
{
    QFETCH(QString, change);
    TQuery query;
    configure(query, 3);
    query.Open();
    query.Next();
    QSignalSpy active(&query, &TQuery::activeChanged);

    // Nothing is opened again after the change, so the new lines and the other alias need not be
    // ones that would open.
    if (change == QLatin1String("Clear"))
        query.SQL().Clear();
    else if (change == QLatin1String("Add"))
        query.SQL().Add(QStringLiteral("where n > 0"));
    else if (change == QLatin1String("setLines"))
        query.SQL().setLines(numbersStatement(2));
    else if (change == QLatin1String("same"))
        query.SQL().setLines(numbersStatement(3));
    else
        query.setDatabaseName(QStringLiteral("other"));

    QVERIFY(!query.Active());
    // One announcement with false, whichever change was made.
    QCOMPARE(active.size(), 1);
    QCOMPARE(active.at(0).at(0).toBool(), false);
    QCOMPARE(query.RecNo(), qint64(-1));
    QVERIFY(!query.Bof());
    QVERIFY(!query.Eof());
    QCOMPARE(query.FieldCount(), 0);
    QCOMPARE(query.KnownRowCount(), qint64(0));
}

// Closing is done three times in two ways, and the listeners may hear of it once.
void TestComponents::closeAnnouncesOnce()
{
    TQuery query;
    configure(query, 3);
    query.setActive(true);
    QVERIFY(query.Active());
    QSignalSpy active(&query, &TQuery::activeChanged);
    query.Close();
    // This call and the setActive(false) after it find the query closed already and stay silent.
    query.Close();
    query.setActive(false);
    QCOMPARE(active.size(), 1);
}

// Opening can fail in the engine or already at the alias. Either way the caller gets a DbError and
// the query is as it was before, closed and without a row.
void TestComponents::failedOpenLeavesTheQueryClosed()
{
    TQuery query;
    query.setDatabaseName(alias);
    query.SQL().setLines({QStringLiteral("select * from no_such_table")});
    QSignalSpy active(&query, &TQuery::activeChanged);
    QSignalSpy flags(&query, &TQuery::flagsChanged);
    bool thrown = false;
    // Caught by hand, because the message and the alias inside the error are checked and not just
    // its type.
    try {
        query.Open();
    } catch (const DbError &error) {
        thrown = true;
        QVERIFY2(error.message().contains(QLatin1String("no_such_table")), qPrintable(error.message()));
        QCOMPARE(error.alias(), alias);
    }
    QVERIFY(thrown);
    QVERIFY(!query.Active());
    // A failed opening announces nothing, so the grid and the navigator do not react to a state
    // that was not reached.
    QCOMPARE(active.size(), 0);
    QCOMPARE(flags.size(), 0);
    QCOMPARE(query.RecNo(), qint64(-1));

    // An undefined alias fails the same way.
    TQuery unknown;
    unknown.setDatabaseName(QStringLiteral("no_such_alias"));
    unknown.SQL().setLines(numbersStatement(3));
    QVERIFY_THROWS_EXCEPTION(DbError, unknown.Open());
    QVERIFY(!unknown.Active());
}

void TestComponents::execSqlClosesFirstAndRunsTheStatement()
{
    // ExecSQL on the lines of an open query closes the query before it runs them.
    TQuery query;
    configure(query, 3);
    query.Open();
    QSignalSpy active(&query, &TQuery::activeChanged);
    // The lines are still the select. Running them this way opens no result, so the query ends up
    // closed.
    query.ExecSQL();
    QVERIFY(!query.Active());
    QCOMPARE(active.size(), 1);
    QCOMPARE(query.RecNo(), qint64(-1));

    query.SQL().setLines({QStringLiteral("CREATE TABLE exec_probe (a integer)")});
    query.ExecSQL();
    QVERIFY(!query.Active());
    // Looks from the test's side of the database, which shows that the statement took effect there
    // and not just inside the query.
    QVERIFY(m_db->tableExists(QStringLiteral("exec_probe")));

    query.SQL().setLines({QStringLiteral("DROP TABLE exec_probe")});
    query.ExecSQL();
    QVERIFY(!m_db->tableExists(QStringLiteral("exec_probe")));

    // The engine's refusal reaches the caller; the query stays closed.
    QVERIFY_THROWS_EXCEPTION(DbError, query.ExecSQL());
    // The lines still hold the DROP TABLE, and the table was gone already, so the second run
    // threw.
    QVERIFY(!query.Active());
    // Still the one announcement from the first ExecSQL(): new lines and statements on a closed
    // query add none.
    QCOMPARE(active.size(), 1);
}

// The controls listen to the data source and not to the query, so whatever the query announces has
// to come out of the source with the same arguments and in the same number.
void TestComponents::dataSourcePassesTheSignalsOn()
{
    TQuery query;
    configure(query, 3);
    TDataSource source;
    // Attached while the source has no dataset, so the first one set counts as a change.
    QSignalSpy changed(&source, &TDataSource::dataSetChanged);
    source.setDataSet(&query);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(source.DataSet(), &query);
    source.setDataSet(&query); // the same dataset again: no change
    QCOMPARE(changed.size(), 1);

    QSignalSpy active(&source, &TDataSource::activeChanged);
    QSignalSpy row(&source, &TDataSource::currentRowChanged);
    QSignalSpy flags(&source, &TDataSource::flagsChanged);
    QSignalSpy known(&source, &TDataSource::knownRowCountChanged);
    // Spies on the query itself give the numbers to compare with; the test so does not depend on
    // how many rows and flags the moves announce.
    QSignalSpy queryRow(&query, &TQuery::currentRowChanged);
    QSignalSpy queryFlags(&query, &TQuery::flagsChanged);

    query.Open();
    query.Next();
    query.Last();
    query.Next();
    query.Close();
    // One from Open() and one from Close().
    QCOMPARE(active.size(), 2);
    // Three rows are complete at opening, so the count is announced there and Last has nothing to
    // add.
    QCOMPARE(known.size(), 1);
    QCOMPARE(row.size(), queryRow.size());
    QCOMPARE(flags.size(), queryFlags.size());
    for (int i = 0; i < row.size(); ++i)
        QCOMPARE(row.at(i), queryRow.at(i));
    for (int i = 0; i < flags.size(); ++i)
        QCOMPARE(flags.at(i), queryFlags.at(i));

    // A dataset that goes away is a change, and nothing points at it afterwards.
    {
        TQuery shortLived;
        // This is the second change; the third comes when the query is destroyed at the closing
        // brace.
        source.setDataSet(&shortLived);
    }
    QCOMPARE(source.DataSet(), nullptr);
    QCOMPARE(changed.size(), 3);
}

// ------------------------------------------------------------ TDBNavigator

void TestComponents::navigatorFollowsTheDataSet_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("moves");
    QTest::addColumn<QString>("enabled"); // "FPNL", '.' for a disabled button

    QTest::newRow("closed") << 3 << QStringList{} << "....";
    QTest::newRow("opened then closed") << 3 << QStringList{"Open", "Next", "Close"} << "....";
    QTest::newRow("no rows") << 0 << QStringList{"Open"} << "....";
    QTest::newRow("no rows after every move") << 0 << QStringList{"Open", "Last", "Prior", "Next", "First"} << "....";
    // Opening sets bof alone, so Next and Last are on although there is no second row. The move
    // that finds the end swaps the flags and with them the pairs of buttons.
    QTest::newRow("one row opened") << 1 << QStringList{"Open"} << "..NL";
    QTest::newRow("one row after Next") << 1 << QStringList{"Open", "Next"} << "FP..";
    QTest::newRow("one row after Last") << 1 << QStringList{"Open", "Last"} << "FP..";
    QTest::newRow("two rows: Last then Prior") << 2 << QStringList{"Open", "Last", "Prior"} << "FPNL";
    QTest::newRow("three rows opened") << 3 << QStringList{"Open"} << "..NL";
    QTest::newRow("three rows, middle") << 3 << QStringList{"Open", "Next"} << "FPNL";
    // On the last row but with eof clear, Next stays on; it takes the step in the row below to
    // switch it off.
    QTest::newRow("three rows, stepped onto the last") << 3 << QStringList{"Open", "Next", "Next"} << "FPNL";
    QTest::newRow("three rows, stepped past the last") << 3 << QStringList{"Open", "Next", "Next", "Next"} << "FP..";
    QTest::newRow("three rows, Last") << 3 << QStringList{"Open", "Last"} << "FP..";
    QTest::newRow("three rows, Last then Prior") << 3 << QStringList{"Open", "Last", "Prior"} << "FPNL";
    QTest::newRow("three rows, First again") << 3 << QStringList{"Open", "Last", "First"} << "..NL";
    // The mirror case: on the first row with bof clear, First and Prior stay on.
    QTest::newRow("three rows, stepped back onto the first") << 3 << QStringList{"Open", "Next", "Prior"} << "FPNL";
    QTest::newRow("600 rows, Last") << 600 << QStringList{"Open", "Last"} << "FP..";
    QTest::newRow("600 rows, across the first page") << 600 << QStringList{"Open", "MoveBy 300"} << "FPNL";
}

// Compares the buttons after the last move alone; eachMoveSetsTheRowAndBothFlags() looks at them
// after each step.
void TestComponents::navigatorFollowsTheDataSet()
{
    QFETCH(int, rows);
    QFETCH(QStringList, moves);
    QFETCH(QString, enabled);

    TQuery query;
    configure(query, rows);
    TDataSource source;
    source.setDataSet(&query);
    TDBNavigator navigator;
    navigator.setDataSource(&source);
    // parseStep() wants an expected side, so one is added; its 0 is not compared with anything.
    for (const QString &move : moves)
        apply(query, parseStep(move + QStringLiteral(" -> 0")));
    QCOMPARE(navigatorState(navigator), enabled);

    // A navigator bound to an already-moved dataset shows the same.
    TDBNavigator late;
    // Bound after the moves, it has heard none of their signals and has to take the state from the
    // query when it gets its source.
    late.setDataSource(&source);
    QCOMPARE(navigatorState(late), enabled);
}

// Clicks the real buttons and looks at the dataset, the navigator and the grid together, as the
// three have to agree after a click.
void TestComponents::navigatorButtonsMoveTheDataSet()
{
    GridBench bench(3);
    // The focus check at the end needs an active window; without one no widget has the focus.
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    // A mouse click rather than a call to click(), so a disabled button ignores it as it does for
    // the user.
    auto press = [&](TDBNavigator::Button which) { QTest::mouseClick(bench.navigator->button(which), Qt::LeftButton); };

    press(TDBNavigator::nbFirst); // disabled at the beginning: nothing happens
    QCOMPARE(bench.query.RecNo(), qint64(0));
    QVERIFY(bench.query.Bof());

    press(TDBNavigator::nbNext);
    QCOMPARE(bench.query.RecNo(), qint64(1));
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("FPNL"));
    verifyGridFollowsDataSet(bench);

    press(TDBNavigator::nbLast);
    QCOMPARE(bench.query.RecNo(), qint64(2));
    QVERIFY(bench.query.Eof());
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("FP.."));
    verifyGridFollowsDataSet(bench);

    press(TDBNavigator::nbNext); // disabled at the end
    QCOMPARE(bench.query.RecNo(), qint64(2));

    press(TDBNavigator::nbPrior);
    QCOMPARE(bench.query.RecNo(), qint64(1));
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("FPNL"));

    press(TDBNavigator::nbFirst);
    QCOMPARE(bench.query.RecNo(), qint64(0));
    QVERIFY(bench.query.Bof());
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("..NL"));
    verifyGridFollowsDataSet(bench);

    // Pressing the buttons never took the focus from the edit.
    bench.edit->setFocus();
    // Next is on at row 0, so this click does move the dataset, and the edit has to keep the focus
    // all the same.
    press(TDBNavigator::nbNext);
    QCOMPARE(QApplication::focusWidget(), bench.edit);
}

// Qt presents a plain top-level widget as a filler; a form is a window named
// by its caption, and a form placed inside another widget stays what it was.
void TestComponents::formIsAWindowToScreenReaders()
{
    TForm form;
    form.setWindowTitle(QStringLiteral("db생성과 삭제예제"));
    form.resize(200, 100);
    form.show();
    // The interface is asked for after the window is up, as a screen reader meets it.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&form);
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::Window);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("db생성과 삭제예제"));

    // Owned and deleted by the outer form. Having a parent, it is a part of that window and not
    // one of its own.
    auto *inner = new TForm(&form);
    QAccessibleInterface *innerAccessible = QAccessible::queryAccessibleInterface(inner);
    QVERIFY(innerAccessible);
    QVERIFY(innerAccessible->role() != QAccessible::Window);
}

void TestComponents::formClosesOnceItsCommandHasEnded_data()
{
    QTest::addColumn<bool>("byWindowSystem"); // otherwise by Close() in a handler
    QTest::addColumn<bool>("nested");         // asked from a command run inside another
    QTest::newRow("Close() in a handler") << false << false;
    QTest::newRow("the window's close request") << true << false;
    QTest::newRow("inside a nested command") << true << true;
}

// Asks for the close from inside a running command and records the form's state at two moments.
// The form has to stay open through both and be gone when the outermost RunCommand() has returned.
void TestComponents::formClosesOnceItsCommandHasEnded()
{
    QFETCH(bool, byWindowSystem);
    QFETCH(bool, nested);
    TForm form;
    form.resize(200, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QStringList seen;
    // The first entry is made right after the request, still inside the command; the command adds
    // the second at its own end. `seen` so keeps the order of events.
    const auto askToClose = [&] {
        if (byWindowSystem)
            form.windowHandle()->close();
        else
            form.Close();
        seen << (form.isVisible() ? "open after the request" : "closed at once");
    };
    // In the nested case the inner command ends before the second entry is made, so an "open"
    // there proves that the end of the outer command counts.
    form.RunCommand([&] {
        if (nested)
            form.RunCommand(askToClose);
        else
            askToClose();
        seen << (form.isVisible() ? "open at the command's end" : "closed in the command");
    });
    // A form closed in the middle would leave the rest of its handler working on a window already
    // gone.
    QCOMPARE(seen, QStringList({"open after the request", "open at the command's end"}));
    QVERIFY(!form.isVisible());
    QVERIFY(!form.CommandRunning());

    // Without a command running, a close is carried out at once.
    form.show();
    // The form comes back after the delayed close, which shows that the request was used up and
    // does not close it again.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.Close();
    QVERIFY(!form.isVisible());
}

void TestComponents::navigatorButtonsAreHintedAndNeverTakeFocus()
{
    TDBNavigator navigator;
    // 224 pixels for four buttons are 56 for each, so the third one begins at 112.
    navigator.resize(224, 25);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    // In the order of the button enum, whose values index the list.
    const QStringList hints = {"First record", "Prior record", "Next record", "Last record"};
    for (int which = TDBNavigator::nbFirst; which <= TDBNavigator::nbLast; ++which) {
        QToolButton *button = navigator.button(TDBNavigator::Button(which));
        QCOMPARE(button->toolTip(), hints.at(which));
        // A screen reader names the button by its hint, having no arrow to show.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Button);
        QCOMPARE(accessible->text(QAccessible::Name), hints.at(which));
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->icon().isNull());
        QVERIFY(!button->isEnabled()); // nothing to move yet
        // The four share the width and fill the height.
        QCOMPARE(button->geometry(), QRect(56 * which, 0, 56, 25));
    }
    QCOMPARE(navigator.focusPolicy(), Qt::NoFocus);
}

// ---------------------------------------------------------------- TDBGrid

void TestComponents::gridShowsFieldsAndMarksTheCurrentRow()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    // Before the opening there are neither titles nor rows.
    QCOMPARE(bench.model()->columnCount(), 0);
    QCOMPARE(bench.model()->rowCount(), 0);

    bench.query.Open();
    QCOMPARE(bench.titles(), QStringList({"n", "label"}));
    // Only the rows on screen are laid out, whatever the result's size.
    QVERIFY(bench.model()->rowCount() >= bench.grid->fullyVisibleRows());
    // At most one row more than fits whole: the one cut off at the lower edge.
    QVERIFY(bench.model()->rowCount() <= bench.grid->fullyVisibleRows() + 1);
    QVERIFY(bench.grid->fullyVisibleRows() > 3);
    QCOMPARE(bench.model()->top(), qint64(0));
    for (int row = 0; row < bench.model()->rowCount(); ++row)
        QCOMPARE(bench.model()->index(row, 1).data().toString(), QStringLiteral("row %1").arg(row));
    verifyGridFollowsDataSet(bench);
    QCOMPARE(bench.grid->verticalScrollBar()->value(), 0);
    QVERIFY(bench.grid->verticalScrollBar()->maximum() > 0);

    // The grid's own scroll bar replaces the view's.
    QCOMPARE(bench.view()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The view holds just the rows on screen, so a scroll bar of its own could not tell how long
    // the result is.
    QVERIFY(bench.grid->verticalScrollBar()->isVisible());
    QVERIFY(bench.view()->testAttribute(Qt::WA_InputMethodEnabled));
    bench.query.MoveBy(3);
    // Asked again after a move and after reopening, since the attribute has to outlast a change of
    // the current cell.
    QVERIFY(bench.view()->testAttribute(Qt::WA_InputMethodEnabled));
    bench.query.Close();
    bench.query.Open();
    QVERIFY(bench.view()->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestComponents::gridRefusesEditing_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("column");

    // The word before the colon tells the test which kind of input to make, the rest is what it
    // sends; a double click needs no more than its name. The column is the one whose cell is
    // current when the input comes.
    QTest::newRow("typing letters in the label column") << "type:row 9" << 1;
    QTest::newRow("typing digits in the number column") << "type:17" << 0;
    QTest::newRow("typing a blank") << "type: " << 1;
    QTest::newRow("Delete") << "key:Delete" << 1;
    QTest::newRow("Ctrl+Delete") << "key:CtrlDelete" << 1;
    QTest::newRow("Insert") << "key:Insert" << 0;
    QTest::newRow("F2") << "key:F2" << 1;
    QTest::newRow("Return") << "key:Return" << 1;
    QTest::newRow("Backspace") << "key:Backspace" << 1;
    QTest::newRow("double click") << "doubleclick" << 1;
    QTest::newRow("composed input") << "compose:r" << 1;
    QTest::newRow("composed Korean input") << "compose:한" << 1;
    // The test fills the clipboard beforehand, so a paste would have something to put into the
    // cell.
    QTest::newRow("Ctrl+V pastes nothing") << "keys:Ctrl+V" << 1;
    QTest::newRow("Shift+Insert pastes nothing") << "keys:Shift+Ins" << 0;
    QTest::newRow("Ctrl+X cuts nothing") << "keys:Ctrl+X" << 1;
    QTest::newRow("Shift+Delete cuts nothing") << "keys:Shift+Del" << 1;
}

// Gives the view one kind of input that would change a cell in an editable grid, then checks the
// widgets, the query, the cells on show and the table itself for any trace of it.
void TestComponents::gridRefusesEditing()
{
    QFETCH(QString, action);
    QFETCH(int, column);

    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.query.MoveBy(5);
    // Row 5 of the model is row 5 of the result here, as the grid still starts at the top. The
    // move before this line set the row; this sets the column.
    bench.view()->setCurrentIndex(bench.model()->index(5, column));
    bench.grid->setFocus();
    // The grid hands the focus on to its view. The check after the input relies on that, since an
    // editor would be seen by taking the focus away.
    QCOMPARE(QApplication::focusWidget(), bench.view());
    verifyGridFollowsDataSet(bench);
    const QStringList shownBefore = bench.shownValues();
    const QModelIndex currentBefore = bench.view()->currentIndex();
    QCOMPARE(currentBefore.column(), column);

    QTableView *view = bench.view();
    QGuiApplication::clipboard()->setText(QStringLiteral("row 9"));
    if (action.startsWith(QLatin1String("type:"))) {
        QTest::keyClicks(view, action.mid(5));
    } else if (action == QLatin1String("key:Delete")) {
        QTest::keyClick(view, Qt::Key_Delete);
    } else if (action == QLatin1String("key:CtrlDelete")) {
        QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    } else if (action == QLatin1String("key:Insert")) {
        QTest::keyClick(view, Qt::Key_Insert);
    } else if (action == QLatin1String("key:F2")) {
        QTest::keyClick(view, Qt::Key_F2);
    } else if (action == QLatin1String("key:Return")) {
        QTest::keyClick(view, Qt::Key_Return);
    } else if (action == QLatin1String("key:Backspace")) {
        QTest::keyClick(view, Qt::Key_Backspace);
    } else if (action == QLatin1String("doubleclick")) {
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, bench.cellRect(5, column).center());
    } else if (action.startsWith(QLatin1String("keys:"))) {
        const QKeyCombination key = QKeySequence::fromString(action.mid(5))[0];
        QTest::keyClick(view, key.key(), key.keyboardModifiers());
    } else if (action.startsWith(QLatin1String("compose:"))) {
        // Done as an input method does it: first the text being composed, then its commit. Both go
        // straight to the view.
        QInputMethodEvent preedit(action.mid(8), {});
        QCoreApplication::sendEvent(view, &preedit);
        QInputMethodEvent commit;
        commit.setCommitString(action.mid(8));
        QCoreApplication::sendEvent(view, &commit);
    } else {
        QFAIL("unknown action");
    }
    // Lets events that were put off arrive, so an editor opened by one of them would be there for
    // the checks.
    QCoreApplication::processEvents();

    // No editor opened, nothing moved, nothing changed on screen or in the database.
    QVERIFY(view->findChildren<QLineEdit *>().isEmpty());
    QCOMPARE(QApplication::focusWidget(), view); // an editor would have taken the focus
    QVERIFY(!view->isPersistentEditorOpen(currentBefore));
    QCOMPARE(bench.query.RecNo(), qint64(5));
    QCOMPARE(view->currentIndex(), currentBefore);
    QCOMPARE(bench.shownValues(), shownBefore);
    QVERIFY(bench.query.Active());
    QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM numbers600")), qint64(600));
    // Counts the rows whose label still fits their n, so a changed label is found and not just a
    // missing row.
    QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM numbers600 WHERE label = 'row ' || n")), qint64(600));
}

// The ways in are closed one by one: the cell's flag, setData(), the view's edit triggers, and
// inserting and removing rows. One left open would let some input through although the others
// refuse.
void TestComponents::gridModelIsReadOnly()
{
    GridBench bench(3);
    bench.query.Open();
    const QModelIndex cell = bench.model()->index(1, 1);
    QVERIFY(cell.isValid());
    QVERIFY(!(bench.model()->flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!bench.model()->setData(cell, QStringLiteral("changed")));
    QCOMPARE(cell.data().toString(), QStringLiteral("row 1"));
    QCOMPARE(bench.view()->editTriggers(), QAbstractItemView::NoEditTriggers);
    QVERIFY(!bench.model()->insertRows(0, 1));
    QVERIFY(!bench.model()->removeRows(0, 1));
    QCOMPARE(bench.query.KnownRowCount(), qint64(3));
}

// A click has to move the dataset, and the grid then follows the dataset; the navigator shows that
// the flags were cleared on the way.
void TestComponents::clickingARowMakesItCurrent()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();

    // The grid starts at the top, so shown row 3 is also row 3 of the result.
    QTest::mouseClick(bench.view()->viewport(), Qt::LeftButton, {}, bench.cellRect(3, 1).center());
    QCOMPARE(bench.query.RecNo(), qint64(3));
    QVERIFY(!bench.query.Bof());
    QVERIFY(!bench.query.Eof());
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("FPNL"));
    verifyGridFollowsDataSet(bench);

    // Down moves the dataset on by one, and the grid follows.
    QTest::keyClick(bench.view(), Qt::Key_Down);
    // Counted on from the clicked row, which shows that the click moved the dataset and not just
    // the highlight.
    QCOMPARE(bench.query.RecNo(), qint64(4));
    verifyGridFollowsDataSet(bench);

    // Clicking the first row leaves the beginning flag clear, as any step onto it does.
    QTest::mouseClick(bench.view()->viewport(), Qt::LeftButton, {}, bench.cellRect(0, 0).center());
    QCOMPARE(bench.query.RecNo(), qint64(0));
    QVERIFY(!bench.query.Bof());
    verifyGridFollowsDataSet(bench);

    // Clicking the current row again moves nothing.
    QSignalSpy row(&bench.query, &TQuery::currentRowChanged);
    // Another column of the same row: the current cell changes, but the dataset's row does not, so
    // it has nothing to announce.
    QTest::mouseClick(bench.view()->viewport(), Qt::LeftButton, {}, bench.cellRect(0, 1).center());
    QCOMPARE(row.size(), 0);
}

void TestComponents::gridKeysMoveTheDataSet_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("rowsMoved");  // plus pagesMoved full pages
    QTest::addColumn<int>("pagesMoved");
    QTest::addColumn<qint64>("expected"); // when not -1: the row, whatever the page size
    QTest::addColumn<bool>("bof");
    QTest::addColumn<bool>("eof");

    const int none = int(Qt::NoModifier);
    const int control = int(Qt::ControlModifier);
    // The row to reach is either written out in `expected` or, when that is -1, start + rowsMoved
    // + pagesMoved times the rows that fit on screen, a number known once the grid is laid out.
    // With 8 rows on screen, PageDown from row 5 would lead to 13.
    QTest::newRow("Down") << qint64(5) << int(Qt::Key_Down) << none << qint64(1) << 0 << qint64(-1) << false << false;
    QTest::newRow("Up") << qint64(5) << int(Qt::Key_Up) << none << qint64(-1) << 0 << qint64(-1) << false << false;
    QTest::newRow("Up on the first row") << qint64(0) << int(Qt::Key_Up) << none << qint64(0) << 0 << qint64(0)
                                         << true << false;
    // The move to the start row arrives exactly and leaves eof clear, so the flag expected here is
    // the work of the key.
    QTest::newRow("Down on the last row") << qint64(599) << int(Qt::Key_Down) << none << qint64(0) << 0
                                          << qint64(599) << false << true;
    QTest::newRow("Down across the first page") << qint64(255) << int(Qt::Key_Down) << none << qint64(1) << 0
                                                << qint64(-1) << false << false;
    QTest::newRow("PageDown") << qint64(5) << int(Qt::Key_PageDown) << none << qint64(0) << 1 << qint64(-1) << false
                              << false;
    QTest::newRow("PageUp") << qint64(50) << int(Qt::Key_PageUp) << none << qint64(0) << -1 << qint64(-1) << false
                            << false;
    // Less than a page lies above row 2, so the move stops at row 0 and sets bof, as MoveBy() past
    // the end does.
    QTest::newRow("PageUp near the top") << qint64(2) << int(Qt::Key_PageUp) << none << qint64(0) << 0 << qint64(0)
                                         << true << false;
    QTest::newRow("PageDown near the end") << qint64(597) << int(Qt::Key_PageDown) << none << qint64(0) << 0
                                           << qint64(599) << false << true;
    QTest::newRow("Ctrl+End") << qint64(5) << int(Qt::Key_End) << control << qint64(0) << 0 << qint64(599) << false
                              << true;
    QTest::newRow("Ctrl+Home") << qint64(300) << int(Qt::Key_Home) << control << qint64(0) << 0 << qint64(0) << true
                               << false;
    // Without Ctrl, Home and End keep to the row, and the flags stay clear as after the move to
    // row 5.
    QTest::newRow("Home alone stays on the row") << qint64(5) << int(Qt::Key_Home) << none << qint64(0) << 0
                                                 << qint64(5) << false << false;
    QTest::newRow("End alone stays on the row") << qint64(5) << int(Qt::Key_End) << none << qint64(0) << 0
                                                << qint64(5) << false << false;
    QTest::newRow("Right stays on the row") << qint64(5) << int(Qt::Key_Right) << none << qint64(0) << 0
                                            << qint64(5) << false << false;
}

// Presses one key from a given row and compares the row and both flags. The keys have to act
// through the dataset, so the flags come out as for its own moves.
void TestComponents::gridKeysMoveTheDataSet()
{
    QFETCH(qint64, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qint64, rowsMoved);
    QFETCH(int, pagesMoved);
    QFETCH(qint64, expected);
    QFETCH(bool, bof);
    QFETCH(bool, eof);

    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    bench.query.MoveBy(start);
    QCOMPARE(bench.query.RecNo(), start);
    verifyGridFollowsDataSet(bench);
    // A failure in the helper returns from the helper alone; without this the key would go to a
    // grid that is wrong already.
    if (QTest::currentTestFailed())
        return;

    QTest::keyClick(bench.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    const qint64 target = expected >= 0 ? expected : start + rowsMoved + pagesMoved * bench.grid->fullyVisibleRows();
    QCOMPARE(bench.query.RecNo(), target);
    QCOMPARE(bench.query.Bof(), bof);
    QCOMPARE(bench.query.Eof(), eof);
    verifyGridFollowsDataSet(bench);
}

void TestComponents::gridTabWalksTheCells_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("startColumn"); // as shown, left to right
    QTest::addColumn<bool>("columnsSwapped");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qint64>("row");
    QTest::addColumn<int>("column"); // -1: the focus left the grid

    const int none = int(Qt::NoModifier);
    const int shift = int(Qt::ShiftModifier);
    const int control = int(Qt::ControlModifier);
    const int tab = int(Qt::Key_Tab);
    const int backtab = int(Qt::Key_Backtab);
    // Tab goes to the right and from the last column on to the first of the next row, (5,1) to
    // (6,0). Shift+Tab goes the same way back, (5,0) to (4,1).
    QTest::newRow("Tab to the next cell") << qint64(5) << 0 << false << tab << none << qint64(5) << 1;
    QTest::newRow("Tab from a row's last cell") << qint64(5) << 1 << false << tab << none << qint64(6) << 0;
    QTest::newRow("Shift+Tab to the previous cell") << qint64(5) << 1 << false << tab << shift << qint64(5) << 0;
    QTest::newRow("Backtab, as X sends Shift+Tab") << qint64(5) << 1 << false << backtab << shift << qint64(5) << 0;
    QTest::newRow("Shift+Tab from a row's first cell") << qint64(5) << 0 << false << backtab << shift << qint64(4)
                                                       << 1;
    QTest::newRow("Tab across the first page") << qint64(255) << 1 << false << tab << none << qint64(256) << 0;
    QTest::newRow("Tab in the last row's first cell") << qint64(599) << 0 << false << tab << none << qint64(599) << 1;
    // No row follows, so there is no next cell; the dataset stays on 599 and the focus moves on.
    QTest::newRow("Tab in the last cell of the last row") << qint64(599) << 1 << false << tab << none << qint64(599)
                                                          << -1;
    QTest::newRow("Shift+Tab in the first cell of the first row") << qint64(0) << 0 << false << backtab << shift
                                                                  << qint64(0) << -1;
    // Tab alone is taken up by the walk through the cells, so Ctrl gives a way out of the grid
    // from a cell in the middle.
    QTest::newRow("Ctrl+Tab") << qint64(5) << 0 << false << tab << control << qint64(5) << -1;
    QTest::newRow("Ctrl+Shift+Tab") << qint64(5) << 1 << false << backtab << (control | shift) << qint64(5) << -1;
    // Start and target columns are counted as shown. With the titles swapped, shown column 0 is
    // the label, and Tab goes on to n beside it.
    QTest::newRow("Tab follows the columns as shown") << qint64(5) << 0 << true << tab << none << qint64(5) << 1;
    QTest::newRow("Tab past the last column as shown") << qint64(5) << 1 << true << tab << none << qint64(6) << 0;
}

// Tab never moves the current row anywhere but to the neighbouring cell's
// row, and at the ends of the result (or with Ctrl) the focus leaves the grid.
void TestComponents::gridTabWalksTheCells()
{
    QFETCH(qint64, start);
    QFETCH(int, startColumn);
    QFETCH(bool, columnsSwapped);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(qint64, row);
    QFETCH(int, column);

    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QHeaderView *titles = bench.view()->horizontalHeader();
    // Swapped before the current cell is set, because logicalIndex() below has to work with the
    // new order.
    if (columnsSwapped)
        titles->moveSection(0, 1);
    bench.query.MoveBy(start);
    bench.view()->setFocus();
    // The move may have scrolled the grid, so the shown row is taken from the view and not from
    // `start`.
    const QModelIndex current = bench.view()->currentIndex();
    bench.view()->setCurrentIndex(bench.model()->index(current.row(), titles->logicalIndex(startColumn)));
    // A new current cell in the same row must not move the dataset.
    QCOMPARE(bench.query.RecNo(), start);

    QTest::keyClick(bench.view(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(bench.query.RecNo(), row);
    verifyGridFollowsDataSet(bench);
    QWidget *focus = QApplication::focusWidget();
    if (column < 0) {
        QVERIFY(focus);
        QVERIFY2(focus != bench.grid && !bench.grid->isAncestorOf(focus),
                 focus->metaObject()->className());
        QCOMPARE(focus, bench.edit); // the window's only other tab stop
    } else {
        QCOMPARE(focus, bench.view());
        // Back from the model's column to the shown one, in which the data is written.
        QCOMPARE(titles->visualIndex(bench.view()->currentIndex().column()), column);
    }
}

void TestComponents::gridTabLeavesAnEmptyResult()
{
    GridBench bench(0);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    // Without rows there is no cell to walk to, so Tab in either direction has to hand the focus
    // on at once instead of holding it in the grid.
    bench.query.Open();
    bench.view()->setFocus();
    QTest::keyClick(bench.view(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), bench.edit);
    bench.view()->setFocus();
    QTest::keyClick(bench.view(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), bench.edit);
}

// Moves the dataset alone and watches the grid come along: step by step past the lower edge, to
// the end, far back up and to the start.
void TestComponents::dataSetMovesScrollTheGrid()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    const int page = bench.grid->fullyVisibleRows();

    // Three screens of single steps, so the row passes the lower edge and then pulls the grid
    // along many times over.
    for (int step = 1; step <= page * 3; ++step) {
        bench.query.Next();
        QCOMPARE(bench.query.RecNo(), qint64(step));
        verifyGridFollowsDataSet(bench);
        if (QTest::currentTestFailed())
            return;
    }
    // Stepping down keeps the current row at the bottom of the grid.
    QCOMPARE(bench.model()->top(), qint64(page * 3 - page + 1));
    // The scroll bar counts in result rows. With 8 full rows on screen, 24 steps lead to row 24
    // and the top to 24 - 8 + 1 = 17, so rows 17 to 24 are on show.
    QCOMPARE(bench.grid->verticalScrollBar()->value(), int(bench.model()->top()));

    bench.query.Last();
    verifyGridFollowsDataSet(bench);
    // The last screen is a full one: 600 rows less those that fit.
    QCOMPARE(bench.model()->top(), qint64(600 - page));
    QCOMPARE(bench.grid->verticalScrollBar()->value(), bench.grid->verticalScrollBar()->maximum());

    // 599 - 300 = 299, above the rows on show, so this time the row comes in at the upper edge.
    bench.query.MoveBy(-300);
    verifyGridFollowsDataSet(bench);
    QCOMPARE(bench.model()->top(), qint64(299)); // stepping up keeps it at the top

    bench.query.First();
    verifyGridFollowsDataSet(bench);
    QCOMPARE(bench.model()->top(), qint64(0));
    QCOMPARE(bench.grid->verticalScrollBar()->value(), 0);
}

// The scroll bar moves the view without the dataset. It can reach no further than the rows known,
// so the end is found by reading on as the bar arrives there.
void TestComponents::scrollingToTheEndShowsTheLastRows()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    QScrollBar *bar = bench.grid->verticalScrollBar();
    const int page = bench.grid->fullyVisibleRows();
    // The scroll bar spans the rows known so far: those read at opening.
    QCOMPARE(bar->maximum(), TQuery::OpenRows - page);

    // Dragging to the end reads on; the scroll bar grows until the end is reached.
    for (int attempt = 0; attempt < 10; ++attempt) {
        // Reaching the end of the bar can bring more rows and push the end away, so one action may
        // not be enough. The loop gives up after ten, and the checks behind it then fail.
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        // Both are asked for: with the count complete but the bar short of its new maximum,
        // another action is needed.
        if (bench.query.RowCountComplete() && bar->value() == bar->maximum())
            break;
    }
    QVERIFY(bench.query.RowCountComplete());
    QCOMPARE(bar->maximum(), 600 - page);
    QCOMPARE(bar->value(), bar->maximum());
    QCOMPARE(bench.model()->top(), qint64(600 - page));
    QVERIFY(bench.model()->rowCount() >= page);
    // Shown row r has to hold result row top + r, which its values tell.
    const qint64 top = bench.model()->top();
    for (int row = 0; row < bench.model()->rowCount(); ++row) {
        QCOMPARE(bench.model()->index(row, 0).data().toLongLong(), top + row);
        QCOMPARE(bench.model()->index(row, 1).data().toString(), QStringLiteral("row %1").arg(top + row));
    }
    // The last row is on screen whole.
    const QRect last = bench.view()->visualRect(bench.model()->index(599 - int(top), 1));
    QVERIFY(bench.view()->viewport()->rect().contains(last));

    // Scrolling showed other rows; the current row is still the first.
    QCOMPARE(bench.query.RecNo(), qint64(0));
    QVERIFY(bench.query.Bof());

    // Back at the start, the first rows and the current row show again.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    QCOMPARE(bench.model()->top(), qint64(0));
    verifyGridFollowsDataSet(bench);
}

// Scrolling lets the current row leave the screen. A key then has to act on that row and not on
// the rows the user is looking at.
void TestComponents::aKeyAfterScrollingAwayBringsTheCurrentRowBack()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    // Two pages down from the top leave row 0 above the rows on show.
    bench.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    bench.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    QVERIFY(bench.model()->top() > 0);
    QCOMPARE(bench.query.RecNo(), qint64(0));
    // The current row is off screen: no shown row carries the indicator or
    // the highlight.
    for (int row = 0; row < bench.model()->rowCount(); ++row)
        QVERIFY(bench.model()->headerData(row, Qt::Vertical, Qt::DecorationRole).isNull());
    QVERIFY(bench.view()->selectionModel()->selectedIndexes().isEmpty());

    // Counts from the dataset's row 0, so the target is row 1, and the grid has to scroll back to
    // show it.
    QTest::keyClick(bench.view(), Qt::Key_Down);
    QCOMPARE(bench.query.RecNo(), qint64(1));
    verifyGridFollowsDataSet(bench);
}

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    // Starts to count at once; paints before it was made are not in the number. Qt takes the
    // filter off when the counter is destroyed.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event through, so the widget still paints.
        return false;
    }
};

// Counts every event the event loop delivers in this thread, whoever gets it.
class DeliveryCounter : public QObject
{
public:
    // A filter on the application object sees the events of all objects in its thread, so a single
    // counter is enough.
    DeliveryCounter() { QCoreApplication::instance()->installEventFilter(this); }
    int delivered = 0;

    bool eventFilter(QObject *, QEvent *) override
    {
        ++delivered;
        return false;
    }
};

// Lets the event loop deliver what it holds, and what that asks for in turn
// (the window's update request and the paints it sends, a layout a zero timer
// put off, the update that asks for), until a pass delivers nothing: then no
// paint is pending. Waits for no time; false if the loop never runs dry.
bool deliverUntilNothingIsPending()
{
    DeliveryCounter counter;
    // The bound is for a widget that asks for a new update with each paint: the loop would not end
    // by itself, and the caller gets false instead.
    for (int pass = 0; pass < 1000; ++pass) {
        // Set back for each pass, as the answer depends on the last pass alone.
        counter.delivered = 0;
        QCoreApplication::processEvents();
        if (counter.delivered == 0)
            return true;
    }
    return false;
}

// The timers armed on `roots` and on everything they hold, one
// "class(address) #id: interval" each. The event dispatcher holds the timers
// of QTimer::singleShot.
QStringList armedTimers(const QList<QObject *> &roots)
{
    QStringList armed;
    for (QObject *root : roots) {
        QList<QObject *> objects = root->findChildren<QObject *>();
        // findChildren() leaves out the object it is called on, so the root is added by hand.
        objects.prepend(root);
        for (QObject *each : objects) {
            for (const QAbstractEventDispatcher::TimerInfo &timer :
                 QAbstractEventDispatcher::instance()->registeredTimers(each)) {
                QString timerText;
                // The text holds the class, the address and the timer's number, so two lists taken
                // at different moments can be compared entry by entry.
                QDebug(&timerText).nospace() << each << " #" << timer.timerId << ": " << timer.interval << " ms";
                armed << timerText;
            }
        }
    }
    return armed;
}

void TestComponents::eachMovePaintsTheCellsOnce_data()
{
    // `before` names a move that is made first and not counted, or is empty for none. Both columns
    // use the names under which the test keeps its moves.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("move");
    QTest::newRow("Next") << QString() << QStringLiteral("next");
    QTest::newRow("Prior") << QString() << QStringLiteral("prior");
    QTest::newRow("Last") << QString() << QStringLiteral("last");
    QTest::newRow("First") << QString() << QStringLiteral("first");
    QTest::newRow("scroll bar to the middle") << QString() << QStringLiteral("middle");
    QTest::newRow("scroll bar page step") << QString() << QStringLiteral("page");
    // With the current row already scrolled off, nothing else lays the view out.
    QTest::newRow("scroll bar to the middle, current row off screen") << QStringLiteral("page") << QStringLiteral("middle");
    QTest::newRow("scroll bar page step, current row off screen") << QStringLiteral("middle") << QStringLiteral("page");
    QTest::newRow("Next, current row off screen") << QStringLiteral("middle") << QStringLiteral("next");
}

// A scroll or a step repaints every cell on screen: once, not a second time
// for a relayout after it. The indicator's column is painted again too.
void TestComponents::eachMovePaintsTheCellsOnce()
{
    QFETCH(QString, before);
    QFETCH(QString, move);
    GridBench bench(5000);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    // Away from both ends, so all four buttons are on and each of the moves has somewhere to go.
    bench.query.MoveBy(100);
    QScrollBar *bar = bench.grid->verticalScrollBar();
    // The buttons and the bar are worked through their own functions, not by mouse: a click would
    // add paints of its own, such as a button shown pressed.
    const std::map<QString, std::function<void()>> moves = {
        {QStringLiteral("next"), [&] { bench.navigator->button(TDBNavigator::nbNext)->click(); }},
        {QStringLiteral("prior"), [&] { bench.navigator->button(TDBNavigator::nbPrior)->click(); }},
        {QStringLiteral("last"), [&] { bench.navigator->button(TDBNavigator::nbLast)->click(); }},
        {QStringLiteral("first"), [&] { bench.navigator->button(TDBNavigator::nbFirst)->click(); }},
        {QStringLiteral("middle"), [&] { bar->setValue(bar->maximum() / 2); }},
        {QStringLiteral("page"), [&] { bar->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
    };
    if (!before.isEmpty())
        moves.at(before)();
    QVERIFY(deliverUntilNothingIsPending()); // what the bench itself asked for is done
    // Installed after the queue has run dry, so the paints from showing, opening and the moves
    // before are not counted.
    PaintCounter cells(bench.view()->viewport());
    PaintCounter indicator(bench.view()->verticalHeader()->viewport());
    const qint64 topBefore = bench.model()->top();
    const qint64 currentBefore = bench.query.RecNo();
    // The places where a later repaint could be waiting: the grid, the source and the query with
    // all they hold, and the dispatcher for the single-shot timers.
    const QList<QObject *> watched = {bench.grid, &bench.source, &bench.query, QAbstractEventDispatcher::instance()};
    // Taken before the move, so that timers running anyway are not put down to it.
    const QStringList armedBefore = armedTimers(watched);

    moves.at(move)();
    QVERIFY(deliverUntilNothingIsPending()); // the paint the move asks for, and anything the view does after it
    // Nor is anything put off to paint the cells again later.
    QStringList armedByTheMove = armedTimers(watched);
    // Takes off one entry for each timer that was there before. What is left was armed by the move
    // and fails the test, even if its interval has not run out yet.
    for (const QString &timer : armedBefore)
        armedByTheMove.removeOne(timer);
    QVERIFY2(armedByTheMove.isEmpty(), qPrintable(armedByTheMove.join(QStringLiteral(", "))));

    // Makes sure that the move did something; one paint would prove nothing about a move without
    // effect.
    QVERIFY(bench.model()->top() != topBefore || bench.query.RecNo() != currentBefore);
    QCOMPARE(cells.paints, 1);
    QVERIFY(indicator.paints >= 1);
}

// Closing from a row in the middle has to clear the grid, its scroll bar and the buttons. The
// query then opens with another statement, which shows that nothing of the old fields was kept.
void TestComponents::closingTheQueryEmptiesGridAndNavigator()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    bench.query.MoveBy(40);
    QVERIFY(bench.model()->rowCount() > 0);
    bench.query.Close();
    QCOMPARE(bench.model()->rowCount(), 0);
    QCOMPARE(bench.model()->columnCount(), 0);
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("...."));
    // With the known rows gone there is no way left to scroll.
    QCOMPARE(bench.grid->verticalScrollBar()->maximum(), 0);

    // Keys on a closed grid do nothing.
    QTest::keyClick(bench.view(), Qt::Key_Down);
    QTest::keyClick(bench.view(), Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!bench.query.Active());

    // Another statement opened on the same query shows its own fields.
    bench.query.SQL().setLines({QStringLiteral("select label from numbers3 order by n desc")});
    bench.query.Open();
    QCOMPARE(bench.titles(), QStringList({"label"}));
    // Three rows fit on the screen, so the model holds the whole result. The descending order puts
    // the label of n = 2 first.
    QCOMPARE(bench.model()->rowCount(), 3);
    QCOMPARE(bench.model()->index(0, 0).data().toString(), QStringLiteral("row 2"));
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("..NL"));
}

// The result keeps one state while the user reads; after a pause it lets
// that state go, and the user's next move shows the table as it is then:
// changed values, new rows and new columns, in the grid too.
void TestComponents::gridShowsTheTableAsItIsAfterAPause()
{
    m_db->exec(QStringLiteral("CREATE TABLE paused (n integer, label text);"
                              "INSERT INTO paused VALUES (1, 'one'), (2, 'two'), (3, 'three')"));
    // Runs however the function is left, a failed check included, since other tests share the
    // database. Declared before the bench, it runs after the query is gone.
    const auto dropTable = qScopeGuard([this] { m_db->exec(QStringLiteral("DROP TABLE paused")); });
    // The bench is wanted for its window and controls; its statement is replaced before anything
    // is opened.
    GridBench bench(0);
    bench.query.SQL().setLines({QStringLiteral("select * from paused")});
    bench.query.Open();
    QCOMPARE(bench.shownValues(), QStringList({"1|one", "2|two", "3|three"}));

    // Changes the table behind the open query in three ways: a value, a column and a row.
    m_db->exec(QStringLiteral("UPDATE paused SET label = 'uno' WHERE n = 1;"
                              "ALTER TABLE paused ADD COLUMN extra text;"
                              "INSERT INTO paused VALUES (4, 'four', 'x')"));
    bench.query.Next(); // while the user reads, the state of the opening holds
    QCOMPARE(bench.shownValues(), QStringList({"1|one", "2|two", "3|three"}));

    // The user comes back now and then and presses First.
    auto titlesAfterFirst = [&] {
        // On row 0 this is no move to another row, but it is a sign of the user. Once the result
        // has let its old state go, it has to bring the table as it is now.
        bench.query.First();
        return bench.titles();
    };
    // The lambda runs again at each try, so First is pressed over and over until the new column
    // shows or ten seconds are over.
    QTRY_COMPARE_WITH_TIMEOUT(titlesAfterFirst(), QStringList({"n", "label", "extra"}), 10000);
    // The rows from before have no value in the new column, so their last part is empty.
    QCOMPARE(bench.shownValues(), QStringList({"1|uno|", "2|two|", "3|three|", "4|four|x"}));
    bench.query.Last();
    // There are four rows now, so the last one is row 3.
    QCOMPARE(bench.query.RecNo(), qint64(3));
    QCOMPARE(navigatorState(*bench.navigator), QStringLiteral("FP.."));
}

// ------------------------------------------------- TDBGrid: select and copy

void TestComponents::gridSelectsAndCopies_data()
{
    QTest::addColumn<qint64>("start");
    QTest::addColumn<int>("startColumn"); // as shown
    QTest::addColumn<QString>("actions"); // see drive()
    QTest::addColumn<qint64>("current");
    QTest::addColumn<qint64>("first");
    QTest::addColumn<qint64>("last");
    QTest::addColumn<QStringList>("fields"); // selected, as shown

    // The fields in the order on screen; `swapped` is for the rows that move a title.
    const QStringList n{"n"}, label{"label"}, both{"n", "label"}, swapped{"label", "n"};
    // The four values after the actions are the current row, the first and last row selected and
    // the fields. Three times Shift+Down from row 2 makes row 5 current and selects rows 2 to 5 of
    // n.
    QTest::newRow("Shift+Down extends down") << qint64(2) << 0 << "Shift+Down Shift+Down Shift+Down" << qint64(5)
                                             << qint64(2) << qint64(5) << n;
    QTest::newRow("Shift+Up extends up") << qint64(4) << 1 << "Shift+Up Shift+Up" << qint64(2) << qint64(2)
                                         << qint64(4) << label;
    QTest::newRow("Shift+Right extends right") << qint64(3) << 0 << "Shift+Right" << qint64(3) << qint64(3)
                                               << qint64(3) << both;
    // The selection remembers where it began: from the label to n, then down, it spans both
    // columns and rows 3 and 4.
    QTest::newRow("Shift+Left, then Shift+Down") << qint64(3) << 1 << "Shift+Left Shift+Down" << qint64(4)
                                                 << qint64(3) << qint64(4) << both;
    QTest::newRow("Shift+Home extends to the first column") << qint64(3) << 1 << "Shift+Home" << qint64(3)
                                                            << qint64(3) << qint64(3) << both;
    QTest::newRow("Ctrl+Shift+Home extends to the first row") << qint64(5) << 0 << "Ctrl+Shift+Home" << qint64(0)
                                                              << qint64(0) << qint64(5) << n;
    QTest::newRow("Ctrl+Shift+End extends to the last row") << qint64(2) << 1 << "Ctrl+Shift+End" << qint64(599)
                                                            << qint64(2) << qint64(599) << label;
    // A page down and a page up lead back to the cell where the selection began, so one cell is
    // left.
    QTest::newRow("Shift+PageDown, then Shift+PageUp back") << qint64(3) << 0 << "Shift+PgDown Shift+PgUp"
                                                            << qint64(3) << qint64(3) << qint64(3) << n;
    // Two extending steps reach row 4; the plain Down goes on to row 5 and leaves that cell alone
    // selected.
    QTest::newRow("Down alone starts again at the current cell") << qint64(2) << 0 << "Shift+Down Shift+Down Down"
                                                                 << qint64(5) << qint64(5) << qint64(5) << n;
    QTest::newRow("Right alone starts again at the current cell") << qint64(2) << 0 << "Shift+Down Right"
                                                                  << qint64(3) << qint64(3) << qint64(3) << label;
    // The extending step leads to row 3, Tab to the label beside it, and the selection from before
    // is dropped as by an arrow key.
    QTest::newRow("Tab starts again at the current cell") << qint64(2) << 0 << "Shift+Down Tab" << qint64(3)
                                                          << qint64(3) << qint64(3) << label;
    QTest::newRow("Shift+click extends down") << qint64(2) << 0 << "shiftclick:6,1" << qint64(6) << qint64(2)
                                              << qint64(6) << both;
    // The anchor stays on row 6 and the click makes row 1 current, so here the first row selected
    // is the current one and the last the anchor.
    QTest::newRow("Shift+click extends up") << qint64(6) << 1 << "shiftclick:1,0" << qint64(1) << qint64(1)
                                            << qint64(6) << both;
    QTest::newRow("a click starts again") << qint64(2) << 0 << "shiftclick:6,1 click:4,0" << qint64(4) << qint64(4)
                                          << qint64(4) << n;
    QTest::newRow("a drag selects a range") << qint64(0) << 0 << "drag:1,0>4,1" << qint64(4) << qint64(1)
                                            << qint64(4) << both;
    QTest::newRow("a drag upwards") << qint64(0) << 0 << "drag:5,1>2,1" << qint64(2) << qint64(2) << qint64(5)
                                    << label;
    QTest::newRow("the indicator selects the row") << qint64(0) << 0 << "indicator:3" << qint64(3) << qint64(3)
                                                   << qint64(3) << both;
    QTest::newRow("Shift and the indicator extend to rows") << qint64(0) << 1 << "indicator:3 shiftindicator:6"
                                                            << qint64(6) << qint64(3) << qint64(6) << both;
    // The anchor is a single cell in row 2, but an action on the indicator takes whole rows, so
    // both fields are selected.
    QTest::newRow("Shift and the indicator from a cell") << qint64(2) << 1 << "shiftindicator:5" << qint64(5)
                                                         << qint64(2) << qint64(5) << both;
    QTest::newRow("a drag over the indicator selects rows") << qint64(0) << 0 << "indicatordrag:2>5" << qint64(5)
                                                            << qint64(2) << qint64(5) << both;
    // A selection begun on the indicator keeps its whole rows when a key extends it; one begun in
    // a cell would take one column.
    QTest::newRow("rows stay whole as Shift+Down extends them") << qint64(0) << 0 << "indicator:3 Shift+Down"
                                                                << qint64(4) << qint64(3) << qint64(4) << both;
    // The current row stays at 5 although the selection covers all 600.
    QTest::newRow("Ctrl+A selects every row") << qint64(5) << 0 << "Ctrl+A" << qint64(5) << qint64(0) << qint64(599)
                                              << both;
    // With the label shown first, the copy puts it before n: the order on screen counts, not the
    // statement's.
    QTest::newRow("reordered columns: copied as shown") << qint64(2) << 0 << "swap click:2,0 Shift+Right Shift+Down"
                                                        << qint64(3) << qint64(2) << qint64(3) << swapped;
    QTest::newRow("reordered columns: everything as shown") << qint64(2) << 0 << "swap Ctrl+A" << qint64(2)
                                                            << qint64(0) << qint64(599) << swapped;
    // Moving a title changes which columns lie between the two ends, so the selection falls back
    // to the current cell, here row 3 in the label column.
    QTest::newRow("reordering starts again at the current cell") << qint64(2) << 0 << "Shift+Down Shift+Right swap"
                                                                 << qint64(3) << qint64(3) << qint64(3) << label;
}

// The selection runs from an anchor to the current cell, in result rows; it
// is painted where it is on show, and Ctrl+C copies it as the cells show it.
// The current row is the dataset's throughout.
void TestComponents::gridSelectsAndCopies()
{
    QFETCH(qint64, start);
    QFETCH(int, startColumn);
    QFETCH(QString, actions);
    QFETCH(qint64, current);
    QFETCH(qint64, first);
    QFETCH(qint64, last);
    QFETCH(QStringList, fields);

    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    bench.query.MoveBy(start);
    // Turns both numbers of the test data into the model's: the row by taking off the top, the
    // shown column through the header.
    bench.view()->setCurrentIndex(
        bench.model()->index(int(start - bench.model()->top()), bench.view()->horizontalHeader()->logicalIndex(startColumn)));
    QCOMPARE(bench.query.RecNo(), start);

    drive(bench, actions);
    QCOMPARE(bench.query.RecNo(), current);
    const qint64 top = bench.model()->top();
    // The row must be on screen after the actions, or the view could have no current cell for it.
    QVERIFY(current >= top && current < top + bench.grid->fullyVisibleRows());
    QCOMPARE(bench.view()->currentIndex().row(), int(current - top));
    // Covers the part of the selection on screen; the clipboard below covers all of it, such as
    // the 600 rows after Ctrl+A.
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, first, last, fields));

    // Without it, a copy that did nothing could pass with what an earlier row of the test left
    // behind.
    putMarkerOnClipboard();
    QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), numbersText(first, last, fields));
    // One table row for each result row, with no line of titles: rows 2 to 5 give 4, and with both
    // fields 8 cells.
    QCOMPARE(copied->html().count(QLatin1String("<tr>")), last - first + 1);
    QCOMPARE(copied->html().count(QLatin1String("<td>")), (last - first + 1) * fields.size());
    // Copying moved nothing.
    QCOMPARE(bench.query.RecNo(), current);
    QCOMPARE(bench.model()->top(), top);
}

// A drag below the last row on show scrolls one row on at each move and
// takes the rows it passes into the selection.
void TestComponents::draggingPastTheLastRowScrollsOn()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    QWidget *cells = bench.view()->viewport();
    const int full = bench.grid->fullyVisibleRows();
    // Five pixels below the cells, in the label's column, so the drag takes in both columns.
    const QPoint below(bench.cellCentre(0, 1).x(), cells->height() + 5);

    QTest::mousePress(cells, Qt::LeftButton, {}, bench.cellCentre(1, 0));
    for (int move = 1; move <= 3; ++move) {
        QTest::mouseMove(cells, below + QPoint(0, move)); // a move to the same place would be no move
        // The last full row on show is full - 1, and each move leads one further and pulls the top
        // along. With 8 full rows, the first move gives row 8 and top 1.
        QCOMPARE(bench.query.RecNo(), qint64(full - 1 + move));
        QCOMPARE(bench.model()->top(), qint64(move));
    }
    QTest::mouseRelease(cells, Qt::LeftButton, {}, below);

    // Scrolled back, the selection shows from its first row.
    bench.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    // From row 1, where the button went down, to full - 1 + 3, where the third move ended.
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 1, full + 2, {"n", "label"}));
    QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), numbersText(1, full + 2, {"n", "label"}));
}

// Ctrl+A on a result read only in part asks the engine for the count, as
// Last does, but leaves the current row and its flags; the copy then reads
// every row, however few pages the dataset keeps.
void TestComponents::selectingEverythingAsksForTheCountAndKeepsTheCurrentRow()
{
    GridBench bench(5000);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    // Off the first row, so neither flag is set and a change of the row or of a flag would show.
    bench.query.MoveBy(7);
    // The premise of the test: without an open count, Ctrl+A would have nothing to ask for.
    QVERIFY(!bench.query.RowCountComplete());
    const QStringList shownBefore = bench.shownValues();
    QSignalSpy moves(&bench.query, &TQuery::currentRowChanged);
    QSignalSpy flags(&bench.query, &TQuery::flagsChanged);

    QTest::keyClick(bench.view(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(bench.query.RowCountComplete());
    QCOMPARE(bench.query.KnownRowCount(), qint64(5000));
    QCOMPARE(bench.grid->verticalScrollBar()->maximum(), 5000 - bench.grid->fullyVisibleRows());
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 0, 4999, {"n", "label"}));

    QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
    static_assert(5000 > TQuery::PageSize * TQuery::CachedPages, "more rows than the dataset keeps");
    QCOMPARE(QGuiApplication::clipboard()->text(), numbersText(0, 4999, {"n", "label"}));
    // Neither the count nor the reading of 5000 rows for the copy may look like a move to the
    // listeners.
    QCOMPARE(moves.size(), 0);
    QCOMPARE(flags.size(), 0);
    QCOMPARE(bench.query.RecNo(), qint64(7));
    QCOMPARE(bench.shownValues(), shownBefore);
}

void TestComponents::copyPutsTextAndATable_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");

    const QString start = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>\n<table>\n");
    const QString end = QStringLiteral("</table>\n</body></html>\n");
    const QString titlesText = QStringLiteral("탭\tlines\tmarkup\tkorean\tblank\treal\n");
    const QString titlesHtml = QStringLiteral("<tr><th>탭</th><th>lines</th><th>markup</th><th>korean</th>"
                                              "<th>blank</th><th>real</th></tr>\n");
    // In the plain text a blank takes the place of a tab or a line break inside a cell, as either
    // would begin another cell or line. The null leaves nothing between its two tabs.
    const QString rowsText = QStringLiteral("a b\tline 1 line 2\t<b>&\"x\"</b>\t성적\t\t2.5\n"
                                            "c\td\te\t한글\t7\t0.1\n");
    // The table can hold more than the text: the tab stays, the line break becomes a break inside
    // the cell, and the characters that mean something in markup are escaped.
    const QString rowsHtml = QStringLiteral(
        "<tr><td>a\tb</td><td>line 1<br>line 2</td><td>&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;</td>"
        "<td>성적</td><td></td><td>2.5</td></tr>\n"
        "<tr><td>c</td><td>d</td><td>e</td><td>한글</td><td>7</td><td>0.1</td></tr>\n");
    // The key and the first menu entry have to give the same result, without titles; the other
    // entry puts a line of titles in front of both forms.
    QTest::newRow("Ctrl+C") << "Ctrl+C" << rowsText << start + rowsHtml + end;
    QTest::newRow("복사 in the context menu") << "복사" << rowsText << start + rowsHtml + end;
    QTest::newRow("머리글 포함 복사 in the context menu")
        << "머리글 포함 복사" << titlesText + rowsText << start + titlesHtml + rowsHtml + end;
}

// Both forms, exactly: tab-separated lines of text, and a complete HTML
// table. A tab or line break inside a cell does not split it; markup in a
// cell stays text; an empty value is an empty cell; numbers as shown.
void TestComponents::copyPutsTextAndATable()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(QString, html);

    GridBench bench(0);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    // The first row holds the awkward cells: a tab, a line break, markup and a null. The second
    // holds plain ones, with numbers in the last two columns.
    bench.query.SQL().setLines(
        {QStringLiteral("select 'a' || char(9) || 'b' as \"탭\", 'line 1' || char(10) || 'line 2' as lines, "
                        "'<b>&\"x\"</b>' as markup, '성적' as korean, NULL as blank, 2.5 as real "),
         QStringLiteral("union all select 'c', 'd', 'e', '한글', 7, 0.1")});
    bench.query.Open();
    bench.view()->setFocus();
    QTest::keyClick(bench.view(), Qt::Key_A, Qt::ControlModifier);

    putMarkerOnClipboard();
    if (how == QLatin1String("Ctrl+C")) {
        QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
    } else {
        // The menu is opened on a cell inside the selection, so everything stays selected.
        QMenu *menu = bench.openContextMenu(0, 0);
        QVERIFY(menu && menu->isVisible());
        const QList<QAction *> entries = menu->actions();
        // Looked up by its text, so the test does not depend on the order of the entries.
        const auto entry = std::find_if(entries.begin(), entries.end(), [&](QAction *a) { return a->text() == how; });
        QVERIFY(entry != entries.end());
        // Clicks the entry's own place in the menu, which carries it out and closes the menu.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(*entry).center());
        QVERIFY(!menu->isVisible());
    }
    const QMimeData *copied = QGuiApplication::clipboard()->mimeData();
    QVERIFY(copied->hasText());
    QVERIFY(copied->hasHtml());
    QCOMPARE(copied->text(), text);
    QCOMPARE(copied->html(), html);
}

// Exactly three entries, with the keys that do the same beside them, and
// after a line the two that save and print.
void TestComponents::contextMenuOffersCopyAndSelectAll()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QMenu *menu = bench.openContextMenu(2, 1);
    QVERIFY(menu && menu->isVisible());
    QStringList entries, keys;
    for (QAction *action : menu->actions()) {
        entries << action->text();
        keys << action->shortcut().toString();
        QVERIFY(action->isEnabled());
    }
    // The separator counts as an action too; it gives the empty text and the empty key in the
    // fourth place.
    QCOMPARE(entries, QStringList({"복사", "머리글 포함 복사", "모두 선택", "", "파일로 저장…", "인쇄…"}));
    QCOMPARE(keys, QStringList({"Ctrl+C", "", "Ctrl+A", "", "Ctrl+S", "Ctrl+P"}));
    QVERIFY(menu->actions().at(3)->isSeparator());

    // The entry at index 2 is the one that selects everything; the current row stays at 0 all the
    // same.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 0, 599, {"n", "label"}));
    QCOMPARE(bench.query.RecNo(), qint64(0));
}

// A right click on a cell outside the selection selects that cell first (on
// the indicator: that row), so the menu copies what was clicked; inside the
// selection it keeps the selection.
void TestComponents::contextMenuActsOnTheCellClicked()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    drive(bench, QStringLiteral("Shift+Down Shift+Down"));
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 0, 2, {"n"}));

    // A press without a release: the selection has to be right by then, before a menu is opened.
    // The cell lies in the selected rows 0 to 2, so nothing changes.
    QTest::mousePress(bench.view()->viewport(), Qt::RightButton, {}, bench.cellCentre(1, 0));
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 0, 2, {"n"}));
    QCOMPARE(bench.query.RecNo(), qint64(2));

    QTest::mousePress(bench.view()->viewport(), Qt::RightButton, {}, bench.cellCentre(5, 1));
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 5, 5, {"label"}));
    // A press outside the selection makes the row current as a left click does, so the highlight
    // and the copy agree.
    QCOMPARE(bench.query.RecNo(), qint64(5));

    QTest::mousePress(bench.view()->verticalHeader()->viewport(), Qt::RightButton, {}, bench.indicatorCentre(3));
    QCOMPARE(paintedSelection(bench), shownCellsOf(bench, 3, 3, {"n", "label"}));
    QCOMPARE(bench.query.RecNo(), qint64(3));
}

// Closed or without rows, there is nothing to select or copy: the menu's
// entries are off, and the keys leave the clipboard alone.
void TestComponents::nothingIsCopiedFromAClosedOrEmptyResult()
{
    GridBench bench(0);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.view()->setFocus();
    // The grid has its menu before it is first opened, so the entries can be looked at without
    // showing it.
    auto *menu = bench.grid->findChild<QMenu *>();
    // Used for the closed and for the empty query; `state` names which of them failed.
    const auto checkNothingToCopy = [&](const char *state) {
        for (QAction *action : menu->actions())
            QVERIFY2(action->isSeparator() || !action->isEnabled(), state);
        // Both keys are pressed after it, so the marker would be lost if either of them led to a
        // copy.
        putMarkerOnClipboard();
        QTest::keyClick(bench.view(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
        QVERIFY2(clipboardHoldsTheMarker(), state);
    };
    checkNothingToCopy("closed");
    bench.query.Open();
    checkNothingToCopy("empty");

    // Rows arrive with the next result, and with them the entries.
    bench.query.SQL().setLines(numbersStatement(3));
    bench.query.Open();
    for (QAction *action : menu->actions())
        QVERIFY(action->isEnabled());
    bench.query.Close();
    for (QAction *action : menu->actions())
        QVERIFY(action->isSeparator() || !action->isEnabled());
}

// A result with more rows than a spreadsheet's sheet holds, counted only
// when everything is selected: the copy is refused in a box, before any row
// is read, and the clipboard keeps what it held.
void TestComponents::copyBeyondASheetIsRefused()
{
    GridBench bench(0);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    // The engine counts the rows up itself, so no table of this size is needed: SheetRows + 1 of
    // them, one too many.
    bench.query.SQL().setLines({QStringLiteral("with recursive c(x) as (select 1 union all select x + 1 from c "
                                               "where x < %1) select x from c").arg(GridCopy::SheetRows + 1)});
    bench.query.Open();
    bench.view()->setFocus();
    // Opening has read a small part, so the size is not known before Ctrl+A asks for it.
    QVERIFY(!bench.query.RowCountComplete());
    QTest::keyClick(bench.view(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(bench.query.KnownRowCount(), GridCopy::SheetRows + 1);

    putMarkerOnClipboard();
    // Has to exist before the key press: the box is modal, and the press returns when it has been
    // answered.
    ModalBoxAnswerer answerer;
    QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, ErrorText::Title());
    QCOMPARE(box.text, QStringLiteral("선택한 행이 1,048,577개여서 복사할 수 없습니다.\n"
                                      "스프레드시트 한 시트에 들어가는 1,048,576행까지만 복사할 수 있습니다."));
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.owner, &bench.window);
    QVERIFY(clipboardHoldsTheMarker());
    // A refusal is no failure of the engine, so the result stays open, unlike after a failed read.
    QVERIFY(bench.query.Active());
}

void TestComponents::copyRefusalCountsTheRowsAndTheLimit_data()
{
    QTest::addColumn<qint64>("rows");
    QTest::addColumn<bool>("withTitles");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("refusal"); // empty: copied

    // The limit itself is still allowed: 5000 lines pass with a limit of 5000, and the next row of
    // the data shows 5000 refused with 4999.
    QTest::newRow("as many rows as the limit") << qint64(5000) << false << qint64(5000) << QString();
    QTest::newRow("one row more than the limit")
        << qint64(5000) << false << qint64(4999)
        << "선택한 행이 5,000개여서 복사할 수 없습니다.\n스프레드시트 한 시트에 들어가는 4,999행까지만 복사할 수 있습니다.";
    // 4999 rows and the line of titles make 5000 and fit.
    QTest::newRow("the titles' line fits") << qint64(4999) << true << qint64(5000) << QString();
    QTest::newRow("the titles' line is one too many")
        << qint64(5000) << true << qint64(5000)
        << "선택한 행이 머리글을 포함해 5,001개여서 복사할 수 없습니다.\n"
           "스프레드시트 한 시트에 들어가는 5,000행까지만 복사할 수 있습니다.";
}

// The limit counts the lines the copy would make, the titles' line included.
void TestComponents::copyRefusalCountsTheRowsAndTheLimit()
{
    QFETCH(qint64, rows);
    QFETCH(bool, withTitles);
    QFETCH(qint64, limit);
    QFETCH(QString, refusal);

    TQuery query;
    configure(query, 5000);
    query.Open();
    QWidget owner;
    GridCopy::Settings settings;
    // Lowered, so the edge can be tried on the table of 5000 rows.
    settings.maxLines = limit;
    putMarkerOnClipboard();
    ModalBoxAnswerer answerer;
    const QStringList titles = withTitles ? QStringList({"n", "label"}) : QStringList();
    // The rows are given as first and last index, both included, so `rows` of them end at rows -
    // 1. The list holds the columns to copy, and an empty list of titles means no line for them.
    const bool copied = GridCopy(query, &owner, settings).copy(0, rows - 1, {0, 1}, titles);

    QCOMPARE(copied, refusal.isEmpty());
    if (copied) {
        QCOMPARE(answerer.boxes().size(), 0);
        const QString titlesLine = withTitles ? QStringLiteral("n\tlabel\n") : QString();
        QCOMPARE(QGuiApplication::clipboard()->text(), titlesLine + numbersText(0, rows - 1, {"n", "label"}));
    } else {
        QCOMPARE(answerer.boxes().size(), 1);
        QCOMPARE(answerer.boxes().first().text, refusal);
        // The refusal is told without an icon; the Critical one belongs to errors.
        QCOMPARE(answerer.boxes().first().icon, QMessageBox::NoIcon);
        QVERIFY(clipboardHoldsTheMarker());
    }
}

void TestComponents::longCopyShowsProgressAndCanBeCancelled_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("left to finish") << false;
    QTest::newRow("cancelled") << true;
}

// A copy long enough (here: any) shows a modal box with its progress and a
// cancel button. Cancelled, it puts nothing on the clipboard; left to
// finish, all of it.
void TestComponents::longCopyShowsProgressAndCanBeCancelled()
{
    QFETCH(bool, cancel);

    GridBench bench(5000);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    GridCopy::Settings settings;
    // No waiting time, so the box comes up however fast the copy runs.
    settings.progressDelay = std::chrono::milliseconds(0);
    // 5000 rows in reads of 1000 make five, so there is work left when the box appears and a
    // cancel can still stop the copy.
    settings.rowsPerRead = 1000;
    putMarkerOnClipboard();
    // Made before the copy starts, as the box comes and goes inside the one call below.
    ProgressBoxWatcher watcher(cancel);
    const bool copied = GridCopy(bench.query, bench.grid, settings).copy(0, 4999, {0, 1}, {});

    // One box for the whole copy, not one for each read.
    QCOMPARE(watcher.shown, 1);
    QCOMPARE(watcher.label, QStringLiteral("행을 복사하는 중…"));
    QCOMPARE(watcher.button, QStringLiteral("취소"));
    QCOMPARE(watcher.modality, Qt::ApplicationModal);
    QCOMPARE(copied, !cancel);
    if (cancel)
        QVERIFY(clipboardHoldsTheMarker());
    else
        QCOMPARE(QGuiApplication::clipboard()->text(), numbersText(0, 4999, {"n", "label"}));
    QVERIFY(!QApplication::activeModalWidget()); // the box went with the copy
    QVERIFY(bench.query.Active());
    QCOMPARE(bench.query.RecNo(), qint64(0));
}

// A row the engine cannot give fails the copy as a cell that cannot be shown
// fails the grid: one report, the dataset closed, the clipboard as it was.
void TestComponents::failedReadDuringACopyIsReportedAndCopiesNothing()
{
    GridBench bench(0);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    // abs() of the smallest integer overflows when that row is read, here
    // the first row of the copy's second read; the count leaves the column alone.
    const int failingRow = GridCopy::Settings().rowsPerRead;
    // Two premises: opening does not read the failing row, which would spoil Open() instead, and
    // the table does have that row.
    QVERIFY(failingRow > TQuery::OpenRows && failingRow < 5000);
    bench.query.SQL().setLines({QStringLiteral("select n, case when n = %1 then abs(-9223372036854775807 - 1) "
                                               "else label end as label from numbers5000").arg(failingRow)});
    bench.query.Open();
    bench.view()->setFocus();
    QTest::keyClick(bench.view(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(bench.query.KnownRowCount(), qint64(5000));

    putMarkerOnClipboard();
    ModalBoxAnswerer answerer;
    QTest::keyClick(bench.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().caption, ErrorText::Title());
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
    QVERIFY2(answerer.boxes().first().text.contains(QLatin1String("integer overflow")),
             qPrintable(answerer.boxes().first().text));
    QVERIFY(clipboardHoldsTheMarker());
    // A failed read closes the query, and the grid empties with it, so no rows stay on show that
    // can no longer be read.
    QVERIFY(!bench.query.Active());
    QCOMPARE(bench.model()->rowCount(), 0);
}

// ----------------------------------------------------------- ErrorText

void TestComponents::titleIsTheFileNameBeforeItsFirstFullStop_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain name") << "tblcreate" << "tblcreate";
    // The first letter stays as it is and the others become small: "TBLCREATE" gives "Tblcreate",
    // and "tBLCREATE" further down gives "tblcreate".
    QTest::newRow("capitals with extension in a folder") << "/x/TBLCREATE.EXE" << "Tblcreate";
    QTest::newRow("mixed case") << "/usr/local/bin/TblCreate" << "Tblcreate";
    // Cut at the first full stop and not at the last, so more than the extension goes.
    QTest::newRow("everything from the first full stop goes") << "/opt/tbl.create.exe" << "tbl";
    // The folders are taken off before the full stop is looked for; otherwise the title would end
    // inside the path.
    QTest::newRow("full stop in the folder only") << "/opt/v1.2/tblcreate" << "tblcreate";
    QTest::newRow("first letter kept as it is") << "tBLCREATE" << "tblcreate";
    QTest::newRow("Korean name") << "/opt/학사관리.exe" << "학사관리";
    QTest::newRow("accented capitals") << "/opt/ÉCOLE" << "École";
    QTest::newRow("digits and underscores") << "/build/TST_Window2" << "Tst_window2";
    // Nothing stands before the first full stop, so the title is empty.
    QTest::newRow("name starting with a full stop") << "/home/u/.hidden" << "";
    QTest::newRow("empty") << "" << "";
}

void TestComponents::titleIsTheFileNameBeforeItsFirstFullStop()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ErrorText::TitleOf(path), title);
}

void TestComponents::titleIsTheProgramFilesOwn()
{
    // The name of the test program's file, all small letters without a full stop, comes through
    // unchanged.
    QCOMPARE(ErrorText::Title(), QStringLiteral("tst_components"));
    QCOMPARE(ErrorText::Title(), ErrorText::TitleOf(QCoreApplication::applicationFilePath()));
}

void TestComponents::fullStopIsAddedAfterAnyCharacterAboveIt_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    // The last character's code decides. The full stop is 46: letters, digits, the colon (58) and
    // the slash (47) lie above it and get one; the quote (34), the closing parenthesis (41), the
    // comma (44) and the hyphen (45) lie below and do not, nor does the full stop itself.
    QTest::newRow("letter") << "table not found" << "table not found.";
    QTest::newRow("capital") << "Error" << "Error.";
    QTest::newRow("digit") << "error 42" << "error 42.";
    QTest::newRow("Korean") << "테이블이 없습니다" << "테이블이 없습니다.";
    QTest::newRow("colon") << "reason:" << "reason:.";
    QTest::newRow("slash (just above the full stop)") << "a/b/" << "a/b/.";
    QTest::newRow("quote") << "near \"x\"" << "near \"x\"";
    QTest::newRow("closing parenthesis") << "(see log)" << "(see log)";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("exclamation mark") << "Stop!" << "Stop!";
    QTest::newRow("hyphen (just below the full stop)") << "a -" << "a -";
    QTest::newRow("blank") << "trailing " << "trailing ";
    QTest::newRow("line break") << "two\nlines\n" << "two\nlines\n";
    QTest::newRow("question mark") << "why?" << "why?.";
    // There is no last character to look at, and the text stays empty.
    QTest::newRow("empty") << "" << "";
}

void TestComponents::fullStopIsAddedAfterAnyCharacterAboveIt()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(ErrorText::WithFullStop(message), shown);
}

void TestComponents::errorIsToldByItsKindAndMessage_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // A std::runtime_error is told as "Exception", while a DbError goes by its own name and adds
    // its alias on a second line. No full stop is added at this stage.
    QTest::newRow("standard error") << Failure::Standard << "Exception" << "boom";
    QTest::newRow("engine error with its alias line") << Failure::Engine << "DbError" << "no such table: x\n별칭: haksa";
    QTest::newRow("Korean message") << Failure::Korean << "Exception" << "테이블이 없습니다";
}

void TestComponents::errorIsToldByItsKindAndMessage()
{
    QFETCH(Failure, failure);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // Caught as std::exception, so KindOf() and MessageOf() have to recognise the DbError behind a
    // plain reference.
    try {
        fail(failure);
    } catch (const std::exception &error) {
        QCOMPARE(ErrorText::KindOf(error), kind);
        QCOMPARE(ErrorText::MessageOf(error), message);
    }
}

// ----------------------------------------------------------- EventGuard

void TestComponents::handlerErrorIsReportedInOneBox_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("text");
    QTest::newRow("standard error") << Failure::Standard << "boom.";
    // The full stop follows the alias line, since it goes after the text as a whole and not after
    // the engine's message.
    QTest::newRow("engine error names the alias") << Failure::Engine << "no such table: x\n별칭: haksa.";
    QTest::newRow("message with its own full stop") << Failure::EndsWithFullStop << "Disk is full.";
    QTest::newRow("Korean message") << Failure::Korean << "테이블이 없습니다.";
    // An int carries no message, so a fixed text is shown.
    QTest::newRow("not a standard error") << Failure::NotStandard << "알 수 없는 오류.";
}

// A button's handler throws, and the click has to come back with the error told in one box. A
// second click shows that the button and the window still work after it.
void TestComponents::handlerErrorIsReportedInOneBox()
{
    QFETCH(Failure, failure);
    QFETCH(QString, text);

    TForm window;
    window.resize(200, 100);
    auto *button = new TSpeedButton(&window);
    button->setGeometry(10, 10, 33, 22);
    int clicks = 0;
    // Counts before it fails, so `clicks` proves that the handler ran and the number of boxes that
    // its error was told once.
    connect(button, &TSpeedButton::Click, &window, [&](QObject *) {
        ++clicks;
        fail(failure);
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Answers boxes as long as it lives, so it covers the second click as well.
    ModalBoxAnswerer answerer;
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, ErrorText::Title());
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QVERIFY(box.applicationModal);

    // The program goes on: the window is still there and the button works again.
    QVERIFY(window.isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 2);
    // One more box for one more error, with the same text.
    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().at(1).text, text);
}

// Run() tells by its result whether the handler came through. A caller can so leave out what
// should follow a success, without catching anything itself.
void TestComponents::guardTellsWhetherTheHandlerSucceeded()
{
    ModalBoxAnswerer answerer;
    int ran = 0;
    QVERIFY(EventGuard::Run([&] { ++ran; }));
    QCOMPARE(answerer.boxes().size(), 0);
    // The error ends inside Run(); had it come out, this test would end here with an exception.
    QVERIFY(!EventGuard::Run([&] {
        ++ran;
        throw DbError(QStringLiteral("database is locked."), alias);
    }));
    QCOMPARE(ran, 2);
    QCOMPARE(answerer.boxes().size(), 1);
    // The message keeps its own full stop in front of the alias line, and another one closes the
    // whole text.
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("database is locked.\n별칭: haksa."));
}

// ----------------------------------------------------------- TApplication

void TestComponents::eventErrorsDoNotCrossTheLoop_data()
{
    QTest::addColumn<QString>("delivery");
    // An event can reach a handler during the call that sends it, from the queue, or from a timer.
    // Qt does not support exceptions that pass through its event loop, so each way has to be
    // stopped before it.
    QTest::newRow("key event sent") << "sent";
    QTest::newRow("key event posted") << "posted";
    QTest::newRow("timer") << "timer";
}

void TestComponents::eventErrorsDoNotCrossTheLoop()
{
    QFETCH(QString, delivery);
    // Its key handler fails with no guard around it, unlike the handler of a button.
    FailingWidget widget;
    widget.resize(100, 100);
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    ModalBoxAnswerer answerer;

    QString expected = QStringLiteral("key handler failed.");
    if (delivery == QLatin1String("sent")) {
        QTest::keyClick(&widget, Qt::Key_A);
        QCOMPARE(widget.keys, 1);
    } else if (delivery == QLatin1String("posted")) {
        // The queue takes the event over and deletes it after delivery, hence the plain new.
        QCoreApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
        QCoreApplication::processEvents();
        QCOMPARE(widget.keys, 1);
    } else {
        bool fired = false;
        QTimer::singleShot(0, &widget, [&] {
            // Set before the throw, so the wait below ends although the handler does not.
            fired = true;
            throw std::runtime_error("timer handler failed");
        });
        QTRY_VERIFY(fired);
        expected = QStringLiteral("timer handler failed.");
    }
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(answerer.boxes().first().caption, ErrorText::Title());
    QCOMPARE(answerer.boxes().first().icon, QMessageBox::Critical);
    QCOMPARE(answerer.boxes().first().text, expected);
    // The widget outlives the error; the program goes on.
    QVERIFY(widget.isVisible());
}

// ----------------------------------------------------------- TSpeedButton

void TestComponents::speedButtonNeverTakesTheFocus()
{
    // The program reads its edits from a button's handler, so a button that took the focus would
    // take the user out of the edit. Clicks, Tab and the disabled state are tried here.
    TForm window;
    window.resize(300, 100);
    auto *edit = new TEdit(&window);
    edit->setGeometry(8, 8, 121, 21);
    auto *button = new TSpeedButton(&window);
    button->setGeometry(144, 8, 33, 22);
    QObject *sender = nullptr;
    int clicks = 0;
    // The handler gets the button as an argument and can tell by it who called.
    connect(button, &TSpeedButton::Click, &window, [&](QObject *from) {
        sender = from;
        ++clicks;
    });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);

    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    // An auto-default button could be pressed by the Return key in a dialog.
    QVERIFY(!button->autoDefault());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
    QCOMPARE(sender, button);
    QCOMPARE(QApplication::focusWidget(), edit);

    // Tab never stops on it.
    QTest::keyClick(edit, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != button);

    // A disabled button does not click.
    button->setEnabled(false);
    QTest::mouseClick(button, Qt::LeftButton);
    // Still one: the click on the disabled button did not reach the handler.
    QCOMPARE(clicks, 1);
}

void TestComponents::speedButtonCommitsTheCompositionFirst_data()
{
    QTest::addColumn<QString>("typed");     // committed before the composition
    QTest::addColumn<QString>("composing"); // still being composed when the button is clicked
    QTest::addColumn<QString>("method");    // what the input method commits, and when
    QTest::addColumn<QString>("seen");

    // "nothing" means that no commit comes from an input method, so the edit has to commit the
    // syllable itself before the handler reads it.
    QTest::newRow("one syllable being composed") << "" << "표" << "nothing" << "표";
    QTest::newRow("typed text and a syllable") << "성적" << "표" << "nothing" << "성적표";
    // The syllable is in the text already; a commit by the edit on top of it would double it. The
    // next row has the same danger with a commit that arrives during the wait.
    QTest::newRow("the input method committed it already") << "성적" << "표" << "before the click" << "성적표";
    QTest::newRow("the input method commits it when reset") << "성적" << "표" << "when reset" << "성적표";
    QTest::newRow("nothing being composed") << "grades" << "" << "nothing" << "grades";
}

// The offscreen platform runs no input method. The button resets the method
// and waits for what it commits then (ibus does so a moment later): a commit
// posted before the click plays that part, as it arrives during the wait.
// When nothing arrives, the edit commits what it saw being composed itself.
void TestComponents::speedButtonCommitsTheCompositionFirst()
{
    QFETCH(QString, typed);
    QFETCH(QString, composing);
    QFETCH(QString, method);
    QFETCH(QString, seen);

    TForm window;
    window.resize(300, 100);
    auto *edit = new TEdit(&window);
    edit->setGeometry(8, 8, 121, 21);
    auto *button = new TSpeedButton(&window);
    button->setGeometry(144, 8, 33, 22);
    QStringList textsSeen;
    // Reads the text inside the handler, which is where the program uses it. A commit that came
    // after the handler would look right after the click and still be too late.
    connect(button, &TSpeedButton::Click, &window, [&](QObject *) { textsSeen << edit->text(); });
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();

    if (!typed.isEmpty()) {
        // Typed text also arrives as a commit, as it does from an input method.
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QCoreApplication::sendEvent(edit, &commit);
    }
    if (!composing.isEmpty()) {
        QInputMethodEvent preedit(composing, {});
        QCoreApplication::sendEvent(edit, &preedit);
        QCOMPARE(edit->text(), typed); // being composed: not yet part of the text
    }
    if (method == QLatin1String("before the click")) {
        QInputMethodEvent commit;
        commit.setCommitString(composing);
        QCoreApplication::sendEvent(edit, &commit);
    } else if (method == QLatin1String("when reset")) {
        auto commit = std::make_unique<QInputMethodEvent>();
        commit->setCommitString(composing);
        // Posted and not sent, so it waits in the queue and is delivered when the button's wait
        // lets events through, in the middle of the click.
        QCoreApplication::postEvent(edit, commit.release());
    }

    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(textsSeen, QStringList({seen}));
    QCOMPARE(edit->text(), seen);
    QCOMPARE(QApplication::focusWidget(), edit);

    // A second click finds nothing more to commit.
    QTest::mouseClick(button, Qt::LeftButton);
    // The handler sees the same text again; a composition committed twice would have made it
    // longer.
    QCOMPARE(textsSeen, QStringList({seen, seen}));

    // Text replaced while composing drops the composition.
    if (!composing.isEmpty()) {
        QInputMethodEvent preedit(composing, {});
        QCoreApplication::sendEvent(edit, &preedit);
        // Takes the place of the text and of the composition, so the click has no syllable left to
        // add to "new".
        edit->setText(QStringLiteral("new"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(textsSeen.last(), QStringLiteral("new"));
    }
}

// ------------------------------------------------------------ TMessageBox

void TestComponents::errorBoxIsOwnedAndPlain()
{
    TForm owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    ModalBoxAnswerer answerer;
    TMessageBox::ErrorBox(&owner, QStringLiteral("테이블 이름을 입력하세요"), QStringLiteral("에러세지"));
    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    // With an owner the box belongs to that window; the two tests after this one expect none.
    QCOMPARE(box.owner, &owner);
    QCOMPARE(box.caption, QStringLiteral("에러세지"));
    QCOMPARE(box.text, QStringLiteral("테이블 이름을 입력하세요")); // no full stop added
    // In spite of the name of the call there is no icon; the Critical one is kept for errors that
    // are reported.
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QVERIFY(box.applicationModal);
}

void TestComponents::informationIsCaptionedWithTheTitleAndCentred()
{
    ModalBoxAnswerer answerer;
    TMessageBox::Information(QStringLiteral("grades 테이블이 생성되었습니다"));
    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, ErrorText::Title());
    QCOMPARE(box.text, QStringLiteral("grades 테이블이 생성되었습니다"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.owner, nullptr);
    // Without an owner there is no window to lie over, so the screen is what the box is centred
    // on.
    QVERIFY2(isCentredOnScreen(box.geometry),
             qPrintable(QStringLiteral("frame centre (%1,%2)").arg(box.geometry.center().x()).arg(box.geometry.center().y())));
}

void TestComponents::warningConfirmationOffersYesAndNoCentred()
{
    ModalBoxAnswerer answerer;
    TMessageBox::WarningConfirmation(QStringLiteral("grades이라는 테이블을 삭제할까"));
    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Warning"));
    QCOMPARE(box.text, QStringLiteral("grades이라는 테이블을 삭제할까"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // Sorted, because the order of the buttons depends on the platform's style.
    QStringList buttons = box.buttons;
    buttons.sort();
    QCOMPARE(buttons, QStringList({"No", "Yes"}));
    // Return answers Yes and Escape No; the test below tries the answers themselves.
    QCOMPARE(box.defaultButton, QStringLiteral("Yes"));
    QCOMPARE(box.escapeButton, QStringLiteral("No"));
    QCOMPARE(box.owner, nullptr);
    QVERIFY(isCentredOnScreen(box.geometry));
}

void TestComponents::warningConfirmationAnswers_data()
{
    QTest::addColumn<int>("answerKind");
    // Counts for the kind Button alone; the rows for Escape and the close box put 0 here.
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << int(BoxAnswer::Button) << int(QMessageBox::Yes) << int(QMessageBox::Yes);
    QTest::newRow("No") << int(BoxAnswer::Button) << int(QMessageBox::No) << int(QMessageBox::No);
    // Leaving the box without a choice counts as No, so nothing is deleted by closing it.
    QTest::newRow("Escape") << int(BoxAnswer::Escape) << 0 << int(QMessageBox::No);
    QTest::newRow("close box") << int(BoxAnswer::CloseBox) << 0 << int(QMessageBox::No);
}

void TestComponents::warningConfirmationAnswers()
{
    QFETCH(int, answerKind);
    QFETCH(int, button);
    QFETCH(int, result);
    BoxAnswer answer;
    answer.kind = BoxAnswer::Kind(answerKind);
    answer.button = QMessageBox::StandardButton(button);
    // One answer planned for the one box expected.
    ModalBoxAnswerer answerer({answer});
    QCOMPARE(int(TMessageBox::WarningConfirmation(QStringLiteral("x"))), result);
    QCOMPARE(answerer.boxes().size(), 1);
}

void TestComponents::applicationErrorShowsKindAndMessageInOneCentredBox()
{
    ModalBoxAnswerer answerer;
    TMessageBox::ApplicationError(QStringLiteral("DbError"), QStringLiteral("alias 'haksa' is not defined"));
    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Application Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    // Checks the end of the text and that the kind is in it, and leaves the words around them
    // free.
    QVERIFY2(box.text.endsWith(QLatin1String("alias 'haksa' is not defined.")), qPrintable(box.text));
    QVERIFY(box.text.contains(QLatin1String("DbError")));
    QVERIFY(isCentredOnScreen(box.geometry));
}

// A text far taller or wider than the screen: an engine error of many
// lines, and a name of thousands of characters without a blank.
QString longText(const QString &kind)
{
    if (kind == QLatin1String("many lines")) {
        QStringList lines;
        for (int line = 1; line <= 400; ++line)
            lines << QStringLiteral("ERROR: relation \"grades_%1\" already exists (line %1)").arg(line);
        return lines.join(QLatin1Char('\n'));
    }
    // Without a blank, the wrapping of lines at words finds no place to break it.
    return QStringLiteral("x").repeated(16508);
}

void TestComponents::everyBoxFitsTheScreen_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    // Five kinds of box with three texts each make 15 rows.
    for (const char *box : {"ErrorBox", "Information", "WarningConfirmation", "ErrorReport", "ApplicationError"}) {
        QTest::addRow("%s, short", box) << box << QStringLiteral("grades 테이블이 생성되었습니다");
        for (const char *kind : {"many lines", "one long name"})
            QTest::addRow("%s, %s", box, kind) << box << longText(QString::fromLatin1(kind));
    }
}

// Whatever its text, a box lies inside the screen's available area with all
// of its buttons on the screen, shows its text unchanged (scrolling it when
// it is too long) and keeps its caption, icon and buttons.
void TestComponents::everyBoxFitsTheScreen()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    TForm owner;
    owner.setGeometry(100, 100, 400, 300);
    owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    owner.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&owner));

    // The four variables after it are filled while the box is up and compared once it is gone.
    ModalBoxAnswerer answerer;
    QRect available;
    QList<QRect> buttonsOnScreen;
    QString labelText;
    Qt::TextInteractionFlags labelFlags;
    // The signal comes while the box is on screen. The call that shows it returns after it has
    // closed, when there would be nothing left to measure.
    connect(&answerer, &ModalBoxAnswerer::answering, this, [&] {
        auto *shown = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        available = shown->screen()->availableGeometry();
        // The places are turned into screen coordinates, as the box's frame is given in them too.
        for (QAbstractButton *button : shown->buttons())
            buttonsOnScreen << QRect(button->mapToGlobal(QPoint(0, 0)), button->size());
        // The name QMessageBox itself gives to the label that holds its text.
        const auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        labelText = label->text();
        labelFlags = label->textInteractionFlags();
    });
    if (box == QLatin1String("ErrorBox"))
        TMessageBox::ErrorBox(&owner, text, QStringLiteral("에러세지"));
    else if (box == QLatin1String("Information"))
        TMessageBox::Information(text);
    else if (box == QLatin1String("WarningConfirmation"))
        TMessageBox::WarningConfirmation(text);
    else if (box == QLatin1String("ErrorReport"))
        TMessageBox::ErrorReport(QStringLiteral("Tblcreate"), text);
    else
        TMessageBox::ApplicationError(QStringLiteral("DbError"), text);

    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &shown = answerer.boxes().first();
    QVERIFY2(available.contains(shown.geometry),
             qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(shown.geometry.x()).arg(shown.geometry.y())
                            .arg(shown.geometry.width()).arg(shown.geometry.height())));
    QVERIFY(!buttonsOnScreen.isEmpty());
    for (const QRect &button : buttonsOnScreen)
        QVERIFY(shown.geometry.contains(button));
    // Contained and not equal, since ApplicationError() puts the kind of error beside the message.
    QVERIFY(labelText.contains(text));
    QCOMPARE(shown.text, labelText);
    QCOMPARE(labelFlags, Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    if (box == QLatin1String("WarningConfirmation")) {
        QCOMPARE(shown.caption, QStringLiteral("Warning"));
        QCOMPARE(shown.icon, QMessageBox::Warning);
        QCOMPARE(shown.defaultButton, QStringLiteral("Yes"));
        QCOMPARE(shown.escapeButton, QStringLiteral("No"));
    } else {
        QCOMPARE(shown.buttons, QStringList({"OK"}));
    }
}

// The text of a box can be selected with the mouse; Ctrl+C copies the
// selection, or the whole text when nothing is selected.
void TestComponents::boxTextCanBeSelectedAndCopied()
{
    // The first line is the one the drag goes over; the many lines behind it make the text too
    // long for the screen.
    const QString text = QStringLiteral("ERROR: permission denied for table student\n") + longText("many lines");
    QString copiedWhole, copiedSelection, selectedByMouse;
    ModalBoxAnswerer answerer;
    connect(&answerer, &ModalBoxAnswerer::answering, this, [&] {
        QWidget *shown = QApplication::activeModalWidget();
        auto *label = shown->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        // Emptied first, so what is read back comes from this box. Nothing is selected yet, which
        // is the case where the whole text is copied.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        copiedWhole = QGuiApplication::clipboard()->text();

        // A drag over the first line's start selects it.
        const QPoint start(2, label->fontMetrics().height() / 2);
        QTest::mousePress(label, Qt::LeftButton, Qt::NoModifier, start);
        // The event says that the left button is held, which makes the label take the move as a
        // drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(label->fontMetrics().horizontalAdvance("ERROR"), 0)),
                         label->mapToGlobal(QPointF(start)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        QTest::mouseRelease(label, Qt::LeftButton, Qt::NoModifier,
                            start + QPoint(label->fontMetrics().horizontalAdvance("ERROR"), 0));
        selectedByMouse = label->selectedText();
        // The same key as before, now with a selection, has to copy that part alone.
        QTest::keyClick(shown, Qt::Key_C, Qt::ControlModifier);
        copiedSelection = QGuiApplication::clipboard()->text();
    });
    TMessageBox::ErrorReport(QStringLiteral("Tblcreate"), text);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(copiedWhole, text);
    // The end of the drag may fall inside a letter, so just the beginning of the selection is
    // compared.
    QVERIFY2(selectedByMouse.startsWith(QLatin1String("ERR")), qPrintable(selectedByMouse));
    QCOMPARE(copiedSelection, selectedByMouse);
}

// ------------------------------------------------------------------- TForm

void TestComponents::frameKeptInsideTheAvailableArea_data()
{
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");
    // The frame ends at 341 + 558 = 899 on the right and 202 + 525 = 727 below; whether it fits an
    // area below follows from these two.
    const QRect window(341, 202, 558, 525);
    QTest::newRow("fits: stays") << window << QRect(0, 0, 1280, 1024) << window;
    QTest::newRow("fits exactly: stays") << window << QRect(341, 202, 558, 525) << window;
    // Moved by what sticks out and no further: 614 - 525 = 89 for the top. In the next rows 800 -
    // 558 = 242 for the left and 600 - 525 = 75 for the top. The size stays.
    QTest::newRow("below the edge: moved up") << window << QRect(0, 0, 1093, 614) << QRect(341, 89, 558, 525);
    QTest::newRow("past the right edge: moved left") << window << QRect(0, 0, 800, 800) << QRect(242, 202, 558, 525);
    QTest::newRow("past both: moved up and left") << window << QRect(0, 0, 800, 600) << QRect(242, 75, 558, 525);
    QTest::newRow("under a top panel: moved down") << QRect(10, 5, 300, 200) << QRect(0, 30, 1280, 994)
                                                   << QRect(10, 30, 300, 200);
    // The area begins at 1280 and not at 0, so its own left edge is the bound.
    QTest::newRow("second screen") << QRect(1200, 100, 558, 525) << QRect(1280, 0, 1280, 1024)
                                   << QRect(1280, 100, 558, 525);
    // Both edges cannot fit into 400 pixels; the top one wins, which keeps the title bar within
    // reach.
    QTest::newRow("taller than the screen: top edge shown") << window << QRect(0, 0, 1280, 400)
                                                            << QRect(341, 0, 558, 525);
}

void TestComponents::frameKeptInsideTheAvailableArea()
{
    QFETCH(QRect, frame);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    QCOMPARE(ScreenFit::keptInside(frame, available), placed);
}

// The stored place and size apply at the first show only: a window the user
// moved and resized comes back from being hidden or minimised as they left it.
void TestComponents::formIsPlacedOnceAtItsFirstShow()
{
    TForm form;
    // The outer geometry includes the window's frame, so it is compared with frameGeometry().
    form.setOuterGeometry(QRect(50, 60, 300, 200));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry(), QRect(50, 60, 300, 200));

    form.move(100, 120);
    form.resize(400, 350);
    // A window system may carry out the move a moment later, hence the repeated try before the
    // place is noted.
    QTRY_COMPARE(form.frameGeometry().topLeft(), QPoint(100, 120));
    const QRect left = form.frameGeometry();

    form.showMinimized();
    QCoreApplication::processEvents();
    form.showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry(), left);

    // A second way to another show event, after being minimised; the stored place may not come
    // back here either.
    form.hide();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QCOMPARE(form.frameGeometry(), left);
}

// The window's usual place does not fit this 800 by 800 screen: the window
// keeps its outer size and moves just far enough to lie inside.
void TestComponents::formTooLargeForTheScreenIsMovedNotResized()
{
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // The numbers below hold for this screen alone, so another size fails here, where the reason
    // is plain.
    QCOMPARE(available, QRect(0, 0, 800, 800));
    TForm form;
    form.setOuterGeometry(QRect(341, 202, 558, 525));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // 800 - 558 = 242 for the left; 202 + 525 = 727 fits below, so the top stays.
    QCOMPARE(form.frameGeometry(), QRect(242, 202, 558, 525));
    // The stored geometry is still the one asked for; the shift is not written back to it.
    QCOMPARE(form.outerGeometry(), QRect(341, 202, 558, 525));
}

// ------------------------------------------------------------------ TGlyph

void TestComponents::glyphsFollowThePalette_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::newRow("light") << lightPalette();
    QTest::newRow("dark") << darkPalette();
}

// The navigator's enabled arrows stand out from their buttons at least 4.5:1
// in light and dark schemes; the disabled ones stay visible, and unlike the
// enabled ones.
void TestComponents::glyphsFollowThePalette()
{
    QFETCH(QPalette, palette);
    QWidget window;
    // Set on the parent, from which the navigator and its buttons inherit it.
    window.setPalette(palette);
    TDBNavigator navigator(&window);
    navigator.setGeometry(0, 0, 240, 30);
    window.resize(240, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Switched by hand, as there is no data source to do it.
    navigator.button(TDBNavigator::nbFirst)->setEnabled(true);
    navigator.button(TDBNavigator::nbNext)->setEnabled(false);
    const QImage image = navigator.grab().toImage();

    const auto glyphOf = [&](TDBNavigator::Button which, QColor *background) {
        // A button is 240 / 4 = 60 pixels wide, so the glyph is looked for from about 24 to 36
        // pixels in, and the sample 8 pixels in lies clear of it.
        const QRect button = navigator.button(which)->geometry();
        *background = image.pixelColor(button.left() + 8, button.center().y());
        return inkIn(image, QRect(button.center() - QPoint(6, 6), QSize(13, 13)), *background);
    };
    QColor enabledBackground, disabledBackground;
    const QColor enabled = glyphOf(TDBNavigator::nbFirst, &enabledBackground);
    const QColor disabled = glyphOf(TDBNavigator::nbNext, &disabledBackground);
    const QString colours = QStringLiteral("enabled %1 on %2, disabled %3 on %4")
                                .arg(enabled.name(), enabledBackground.name(), disabled.name(),
                                     disabledBackground.name());
    QVERIFY2(contrastRatio(enabled, enabledBackground) >= 4.5, qPrintable(colours));
    QVERIFY2(contrastRatio(disabled, disabledBackground) >= 1.5, qPrintable(colours));
    QVERIFY2(contrastRatio(disabled, enabled) >= 1.5, qPrintable(colours));
}

// The grid's row indicator, drawn in the scheme the grid is given, also when
// the scheme changes while the grid is shown.
void TestComponents::gridIndicatorFollowsThePalette()
{
    GridBench bench(600);
    QVERIFY(QTest::qWaitForWindowExposed(&bench.window));
    bench.query.Open();
    // Dark first and light after it on the same grid, so the second round is the change while it
    // is shown.
    for (const QPalette &palette : {darkPalette(), lightPalette()}) {
        bench.window.setPalette(palette);
        // Lets the change of palette reach the grid before its picture is taken.
        QCoreApplication::processEvents();
        QHeaderView *indicator = bench.view()->verticalHeader();
        const QImage image = indicator->grab().toImage();
        // Row 0 is current and carries the indicator. Row 1 has none and gives the background at
        // the same place across.
        const int marked = indicator->sectionViewportPosition(0), plain = indicator->sectionViewportPosition(1);
        const int rowHeight = indicator->sectionSize(0);
        const QColor background = image.pixelColor(image.width() / 2, plain + rowHeight / 2);
        // Leaves out a pixel at each edge, so a border line is not taken for the indicator.
        const QColor ink = inkIn(image, QRect(1, marked + 1, image.width() - 2, rowHeight - 2), background);
        QVERIFY2(contrastRatio(ink, background) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2").arg(ink.name(), background.name())));
        // A ratio near 1 means nearly the same colour: the indicator has to be drawn in the
        // palette's own text colour for buttons.
        QVERIFY2(contrastRatio(ink, palette.color(QPalette::ButtonText)) < 1.5, qPrintable(ink.name()));
    }
}

void TestComponents::glyphsAreDrawnAtTheDevicePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    for (qreal ratio : {1.0, 1.25, 1.5, 2.0})
        QTest::addRow("%g", ratio) << ratio;
}

// On a scaled screen the arrows are drawn at the screen's resolution, not
// scaled up from a small picture: the picture has the screen's device pixel
// ratio, and the blurred edge stays about one device pixel wide.
void TestComponents::glyphsAreDrawnAtTheDevicePixelRatio()
{
    QFETCH(qreal, ratio);
    TDBNavigator navigator;
    const QIcon arrow = navigator.button(TDBNavigator::nbLast)->icon();
    const QSize size(12, 12);
    // Counts the pixels that are neither clear nor solid, which are those of the smoothed edge.
    const auto edgePixels = [](const QPixmap &pixmap) {
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        int edge = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int alpha = qAlpha(image.pixel(x, y));
                edge += alpha > 0 && alpha < 255 ? 1 : 0;
            }
        return edge;
    };
    const QPixmap plain = arrow.pixmap(size, 1.0);
    // At ratio 2 the check below allows 2 * 1.4 = 2.8 times the plain count, which lies between
    // the 2 of an arrow drawn anew and the 4 of one scaled up.
    const QPixmap scaled = arrow.pixmap(size, ratio);
    QCOMPARE(scaled.devicePixelRatio(), ratio);
    // 12 points are 15 pixels at 1.25, 18 at 1.5 and 24 at 2.
    QCOMPARE(scaled.size(), QSize(qRound(12 * ratio), qRound(12 * ratio)));
    QCOMPARE(scaled.deviceIndependentSize(), QSizeF(12, 12));
    // A picture scaled up twice has an edge two pixels wide, so about four
    // times the plain one's edge pixels; drawn anew, about twice as many.
    // (At fractional ratios the edges fall between pixels, so that count
    // says nothing there.)
    if (ratio == 2.0)
        QVERIFY2(edgePixels(scaled) <= edgePixels(plain) * ratio * 1.4,
             qPrintable(QStringLiteral("%1 edge pixels at %2, %3 at 1").arg(edgePixels(scaled)).arg(ratio)
                            .arg(edgePixels(plain))));
    // Whatever the ratio, the arrow is shown at its own size.
    QCOMPARE(arrow.actualSize(QSize(16, 16)), size);
}

int main(int argc, char *argv[])
{
    // Has to exist before any widget. It is the program's own class, since
    // eventErrorsDoNotCrossTheLoop() tests how it treats errors thrown in event handlers.
    TApplication app(argc, argv);
    app.Initialize();
    // Made after the application object and so destroyed before it.
    TestComponents tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_components.moc"
