// The reference for the program's start-up: a bare Qt window of the
// program's size with what its first paint shows, and nothing of the
// program's own: a QTableView over a QSqlQueryModel of `select * from
// student` on the same SQLite file through QSQLITE, two line edits and three
// buttons.
//
//     bench_bare_window DATABASE
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQueryModel>
#include <QTableView>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc != 2)
        return 2;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(QString::fromLocal8Bit(argv[1]));
    if (!db.open())
        return 1;

    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.setGeometry(341, 202, 550, 498); // the program's own place and size
    QLineEdit first(&window);
    first.setGeometry(16, 40, 200, 24);
    QLineEdit second(&window);
    second.setGeometry(16, 120, 200, 24);
    QPushButton create(QStringLiteral("create"), &window);
    create.setGeometry(240, 40, 100, 28);
    QPushButton drop(QStringLiteral("drop"), &window);
    drop.setGeometry(240, 120, 100, 28);
    QPushButton close(QStringLiteral("close"), &window);
    close.setGeometry(440, 460, 100, 28);
    QSqlQueryModel model;
    model.setQuery(QStringLiteral("select * from student"), db);
    QTableView table(&window);
    table.setModel(&model);
    table.setGeometry(8, 216, 534, 236);
    QObject::connect(&close, &QPushButton::clicked, &window, &QWidget::close);
    window.show();
    return application.exec();
}
