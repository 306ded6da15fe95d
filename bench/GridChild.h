#pragma once

#include <QtGlobal>

#include <memory>
#include <vector>

class ChildAnswerer;
class QElapsedTimer;
class QToolButton;
class ShownWindow;

// One grid run in a child process, driving the real window as a user does:
//  - first rows: from the start of the window's construction (which opens
//    Query1) to the end of the first paint of DBGrid1's viewport that shows
//    rows;
//  - VmRSS after that paint, after Last and after stepping around;
//  - single Next and Prior steps through the navigator near the start and
//    near the end (medians and the slowest step);
//  - Last: the navigator's Last button, the click alone and with the events
//    it leaves (the repaint);
//  - the first far jump after Last: the scroll bar to an eighth of the way
//    down, a place neither Last nor the steps came near (where PostgreSQL
//    counts blocks from the start as far as there and MariaDB takes the
//    keys);
//  - the scroll bar to ten places, then to nine new places between them,
//    against the First button pressed from far places.
// Each figure is printed for the parent (ChildReport) as it is measured.
class GridChild
{
public:
    // `steps` Prior and Next presses at the end, `startSteps` at the start.
    GridChild(const QElapsedTimer &clock, const ChildAnswerer &answerer, int steps, int startSteps);
    ~GridChild();

    // The exit status: 0 when the window showed no box.
    int run();
    // The first rows and the memory then, nothing else.
    int runFirstRowsOnly();

private:
    struct StepTimes
    {
        std::vector<double> call;       // the click alone: dataset, grid window
        std::vector<double> withEvents; // the click and the events it left (repaint)
    };

    bool openWindow();
    void stepNearTheStart();
    void pressLast();
    void stepAroundTheEnd();
    void jumpFarAfterLast();
    void scrollToTenPlaces();
    void jumpToNewPlaces();
    void pressFirstFromFarPlaces();
    int finish();

    StepTimes stepMany(QToolButton *button, int count) const;
    static void reportSteps(const char *prefix, const StepTimes &times);
    // Moves the scroll bar to `value` and waits until the view has done what it asked for; the time it took.
    double scrollTo(int value) const;

    const QElapsedTimer &m_clock;
    const ChildAnswerer &m_answerer;
    const int m_steps;
    const int m_startSteps;
    std::unique_ptr<ShownWindow> m_window;
    int m_scrollTop = 0; // the scroll bar's maximum after Last and the steps
};
