/*
 * Drives a window that creates, fills, shows and drops tables through a single query, Query1. The
 * constructor takes the widgets from the layout into the public fields, connects the buttons and
 * edits, binds grid and navigator to the query through DataSource1, and opens the query last. Each
 * command puts new lines into Query1 and runs them, so the grid shows whatever result is open at
 * the end. Errors the query throws are not caught here: the steps after a failing one do not run.
 */
#include "Unit1.h"

#include "ui_Unit1.h"

#include "DataBindings.h"
#include "TDBGrid.h"
#include "TDataSource.h"
#include "TEdit.h"
#include "TGroupBox.h"
#include "TLabel.h"
#include "TMessageBox.h"
#include "TQuery.h"
#include "TSpeedButton.h"
#include "TableStatements.h"

#include <QTableView>

Tfrmtblcreate *frmtblcreate = nullptr;

Tfrmtblcreate::Tfrmtblcreate(QWidget *parent)
    : TForm(parent)
    , ui(std::make_unique<Ui::Tfrmtblcreate>())
{
    ui->setupUi(this);
    Panel1 = ui->Panel1;
    Panel2 = ui->Panel2;
    Panel3 = ui->Panel3;
    GroupBox1 = ui->GroupBox1;
    GroupBox2 = ui->GroupBox2;
    Edit1 = ui->Edit1;
    Label1 = ui->Label1;
    Edit2 = ui->Edit2;
    Label2 = ui->Label2;
    btntblcreate = ui->btntblcreate;
    btntbldelete = ui->btntbldelete;
    btntblclose = ui->btntblclose;
    DBGrid1 = ui->DBGrid1;
    DBNavigator1 = ui->DBNavigator1;
    Query1 = new TQuery(this);
    DataSource1 = new TDataSource(this);

    connect(btntblcreate, &TSpeedButton::Click, this, &Tfrmtblcreate::btntblcreateClick);
    connect(btntbldelete, &TSpeedButton::Click, this, &Tfrmtblcreate::btntbldeleteClick);
    connect(btntblclose, &TSpeedButton::Click, this, &Tfrmtblcreate::btntblcloseClick);
    // The buttons never take the focus; Enter in an edit is the keyboard's way
    // to the command beside it, and runs exactly what a click runs.
    connect(Edit1, &QLineEdit::returnPressed, btntblcreate, &QAbstractButton::click);
    connect(Edit2, &QLineEdit::returnPressed, btntbldelete, &QAbstractButton::click);

    nameForScreenReaders();

    DataBindings::configureQuery1(*Query1);
    DataBindings::bind(*DataSource1, *Query1, *DBGrid1, *DBNavigator1);
    Query1->setActive(true);
}

// Defined here, where ui_Unit1.h makes the Ui class complete: unique_ptr needs the whole type to
// delete it.
Tfrmtblcreate::~Tfrmtblcreate() = default;

// Both edits carry the same label, so a screen reader names each together
// with its group; the label leads to its edit (Alt+underline, where a label
// has one). The grid has no title on screen.
void Tfrmtblcreate::nameForScreenReaders()
{
    const auto nameEdit = [](TEdit *edit, TLabel *label, TGroupBox *group) {
        label->setBuddy(edit);
        // A label "Name" in a group titled "Delete" is read as "Name (Delete)". The text is taken
        // once, so a later change of label or title would not reach it.
        edit->setAccessibleName(label->text() + QStringLiteral(" (") + group->title() + QLatin1Char(')'));
    };
    nameEdit(Edit1, Label1, GroupBox1);
    nameEdit(Edit2, Label2, GroupBox2);
    DBGrid1->setAccessibleName(QStringLiteral("테이블 내용"));
    DBGrid1->view()->setAccessibleName(DBGrid1->accessibleName());
}

void Tfrmtblcreate::replaceStatement(const QStringList &lines)
{
    // Changing the lines also closes an open query, so the grid is empty until a new result is
    // opened.
    Query1->SQL().Clear();
    for (const QString &line : lines)
        Query1->SQL().Add(line);
}

void Tfrmtblcreate::btntblcreateClick(QObject *)
{
    const QString name = Edit1->Text();
    if (name == QLatin1String(" ")) {
        TMessageBox::ErrorBox(this, QStringLiteral("테이블 이름을 입력하세요"), QStringLiteral("에러세지"));
        return;
    }
    Query1->Close();
    // Three statements pass through the one query in turn: create the table, fill it, and open a
    // select that the grid then shows. An error in one of them skips the rest, the message and the
    // clearing of the edit included.
    replaceStatement(TableStatements::createTable(name));
    Query1->ExecSQL();
    Query1->Close();
    replaceStatement(TableStatements::fillTable(name));
    Query1->ExecSQL();
    replaceStatement(TableStatements::selectTable(name));
    Query1->Open();
    TMessageBox::Information(name + QStringLiteral(" 테이블이 생성되었습니다"));
    Edit1->setText(QString());
}

void Tfrmtblcreate::btntbldeleteClick(QObject *)
{
    const QString name = Edit2->Text();
    if (name.isEmpty()) {
        TMessageBox::ErrorBox(this, QStringLiteral("삭제할 테이블을 입력하시요"), QStringLiteral("에러메시지"));
        return;
    }
    Query1->Close();
    replaceStatement(TableStatements::dropTable(name));
    // The drop statement is already set but runs only on Yes; Escape and the box's close button
    // count as No. The query was closed before the question, and neither answer opens it again.
    if (TMessageBox::WarningConfirmation(name + QStringLiteral("이라는 테이블을 삭제할까")) == QMessageBox::Yes) {
        Query1->ExecSQL();
        Query1->Close();
        TMessageBox::Information(name + QStringLiteral("테이블이 삭제되었다"));
        Edit2->setText(QString());
    } else {
        Query1->Close();
        TMessageBox::Information(name + QStringLiteral("테이블 삭제가 취소"));
    }
}

void Tfrmtblcreate::btntblcloseClick(QObject *)
{
    Close();
}
