// Saving and printing what the grid shows. The saved files are read back by
// other programs' readers (read_back.py: Python's csv module, openpyxl,
// pdftotext) and compared with the rows a client of the test's own reads from
// the same database, on SQLite and on PostgreSQL. The dialogs are the real
// ones, answered as a user would.

#include "ConnectionRegistry.h"
#include "CsvTableWriter.h"
#include "ErrorText.h"
#include "GridExport.h"
#include "GridExportActions.h"
#include "GridPrintPreview.h"
#include "OtherSession.h"
#include "SaveFailureText.h"
#include "ServerCase.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDataSource.h"
#include "TForm.h"
#include "TLoginDialog.h"
#include "TQuery.h"
#include "XlsxTableWriter.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QDate>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <functional>
#include <unistd.h>

namespace {
const QString alias = QStringLiteral("haksa");
// The table's name stands here without quotes, so GridExportActions::titleOf gives the whole
// statement back as the title. The statement in quotes below gives only the table's name.
const QString startStatement = QStringLiteral("select * From student");
// A table as the window's create makes one: named in quotes, with Hangul, a
// blank and a quote in the name.
const QString tableName = QStringLiteral("성적표 \"2학기\"");
// Inside a quoted name SQL writes a quote twice, so the one quote on each side of 2학기 becomes two
// here, followed by the quote that ends the name. The part before the name is 14 characters long,
// which a test below relies on.
const QString tableStatement = QStringLiteral("SELECT * FROM \"성적표 \"\"2학기\"\"\"");
// A cell that needs every kind of CSV quoting, and Hangul around it.
const QString awkwardDept = QStringLiteral("쉼표, \"따옴표\"\r\n줄");

// A grid of its own on the alias, as the window links it.
struct ExportBench
{
    // The order of these members matters. They are destroyed from the last to the first, so the
    // window takes the grid with it while the source and the query the grid reads from still
    // exist.
    TQuery query;
    TDataSource source;
    TForm window;
    // Owned by the window, its parent. The bench must not delete it.
    TDBGrid *grid = nullptr;

    // Links query, source and grid and shows the window, but leaves the query closed. Each test
    // opens it itself, which lets one test look at the grid before there is a result.
    explicit ExportBench(const QString &statement)
    {
        window.resize(640, 400);
        grid = new TDBGrid(&window);
        grid->setGeometry(8, 8, 620, 380);
        query.setDatabaseName(alias);
        query.SQL().setLines({statement});
        source.setDataSet(&query);
        grid->setDataSource(&source);
        window.show();
        window.activateWindow();
    }

    QTableView *view() const { return grid->view(); }
    QAction *action(const QString &text) const
    {
        // Looks in the first menu found below the grid, by the exact text, so the one-character
        // ellipsis in "인쇄…" must be typed as such. A text that no entry has gives nullptr.
        for (QAction *each : grid->findChild<QMenu *>()->actions()) {
            if (each->text() == text)
                return each;
        }
        return nullptr;
    }
};

// The rows `statement` gives to a client of the test's own, each cell as the
// grid shows it, the column names first.
QList<QStringList> databaseRows(const ServerCase &db, const QString &statement, QList<QVariantList> *values = nullptr)
{
    // The rows come back through run, while the raw values go straight into the caller's list from
    // inside the function. An error is only printed as a warning, so a failed read shows up as too
    // few rows in the caller's comparison.
    QString error;
    QList<QStringList> rows = db.nativeConnection().run(&error, [&](QSqlDatabase &connection) {
        QList<QStringList> result;
        QSqlQuery query(connection);
        query.setForwardOnly(true);
        // A failed statement returns before the names are added, so the result then lacks even the
        // title row that an empty table would still give.
        if (!query.exec(statement))
            return result;
        QStringList names;
        for (int column = 0; column < query.record().count(); ++column)
            names << query.record().fieldName(column);
        result << names;
        while (query.next()) {
            QStringList cells;
            QVariantList raw;
            for (int column = 0; column < names.size(); ++column) {
                // The text comes from the grid model's own function, so a change to how the grid
                // shows a value changes the expected rows with it.
                cells << TDBGridModel::displayText(query.value(column));
                raw << query.value(column);
            }
            result << cells;
            // The raw rows have no title row. Row 1 of the returned texts therefore belongs to
            // entry 0 of the values, and callers subtract one.
            if (values)
                *values << raw;
        }
        return result;
    });
    if (!error.isEmpty())
        qWarning("%s", qPrintable(error));
    return rows;
}

// What read_back.py found in `path`.
QJsonObject readBack(const QString &kind, const QString &path)
{
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(READ_BACK_SCRIPT), kind, path});
    // No answer within two minutes and an exit code other than 0 both end in an empty object. Its
    // missing fields then read as empty arrays and false, so a caller's comparison fails rather
    // than crashes.
    if (!reader.waitForFinished(120000) || reader.exitCode() != 0) {
        qWarning("read_back.py: %s", reader.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

QList<QStringList> stringRows(const QJsonArray &rows)
{
    // toString gives an empty text for a JSON number or null, so this suits only rows whose cells
    // are all strings: CSV rows and title rows. Data cells of a workbook have to be compared by
    // their type.
    QList<QStringList> result;
    for (const QJsonValue &row : rows) {
        QStringList cells;
        for (const QJsonValue &cell : row.toArray())
            cells << cell.toString();
        result << cells;
    }
    return result;
}

// Waits for a modal widget of type T, up to a deadline, then hands it to `answer`.
template <class T>
void whenShown(std::function<void(T *)> answer)
{
    // Must be set up before the step that opens the dialog. A modal dialog keeps its caller
    // waiting in an event loop of its own, and only a timer running in that loop can reach it. The
    // application is the parent because this function has returned long before the timer fires.
    auto *timer = new QTimer(qApp);
    auto deadline = std::make_shared<QDeadlineTimer>(30000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, deadline, answer] {
        if (auto *widget = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer is stopped before the answer runs, because an answer that handles events
            // would otherwise be called again for the same widget. It is deleted later, not at
            // once, since the function now running belongs to its connection.
            timer->deleteLater();
            timer->stop();
            answer(widget);
        } else if (deadline->hasExpired()) {
            // Giving up only prints a warning. Whatever the answer would have filled in keeps its
            // first value, and the caller's checks have to notice that.
            timer->deleteLater();
            timer->stop();
            qWarning("no %s was shown", T::staticMetaObject.className());
        }
    });
    timer->start(10);
}

// What the file dialog showed when it was answered.
struct SeenFileDialog
{
    QString title;
    QString folder;
    // Both flags start as false, so a dialog that never came cannot pass for one with the wanted
    // options.
    bool nonNative = false;
    bool confirmsOverwrite = false;
    QStringList filters;
};

// Answers the next file dialog: the name typed in its field, the filter chosen.
void answerFileDialog(SeenFileDialog *seen, const QString &typedName, const QString &filter = {})
{
    // The names are copied into the function, but of what was seen only the pointer is. The
    // caller's SeenFileDialog must therefore live until the dialog has been answered.
    whenShown<QFileDialog>([=](QFileDialog *dialog) {
        seen->title = dialog->windowTitle();
        seen->folder = dialog->directory().absolutePath();
        seen->nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
        seen->confirmsOverwrite = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        seen->filters = dialog->nameFilters();
        if (!filter.isEmpty())
            dialog->selectNameFilter(filter);
        // Choosing a filter from code changes the dialog but does not send the signal a user's
        // choice sends. It is sent by hand, so that whatever listens for the choice hears of it.
        if (!filter.isEmpty())
            emit dialog->filterSelected(filter);
        // This is the name Qt gives the field in its own dialog. A native dialog has no such
        // child, so the answer works only while the save dialog is Qt's.
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        field->setText(typedName);
        // Accepting may open the question about an existing file, which waits for its own answer.
        // Queued, it starts from the dialog's event loop after this function and its timer
        // callback have returned.
        QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
    });
}

// Presses the cancel button of the next progress box as soon as it shows.
class ProgressCanceller : public QObject
{
public:
    // Watches the events of the whole application, since the box is created inside the save and
    // the test has no pointer to it. Qt drops the filter when this object is destroyed.
    ProgressCanceller() { qApp->installEventFilter(this); }
    int shown = 0;
    QString label;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QProgressDialog *>(watched);
        // Returns false here and at the end, so no event is swallowed and the box still shows as
        // it would without a test.
        if (!box || event->type() != QEvent::Show)
            return false;
        // Counted rather than flagged, so a test can tell one box from none or from a second.
        ++shown;
        label = box->findChild<QLabel *>()->text();
        // The event arrives before the box has handled it. Queued, the click comes when the box is
        // up, and it goes through the real button as a user's would.
        QMetaObject::invokeMethod(box->findChild<QPushButton *>(), &QPushButton::click, Qt::QueuedConnection);
        return false;
    }
};

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, so a temporary file left beside the target is found. Sorting by
    // name gives the comparisons a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

GridExport::Settings quickSettings()
{
    GridExport::Settings settings;
    // No delay and five rows a read, so that even a small table is read in several steps with the
    // box up: the 32 students take seven reads, six of five rows and one of two.
    settings.walk.progressDelay = std::chrono::milliseconds(0);
    settings.walk.rowsPerRead = 5;
    return settings;
}

ExportTable wholeTable(ExportBench &bench, const QString &title)
{
    // The query must be open, because the row count comes from its result. The last row is counted
    // from 0 and is itself included: 32 students give 31.
    ExportTable table;
    table.title = title;
    table.lastRow = bench.query.RecordCount() - 1;
    // Goes by the model's column numbers, not by the order shown. A moved column would keep its
    // old place here, unlike in a save through the menu.
    for (int column = 0; column < bench.grid->model()->columnCount(); ++column) {
        table.columns << column;
        table.titles << bench.grid->model()->headerData(column, Qt::Horizontal).toString();
    }
    return table;
}
} // namespace

class TestExport : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this pair around each data row of a test, not just once for each function, so
    // every row starts without the connections of the one before.
    void init();
    void cleanup();

    void savedFileReadsBackAsTheDatabase_data();
    void savedFileReadsBackAsTheDatabase();
    void pagesRepeatTheTitlesAndTurnForWideColumns_data();
    void pagesRepeatTheTitlesAndTurnForWideColumns();
    void saveTakesOnlyTheSelectedCells();
    void fileDialogFollowsTheFilterAndRemembersTheFolder();
    void existingFileIsReplacedOnlyAfterQtAsks_data();
    void existingFileIsReplacedOnlyAfterQtAsks();
    void saveThatLosesItsStateStartsAgainAndSaysSo();
    void cancelledSaveLeavesNothingUnderTheName_data();
    void cancelledSaveLeavesNothingUnderTheName();
    void unwritablePlaceIsToldWithTheFileAndTheReason_data();
    void unwritablePlaceIsToldWithTheFileAndTheReason();
    void writeFailingHalfWayIsToldAndLeavesNothing_data();
    void writeFailingHalfWayIsToldAndLeavesNothing();
    void failureReasonFollowsTheSystemError_data();
    void failureReasonFollowsTheSystemError();
    void sheetTooLongForExcelIsRefusedBeforeWriting();
    void sheetNameKeepsToExcelsRules_data();
    void sheetNameKeepsToExcelsRules();
    void csvCellIsQuotedOnlyWhenItMustBe_data();
    void csvCellIsQuotedOnlyWhenItMustBe();
    void titleIsTheTableOrTheStatement_data();
    void titleIsTheTableOrTheStatement();
    void actionsAreOffWhileTheGridShowsNothing();
    void shiftF10OpensTheMenuAtTheCurrentCell();
    void printOpensThePreview();
    void manyPagesAreAskedFirst();
};

void TestExport::init()
{
    ConnectionRegistry::shutDown();
}

void TestExport::cleanup()
{
    ConnectionRegistry::shutDown();
    // Puts the application's own login dialog back, whatever prompt was in place during the test.
    ConnectionRegistry::setLoginPrompt(&TLoginDialog::Ask);
}

void TestExport::savedFileReadsBackAsTheDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("format");
    // Two databases times three formats make six runs, named like "sqlite csv".
    for (const char *kind : {"sqlite", "postgresql"}) {
        for (const char *format : {"csv", "xlsx", "pdf"})
            QTest::addRow("%s %s", kind, format) << kind << format;
    }
}

// The whole table, every row, saved through the menu's Ctrl+S and the file
// dialog, read back by another program: the same rows as the database gives
// a client of the test's own, Hangul and quoting included.
void TestExport::savedFileReadsBackAsTheDatabase()
{
    QFETCH(QString, kind);
    QFETCH(QString, format);
    OPEN_SERVER_CASE(db, kind);
    // One row brings together the hard cases: Hangul, a cell with a comma, quotes and a line
    // break, and a NULL. The awkward text has no single quote, so it can be put into the SQL
    // literal as it is.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO student (sno, sname, dept, year, phone) VALUES (29999, '남궁하늘', '%1', 1, "
                                   "NULL)")
                        .arg(awkwardDept)));
    // Cuts off "SELECT * FROM ", which is 6 + 1 + 1 + 1 + 4 + 1 = 14 characters, and leaves the
    // quoted name ready for CREATE TABLE. Another wording of the statement needs another number.
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE %1 AS SELECT * FROM student").arg(tableStatement.mid(14))));
    QList<QVariantList> values;
    const QList<QStringList> expected = databaseRows(db, tableStatement, &values);
    QCOMPARE(expected.size(), 34); // the titles and 33 students

    ExportBench bench(tableStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("성적표.") + format);
    SeenFileDialog seen;
    // Has to come before the key press: keyClick returns only when the dialog has been closed and
    // the save is over, which is also why the results can be checked right after it.
    answerFileDialog(&seen, path);
    QTest::keyClick(bench.view(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(seen.title, QStringLiteral("파일로 저장"));
    db.seen(db.boxes());
    QVERIFY2(db.boxes().isEmpty(), qPrintable(db.boxes().value(0).text));
    // The list must be exactly this one name, so a leftover working file fails the test as surely
    // as a missing result.
    QCOMPARE(filesIn(folder.path()), QStringList{QFileInfo(path).fileName()});

    const QJsonObject file = readBack(format, path);
    QVERIFY(!file.isEmpty());
    if (format == QLatin1String("csv")) {
        // The mark at the start lets Excel take the file for UTF-8; without it Hangul may be read
        // in the system's old code page.
        QVERIFY(file.value("bom").toBool());
        QVERIFY(file.value("crlf").toBool());
        QCOMPARE(stringRows(file.value("rows").toArray()), expected);
    } else if (format == QLatin1String("xlsx")) {
        QCOMPARE(file.value("sheets").toArray(), QJsonArray{tableName});
        // A pane frozen at A2 holds row 1, the titles, in place while the rows below it scroll.
        QCOMPARE(file.value("freeze").toString(), QStringLiteral("A2"));
        const QJsonArray rows = file.value("rows").toArray();
        QCOMPARE(rows.size(), expected.size());
        // The title row is wrapped in an array of its own because stringRows takes a list of rows.
        QCOMPARE(stringRows(QJsonArray{rows.at(0)}).first(), expected.first());
        for (const QJsonValue &bold : file.value("bold").toArray())
            QVERIFY(bold.toBool());
        const QJsonArray widths = file.value("widths").toArray();
        QCOMPARE(widths.size(), expected.first().size());
        // Starts below the titles. Row 1 of the file belongs to entry 0 of the raw values, hence
        // the row - 1 below.
        for (int row = 1; row < rows.size(); ++row) {
            const QJsonArray cells = rows.at(row).toArray();
            for (int column = 0; column < cells.size(); ++column) {
                const QVariant value = values.at(row - 1).at(column);
                const QJsonValue cell = cells.at(column);
                // Each column at least as wide as its widest text.
                QVERIFY(widths.at(column).toDouble() >= expected.at(row).at(column).size());
                // The order of the cases matters. A NULL in a number column still has a type that
                // converts to double and would be compared as 0, so NULL goes first. A QString
                // also counts as convertible to double, so text is ruled out by its type;
                // otherwise a text column would be expected to hold numbers.
                if (value.isNull()) {
                    QVERIFY2(cell.isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
                } else if (value.canConvert<double>() && value.userType() != QMetaType::QString) {
                    QVERIFY2(cell.isDouble(), qPrintable(cell.toVariant().toString()));
                    QCOMPARE(cell.toDouble(), value.toDouble());
                } else {
                    QCOMPARE(cell.toString(), expected.at(row).at(column));
                }
            }
        }
    } else {
        const QJsonArray pages = file.value("pages").toArray();
        QVERIFY(pages.size() >= 1);
        // The locale is named outright, so the expected date is Korean whatever the language of
        // the machine running the test.
        const QString date = QLocale(QLocale::Korean, QLocale::SouthKorea).toString(QDate::currentDate(), QLocale::LongFormat);
        QString all;
        for (int page = 0; page < pages.size(); ++page) {
            const QString text = pages.at(page).toString();
            QVERIFY2(text.contains(tableName), qPrintable(text));
            QVERIFY2(text.contains(date), qPrintable(text));
            for (const QString &title : expected.first())
                QVERIFY2(text.contains(title), qPrintable(title + QLatin1Char('\n') + text));
            // The page's number out of all, its last line.
            const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
            // The blanks are removed before comparing, because the text taken from a PDF may have
            // them around the slash: "1 / 2" and "1/2" both count as page one of two.
            QCOMPARE(lines.last().simplified().remove(QLatin1Char(' ')),
                     QStringLiteral("%1/%2").arg(page + 1).arg(pages.size()));
            all += text;
        }
        // Each row on one line, its line break a blank.
        QVERIFY2(all.contains(QString(awkwardDept).replace(QLatin1String("\r\n"), QLatin1String(" "))), qPrintable(all));
        // Pages are joined before the search, as a row may stand on any of them. The number and
        // the name are looked up separately, since the distance between columns in the extracted
        // text is not fixed.
        for (int row = 1; row < expected.size(); ++row) {
            QVERIFY2(all.contains(expected.at(row).at(1).trimmed()), qPrintable(expected.at(row).at(1)));
            QVERIFY2(all.contains(expected.at(row).at(0)), qPrintable(expected.at(row).at(0)));
        }
    }
}

void TestExport::pagesRepeatTheTitlesAndTurnForWideColumns_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("landscape");
    // The statement makes its 200 rows itself, so the test does not depend on how many students
    // the database holds.
    QTest::newRow("two narrow columns on several pages")
        << "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 200) "
           "SELECT n AS 번호, '학생 ' || n AS 이름 FROM c"
        << false;
    // One row of nine columns: a short number and eight texts of 16 characters. Both places marked
    // %1 take the column's number, so every title differs and can be looked for on its own.
    QString wide = QStringLiteral("SELECT 1 AS n");
    for (int column = 1; column <= 8; ++column)
        wide += QStringLiteral(", '국어국문학과 %1학년 담당 교수' AS 학과%1").arg(column);
    QTest::newRow("eight wide columns") << wide << true;
}

// Every page of a saved PDF has the title, the date, the column titles and
// its number out of all; columns wider than a portrait page turn it.
void TestExport::pagesRepeatTheTitlesAndTurnForWideColumns()
{
    QFETCH(QString, statement);
    QFETCH(bool, landscape);
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(statement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("쪽.pdf"));
    const ExportTable table = wholeTable(bench, QStringLiteral("학생 목록"));
    // Saved straight to the path, without menu or dialog, so the title on the pages is the one
    // given here and not one taken from the statement.
    QVERIFY(GridExport(bench.query, bench.grid).save(path, GridExport::Format::Pdf, table));
    const QJsonObject file = readBack(QStringLiteral("pdf"), path);
    // A4 is 210 x 297 mm, which is 595 x 842 points at 72 to the inch. The wide table must have
    // the two swapped.
    QCOMPARE(file.value("pageSize").toString(),
             landscape ? QStringLiteral("842 x 595 pts (A4)") : QStringLiteral("595 x 842 pts (A4)"));
    const QJsonArray pages = file.value("pages").toArray();
    // Checks both cases at once: the 200 narrow rows must need more than one page, and the single
    // wide row must fit on exactly one.
    QCOMPARE(pages.size() > 1, !landscape);
    for (int page = 0; page < pages.size(); ++page) {
        const QString text = pages.at(page).toString();
        QVERIFY2(text.contains(QStringLiteral("학생 목록")), qPrintable(text));
        for (const QString &title : table.titles)
            QVERIFY2(text.contains(title), qPrintable(title + QLatin1Char('\n') + text));
        const QStringList lines = text.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(lines.last().simplified().remove(QLatin1Char(' ')),
                 QStringLiteral("%1/%2").arg(page + 1).arg(pages.size()));
    }
    if (!landscape) { // every row once, in order, across the pages
        QString all;
        for (const QJsonValue &page : pages)
            all += page.toString();
        // Each search starts where the last one ended, so a row printed before its predecessor is
        // not found. The line break after the number keeps "학생 1" from matching "학생 10".
        qsizetype from = 0;
        for (int n = 1; n <= 200; ++n) {
            from = all.indexOf(QStringLiteral("학생 %1\n").arg(n), from);
            QVERIFY2(from >= 0, qPrintable(QString::number(n)));
        }
    }
}

// A range of cells selected: only those rows of those columns are saved, in
// the columns' shown order.
void TestExport::saveTakesOnlyTheSelectedCells()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    const QList<QStringList> expected = databaseRows(db, startStatement);
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    // The name column moved before the number; rows 3 to 5 of both selected.
    bench.view()->horizontalHeader()->moveSection(1, 0);
    // After the move the current cell, the first student's number, stands second, so Left reaches
    // the name. Two steps down lead from row 1 to row 3, two more with Shift stretch the selection
    // to row 5, and Right with Shift adds the number column.
    QTest::keyClick(bench.view(), Qt::Key_Left);
    QTest::keyClick(bench.view(), Qt::Key_Down);
    QTest::keyClick(bench.view(), Qt::Key_Down);
    QTest::keyClick(bench.view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(bench.view(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(bench.view(), Qt::Key_Right, Qt::ShiftModifier);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("선택.csv"));
    SeenFileDialog seen;
    answerFileDialog(&seen, path);
    QTest::keyClick(bench.view(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY2(db.boxes().isEmpty(), qPrintable(db.boxes().value(0).text));
    // Entry 0 holds the titles, so index 3 is the third student. The name, column 1 of the
    // database, comes first because it is shown first.
    QList<QStringList> wanted{{expected[0][1], expected[0][0]}};
    for (int row = 3; row <= 5; ++row)
        wanted << QStringList{expected[row][1], expected[row][0]};
    QCOMPARE(stringRows(readBack(QStringLiteral("csv"), path).value("rows").toArray()), wanted);
}

// A name typed without an extension takes the chosen filter's; the next
// dialog opens in the folder of the last save.
void TestExport::fileDialogFollowsTheFilterAndRemembersTheFolder()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    QTemporaryDir folder;
    SeenFileDialog first;
    // The typed name has no extension while the Excel filter is chosen, so the file has to appear
    // as 학생.xlsx.
    answerFileDialog(&first, folder.filePath(QStringLiteral("학생")), QStringLiteral("Excel 통합 문서 (*.xlsx)"));
    QTest::keyClick(bench.view(), Qt::Key_S, Qt::ControlModifier);
    QVERIFY(first.nonNative);
    QVERIFY(first.confirmsOverwrite);
    QCOMPARE(first.filters, QStringList({"CSV 파일 (*.csv)", "Excel 통합 문서 (*.xlsx)", "PDF 문서 (*.pdf)"}));
    QCOMPARE(first.folder, QDir::homePath());
    QCOMPARE(filesIn(folder.path()), QStringList{"학생.xlsx"});
    QCOMPARE(readBack(QStringLiteral("xlsx"), folder.filePath("학생.xlsx")).value("rows").toArray().size(), 33);

    SeenFileDialog second;
    // A bare name is resolved in the folder the dialog opened in, so the file landing beside the
    // first one proves the folder was remembered. No filter is chosen this time: the typed .pdf
    // decides the format.
    answerFileDialog(&second, QStringLiteral("다시.pdf"));
    bench.action(QStringLiteral("파일로 저장…"))->trigger();
    // The temporary folder's path may lead through a symbolic link, so it is resolved before it is
    // compared with what the dialog reports.
    QCOMPARE(second.folder, QFileInfo(folder.path()).canonicalFilePath());
    QCOMPARE(filesIn(folder.path()), QStringList({"다시.pdf", "학생.xlsx"}));
}

void TestExport::existingFileIsReplacedOnlyAfterQtAsks_data()
{
    QTest::addColumn<bool>("replace");
    QTest::newRow("replaced") << true;
    QTest::newRow("kept") << false;
}

void TestExport::existingFileIsReplacedOnlyAfterQtAsks()
{
    QFETCH(bool, replace);
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    // Planned before the save starts, because the question comes up while keyClick is still
    // waiting inside the dialog.
    db.boxAnswerer().plan(BoxAnswer::press(replace ? QMessageBox::Yes : QMessageBox::No));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("있던 파일.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old\r\n");
    old.close();
    SeenFileDialog seen;
    answerFileDialog(&seen, path);
    // After No the dialog stays open for another name: closed as a user would.
    QObject::connect(&db.boxAnswerer(), &ModalBoxAnswerer::answering, &bench.window, [replace] {
        // While the question is up it is the active modal widget, not the file dialog below it, so
        // the dialog has to be looked for among all top-level windows. When the file is replaced,
        // the dialog closes by itself and nothing is done here.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && !replace)
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        }
    });
    QTest::keyClick(bench.view(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(db.boxes().size(), 1);
    QVERIFY2(db.boxes().first().text.contains(QStringLiteral("있던 파일.csv")), qPrintable(db.boxes().first().text));
    QCOMPARE(filesIn(folder.path()), QStringList{"있던 파일.csv"});
    QFile now(path);
    QVERIFY(now.open(QIODevice::ReadOnly));
    // A replaced file has the titles and 32 students, 33 rows. A kept one must have its old bytes,
    // line end included.
    if (replace)
        QCOMPARE(readBack(QStringLiteral("csv"), path).value("rows").toArray().size(), 33);
    else
        QCOMPARE(now.readAll(), QByteArray("old\r\n"));
}

// Another session asks for the table while a save reads it: the result
// lets its state go, and the save, rather than mix rows of two states,
// starts again in the new one, completes, and says so.
void TestExport::saveThatLosesItsStateStartsAgainAndSaysSo()
{
    OPEN_SERVER_CASE(db, QStringLiteral("postgresql"));
    // At 100 rows a read, set below, these 3000 rows take 30 reads, so the save still has most of
    // the table ahead of it when it is interrupted.
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE numbers AS SELECT n, 'row ' || n AS label "
                                   "FROM generate_series(1, 3000) AS n")));
    ExportBench bench(QStringLiteral("SELECT * FROM numbers ORDER BY n"));
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    OtherSession administrator(db.nativeConnection());
    int boxes = 0;
    QString failure;
    // When the first progress box shows, the administrator's lock waits for
    // the save's state, and gets it once the result has let it go.
    struct Interrupter : QObject
    {
        // A local class cannot capture the test's variables, so what it does on the event is
        // handed in as a function that can.
        std::function<void()> act;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (qobject_cast<QProgressDialog *>(watched) && event->type() == QEvent::Show)
                act();
            return false;
        }
    } interrupter;
    interrupter.act = [&] {
        // Counts every box but acts only on the first: the counter is 0 then and 1 for the second.
        // Locking again during the second save would make that one lose its state as well.
        if (boxes++ > 0)
            return;
        // An ACCESS EXCLUSIVE lock conflicts even with the lock a plain SELECT holds until its
        // transaction ends. It is granted only when the save's side has let go of the table, and
        // COMMIT gives it back at once so that the second reading can go ahead.
        administrator.send({QStringLiteral("BEGIN"), QStringLiteral("LOCK TABLE numbers IN ACCESS EXCLUSIVE MODE"),
                            QStringLiteral("COMMIT")});
        // This runs inside the box's Show event, so the save cannot read on until the lock has
        // come and gone or 20 seconds have passed. The failure is noted for later because QVERIFY
        // would return only from this function, not from the test.
        if (!administrator.waitUntilDone(20000))
            failure = QStringLiteral("the administrator's lock still waits");
    };
    qApp->installEventFilter(&interrupter);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("numbers.csv"));
    GridExport::Settings settings = quickSettings();
    settings.walk.rowsPerRead = 100;
    const bool saved = GridExport(bench.query, bench.grid, settings)
                           .save(path, GridExport::Format::Csv, wholeTable(bench, QStringLiteral("numbers")));
    // Taken off before the first check, since a failing check leaves the test at once.
    qApp->removeEventFilter(&interrupter);
    QCOMPARE(failure, QString());
    QCOMPARE(administrator.failure(), QString());
    QVERIFY(saved);
    QCOMPARE(boxes, 2); // the first save's box and the second's
    QCOMPARE(db.boxes().size(), 1);
    QCOMPARE(db.boxes().first().text, QStringLiteral("저장하는 동안 다른 사용자가 표를 기다려서 처음부터 다시 읽어 "
                                                     "저장했습니다. 파일에는 다시 시작한 때의 표가 들어 있습니다."));
    const QList<QStringList> rows = stringRows(readBack(QStringLiteral("csv"), path).value("rows").toArray());
    // The titles and 3000 rows. Rows kept from the first, broken-off reading would make the file
    // longer or put a wrong number in some place, and the loop below compares each place.
    QCOMPARE(rows.size(), 3001);
    for (int n = 1; n <= 3000; ++n)
        QCOMPARE(rows.at(n), QStringList({QString::number(n), QStringLiteral("row %1").arg(n)}));
    QCOMPARE(filesIn(folder.path()), QStringList{"numbers.csv"});
}

void TestExport::cancelledSaveLeavesNothingUnderTheName_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("existing");
    for (const char *format : {"csv", "xlsx", "pdf"}) {
        QTest::addRow("%s, new", format) << format << false;
        QTest::addRow("%s, over an existing file", format) << format << true;
    }
}

// The progress box's cancel, pressed as soon as it shows: nothing under the
// name (or what was there before), nothing beside it.
void TestExport::cancelledSaveLeavesNothingUnderTheName()
{
    QFETCH(QString, format);
    QFETCH(bool, existing);
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("취소.") + format);
    if (existing) {
        // The file object ends with this block, which closes it and puts the bytes on disk before
        // the save looks at the path.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ProgressCanceller canceller;
    // formatOfName may find no format. Its result is used without a check because the path ends in
    // one of the three known extensions.
    const bool saved = GridExport(bench.query, bench.grid, quickSettings()).save(
        path, *GridExport::formatOfName(path), wholeTable(bench, QStringLiteral("학생")));
    QVERIFY(!saved);
    // Proves that the box did come up. A save that finished or failed before showing it would not
    // have tested the cancel at all.
    QCOMPARE(canceller.shown, 1);
    QCOMPARE(canceller.label, QStringLiteral("파일로 저장하는 중…"));
    QVERIFY(db.boxes().isEmpty());
    QCOMPARE(filesIn(folder.path()), existing ? QStringList{QFileInfo(path).fileName()} : QStringList());
    if (existing) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old"));
    }
    // Only the save is cancelled; the result the grid shows must still be open.
    QVERIFY(bench.query.Active());
}

void TestExport::unwritablePlaceIsToldWithTheFileAndTheReason_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("place");
    QTest::addColumn<QString>("reason");
    for (const char *format : {"csv", "xlsx", "pdf"}) {
        // The reasons are only the ends of the expected messages, so what stands before them on
        // the line, where the missing folder is concerned, is not compared.
        QTest::addRow("%s, missing folder", format) << format << "missing" << "이(가) 없습니다.";
        QTest::addRow("%s, no right", format) << format << "no right" << "이 폴더에 파일을 쓸 권한이 없습니다.";
    }
}

// One box names the file and says why; the grid goes on as it was.
void TestExport::unwritablePlaceIsToldWithTheFileAndTheReason()
{
    QFETCH(QString, format);
    QFETCH(QString, place);
    QFETCH(QString, reason);
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QTemporaryDir base;
    // Never created, which is all the "missing folder" rows need. The other rows replace it below.
    QString folder = base.filePath(QStringLiteral("없는 폴더"));
    if (place == QLatin1String("no right")) {
        // Root may write anywhere the mode bits forbid; /sys refuses everyone.
        folder = geteuid() == 0 ? QStringLiteral("/sys") : base.path();
        // Takes the right to write from the owner but leaves reading and entering, so the save
        // finds the folder and is refused only when it makes a file.
        if (geteuid() != 0)
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }
    const QString path = folder + QStringLiteral("/성적표.") + format;
    const bool saved = GridExport(bench.query, bench.grid).save(path, *GridExport::formatOfName(path),
                                                                 wholeTable(bench, QStringLiteral("학생")));
    // Given back before the first check. A failing check returns at once, and the temporary folder
    // could then not be removed. For the missing folder it changes nothing that matters.
    if (geteuid() != 0)
        QFile::setPermissions(base.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(!saved);
    QCOMPARE(db.boxes().size(), 1);
    const RecordedBox box = db.boxes().first();
    QCOMPARE(box.caption, ErrorText::Title());
    // The first line of the message must name the file by its full path; the reason follows on the
    // next.
    QVERIFY2(box.text.startsWith(path + QStringLiteral(" 파일을 저장하지 못했습니다.\n")), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(reason), qPrintable(box.text));
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(bench.query.Active());
}

void TestExport::writeFailingHalfWayIsToldAndLeavesNothing_data()
{
    QTest::addColumn<QString>("format");
    for (const char *format : {"csv", "xlsx", "pdf"})
        QTest::newRow(format) << format;
}

// The process may write files of 64 kB at most (as a full disk, the write
// fails in the middle): one box names the file, and nothing is left.
void TestExport::writeFailingHalfWayIsToldAndLeavesNothing()
{
    QFETCH(QString, format);
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    // Each label takes at least 28 bytes in UTF-8, so 20000 rows come to more than 560 kB as CSV,
    // far above the limit of 64 kB set below.
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE numbers AS WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 "
                                   "FROM c WHERE n < 20000) SELECT n, '줄 번호 ' || n || '의 한글 설명' AS label FROM c")));
    ExportBench bench(QStringLiteral("select * from numbers"));
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("큰 표.") + format);
    // Built before the limit is set, so that only the save itself runs under it.
    const ExportTable table = wholeTable(bench, QStringLiteral("numbers"));
    rlimit before{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of ending the process
    // Only the soft limit is lowered. The hard one stays as it was, which lets the process raise
    // the soft limit again without special rights.
    rlimit small = before;
    small.rlim_cur = 64 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = GridExport(bench.query, bench.grid).save(path, *GridExport::formatOfName(path), table);
    // The limit holds for every file the process writes. It is lifted, and the signal's old
    // handling restored, before any check can leave the test; otherwise the tests that follow
    // would run under it too.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    QVERIFY(!saved);
    QCOMPARE(db.boxes().size(), 1);
    QVERIFY2(db.boxes().first().text.startsWith(path + QStringLiteral(" 파일을 저장하지 못했습니다.\n")),
             qPrintable(db.boxes().first().text));
    QVERIFY(filesIn(folder.path()).isEmpty());
    QVERIFY(bench.query.Active());
}

void TestExport::failureReasonFollowsTheSystemError_data()
{
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("reason");
    // The first four errors share two messages: a full disk and a used-up quota read the same to
    // the user, and so do a missing right and a read-only disk.
    QTest::newRow("disk full") << ENOSPC << "디스크에 빈 공간이 없습니다.";
    QTest::newRow("quota") << EDQUOT << "디스크에 빈 공간이 없습니다.";
    QTest::newRow("no right") << EACCES << "이 폴더에 파일을 쓸 권한이 없습니다.";
    QTest::newRow("read-only disk") << EROFS << "이 폴더에 파일을 쓸 권한이 없습니다.";
    // An error without a message of its own falls back to the system's text, which is the second
    // argument passed to SaveFailureText::of.
    QTest::newRow("anything else") << EIO << "시스템이 알린 이유: Input/output error";
}

void TestExport::failureReasonFollowsTheSystemError()
{
    QFETCH(int, errorNumber);
    QFETCH(QString, reason);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("성적표.csv"));
    QCOMPARE(SaveFailureText::of(path, QStringLiteral("Input/output error"), errorNumber),
             path + QStringLiteral(" 파일을 저장하지 못했습니다.\n") + reason);
}

// Refused in a box before a file is made: at the limit it is saved.
void TestExport::sheetTooLongForExcelIsRefusedBeforeWriting()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("긴 표.xlsx"));
    GridExport::Settings settings;
    // One below the 32 students, so the refusal is tested at its very edge without making a
    // million rows. The same table is saved when the limit is raised to 32.
    settings.xlsxDataRows = 31;
    QVERIFY(!GridExport(bench.query, bench.grid, settings).save(path, GridExport::Format::Xlsx,
                                                                 wholeTable(bench, QStringLiteral("학생"))));
    QCOMPARE(db.boxes().size(), 1);
    QCOMPARE(db.boxes().first().text, QStringLiteral("저장할 행이 32개여서 Excel 파일로 저장할 수 없습니다.\n"
                                                     "Excel 한 시트에는 머리글 아래 31행까지만 들어갑니다. "
                                                     "CSV 파일로 저장하세요."));
    QVERIFY(filesIn(folder.path()).isEmpty());
    settings.xlsxDataRows = 32;
    QVERIFY(GridExport(bench.query, bench.grid, settings).save(path, GridExport::Format::Xlsx,
                                                                wholeTable(bench, QStringLiteral("학생"))));
    // An Excel sheet has 1048576 rows; one goes to the titles, which leaves 1048575 for data.
    QCOMPARE(GridExport::Settings().xlsxDataRows, qint64(1048575));
}

void TestExport::sheetNameKeepsToExcelsRules_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("Hangul kept") << "성적표" << "성적표";
    // Each of the seven characters Excel forbids in a sheet name is dropped without anything in
    // its place, and the letters close up.
    QTest::newRow("forbidden characters go") << "a[b]c:d*e?f/g\\h" << "abcdefgh";
    // Dropping the star leaves two blanks side by side, which become one.
    QTest::newRow("blanks run together") << "select * From student" << "select From student";
    QTest::newRow("31 characters kept") << QString(31, u'가') << QString(31, u'가');
    QTest::newRow("32 cut to 31") << QString(32, u'가') << QString(31, u'가');
    QTest::newRow("quotes at the ends go") << "'성적'" << "성적";
    // 30 letters, a quote and a b make 32 characters. Cut to 31 the name ends in the quote, which
    // may not stand at the end, so the quotes have to go after the cut and 30 letters remain.
    QTest::newRow("quote cut to the end goes") << QString(30, u'a') + "'b" << QString(30, u'a');
    // The emoji takes two UTF-16 units, so 30 letters and the emoji are 32 units but 31
    // characters. Counting units would cut the emoji in half; counting characters keeps it whole
    // and drops only the x.
    QTest::newRow("character beyond the plane counts once") << QString(30, u'a') + QString::fromUcs4(U"\U0001F600x")
                                                            << QString(30, u'a') + QString::fromUcs4(U"\U0001F600");
    QTest::newRow("nothing left") << "[]" << "Sheet1";
    // Excel keeps the name History for itself, whatever its case, so it gets the same replacement
    // as a name with nothing left.
    QTest::newRow("Excel's own name") << "history" << "Sheet1";
}

// The workbook is made with the name: libxlsxwriter refuses one Excel would.
void TestExport::sheetNameKeepsToExcelsRules()
{
    QFETCH(QString, table);
    QFETCH(QString, sheet);
    QCOMPARE(XlsxTableWriter::sheetName(table), sheet);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("t.xlsx"));
    {
        // The block ends the writer's life before the other program opens the file.
        XlsxTableWriter writer(path, table);
        writer.writeTitles({QStringLiteral("번호")});
        writer.writeRow({QVariant(1)});
        writer.finish();
        QCOMPARE(writer.failure(), QString());
    }
    QCOMPARE(readBack(QStringLiteral("xlsx"), path).value("sheets").toArray(), QJsonArray{sheet});
}

void TestExport::csvCellIsQuotedOnlyWhenItMustBe_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << "김민준" << QByteArray("김민준");
    QTest::newRow("blanks kept unquoted") << " a b " << QByteArray(" a b ");
    QTest::newRow("comma") << "a,b" << QByteArray("\"a,b\"");
    QTest::newRow("quote doubled") << "5\" 화면" << QByteArray("\"5\"\" 화면\"");
    // A line feed or a carriage return alone is enough to need quotes; either could be taken for
    // the end of the row.
    QTest::newRow("line feed") << "a\nb" << QByteArray("\"a\nb\"");
    QTest::newRow("carriage return") << "a\rb" << QByteArray("\"a\rb\"");
    QTest::newRow("empty") << "" << QByteArray("");
}

void TestExport::csvCellIsQuotedOnlyWhenItMustBe()
{
    QFETCH(QString, cell);
    QFETCH(QByteArray, written);
    QCOMPARE(CsvTableWriter::quoted(cell), written);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The writer works on the buffer it is given, which must be open for writing before this and
    // live as long as the writer does.
    CsvTableWriter writer(buffer);
    writer.writeTitles({QStringLiteral("a"), QStringLiteral("b")});
    writer.writeRow({cell, QVariant(1.5)});
    writer.finish();
    // The whole output is compared: the UTF-8 mark, the titles, then the cell and a plain number.
    // For the cell a,b the last line is "a,b",1.5 with the quotes. The literal is split after the
    // mark because a and b are hex digits and would be read as part of the last \x escape.
    QCOMPARE(buffer.data(), QByteArray("\xEF\xBB\xBF" "a,b\r\n") + written + ",1.5\r\n");
}

void TestExport::titleIsTheTableOrTheStatement_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("title");
    // A name without quotes is not taken for a table's, so the statement itself is the title.
    QTest::newRow("the students at start") << startStatement << startStatement;
    // The quotes around the name go and each doubled quote inside becomes one, which gives back
    // the name as it was created.
    QTest::newRow("a created table") << tableStatement << tableName;
    QTest::newRow("lower case") << "select * from \"성적표\"" << "성적표";
    QTest::newRow("more than a table") << "SELECT * FROM \"a\" WHERE x = 1" << "SELECT * FROM \"a\" WHERE x = 1";
    QTest::newRow("two tables") << "SELECT * FROM \"a\", \"b\"" << "SELECT * FROM \"a\", \"b\"";
    // The title has to fit on one line, so the line break becomes a blank.
    QTest::newRow("statement on lines") << "select *\nFrom student" << "select * From student";
}

void TestExport::titleIsTheTableOrTheStatement()
{
    QFETCH(QString, statement);
    QFETCH(QString, title);
    QCOMPARE(GridExportActions::titleOf(statement), title);
}

// Closed or without rows, there is nothing to save or print: the entries are
// off and the keys open no dialog.
void TestExport::actionsAreOffWhileTheGridShowsNothing()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    QVERIFY(db.exec(QStringLiteral("CREATE TABLE empty (n integer)")));
    ExportBench bench(QStringLiteral("select * from empty"));
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.view()->setFocus();
    QAction *save = bench.action(QStringLiteral("파일로 저장…"));
    QAction *print = bench.action(QStringLiteral("인쇄…"));
    QVERIFY(save && print);
    QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(print->shortcut(), QKeySequence(QKeySequence::Print));
    // Used for both states that offer nothing. A failing check inside marks the test as failed but
    // returns only from this function, and the state passed in says which of the two it was.
    const auto checkOff = [&](const char *state) {
        QVERIFY2(!save->isEnabled() && !print->isEnabled(), state);
        QTest::keyClick(bench.view(), Qt::Key_S, Qt::ControlModifier);
        QTest::keyClick(bench.view(), Qt::Key_P, Qt::ControlModifier);
        QVERIFY2(!QApplication::activeModalWidget(), state);
    };
    checkOff("closed");
    bench.query.Open();
    checkOff("empty");
    // The same query is opened again on a table with rows, to show that the entries come back on
    // and do not stay off once they have been.
    bench.query.Close();
    bench.query.SQL().setLines({startStatement});
    bench.query.Open();
    QVERIFY(save->isEnabled() && print->isEnabled());
}

// The keyboard's other key for a context menu, beside the Menu key; the
// entries as a screen reader names them.
void TestExport::shiftF10OpensTheMenuAtTheCurrentCell()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    // Moves away from the first cell, so a menu that opened at the grid's corner or at the first
    // cell would be noticed.
    QTest::keyClick(bench.view(), Qt::Key_Down);
    QTest::keyClick(bench.view(), Qt::Key_Right);
    auto *menu = bench.grid->findChild<QMenu *>();
    QVERIFY(!menu->isVisible());
    QTest::keyClick(bench.view(), Qt::Key_F10, Qt::ShiftModifier);
    QTRY_VERIFY(menu->isVisible());
    const QRect cell = bench.view()->visualRect(bench.view()->currentIndex());
    // visualRect is given in the viewport's coordinates, so the viewport, not the view with its
    // headers, has to turn the cell's centre into a place on the screen.
    QCOMPARE(menu->pos(), bench.view()->viewport()->mapToGlobal(cell.center()));
    // What a screen reader reads of the menu's entries.
    QAccessibleInterface *menuSeen = QAccessible::queryAccessibleInterface(menu);
    QVERIFY(menuSeen);
    QStringList names;
    // Separators are children of the menu as well and are left out by their role.
    for (int child = 0; child < menuSeen->childCount(); ++child) {
        if (menuSeen->child(child)->role() == QAccessible::MenuItem)
            names << menuSeen->child(child)->text(QAccessible::Name);
    }
    QCOMPARE(names, QStringList({"복사", "머리글 포함 복사", "모두 선택", "파일로 저장…", "인쇄…"}));
    menu->close();
}

// Ctrl+P opens Qt's preview, titled in Korean, over the table's pages.
void TestExport::printOpensThePreview()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    bench.view()->setFocus();
    QString title;
    int pages = 0;
    // The variables are captured by reference. That holds because keyClick returns only after the
    // preview has been closed, when the function has already run.
    whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog *preview) {
        title = preview->windowTitle();
        auto *widget = preview->findChild<QPrintPreviewWidget *>();
        // A preview without the expected widget gives -1, which cannot be confused with a preview
        // of no pages.
        pages = widget ? widget->pageCount() : -1;
        // Closing the preview is what lets the key press below return.
        preview->reject();
    });
    QTest::keyClick(bench.view(), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(title, QStringLiteral("인쇄 미리 보기"));
    // The 32 students fit on one page.
    QCOMPARE(pages, 1);
    QVERIFY(db.boxes().isEmpty());
}

// Above the number of pages a preview makes without asking, it asks; "취소"
// opens none.
void TestExport::manyPagesAreAskedFirst()
{
    OPEN_SERVER_CASE(db, QStringLiteral("sqlite"));
    ExportBench bench(startStatement);
    QVERIFY(QTest::qWaitForWindowActive(&bench.window));
    bench.query.Open();
    GridPrintPreview::Settings settings;
    // With no page allowed unasked, the single page of the student table is already enough to
    // bring up the question.
    settings.pagesWithoutAsking = 0;
    bool previewShown = false;
    QTimer watch;
    // Looks every 10 ms for a preview as the active modal window and remembers having seen one.
    // The call below waits in event loops of its own, so a preview could come and go before the
    // test had a chance to look.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        previewShown = previewShown || qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
    });
    watch.start(10);
    // Escape has to count as "취소", the button the box names as its escape button. The plan is made
    // first because show waits for the answer.
    db.boxAnswerer().plan(BoxAnswer::escape());
    GridPrintPreview(bench.query, bench.grid, settings).show(wholeTable(bench, QStringLiteral("학생")));
    QCOMPARE(db.boxes().size(), 1);
    QCOMPARE(db.boxes().first().text, QStringLiteral("인쇄할 표가 1쪽입니다. 미리 보기를 만드는 데 오래 걸릴 수 있습니다.\n"
                                                     "그래도 미리 보기를 열까요?"));
    QCOMPARE(db.boxes().first().buttons, QStringList({"미리 보기", "취소"}));
    QCOMPARE(db.boxes().first().escapeButton, QStringLiteral("취소"));
    QVERIFY(!previewShown);
}

int main(int argc, char *argv[])
{
    // The tests run on the application class of the program itself, initialized before any test
    // opens a connection or a window. The test object is created after it and so destroyed before
    // it.
    TApplication app(argc, argv);
    app.Initialize();
    TestExport test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_export.moc"
