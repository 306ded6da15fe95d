#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// The program's modal boxes. Each returns when the user has dismissed it.
class TMessageBox
{
public:
    // Owned by (and centred on) `owner`; no icon; one OK button.
    static void ErrorBox(QWidget *owner, const QString &text, const QString &caption);

    // Centred on the screen, captioned with the application's title; no icon; one OK button.
    static void Information(const QString &text);

    // Centred on the screen, captioned "Warning", warning icon, Yes (default) and
    // No (answers Escape and the close box). Returns the button that closed it.
    static QMessageBox::StandardButton WarningConfirmation(const QString &text);

    // The report of an error that left an event handler.
    static void ErrorReport(const QString &caption, const QString &text);

    // The report of a failed start: "Application Error", error icon, naming the kind of error.
    static void ApplicationError(const QString &kind, const QString &message);

private:
    static QMessageBox::StandardButton run(QMessageBox &box);
};
