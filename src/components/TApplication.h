#pragma once

#include <QApplication>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

// The application object: starts the toolkit and hooks the database engine
// into it, creates the forms (the first one becomes the main window) and runs
// the message loop. No error crosses the loop: one that leaves the handling of
// an event is reported in one box, after which the program goes on.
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
            reportStartFailure(std::runtime_error("알 수 없는 오류"));
        }
        return false;
    }

    // Runs the message loop until the main window closes; the exit status.
    int Run();

    QWidget *MainForm() const { return m_mainForm; }

    // The last line of defence: every event is handled inside EventGuard.
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void adoptForm(std::unique_ptr<QWidget> form);
    void loadToolkitTranslation();
    void reportStartFailure(const std::exception &error);

    std::unique_ptr<QTranslator> m_toolkitTranslation;
    std::vector<std::unique_ptr<QWidget>> m_forms;
    QPointer<QWidget> m_mainForm;
    bool m_startFailed = false;
};
