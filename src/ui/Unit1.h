#pragma once

#include "TForm.h"

#include <memory>

class TDataSource;
class TDBGrid;
class TDBNavigator;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TQuery;
class TSpeedButton;

namespace Ui {
class Tfrmtblcreate;
}

// The main window: a create area, a delete area, the grid with its
// navigator, and a close button. Its controls come from the stored layout
// (Unit1.ui); creating the window opens Query1, so a database that cannot be
// opened fails the creation.
class Tfrmtblcreate : public TForm
{
    Q_OBJECT

public:
    explicit Tfrmtblcreate(QWidget *parent = nullptr);
    ~Tfrmtblcreate() override;

    TPanel *Panel1 = nullptr;
    TPanel *Panel2 = nullptr;
    TPanel *Panel3 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TGroupBox *GroupBox2 = nullptr;
    TEdit *Edit1 = nullptr;
    TLabel *Label1 = nullptr;
    TEdit *Edit2 = nullptr;
    TLabel *Label2 = nullptr;
    TSpeedButton *btntblcreate = nullptr;
    TSpeedButton *btntbldelete = nullptr;
    TSpeedButton *btntblclose = nullptr;
    TDBGrid *DBGrid1 = nullptr;
    TDBNavigator *DBNavigator1 = nullptr;
    TQuery *Query1 = nullptr;
    TDataSource *DataSource1 = nullptr;

    void btntblcreateClick(QObject *Sender);
    void btntbldeleteClick(QObject *Sender);
    void btntblcloseClick(QObject *Sender);

private:
    void nameForScreenReaders();
    void replaceStatement(const QStringList &lines);

    std::unique_ptr<Ui::Tfrmtblcreate> ui;
};

extern Tfrmtblcreate *frmtblcreate;
