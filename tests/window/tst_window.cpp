// The main window as its user meets it: the layout, the start-up on the demo
// database (and the failed start, in the test and as the real program), and
// the create and delete commands end to end on a scratch SQLite copy of the
// demo database, with every modal box answered and recorded.

#include "ErrorText.h"
#include "ModalBoxAnswerer.h"
#include "TApplication.h"
#include "TDBGrid.h"
#include "TDBGridModel.h"
#include "TDBNavigator.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TestDatabase.h"
#include "Unit1.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QInputMethodEvent>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QWindow>

#include <chrono>
#include <memory>

// QTest keeps the cells of a data table by their meta type, and enterInAnEditRunsItsCommand has a
// column of QList<BoxAnswer>; once the element type is declared, the list of it is known too. The
// macro specialises a template of the global namespace, so it has to stand outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(BoxAnswer)

namespace {

// The value the edits and the grid must carry in their ImeName property;
// editsAndGridTakeComposedInput compares it as plain text.
const QString imeName = QStringLiteral("한국어(한글) (MS-IME98)");
// Used both for the columns of the table in the database and for the titles of the grid. The lists
// are compared as wholes, so the order counts as much as the names.
const QStringList newTableColumns = {"SNo", "SName", "Grade", "MidTerm", "Final", "Attendance"};
// The number of rows the create command is expected to copy. On the demo data it gives 104 while
// Enrollment has 109 rows, so a fill that skipped the join would show up in the row count.
const QString joinQuery = QStringLiteral(
    "SELECT count(*) FROM \"Enrollment\" E INNER JOIN student S ON (E.SNo = S.SNo)");

// Takes the text as it was typed, not the table's name: for "  grades2 " the message keeps the
// blanks although the table is called grades2.
QString createdText(const QString &name)
{
    return name + QStringLiteral(" 테이블이 생성되었습니다");
}

// A table name as an SQL identifier, for the test's own statements.
QString quoted(const QString &name)
{
    // replace() works in place, hence the copy of the const argument. Doubling the inner quotes
    // keeps the name one identifier: x"; drop becomes "x""; drop".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}


// LIMIT 0 yields the column names without reading a row. The statement runs on a direct
// connection, so the answer does not depend on what the window's own query holds. A table that
// cannot be selected from gives an empty list, which then fails the comparison with the expected
// columns.
QStringList columnsOf(const TestDatabase &database, const QString &table)
{
    return TestDatabase::withDirectConnection(database.databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QStringList names;
        if (query.exec(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(quoted(table)))) {
            const QSqlRecord record = query.record();
            for (int column = 0; column < record.count(); ++column)
                names << record.fieldName(column);
        }
        return names;
    });
}

// SQLite sorts these names by byte value: capitals come before small letters, and Korean names
// after both. The expected lists in the tests are written in that order, such as Enrollment,
// student, 성적표.
QStringList tablesOf(const TestDatabase &database)
{
    return TestDatabase::withDirectConnection(database.databasePath(), [&](QSqlDatabase &db) {
        QSqlQuery query(db);
        QStringList names;
        query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
        while (query.next())
            names << query.value(0).toString();
        return names;
    });
}

// Quotes the name itself, so callers pass it bare. A name that already carries its quotes, as in
// the data of createWithNoMatchingEnrolmentShowsTheEmptyTable, would get a second pair.
qint64 rowsOf(const TestDatabase &database, const QString &table)
{
    return database.count(QStringLiteral("SELECT count(*) FROM %1").arg(quoted(table)));
}

// Shows which buttons are enabled as four characters, with a dot for a disabled one: "..NL" on the
// first of several rows, "FP.." on the last, "FPNL" in between and "...." when there is nothing to
// move to.
QString navigatorState(const TDBNavigator &navigator)
{
    // Indexed directly by the button's enum value, so nbFirst to nbLast must stay 0 to 3 in the
    // order first, prior, next, last.
    const char letters[] = "FPNL";
    QString state;
    for (int which = TDBNavigator::nbFirst; which <= TDBNavigator::nbLast; ++which)
        state += navigator.button(TDBNavigator::Button(which))->isEnabled() ? QLatin1Char(letters[which])
                                                                           : QLatin1Char('.');
    return state;
}

// Reads what the grid shows, from its model's horizontal header. Tests compare it with columnsOf,
// which asks the database, to tell a wrong table from a wrong display.
QStringList gridTitles(const Tfrmtblcreate &window)
{
    QStringList titles;
    const TDBGridModel *model = window.DBGrid1->model();
    for (int column = 0; column < model->columnCount(); ++column)
        titles << model->headerData(column, Qt::Horizontal).toString();
    return titles;
}

// The control classes keep their visible text behind different accessors, so the class is found by
// cast. A widget of another class gives a null string.
QString textOf(const QWidget *widget)
{
    if (auto *panel = qobject_cast<const TPanel *>(widget))
        return panel->Caption();
    if (auto *group = qobject_cast<const TGroupBox *>(widget))
        return group->title();
    if (auto *label = qobject_cast<const TLabel *>(widget))
        return label->text();
    if (auto *edit = qobject_cast<const TEdit *>(widget))
        return edit->text();
    if (auto *button = qobject_cast<const TSpeedButton *>(widget))
        return button->text();
    return QString();
}

// QRect::center() works in whole pixels, so a box placed as centrally as possible can still be one
// off. The limit is on the sum of both distances: (1, 0) passes, (1, 1) gives 2 and fails.
bool isCentredOnScreen(const QRect &frame)
{
    const QPoint screenCentre = QGuiApplication::primaryScreen()->availableGeometry().center();
    return (frame.center() - screenCentre).manhattanLength() <= 1;
}

// Replaces an edit's text the way a user does: select all, then type. Text
// beyond Latin-1 (Korean) arrives as an input method commits it, since key
// events carry only Latin-1 letters.
void typeInto(TEdit *edit, const QString &text)
{
    // The widget needs the focus to behave as it does under a user's keyboard, and the selection
    // makes the next key replace the old text, including the single blank the edits start with.
    edit->setFocus();
    edit->selectAll();
    // There are three ways in: an empty text is a Backspace on the selection, Latin-1 text is
    // typed key by key, and the rest is committed. The round trip through Latin-1 tells the last
    // two apart, because letters it lacks are lost on the way: "성적" does not come back as itself.
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Backspace);
    } else if (QString::fromLatin1(text.toLatin1()) == text) {
        QTest::keyClicks(edit, text);
    } else {
        // Clears the selected text first, so that the commit string lands in an empty edit.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QCoreApplication::sendEvent(edit, &commit);
    }
    // Makes sure that the command under test starts from the intended name. A failing QCOMPARE in
    // a helper records the failure and returns from the helper, not from the calling test.
    QCOMPARE(edit->text(), text);
}

// The press and release are delivered directly to the button, and the tests read the results as
// soon as this returns. The command's modal boxes are therefore shown and answered inside the
// call, so a ModalBoxAnswerer has to exist before it.
void click(TSpeedButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// The top-level report of an error that left a click handler.
void verifyErrorReport(const RecordedBox &box, const QString &expectedPart)
{
    QCOMPARE(box.caption, ErrorText::Title());
    QCOMPARE(box.caption, QStringLiteral("tst_window")); // the program file's own title
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    // Callers pass the fragment that identifies the cause, such as "already exists" or the name of
    // the missing table, and leave the wording around it open.
    QVERIFY2(box.text.contains(expectedPart), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QLatin1Char('.')), qPrintable(box.text)); // the full-stop rule
}

// The notice that a command succeeded or was cancelled. It has no owner and is centred on the
// screen, unlike the boxes that refuse an input, which belong to the window and have captions of
// their own.
void verifyInformation(const RecordedBox &box, const QString &text)
{
    QCOMPARE(box.caption, ErrorText::Title());
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QCOMPARE(box.owner, nullptr);
    QVERIFY(isCentredOnScreen(box.geometry));
}

// Query1 closed: no columns, no rows, every navigator button disabled.
void verifyGridEmpty(const Tfrmtblcreate &window)
{
    // The state a command leaves behind when it gets past its input check and then fails, is
    // cancelled or has deleted the table: the query was closed for the work and was not opened
    // again.
    QVERIFY(!window.Query1->Active());
    QCOMPARE(window.DBGrid1->model()->columnCount(), 0);
    QCOMPARE(window.DBGrid1->model()->rowCount(), 0);
    QCOMPARE(navigatorState(*window.DBNavigator1), QStringLiteral("...."));
}

// The boxes the program wrote as they were answered (see BoxesAnsweredOnStandardError.cpp).
struct ChildBox
{
    // The number of a QMessageBox::Icon, as writeBox prints it; compare it with
    // int(QMessageBox::Critical) and the like.
    int icon = 0;
    QString caption;
    QString text;
    QStringList buttons;
};

// Turns the lines that writeBox prints back into boxes, in the order in which they were answered.
QList<ChildBox> boxesWrittenBy(const QByteArray &standardError)
{
    QList<ChildBox> boxes;
    for (const QString &line : QString::fromUtf8(standardError).split(QLatin1Char('\n'))) {
        // The toolkit and the program may write other messages to the same stream; lines without
        // the tag are passed over.
        if (!line.startsWith(QLatin1String("box\t")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // The tag, icon, caption, text and buttons make five fields, numbered 0 to 4 below.
        // Caption, text and button names must therefore hold no tab of their own.
        if (fields.size() != 5)
            continue;
        QString text = fields[3];
        text.replace(QLatin1String("\\n"), QLatin1String("\n"));
        boxes.append({fields[1].toInt(), fields[2], text, fields[4].split(QLatin1Char('|'))});
    }
    return boxes;
}

// The program's own main() with its boxes answered (see
// BoxesAnsweredOnStandardError.cpp), run offscreen to its end.
struct ChildRun
{
    // The starting values describe a run that failed, so a program that was not found or did not
    // start cannot pass for one that ended normally with the expected status 1.
    bool finished = false;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    int exitCode = -1;
    QByteArray standardError;
};

// Runs the child to its end and returns what it left behind. Names in removed are taken out of the
// inherited environment before variables are put in, so a name given in both ends up with the
// value from variables.
ChildRun runProgramAnsweringBoxes(const QList<QPair<QString, QString>> &variables,
                                  const QStringList &removed = {})
{
    ChildRun run;
    const QString program = qEnvironmentVariable("TBLCREATE_PROGRAM_BOXES_ANSWERED");
    if (!QFileInfo(program).isExecutable()) {
        // The reason travels in standardError, because callers that print this text on failure
        // then show why there was no run.
        run.standardError = "TBLCREATE_PROGRAM_BOXES_ANSWERED is not a program: " + program.toUtf8();
        return run;
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Set before the caller's variables go in, so a caller could still choose another platform.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The order matters to toolkitTextsFollowTheDesktopsLanguage, which removes LANG together with
    // its rivals and then sets it to the language under test.
    for (const QString &name : removed)
        environment.remove(name);
    for (const auto &variable : variables)
        environment.insert(variable.first, variable.second);
    child.setProcessEnvironment(environment);
    child.start(program, {});
    if (!child.waitForStarted())
        return run;
    // A program that made its window would wait for its user for ever: the
    // bound only keeps such a failure from hanging the test.
    run.finished = child.waitForFinished(120000);
    // A killed process still has to be waited for: until then its exit status is not known and the
    // QProcess would be destroyed with its child running.
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.exitStatus = child.exitStatus();
    run.exitCode = child.exitCode();
    // QProcess collects the output while it waits, so the whole text is still available after the
    // child has ended.
    run.standardError = child.readAllStandardError();
    return run;
}

} // namespace

// QTest runs the private slots in the order of their declaration and calls init() and cleanup()
// around each data row, so a row starts from a fresh copy of the demo database and inherits no
// window. A slot ending in _data fills the table for the slot it is named after.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Layout
    void everyControlIsWhereTheLayoutPutsIt_data();
    void everyControlIsWhereTheLayoutPutsIt();
    void windowOpensWithItsCaptionAtItsPlace();
    void editsAndGridTakeComposedInput();
    void tabMovesThroughEditsAndGridInOrder();
    void screenReadersNameEveryControl_data();
    void screenReadersNameEveryControl();
    void editsStartWithOneBlank();
    void resizingMovesNothing_data();
    void resizingMovesNothing();

    // Start-up
    void startShowsTheStudents();
    void closingEndsTheWindow_data();
    void closingEndsTheWindow();
    void runShowsTheMainWindowUntilItIsClosed();
    void realProgramStopsWhenItCannotStart_data();
    void realProgramStopsWhenItCannotStart();
    void realProgramWithoutADisplayEndsWithOneLine_data();
    void realProgramWithoutADisplayEndsWithOneLine();
    void toolkitTextsFollowTheDesktopsLanguage();

    // Create
    void createMakesFillsAndShowsTheTable_data();
    void createMakesFillsAndShowsTheTable();
    void createRefusesTheInitialBlank();
    void secondCreateRightAfterSuccessIsRefusedByTheEngine();
    void createWithAnExistingNameIsRefusedAndChangesNothing_data();
    void createWithAnExistingNameIsRefusedAndChangesNothing();
    void createWithNoMatchingEnrolmentShowsTheEmptyTable_data();
    void createWithNoMatchingEnrolmentShowsTheEmptyTable();
    void failedFillIsReportedAndLeavesTheEmptyTable_data();
    void failedFillIsReportedAndLeavesTheEmptyTable();
    void createCommitsThePendingComposition_data();
    void createCommitsThePendingComposition();
    void enterInAnEditRunsItsCommand_data();
    void enterInAnEditRunsItsCommand();
    void enterInTheOtherEditRunsOnlyItsOwnCommand();

    // Delete
    void deleteRefusesAnEmptyName();
    void deleteOfTheSingleBlankIsRefusedByTheEngine();
    void deleteAsksInACentredWarningAfterClosingTheQuery();
    void cancelledDeleteKeepsTheTable_data();
    void cancelledDeleteKeepsTheTable();
    void confirmedDeleteDropsOnlyTheTable_data();
    void confirmedDeleteDropsOnlyTheTable();
    void deleteOfAMissingTableIsReported();

    // A failed start, last: it marks the test's own application as failed to start.
    void startFailureIsReportedOnceAndMakesNoWindow_data();
    void startFailureIsReportedOnceAndMakesNoWindow();

private:
    // Returns whether the window became active; tests go through OPEN_WINDOW, which turns false
    // into a failure.
    bool openWindow();
    void writeFile(const QString &name, const QByteArray &contents) const;

    // Members are destroyed in reverse order, so the window goes before the database its query
    // reads, the same order cleanup() keeps.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<Tfrmtblcreate> m_window;
};

void TestWindow::initTestCase()
{
    // No input method runs here to commit a composition when reset: the edits
    // need not wait long before committing it themselves.
    TEdit::setCommitWait(std::chrono::milliseconds(100));
}

// Checks the copy before the test relies on it. Later numbers rest on these counts: 32 students
// make 31 the last record number, and 104 joined rows make it 103.
void TestWindow::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM student")), qint64(32));
    QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM \"Enrollment\"")), qint64(109));
    QCOMPARE(m_db->count(joinQuery), qint64(104));
}

void TestWindow::cleanup()
{
    // The window goes first, because its Query1 may still be open on the scratch database that the
    // second line gives up.
    m_window.reset();
    m_db.reset();
}

// Creating the window already opens Query1 on the students. The wait is needed because focus and
// key handling depend on the window being active, which a window system may grant some time after
// show().
bool TestWindow::openWindow()
{
    m_window = std::make_unique<Tfrmtblcreate>();
    m_window->show();
    m_window->activateWindow();
    return QTest::qWaitForWindowActive(m_window.get());
}

// Puts a file beside the scratch database, for the configurations and the broken database that a
// child process is to read. The QFile is closed by its destructor, so the contents are on disk
// when the function returns.
void TestWindow::writeFile(const QString &name, const QByteArray &contents) const
{
    QFile file(QDir(m_db->folder()).filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(contents);
}

// A macro and not a function, because a failing QVERIFY has to return from the test itself and
// because w has to be declared in the test's scope. It expands to two statements, so it cannot
// serve as the body of an if without braces.
#define OPEN_WINDOW()            \
    QVERIFY(openWindow());       \
    Tfrmtblcreate &w = *m_window

// ------------------------------------------------------------------ Layout

void TestWindow::everyControlIsWhereTheLayoutPutsIt_data()
{
    // The tag of a row is the object name of the control, which the test looks up. Geometries are
    // relative to the parent: Edit1 at (8, 80) in GroupBox1 at (8, 32) in Panel1 at (8, 8) stands
    // at (24, 120) in the window.
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text"); // a null string: the control shows none
    QTest::addColumn<int>("focusPolicy");

    // The edits and the grid take the focus, while the speed buttons do not. That is why a click
    // on a button leaves the focus in the edit, which the tests of Enter and of a pending
    // composition check.
    const int none = int(Qt::NoFocus);
    const int strong = int(Qt::StrongFocus);
    const QString window = QStringLiteral("frmtblcreate");
    QTest::newRow("Panel1") << "TPanel" << window << QRect(8, 8, 529, 201) << " " << none;
    QTest::newRow("GroupBox1") << "TGroupBox" << "Panel1" << QRect(8, 32, 185, 137) << "테이블 작성" << none;
    QTest::newRow("Label1") << "TLabel" << "GroupBox1" << QRect(8, 64, 48, 13) << "테이블명" << none;
    QTest::newRow("Edit1") << "TEdit" << "GroupBox1" << QRect(8, 80, 121, 21) << " " << strong;
    QTest::newRow("btntblcreate") << "TSpeedButton" << "GroupBox1" << QRect(144, 80, 33, 22) << "생성" << none;
    QTest::newRow("GroupBox2") << "TGroupBox" << "Panel1" << QRect(320, 32, 185, 137) << "테이블 삭제" << none;
    QTest::newRow("Label2") << "TLabel" << "GroupBox2" << QRect(8, 64, 48, 13) << "테이블명" << none;
    QTest::newRow("Edit2") << "TEdit" << "GroupBox2" << QRect(8, 80, 121, 21) << " " << strong;
    QTest::newRow("btntbldelete") << "TSpeedButton" << "GroupBox2" << QRect(136, 80, 31, 22) << "삭제" << none;
    QTest::newRow("Panel2") << "TPanel" << window << QRect(8, 216, 529, 225) << QString() << none;
    // The grid fills its panel except for one pixel on each side: 529 by 225 leaves 527 by 223.
    QTest::newRow("DBGrid1") << "TDBGrid" << "Panel2" << QRect(1, 1, 527, 223) << QString() << strong;
    QTest::newRow("Panel3") << "TPanel" << window << QRect(8, 448, 529, 49) << QString() << none;
    QTest::newRow("btntblclose") << "TSpeedButton" << "Panel3" << QRect(400, 16, 33, 22) << "닫기" << none;
    QTest::newRow("DBNavigator1") << "TDBNavigator" << "Panel3" << QRect(120, 16, 224, 25) << QString() << none;
}

void TestWindow::everyControlIsWhereTheLayoutPutsIt()
{
    QFETCH(QString, className);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    QFETCH(int, focusPolicy);
    OPEN_WINDOW();

    const QString name = QString::fromLatin1(QTest::currentDataTag());
    // The search goes through all levels of children. Exactly one match also shows that the name
    // is unique, so that the later lookups by name are unambiguous.
    const auto matches = w.findChildren<QWidget *>(name);
    QCOMPARE(matches.size(), 1);
    QWidget *control = matches.first();
    QCOMPARE(QString::fromLatin1(control->metaObject()->className()), className);
    QVERIFY(control->parentWidget());
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    // Rows with a null text skip the comparison. An empty but non-null text would still be
    // compared.
    if (!text.isNull())
        QCOMPARE(textOf(control), text);
    QCOMPARE(int(control->focusPolicy()), focusPolicy);
    QVERIFY(control->isVisible());

    // The window's published members are the laid-out controls.
    const QHash<QString, QWidget *> members = {
        {"Panel1", w.Panel1},       {"Panel2", w.Panel2},
        {"Panel3", w.Panel3},       {"GroupBox1", w.GroupBox1},
        {"GroupBox2", w.GroupBox2}, {"Label1", w.Label1},
        {"Label2", w.Label2},       {"Edit1", w.Edit1},
        {"Edit2", w.Edit2},         {"btntblcreate", w.btntblcreate},
        {"btntbldelete", w.btntbldelete}, {"btntblclose", w.btntblclose},
        {"DBGrid1", w.DBGrid1},     {"DBNavigator1", w.DBNavigator1},
    };
    // A name absent from the hash yields a null pointer, which differs from the control found, so
    // a new row in the table needs an entry here too.
    QCOMPARE(members.value(name), control);
}

void TestWindow::windowOpensWithItsCaptionAtItsPlace()
{
    // Made without OPEN_WINDOW, because the geometry has to be checked before the window is shown
    // as well as after. The size is that of the outer frame: the panels reach 8 + 529 = 537 across
    // and 448 + 49 = 497 down, and the rest of 558 by 525 is left for frame and margin.
    Tfrmtblcreate window;
    QCOMPARE(window.objectName(), QStringLiteral("frmtblcreate"));
    QCOMPARE(window.windowTitle(), QStringLiteral("db생성과 삭제예제"));
    QCOMPARE(window.outerGeometry(), QRect(341, 202, 558, 525));
    QVERIFY(window.isWindow());
    window.show();
    // The platform may apply its frame when it maps the window, so the frame's geometry is read
    // after the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The outer frame is where the layout puts it, whatever frame the platform draws.
    QCOMPARE(window.frameGeometry(), QRect(341, 202, 558, 525));
    // Everything laid out fits inside the client area.
    for (QWidget *panel : {static_cast<QWidget *>(window.Panel1), static_cast<QWidget *>(window.Panel2),
                           static_cast<QWidget *>(window.Panel3)})
        QVERIFY(window.rect().contains(panel->geometry()));
}

void TestWindow::editsAndGridTakeComposedInput()
{
    OPEN_WINDOW();
    for (QObject *control : {static_cast<QObject *>(w.Edit1), static_cast<QObject *>(w.Edit2),
                             static_cast<QObject *>(w.DBGrid1)})
        QCOMPARE(control->property("ImeName").toString(), imeName);
    QVERIFY(w.Edit1->testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(w.Edit2->testAttribute(Qt::WA_InputMethodEnabled));
    // The grid's focus goes to its view, which takes composed input too.
    QCOMPARE(w.DBGrid1->focusProxy(), w.DBGrid1->view());
    QVERIFY(w.DBGrid1->view()->testAttribute(Qt::WA_InputMethodEnabled));
    // Moving to another row must not switch composed input off, so the attribute is checked again
    // after a key that changes the current item.
    QTest::keyClick(w.DBGrid1->view(), Qt::Key_Down);
    QVERIFY(w.DBGrid1->view()->testAttribute(Qt::WA_InputMethodEnabled));
}

void TestWindow::tabMovesThroughEditsAndGridInOrder()
{
    OPEN_WINDOW();
    w.Edit1->setFocus();
    QCOMPARE(QApplication::focusWidget(), w.Edit1);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The grid hands the focus to its view, so the view is what focusWidget() reports.
    QCOMPARE(QApplication::focusWidget(), w.DBGrid1->view());

    // And back.
    w.Edit2->setFocus();
    // Shift+Tab reaches a widget as Key_Backtab with Shift held, not as Key_Tab.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);

    // The grid lets the keyboard go: Ctrl+Tab on to Edit1, Ctrl+Shift+Tab back
    // to Edit2, without moving the students' current row.
    QTableView *grid = w.DBGrid1->view();
    // From the first record, number 0, this leads to record 7. A Tab that the grid took as a move
    // between cells would be noticed by a changed number below.
    w.Query1->MoveBy(7);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), w.Edit2);
    QCOMPARE(w.Query1->RecNo(), qint64(7));

    // Tab walks all of the last student's cells, then leaves the grid.
    QTest::keyClick(grid, Qt::Key_End, Qt::ControlModifier);
    grid->setFocus();
    const qint64 last = w.Query1->RecNo();
    // Counts on column 0 being current at first. With the five student columns, four Tabs lead to
    // columns 1 to 4 and the fifth, after the loop, leaves the grid for Edit1.
    for (int column = 1; column < w.DBGrid1->model()->columnCount(); ++column) {
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex().column(), column);
    }
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QCOMPARE(w.Query1->RecNo(), last);

    // Nothing else in the window takes the focus by Tab.
    const QList<QWidget *> tabStops = {w.Edit1, w.Edit2, w.DBGrid1->view()};
    // Walks over the widgets that Tab could reach, those visible, enabled and with a policy that
    // includes it. Parts inside a tab stop or inside the grid are accepted, since the controls are
    // built from inner widgets; another widget fails with its name and class.
    for (QWidget *widget : w.findChildren<QWidget *>()) {
        if (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible() || !widget->isEnabled())
            continue;
        bool inside = false;
        for (QWidget *stop : tabStops)
            inside = inside || widget == stop || stop->isAncestorOf(widget) || w.DBGrid1->isAncestorOf(widget);
        QVERIFY2(inside, qPrintable(widget->objectName() + QLatin1Char(' ')
                                    + QString::fromLatin1(widget->metaObject()->className())));
    }
}

void TestWindow::screenReadersNameEveryControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("name");
    QTest::newRow("window") << "frmtblcreate" << int(QAccessible::Window) << "db생성과 삭제예제";
    // The two edits have the same label, so the title of the group box is part of the name;
    // without it a listener could not tell the edit for creating from the one for deleting.
    QTest::newRow("Edit1") << "Edit1" << int(QAccessible::EditableText) << "테이블명 (테이블 작성)";
    QTest::newRow("Edit2") << "Edit2" << int(QAccessible::EditableText) << "테이블명 (테이블 삭제)";
    QTest::newRow("btntblcreate") << "btntblcreate" << int(QAccessible::Button) << "생성";
    QTest::newRow("btntbldelete") << "btntbldelete" << int(QAccessible::Button) << "삭제";
    QTest::newRow("btntblclose") << "btntblclose" << int(QAccessible::Button) << "닫기";
    // "grid view" is not an object name but a mark the test resolves to DBGrid1's inner view, the
    // widget that takes the focus.
    QTest::newRow("grid") << "grid view" << int(QAccessible::Table) << "테이블 내용";
}

// What a screen reader announces; the labels lead to their edits.
void TestWindow::screenReadersNameEveryControl()
{
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QString, name);
    OPEN_WINDOW();
    // findChild() looks below the window and not at the window itself, so the window needs a case
    // of its own beside the grid's view.
    QWidget *widget = control == QLatin1String("grid view") ? static_cast<QWidget *>(w.DBGrid1->view())
                      : control == w.objectName()           ? static_cast<QWidget *>(&w)
                                                            : w.findChild<QWidget *>(control);
    QVERIFY(widget);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
    QVERIFY(accessible);
    QCOMPARE(int(accessible->role()), role);
    QCOMPARE(accessible->text(QAccessible::Name), name);
    QCOMPARE(w.Label1->buddy(), w.Edit1);
    QCOMPARE(w.Label2->buddy(), w.Edit2);
}

// The blank matters to the commands: create refuses exactly this text with a box, while delete
// goes on with it and leaves the refusal to the engine.
void TestWindow::editsStartWithOneBlank()
{
    OPEN_WINDOW();
    QCOMPARE(w.Edit1->text(), QStringLiteral(" "));
    QCOMPARE(w.Edit2->text(), QStringLiteral(" "));
}

void TestWindow::resizingMovesNothing_data()
{
    QTest::addColumn<QSize>("size");
    // The panels need 537 by 497 pixels. One size gives more, one gives less, so that the panels
    // are cut off and not shrunk, and the last stretches the width while the height still just
    // holds them.
    QTest::newRow("larger") << QSize(900, 760);
    QTest::newRow("smaller") << QSize(300, 200);
    QTest::newRow("wider only") << QSize(1000, 498);
}

void TestWindow::resizingMovesNothing()
{
    QFETCH(QSize, size);
    OPEN_WINDOW();
    QHash<QWidget *, QRect> before;
    // Geometries are relative to the parent, so the panels alone would not show a control moving
    // inside one; the nested controls are added below.
    for (QWidget *widget : w.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        before.insert(widget, widget->geometry());
    const auto controls = {static_cast<QWidget *>(w.GroupBox1), static_cast<QWidget *>(w.GroupBox2),
                           static_cast<QWidget *>(w.Edit1),     static_cast<QWidget *>(w.Edit2),
                           static_cast<QWidget *>(w.DBGrid1),   static_cast<QWidget *>(w.DBNavigator1),
                           static_cast<QWidget *>(w.btntblclose)};
    for (QWidget *control : controls)
        before.insert(control, control->geometry());

    w.resize(size);
    // Lets events that the new size has queued take effect before the positions are compared.
    QCoreApplication::processEvents();
    QCOMPARE(w.size(), size);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(it.key()->geometry() == it.value(), qPrintable(it.key()->objectName()));
}

// ---------------------------------------------------------------- Start-up

void TestWindow::startShowsTheStudents()
{
    OPEN_WINDOW();
    QCOMPARE(w.Query1->DatabaseName(), QStringLiteral("haksa"));
    // The two lines are compared exactly, including the blank at the end of the first.
    QCOMPARE(w.Query1->SQL().lines(), QStringList({"select * ", "From student"}));
    QVERIFY(w.Query1->Active());
    QCOMPARE(w.DataSource1->DataSet(), w.Query1);
    QCOMPARE(w.DBGrid1->DataSource(), w.DataSource1);
    QCOMPARE(w.DBNavigator1->DataSource(), w.DataSource1);

    // The grid's columns are the students table's fields, in its order.
    const QStringList studentFields = columnsOf(*m_db, QStringLiteral("student"));
    // The field names are read from the database and checked against the known ones first, so that
    // a difference in the next line can be put down to the grid.
    QCOMPARE(studentFields, QStringList({"SNo", "SName", "Dept", "Year", "Phone"}));
    QCOMPARE(gridTitles(w), studentFields);

    // The first row is current and shown first.
    QCOMPARE(w.Query1->RecNo(), qint64(0));
    QVERIFY(w.Query1->Bof());
    QVERIFY(!w.Query1->Eof());
    const TDBGridModel *model = w.DBGrid1->model();
    // The number is not compared with 32, because the model need not hold the whole result: it
    // shows a stretch of it that starts at top().
    QVERIFY(model->rowCount() > 1);
    QCOMPARE(w.DBGrid1->view()->currentIndex().row(), 0);
    // The mark in the row header shows the current record, so the first row has one and the second
    // has none.
    QVERIFY(!model->headerData(0, Qt::Vertical, Qt::DecorationRole).isNull());
    QVERIFY(model->headerData(1, Qt::Vertical, Qt::DecorationRole).isNull());
    QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("21001"));
    QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("김민준"));

    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("..NL"));
    QCOMPARE(w.DBNavigator1->button(TDBNavigator::nbFirst)->toolTip(), QStringLiteral("First record"));
    QCOMPARE(w.DBNavigator1->button(TDBNavigator::nbLast)->toolTip(), QStringLiteral("Last record"));

    // The navigator walks the students.
    QTest::mouseClick(w.DBNavigator1->button(TDBNavigator::nbLast), Qt::LeftButton);
    QCOMPARE(w.Query1->RecNo(), qint64(31));
    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("FP.."));
    // Record 31 is found in the model at row 31 - top(); were top() 20, for example, that would be
    // row 11.
    QCOMPARE(model->index(int(31 - model->top()), 0).data().toString(), QStringLiteral("24008"));
    QTest::mouseClick(w.DBNavigator1->button(TDBNavigator::nbPrior), Qt::LeftButton);
    // One step back from the last record there are neighbours on both sides, so the four buttons
    // are enabled together.
    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("FPNL"));
}

void TestWindow::closingEndsTheWindow_data()
{
    QTest::addColumn<bool>("byCloseBox");
    QTest::newRow("close button") << false;
    QTest::newRow("close box") << true;
}

void TestWindow::closingEndsTheWindow()
{
    QFETCH(bool, byCloseBox);
    OPEN_WINDOW();
    // Installed so that a box shown on closing would be recorded and counted below instead of
    // blocking the test.
    ModalBoxAnswerer answerer;
    if (byCloseBox)
        QVERIFY(w.windowHandle()->close()); // what the window system does for the close box
    else
        click(w.btntblclose);
    QVERIFY(!w.isVisible());
    // Closing may or may not do away with the native window, so both a missing handle and a hidden
    // one are accepted.
    QVERIFY(!w.windowHandle() || !w.windowHandle()->isVisible());
    QCOMPARE(answerer.boxes().size(), 0);
    // That this ends the program is runShowsTheMainWindowUntilItIsClosed's part.
}

void TestWindow::runShowsTheMainWindowUntilItIsClosed()
{
    // The application made in main() is the program's own class, which is what makes CreateForm()
    // and Run() available here.
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    ModalBoxAnswerer answerer;
    // frmtblcreate is the global pointer from Unit1.h, passed by reference for CreateForm() to
    // fill. The form becomes the main form but stays hidden until Run().
    QVERIFY(app->CreateForm(frmtblcreate));
    QVERIFY(frmtblcreate);
    QCOMPARE(app->MainForm(), frmtblcreate);
    QVERIFY(!frmtblcreate->isVisible());

    bool shownWhileRunning = false;
    // The timer can fire once Run() has started the event loop. It notes whether the form is
    // visible by then, and its click on the close button is what has to end the loop.
    QTimer::singleShot(0, frmtblcreate, [&] {
        shownWhileRunning = frmtblcreate->isVisible();
        click(frmtblcreate->btntblclose);
    });
    // Only so that a failure cannot hang the test: closing the window must end Run() first.
    bool endedBySafetyNet = false;
    QTimer safetyNet;
    safetyNet.setSingleShot(true);
    connect(&safetyNet, &QTimer::timeout, app, [&] {
        endedBySafetyNet = true;
        app->quit();
    });
    safetyNet.start(120000);

    QCOMPARE(app->Run(), 0);
    // Stopped at once, so that the timer cannot fire later and quit the application during another
    // event loop.
    safetyNet.stop();
    QVERIFY(shownWhileRunning);
    QVERIFY(!endedBySafetyNet);
    QVERIFY(!frmtblcreate->isVisible());
    QCOMPARE(answerer.boxes().size(), 0);
    frmtblcreate->Query1->Close(); // the form stays with the application; its database goes now
}

void TestWindow::realProgramStopsWhenItCannotStart_data()
{
    // A null string and an empty one differ here: for the null one the file is not written at all,
    // and the child is given the path of a file that does not exist.
    QTest::addColumn<QString>("config");   // the engine configuration's text; null: no such file
    QTest::addColumn<QByteArray>("dbFile"); // contents of broken.db, when not empty
    QTest::addColumn<QString>("mentions");

    QTest::newRow("alias not defined") << "[other]\ndriver = sqlite\ndatabase = haksa.db\n" << QByteArray()
                                       << "별칭 'haksa'이(가) 정의되어 있지 않습니다";
    QTest::newRow("no configuration file") << QString() << QByteArray() << "별칭 'haksa'이(가) 정의되어 있지 않습니다";
    // SQLite by default creates a database file that it cannot find, so a missing file has to be
    // noticed by the program and reported by name.
    QTest::newRow("database file missing") << "[haksa]\ndriver = sqlite\ndatabase = missing.db\n" << QByteArray()
                                           << "missing.db";
    // 4096 letters do not begin with the header SQLite expects. The file opens, and the fault
    // shows when it is first read, in SQLite's own words.
    QTest::newRow("not a database") << "[haksa]\ndriver = sqlite\ndatabase = broken.db\n"
                                    << QByteArray(4096, 'x') << "not a database";
}

// The program's own main(), started as the user starts the program, with an
// engine configuration that cannot give it the alias. It reports the failure
// in one "Application Error" box and ends with status 1 instead of showing
// its window. As nobody can click in the child, it is the build of main()
// that answers its boxes and writes them to standard error.
void TestWindow::realProgramStopsWhenItCannotStart()
{
    QFETCH(QString, config);
    QFETCH(QByteArray, dbFile);
    QFETCH(QString, mentions);

    const QString configPath = QDir(m_db->folder()).filePath(QStringLiteral("child.ini"));
    if (!config.isNull())
        writeFile(QStringLiteral("child.ini"), config.toUtf8());
    if (!dbFile.isEmpty())
        writeFile(QStringLiteral("broken.db"), dbFile);

    // The path goes in through the child's environment, so the configuration of the test's own
    // process is left as it is.
    const ChildRun run = runProgramAnsweringBoxes({{QStringLiteral("DBENGINE_CONFIG"), configPath}});
    const QByteArray &standardError = run.standardError;
    // Asked first, because the exit status and code describe the program's own ending just when it
    // did end by itself.
    QVERIFY2(run.finished, "the program kept running instead of stopping");
    QCOMPARE(run.exitStatus, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 1);

    const QList<ChildBox> boxes = boxesWrittenBy(standardError);
    // The message on failure is the child's whole error output, so that an unexpected second box
    // or a complaint of the toolkit can be read in the test's log.
    QVERIFY2(boxes.size() == 1, standardError.constData());
    QCOMPARE(boxes.first().caption, QStringLiteral("Application Error"));
    QCOMPARE(boxes.first().icon, int(QMessageBox::Critical));
    QVERIFY2(boxes.first().text.contains(mentions), qPrintable(boxes.first().text));
    QVERIFY2(boxes.first().text.endsWith(QLatin1Char('.')), qPrintable(boxes.first().text));
    // Without the alias, the box says which file was read and how to make the demo alias.
    if (mentions.contains(QStringLiteral("정의되어 있지 않습니다"))) {
        QVERIFY2(boxes.first().text.contains(configPath), qPrintable(boxes.first().text));
        QVERIFY2(boxes.first().text.contains(QLatin1String("dbengine demo")), qPrintable(boxes.first().text));
    }
}

void TestWindow::realProgramWithoutADisplayEndsWithOneLine_data()
{
    QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM; null: not set
    QTest::addColumn<QString>("display");  // DISPLAY; null: not set
    QTest::addColumn<QString>("mentions");
    // Null for both leaves the choice of the platform to the toolkit, as on a machine without a
    // desktop. The other rows name a platform, a display or both halves of neither, and expect the
    // line to mention the one at fault.
    QTest::newRow("no display at all") << QString() << QString() << "DISPLAY";
    QTest::newRow("xcb asked for, no display") << "xcb" << QString() << "DISPLAY";
    QTest::newRow("a display nobody serves") << QString() << ":4093" << ":4093";
    QTest::newRow("a window system not installed") << "nosuchsystem" << QString() << "nosuchsystem";
}

// Started where no window can be shown, the real program says so in one line
// and ends with status 1, instead of the toolkit's abort.
void TestWindow::realProgramWithoutADisplayEndsWithOneLine()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, mentions);

    // The unchanged program is run here, not the build that answers boxes: without a display there
    // is no box to answer, and what counts is the line on standard error.
    const QString program = qEnvironmentVariable("TBLCREATE_PROGRAM");
    QVERIFY2(QFileInfo(program).isExecutable(), qPrintable(QStringLiteral("TBLCREATE_PROGRAM: ") + program));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Takes out what the session running the tests would hand down. A display inherited from the
    // developer's desktop, X11 or Wayland, would let the program open its window.
    for (const char *variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        environment.remove(QString::fromLatin1(variable));
    if (!platform.isNull())
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isNull())
        environment.insert(QStringLiteral("DISPLAY"), display);
    // A working configuration, so that the missing display is the one thing left to stop the
    // start.
    environment.insert(QStringLiteral("DBENGINE_CONFIG"), m_db->configPath());
    child.setProcessEnvironment(environment);
    child.start(program, {});
    QVERIFY(child.waitForStarted());
    const bool finished = child.waitForFinished(120000); // only keeps a hang from blocking the run
    if (!finished) {
        child.kill();
        child.waitForFinished();
    }
    QVERIFY2(finished, "the program kept running");
    const QString standardError = QString::fromLocal8Bit(child.readAllStandardError());
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 1);
    // Ending in a line break and holding exactly one means one complete line; further messages of
    // the toolkit or a cut-off line would both fail.
    QVERIFY2(standardError.endsWith(QLatin1Char('\n')) && standardError.count(QLatin1Char('\n')) == 1,
             qPrintable(standardError));
    QVERIFY2(standardError.startsWith(QStringLiteral("%1: no display").arg(QFileInfo(program).fileName())),
             qPrintable(standardError));
    QVERIFY2(standardError.contains(mentions), qPrintable(standardError));
    // The program stopped before doing anything to the database: the two demo tables are there and
    // no others.
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
}

// On a Korean desktop the toolkit's own texts (here the box's button) are
// Korean; the program's own texts stay exactly as they are. The locale need
// not be installed: the toolkit takes the language from the variables.
void TestWindow::toolkitTextsFollowTheDesktopsLanguage()
{
    // The undefined alias is a convenient way to get a box: its caption and text are the program's
    // and its button label is the toolkit's, so one box shows both sides.
    writeFile(QStringLiteral("child.ini"), "[other]\ndriver = sqlite\ndatabase = haksa.db\n");
    const QString configPath = QDir(m_db->folder()).filePath(QStringLiteral("child.ini"));
    // LC_ALL and LC_MESSAGES take precedence over LANG, and LANGUAGE can override the language of
    // messages. Removing them leaves the LANG set below to decide, whatever the tester's session
    // uses.
    const QStringList localeVariables = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    QList<ChildBox> boxesIn[2];
    const char *const languages[2] = {"C.UTF-8", "ko_KR.UTF-8"};
    for (int which = 0; which < 2; ++which) {
        const ChildRun run = runProgramAnsweringBoxes(
            {{QStringLiteral("DBENGINE_CONFIG"), configPath}, {QStringLiteral("LANG"), QString::fromLatin1(languages[which])}},
            localeVariables);
        QVERIFY2(run.finished, run.standardError.constData());
        QCOMPARE(run.exitCode, 1);
        boxesIn[which] = boxesWrittenBy(run.standardError);
        // Checked inside the loop so that first() on the two lists below has an element to refer
        // to.
        QVERIFY2(boxesIn[which].size() == 1, run.standardError.constData());
    }
    const ChildBox &plain = boxesIn[0].first();
    const ChildBox &korean = boxesIn[1].first();
    QCOMPARE(plain.buttons, QStringList({"OK"}));
    QCOMPARE(korean.buttons, QStringList({"확인"}));
    QCOMPARE(korean.caption, QStringLiteral("Application Error"));
    QCOMPARE(korean.caption, plain.caption);
    QCOMPARE(korean.text, plain.text);
    QCOMPARE(korean.icon, plain.icon);
}

// ------------------------------------------------------------------ Create

void TestWindow::createMakesFillsAndShowsTheTable_data()
{
    // Both names are given because the command trims what was typed: "  grades2 " makes the table
    // grades2, while a blank inside the name stays. The other rows hold characters that SQL itself
    // uses, which must come through as plain parts of the name.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("table");
    QTest::newRow("plain name") << "grades" << "grades";
    QTest::newRow("Korean name") << "성적" << "성적";
    QTest::newRow("name with a blank inside") << "term grades" << "term grades";
    QTest::newRow("hostile name") << "x\"; drop table student; --" << "x\"; drop table student; --";
    QTest::newRow("blanks around the name") << "  grades2 " << "grades2";
    QTest::newRow("apostrophe") << "it's" << "it's";
    // SQLite also accepts brackets and backquotes around identifiers, so names made of nothing
    // else show that they are taken literally and not as an empty quoted name.
    QTest::newRow("brackets") << "[]" << "[]";
    QTest::newRow("backquotes") << "``" << "``";
    QTest::newRow("two double quotes") << "\"\"" << "\"\"";
    QTest::newRow("comment marks") << "/* x */ --" << "/* x */ --";
    QTest::newRow("percent and semicolon") << "100%;" << "100%;";
}

void TestWindow::createMakesFillsAndShowsTheTable()
{
    QFETCH(QString, typed);
    QFETCH(QString, table);
    OPEN_WINDOW();
    ModalBoxAnswerer answerer;
    // Stays at -1 if the query is not opened again. Each opening stores the number of boxes
    // recorded so far, so 0 at the end means that the new table was on show before the information
    // box came up.
    int boxesWhenOpened = -1;
    connect(w.Query1, &TQuery::activeChanged, this, [&](bool active) {
        if (active)
            boxesWhenOpened = int(answerer.boxes().size());
    });
    typeInto(w.Edit1, typed);
    click(w.btntblcreate);

    // One information box, saying what was typed, once the new table is shown.
    QCOMPARE(boxesWhenOpened, 0);
    QCOMPARE(answerer.boxes().size(), 1);
    verifyInformation(answerer.boxes().first(), createdText(typed));
    QCOMPARE(w.Edit1->text(), QString());

    // A table of exactly that name, with the join's rows in six columns.
    QVERIFY(m_db->tableExists(table));
    // The expected number is counted afresh by the same join, not written as 104, so it follows
    // the demo data.
    QCOMPARE(rowsOf(*m_db, table), m_db->count(joinQuery));
    QCOMPARE(columnsOf(*m_db, table), newTableColumns);
    // One known row checks that the values went into the right columns: the name comes from
    // student and the marks from Enrollment. Matching on the values catches swapped columns that
    // the count and the names would not.
    QCOMPARE(m_db->count(QStringLiteral("SELECT count(*) FROM %1 WHERE SNo = 21001 AND SName = '김민준' "
                                        "AND Grade = 4.0 AND MidTerm = 88 AND Final = 91 AND Attendance = 100")
                             .arg(quoted(table))),
             qint64(1));
    // Nothing else changed.
    QStringList expectedTables = {"Enrollment", "student", table};
    // The place of the new name varies from row to row, so the list is sorted as tablesOf sorts,
    // by character value.
    expectedTables.sort();
    QCOMPARE(tablesOf(*m_db), expectedTables);
    QCOMPARE(rowsOf(*m_db, QStringLiteral("student")), qint64(32));
    QCOMPARE(rowsOf(*m_db, QStringLiteral("Enrollment")), qint64(109));

    // The grid shows the new table from its first row.
    QVERIFY(w.Query1->Active());
    QCOMPARE(gridTitles(w), newTableColumns);
    QCOMPARE(w.Query1->RecNo(), qint64(0));
    QVERIFY(w.DBGrid1->model()->rowCount() > 0);
    QCOMPARE(w.DBGrid1->view()->currentIndex().row(), 0);
    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("..NL"));
    QTest::keyClick(w.DBGrid1->view(), Qt::Key_End, Qt::ControlModifier);
    // Ctrl+End leads to the last of the 104 rows, which is number 103 because records count from
    // 0.
    QCOMPARE(w.Query1->RecNo(), qint64(103));
    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("FP.."));
}

void TestWindow::createRefusesTheInitialBlank()
{
    OPEN_WINDOW();
    // Taken before the click, to show afterwards that the refusal left the grid as it was.
    const QStringList shownBefore = gridTitles(w);
    const int rowsBefore = w.DBGrid1->model()->rowCount();
    ModalBoxAnswerer answerer;
    click(w.btntblcreate);

    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    // A refusal belongs to the window and carries its own caption, so verifyInformation, which
    // expects no owner, does not apply.
    QCOMPARE(box.owner, &w);
    QCOMPARE(box.caption, QStringLiteral("에러세지"));
    QCOMPARE(box.text, QStringLiteral("테이블 이름을 입력하세요"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));

    // Nothing else happened: the students are still shown, the blank is still there.
    QVERIFY(w.Query1->Active());
    QCOMPARE(gridTitles(w), shownBefore);
    QCOMPARE(w.DBGrid1->model()->rowCount(), rowsBefore);
    QCOMPARE(w.Query1->RecNo(), qint64(0));
    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("..NL"));
    QCOMPARE(w.Edit1->text(), QStringLiteral(" "));
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
}

void TestWindow::secondCreateRightAfterSuccessIsRefusedByTheEngine()
{
    OPEN_WINDOW();
    ModalBoxAnswerer answerer;
    typeInto(w.Edit1, QStringLiteral("grades"));
    click(w.btntblcreate);
    QCOMPARE(answerer.boxes().size(), 1);
    QCOMPARE(w.Edit1->text(), QString());

    // The emptied field is not the single blank, so the command goes on with
    // an empty name, which the engine refuses.
    click(w.btntblcreate);
    QCOMPARE(answerer.boxes().size(), 2);
    // The text names an empty delimited identifier: the statement reached the engine with "" where
    // the table's name belongs.
    verifyErrorReport(answerer.boxes().at(1), QStringLiteral("\"\" 부근에 길이가 0인 구분 식별자가 있습니다"));
    verifyGridEmpty(w);
    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "grades", "student"}));
    // The table from the first click is untouched by the second and still has its 104 rows.
    QCOMPARE(rowsOf(*m_db, QStringLiteral("grades")), qint64(104));
}

void TestWindow::createWithAnExistingNameIsRefusedAndChangesNothing_data()
{
    // For createdFirst the command makes the table itself, through the same edit and button;
    // otherwise a table of the demo database stands in the way.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("createdFirst");
    QTest::newRow("a table the command made before") << "grades" << "grades" << true;
    QTest::newRow("the students table") << "student" << "student" << false;
    // SQLite compares table names without regard to the case of ASCII letters, so STUDENT collides
    // with student; the table column holds the name that is really there.
    QTest::newRow("the students table in capitals") << "STUDENT" << "student" << false;
    QTest::newRow("the enrolment table") << "Enrollment" << "Enrollment" << false;
}

void TestWindow::createWithAnExistingNameIsRefusedAndChangesNothing()
{
    QFETCH(QString, typed);
    QFETCH(QString, table);
    QFETCH(bool, createdFirst);
    OPEN_WINDOW();
    ModalBoxAnswerer answerer;
    if (createdFirst) {
        typeInto(w.Edit1, typed);
        click(w.btntblcreate);
        QCOMPARE(answerer.boxes().size(), 1);
        // Drops the information box of the first create, so that the counts below refer to the
        // refused one.
        answerer.clear();
    }
    // Read after the preparing create and before the refused one, so the comparison covers exactly
    // the second command.
    const qint64 rowsBefore = rowsOf(*m_db, table);
    const QStringList columnsBefore = columnsOf(*m_db, table);
    const QStringList tablesBefore = tablesOf(*m_db);

    typeInto(w.Edit1, typed);
    click(w.btntblcreate);
    QCOMPARE(answerer.boxes().size(), 1); // the report only: no information box
    verifyErrorReport(answerer.boxes().first(), QStringLiteral("already exists"));
    QCOMPARE(rowsOf(*m_db, table), rowsBefore);
    QCOMPARE(columnsOf(*m_db, table), columnsBefore);
    QCOMPARE(tablesOf(*m_db), tablesBefore);
    verifyGridEmpty(w);
    // A failed command keeps the typed name for correction; success is what empties the edit.
    QCOMPARE(w.Edit1->text(), typed);
}

void TestWindow::createWithNoMatchingEnrolmentShowsTheEmptyTable_data()
{
    QTest::addColumn<QString>("emptied");
    // Written as SQL, quotes included, because the text goes into the DELETE as it stands.
    // Emptying either side is enough to leave the inner join without rows.
    QTest::newRow("no enrolments") << "\"Enrollment\"";
    QTest::newRow("no students") << "student";
}

void TestWindow::createWithNoMatchingEnrolmentShowsTheEmptyTable()
{
    QFETCH(QString, emptied);
    OPEN_WINDOW();
    // Done after the window has opened, so the start still finds the database as usual and the
    // command is what meets the empty table.
    m_db->exec(QStringLiteral("DELETE FROM %1").arg(emptied));
    QCOMPARE(m_db->count(joinQuery), qint64(0));
    ModalBoxAnswerer answerer;
    typeInto(w.Edit1, QStringLiteral("grades"));
    click(w.btntblcreate);

    QCOMPARE(answerer.boxes().size(), 1);
    verifyInformation(answerer.boxes().first(), createdText(QStringLiteral("grades")));
    QVERIFY(m_db->tableExists(QStringLiteral("grades")));
    QCOMPARE(rowsOf(*m_db, QStringLiteral("grades")), qint64(0));
    QCOMPARE(columnsOf(*m_db, QStringLiteral("grades")), newTableColumns);

    // The new, empty table is shown: its columns, no rows, nothing to move to.
    QVERIFY(w.Query1->Active());
    // On an empty result the query is at its beginning and its end at once, which disables the
    // navigator in both directions.
    QVERIFY(w.Query1->IsEmpty());
    QVERIFY(w.Query1->Bof());
    QVERIFY(w.Query1->Eof());
    QCOMPARE(gridTitles(w), newTableColumns);
    QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
    QCOMPARE(navigatorState(*w.DBNavigator1), QStringLiteral("...."));
    QCOMPARE(w.Edit1->text(), QString());
}

void TestWindow::failedFillIsReportedAndLeavesTheEmptyTable_data()
{
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("enrolments gone") << "\"Enrollment\"" << "Enrollment";
    // contains() minds the case, so the report must spell the name with a capital S, unlike the
    // table itself.
    QTest::newRow("students gone") << "student" << "Student";
}

void TestWindow::failedFillIsReportedAndLeavesTheEmptyTable()
{
    QFETCH(QString, renamed);
    QFETCH(QString, mentions);
    OPEN_WINDOW();
    // Renaming makes the table vanish for the fill but not for the statement before it, so the
    // command fails halfway. It is done after the window opened, which itself needs student.
    m_db->exec(QStringLiteral("ALTER TABLE %1 RENAME TO moved_away").arg(renamed));
    QVERIFY(m_db->tableExists(QStringLiteral("moved_away")));
    ModalBoxAnswerer answerer;
    typeInto(w.Edit1, QStringLiteral("grades"));
    click(w.btntblcreate);

    QCOMPARE(answerer.boxes().size(), 1); // the report only: no information box
    verifyErrorReport(answerer.boxes().first(), mentions);
    // The table was made before the fill failed; it stays, empty.
    QVERIFY(m_db->tableExists(QStringLiteral("grades")));
    QCOMPARE(rowsOf(*m_db, QStringLiteral("grades")), qint64(0));
    QCOMPARE(columnsOf(*m_db, QStringLiteral("grades")), newTableColumns);
    verifyGridEmpty(w);
    // The name stays in the edit, as after other failed commands, since just a completed create
    // empties it.
    QCOMPARE(w.Edit1->text(), QStringLiteral("grades"));
}

void TestWindow::createCommitsThePendingComposition_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QString>("composing");
    QTest::addColumn<bool>("methodCommitsWhenReset");
    // Nothing is committed in this row, so without the composition the command would see an empty
    // name. In the other two a lost syllable would make a table 성적 instead of 성적표.
    QTest::newRow("the whole name still being composed") << "" << "성적표" << false;
    QTest::newRow("the last syllable still being composed") << "성적" << "표" << false;
    QTest::newRow("the method commits it when reset") << "성적" << "표" << true;
}

// The offscreen platform runs no input method. A method that commits what it
// was composing when it is reset (as ibus does, a moment later) is played by
// a commit posted before the click: it arrives while the button waits for
// it. Without one, the edit commits the composition itself. Either way the
// syllable is part of the name exactly once.
void TestWindow::createCommitsThePendingComposition()
{
    QFETCH(QString, committed);
    QFETCH(QString, composing);
    QFETCH(bool, methodCommitsWhenReset);
    OPEN_WINDOW();
    w.Edit1->setFocus();
    w.Edit1->setText(QString());
    if (!committed.isEmpty()) {
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QCoreApplication::sendEvent(w.Edit1, &commit);
    }
    // A preedit string is displayed in the edit but is not part of text(), so a command reading
    // text() too early would miss it.
    QInputMethodEvent preedit(composing, {});
    QCoreApplication::sendEvent(w.Edit1, &preedit);
    QCOMPARE(w.Edit1->text(), committed); // shown, but not yet text
    if (methodCommitsWhenReset) {
        // A posted event waits in the queue until events are processed, which here happens while
        // the button waits for the commit. The queue takes ownership of the event and deletes it,
        // hence release().
        auto commit = std::make_unique<QInputMethodEvent>();
        commit->setCommitString(composing);
        QCoreApplication::postEvent(w.Edit1, commit.release());
    }

    ModalBoxAnswerer answerer;
    QString textWhileBoxShows;
    // Overwritten at each closing and opening of the query, so what remains is the text at the
    // last change: the new table has been opened and the edit is not yet emptied.
    connect(w.Query1, &TQuery::activeChanged, this, [&] { textWhileBoxShows = w.Edit1->text(); });
    click(w.btntblcreate);
    const QString name = committed + composing;
    QCOMPARE(answerer.boxes().size(), 1);
    verifyInformation(answerer.boxes().first(), createdText(name));
    QCOMPARE(textWhileBoxShows, name);
    QVERIFY(m_db->tableExists(name));
    // Enrollment, student and one new table: a second one under a shortened name or with the
    // syllable doubled would make four.
    QCOMPARE(tablesOf(*m_db).size(), 3);
    QCOMPARE(rowsOf(*m_db, name), qint64(104));
    QCOMPARE(w.Edit1->text(), QString());
    // Success has to clear the composition as well as the text, or the syllable would reappear in
    // the emptied edit.
    QCOMPARE(w.Edit1->Composition(), QString());
    QCOMPARE(w.focusWidget(), w.Edit1); // the click did not take the focus from the edit
}

void TestWindow::enterInAnEditRunsItsCommand_data()
{
    QTest::addColumn<bool>("byEnter"); // otherwise by a click on the button
    QTest::addColumn<int>("edit");     // 1: create, 2: delete
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("composing");
    QTest::addColumn<QList<BoxAnswer>>("answers");
    QTest::addColumn<QStringList>("boxTexts");
    QTest::addColumn<QStringList>("tablesAfter");
    QTest::addColumn<QString>("textAfter");

    const QStringList demo = {"Enrollment", "student"};
    const QList<BoxAnswer> yes = {BoxAnswer::press(QMessageBox::Yes)};
    const QList<BoxAnswer> no = {BoxAnswer::press(QMessageBox::No)};
    // Both ways get the same rows with the same expectations, so a difference between Enter and a
    // click makes one of the pair fail.
    for (const bool byEnter : {true, false}) {
        const char *way = byEnter ? "Enter" : "click";
        QTest::addRow("%s: create", way)
            << byEnter << 1 << "grades" << "" << QList<BoxAnswer>() << QStringList({createdText("grades")})
            << QStringList({"Enrollment", "grades", "student"}) << "";
        QTest::addRow("%s: create, a syllable still composed", way)
            << byEnter << 1 << "성적" << "표" << QList<BoxAnswer>() << QStringList({createdText("성적표")})
            << QStringList({"Enrollment", "student", "성적표"}) << "";
        QTest::addRow("%s: create refuses the blank", way)
            << byEnter << 1 << " " << "" << QList<BoxAnswer>() << QStringList({"테이블 이름을 입력하세요"}) << demo
            << " ";
        QTest::addRow("%s: delete refuses the empty name", way)
            << byEnter << 2 << "" << "" << QList<BoxAnswer>() << QStringList({"삭제할 테이블을 입력하시요"}) << demo
            << "";
        // The name is split between text and composition, Enrollm and ent, to show that delete
        // takes in a pending syllable as create does: the question already names Enrollment.
        QTest::addRow("%s: delete cancelled", way)
            << byEnter << 2 << "Enrollm" << "ent" << no
            << QStringList({"Enrollment이라는 테이블을 삭제할까", "Enrollment테이블 삭제가 취소"}) << demo
            << "Enrollment";
        QTest::addRow("%s: delete confirmed", way)
            << byEnter << 2 << "Enrollment" << "" << yes
            << QStringList({"Enrollment이라는 테이블을 삭제할까", "Enrollment테이블이 삭제되었다"})
            << QStringList({"student"}) << "";
    }
}

// The buttons never take the focus; Enter in an edit runs the command beside
// it with the same checks, boxes and texts as a click.
void TestWindow::enterInAnEditRunsItsCommand()
{
    QFETCH(bool, byEnter);
    QFETCH(int, edit);
    QFETCH(QString, typed);
    QFETCH(QString, composing);
    QFETCH(QList<BoxAnswer>, answers);
    QFETCH(QStringList, boxTexts);
    QFETCH(QStringList, tablesAfter);
    QFETCH(QString, textAfter);
    OPEN_WINDOW();
    TEdit *target = edit == 1 ? w.Edit1 : w.Edit2;
    typeInto(target, typed);
    if (!composing.isEmpty()) {
        QInputMethodEvent preedit(composing, {});
        QCoreApplication::sendEvent(target, &preedit);
    }

    // The planned answer is for the question, the first box of a delete; the rows that just get a
    // notice or a refusal plan none.
    ModalBoxAnswerer answerer(answers);
    if (byEnter)
        QTest::keyClick(target, Qt::Key_Return);
    else
        click(edit == 1 ? w.btntblcreate : w.btntbldelete);

    QStringList shown;
    // The texts are gathered in the order of the boxes, so an additional, missing or swapped box
    // shows up in one comparison.
    for (const RecordedBox &box : answerer.boxes())
        shown << box.text;
    QCOMPARE(shown, boxTexts);
    QCOMPARE(tablesOf(*m_db), tablesAfter);
    QCOMPARE(target->text(), textAfter);
    QCOMPARE(w.focusWidget(), target);
}

// With a name in both edits, the question shows which command ran: it names student from Edit2,
// and the two boxes are the question and the notice of the cancelled delete.
void TestWindow::enterInTheOtherEditRunsOnlyItsOwnCommand()
{
    OPEN_WINDOW();
    typeInto(w.Edit1, QStringLiteral("grades"));
    typeInto(w.Edit2, QStringLiteral("student"));
    ModalBoxAnswerer answerer({BoxAnswer::press(QMessageBox::No)});
    QTest::keyClick(w.Edit2, Qt::Key_Enter); // the keypad's Enter
    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().first().text, QStringLiteral("student이라는 테이블을 삭제할까"));
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
    QCOMPARE(w.Edit1->text(), QStringLiteral("grades"));
}

// ------------------------------------------------------------------ Delete

void TestWindow::deleteRefusesAnEmptyName()
{
    OPEN_WINDOW();
    // The edit starts with a blank, which delete does not refuse, so it has to be emptied to reach
    // the check.
    typeInto(w.Edit2, QString());
    ModalBoxAnswerer answerer;
    click(w.btntbldelete);

    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.owner, &w);
    QCOMPARE(box.caption, QStringLiteral("에러메시지"));
    QCOMPARE(box.text, QStringLiteral("삭제할 테이블을 입력하시요"));
    QCOMPARE(box.icon, QMessageBox::NoIcon);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    // Nothing else happened.
    QVERIFY(w.Query1->Active());
    QCOMPARE(gridTitles(w), QStringList({"SNo", "SName", "Dept", "Year", "Phone"}));
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
    QCOMPARE(w.Edit2->text(), QString());
}

void TestWindow::deleteOfTheSingleBlankIsRefusedByTheEngine()
{
    OPEN_WINDOW();
    // Edit2 is left with its initial blank. The Yes takes the command past the question to the
    // statement, where the engine refuses it.
    ModalBoxAnswerer answerer({BoxAnswer::press(QMessageBox::Yes)});
    click(w.btntbldelete);

    QCOMPARE(answerer.boxes().size(), 2); // the question, then the report: no information box
    QCOMPARE(answerer.boxes().at(0).caption, QStringLiteral("Warning"));
    // The question repeats the text as it stands in the edit, blank included, while the engine's
    // report shows the trimmed, empty name.
    QCOMPARE(answerer.boxes().at(0).text, QStringLiteral(" 이라는 테이블을 삭제할까"));
    verifyErrorReport(answerer.boxes().at(1), QStringLiteral("\"\" 부근에 길이가 0인 구분 식별자가 있습니다"));
    verifyGridEmpty(w);
    QCOMPARE(w.Edit2->text(), QStringLiteral(" "));
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
}

void TestWindow::deleteAsksInACentredWarningAfterClosingTheQuery()
{
    OPEN_WINDOW();
    typeInto(w.Edit2, QStringLiteral("student"));
    ModalBoxAnswerer answerer({BoxAnswer::press(QMessageBox::No)});
    // Would stay at -1 if the query were not closed at all; 0 means closed before a box was shown,
    // and 1 or more closed too late.
    int boxesWhenClosed = -1;
    connect(w.Query1, &TQuery::activeChanged, this, [&](bool active) {
        if (!active)
            boxesWhenClosed = int(answerer.boxes().size());
    });
    click(w.btntbldelete);
    // The query was closed before the question was asked.
    QCOMPARE(boxesWhenClosed, 0);

    // At least one, because the notice that follows a No belongs to cancelledDeleteKeepsTheTable;
    // this guard makes first() valid.
    QVERIFY(answerer.boxes().size() >= 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Warning"));
    QCOMPARE(box.text, QStringLiteral("student이라는 테이블을 삭제할까"));
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The order of the buttons in a box depends on the platform's style, so the names are sorted
    // before they are compared.
    QStringList buttons = box.buttons;
    buttons.sort();
    QCOMPARE(buttons, QStringList({"No", "Yes"}));
    // Enter alone confirms the deletion, while Escape and the close box count as No.
    QCOMPARE(box.defaultButton, QStringLiteral("Yes"));
    QCOMPARE(box.escapeButton, QStringLiteral("No"));
    QVERIFY(box.applicationModal);
    QVERIFY(isCentredOnScreen(box.geometry));
    verifyGridEmpty(w);
}

void TestWindow::cancelledDeleteKeepsTheTable_data()
{
    QTest::addColumn<QString>("typed");
    // Held as an int and turned back into a BoxAnswer::Kind by the test.
    QTest::addColumn<int>("answerKind");
    QTest::newRow("No") << "grades" << int(BoxAnswer::Button);
    QTest::newRow("Escape") << "grades" << int(BoxAnswer::Escape);
    QTest::newRow("close box") << "grades" << int(BoxAnswer::CloseBox);
    QTest::newRow("Korean name, No") << "성적" << int(BoxAnswer::Button);
    // No table is made for this row, as the trimmed name is empty; what counts is that the
    // question and the notice repeat the blank.
    QTest::newRow("the single blank, No") << " " << int(BoxAnswer::Button);
}

void TestWindow::cancelledDeleteKeepsTheTable()
{
    QFETCH(QString, typed);
    QFETCH(int, answerKind);
    OPEN_WINDOW();
    if (typed.trimmed().size() > 0) {
        // arg() replaces both occurrences of %1, so the quoted name serves the CREATE and the
        // INSERT. Making the table directly keeps the create command and its box out of this test.
        m_db->exec(QStringLiteral("CREATE TABLE %1 (a integer); INSERT INTO %1 VALUES (1)").arg(quoted(typed)));
        QVERIFY(m_db->tableExists(typed));
    }
    const QStringList tablesBefore = tablesOf(*m_db);
    // Begins as a press of No and changes the kind alone, so the three ways to decline share one
    // path and one set of expectations.
    BoxAnswer answer = BoxAnswer::press(QMessageBox::No);
    answer.kind = BoxAnswer::Kind(answerKind);
    ModalBoxAnswerer answerer({answer});
    typeInto(w.Edit2, typed);
    click(w.btntbldelete);

    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().at(0).text, typed + QStringLiteral("이라는 테이블을 삭제할까"));
    verifyInformation(answerer.boxes().at(1), typed + QStringLiteral("테이블 삭제가 취소"));
    QCOMPARE(tablesOf(*m_db), tablesBefore);
    verifyGridEmpty(w);
    QCOMPARE(w.Edit2->text(), typed);
}

void TestWindow::confirmedDeleteDropsOnlyTheTable_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("plain name") << "grades";
    QTest::newRow("Korean name") << "성적";
    QTest::newRow("hostile name") << "x\"; drop table student; --";
    QTest::newRow("two double quotes") << "\"\"";
    QTest::newRow("brackets and apostrophe") << "[it's]";
}

void TestWindow::confirmedDeleteDropsOnlyTheTable()
{
    QFETCH(QString, typed);
    OPEN_WINDOW();
    ModalBoxAnswerer answerer;
    // Made by the create command, as a user would.
    typeInto(w.Edit1, typed);
    click(w.btntblcreate);
    QVERIFY(m_db->tableExists(typed));
    answerer.clear();

    // Planned after the create command has finished, so that the Yes is there for the delete
    // question and not for create's information box.
    answerer.plan(BoxAnswer::press(QMessageBox::Yes));
    typeInto(w.Edit2, typed);
    click(w.btntbldelete);

    QCOMPARE(answerer.boxes().size(), 2);
    QCOMPARE(answerer.boxes().at(0).text, typed + QStringLiteral("이라는 테이블을 삭제할까"));
    verifyInformation(answerer.boxes().at(1), typed + QStringLiteral("테이블이 삭제되었다"));
    QVERIFY(!m_db->tableExists(typed));
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
    // The hostile name contains a complete statement that drops student; the table and its 32 rows
    // show that it was read as a name.
    QCOMPARE(rowsOf(*m_db, QStringLiteral("student")), qint64(32));
    verifyGridEmpty(w);
    QCOMPARE(w.Edit2->text(), QString());
}

void TestWindow::deleteOfAMissingTableIsReported()
{
    OPEN_WINDOW();
    ModalBoxAnswerer answerer({BoxAnswer::press(QMessageBox::Yes)});
    typeInto(w.Edit2, QStringLiteral("nosuch"));
    click(w.btntbldelete);

    QCOMPARE(answerer.boxes().size(), 2); // the question, then the report
    // The report must name the table that is missing. The query was closed before the question, so
    // the grid is empty although nothing was deleted.
    verifyErrorReport(answerer.boxes().at(1), QStringLiteral("nosuch"));
    verifyGridEmpty(w);
    QCOMPARE(w.Edit2->text(), QStringLiteral("nosuch"));
    QCOMPARE(tablesOf(*m_db), QStringList({"Enrollment", "student"}));
}

// -------------------------------------------------------- A failed start

void TestWindow::startFailureIsReportedOnceAndMakesNoWindow_data()
{
    // The text is written over the configuration of this test's own scratch database, so the other
    // tests do not see it.
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("mentions");
    QTest::newRow("alias not defined") << "[other]\ndriver = sqlite\ndatabase = haksa.db\n"
                                       << "별칭 'haksa'이(가) 정의되어 있지 않습니다";
    QTest::newRow("database file missing") << "[haksa]\ndriver = sqlite\ndatabase = missing.db\n" << "missing.db";
    QTest::newRow("unknown driver") << "[haksa]\ndriver = paradox\ndatabase = haksa.db\n" << "paradox";
}

// The same path as the real program's start, in the test: creating the window
// fails when Query1 cannot be opened, so CreateForm reports it in one box and
// gives no window, and Run() then ends at once with status 1.
void TestWindow::startFailureIsReportedOnceAndMakesNoWindow()
{
    QFETCH(QString, config);
    QFETCH(QString, mentions);
    auto *app = qobject_cast<TApplication *>(QCoreApplication::instance());
    QVERIFY(app);
    // Has to come before CreateForm(), since the form opens its query while it is being created.
    m_db->writeConfig(config);

    ModalBoxAnswerer answerer;
    Tfrmtblcreate *form = reinterpret_cast<Tfrmtblcreate *>(&answerer); // anything but null
    // Failure is reported by the return value and by setting the pointer to null, so a caller
    // cannot go on with a half-made form.
    QVERIFY(!app->CreateForm(form));
    QCOMPARE(form, nullptr);

    QCOMPARE(answerer.boxes().size(), 1);
    const RecordedBox &box = answerer.boxes().first();
    QCOMPARE(box.caption, QStringLiteral("Application Error"));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QStringList({"OK"}));
    QVERIFY2(box.text.contains(mentions), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QLatin1Char('.')), qPrintable(box.text));
    QVERIFY(isCentredOnScreen(box.geometry));

    // The form from runShowsTheMainWindowUntilItIsClosed may still exist, hidden, so a form in the
    // list is accepted as long as it is not visible.
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Tfrmtblcreate *>(widget) || !widget->isVisible());
    QCOMPARE(app->Run(), 1);
    // Still one: Run() ends with the status of the failed start and does not report it a second
    // time.
    QCOMPARE(answerer.boxes().size(), 1);
    for (QWidget *widget : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Tfrmtblcreate *>(widget) || !widget->isVisible());
}

// Written out instead of using QTEST_MAIN, because the tests need the program's TApplication and
// not a plain QApplication. It has to exist before a widget is made, and Initialize() runs before
// the first test as in a normal start.
int main(int argc, char *argv[])
{
    TApplication app(argc, argv);
    app.Initialize();
    TestWindow tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_window.moc"
