#pragma once

#include <QApplication>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

// The application object: starts the toolkit, creates the forms (the first
// one becomes the main window), runs the message loop and reports every error
// that leaves an event handler in one box, after which the program goes on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int &argc, char **argv);
    ~TApplication() override;

    void Initialize();

    // Creates a form. An error while it is created is a failed start: it is
    // reported in an "Application Error" box and Run() then returns 1.
    template <class Form>
    bool CreateForm(Form *&reference)
    {
        reference = nullptr;
        try {
            auto form = std::make_unique<Form>();
            reference = form.get();
            adoptForm(std::move(form));
            return true;
        } catch (const std::exception &error) {
            reportStartFailure(error);
        } catch (...) {
            reportStartFailure(std::runtime_error("unknown error"));
        }
        return false;
    }

    // Runs the message loop until the main window closes; the exit status.
    int Run();

    QWidget *MainForm() const { return m_mainForm; }

    // The program file's name without folder and extension, letters after the first in lower case.
    static QString Title();
    static QString TitleOf(const QString &programPath);

    // A full stop is added when the last character's code is above that of the full stop.
    static QString WithFullStop(const QString &message);

    // The top-level error report: a box captioned with the title, error icon, OK.
    static void HandleException(const std::exception &error);
    static void ShowException(const QString &message);

    // Runs an event handler; an error that leaves it is reported and the program goes on.
    static bool Guard(const std::function<void()> &handler);

    bool notify(QObject *receiver, QEvent *event) override;

    static QString MessageOf(const std::exception &error);
    static QString KindOf(const std::exception &error);

private:
    void adoptForm(std::unique_ptr<QWidget> form);
    void loadToolkitTranslation();
    void reportStartFailure(const std::exception &error);

    std::unique_ptr<QTranslator> m_toolkitTranslation;
    std::vector<std::unique_ptr<QWidget>> m_forms;
    QPointer<QWidget> m_mainForm;
    bool m_startFailed = false;
};
