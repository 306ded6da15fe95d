/*
 * Reads a range of rows part by part and passes each part to a callback, while a progress box
 * counts the parts. After each read the walk checks in turn for a new database state, a refusal by
 * the callback, a cancel, a closed dataset and a short read, and the first that applies decides
 * the outcome.
 */
#include "GridRowWalk.h"

#include "ErrorText.h"
#include "TQuery.h"

#include <QProgressDialog>
#include <QWidget>

GridRowWalk::GridRowWalk(TQuery &dataSet, QWidget *owner, const QString &label, Settings settings)
    : m_dataSet(&dataSet)
    , m_owner(owner)
    , m_label(label)
    , m_settings(settings)
{
}

GridRowWalk::Outcome GridRowWalk::walk(qint64 first, qint64 last,
                                       const std::function<bool(const std::vector<ResultRow> &)> &take)
{
    // Both ends are included: rows 0 to 9999 make 10000 rows, read as 4096, 4096 and 1808 with the
    // default size, so 3 parts. An empty range skips the loop and is Complete.
    const qint64 rows = last - first + 1;
    if (!m_dataSet || !m_dataSet->Active())
        return Outcome::Closed;
    // The box counts in parts, so that any number of rows fits its int range.
    const qint64 parts = (qMax<qint64>(rows, 0) + m_settings.rowsPerRead - 1) / m_settings.rowsPerRead;
    // At least one part, because a range of 0 to 0 would turn the bar into a busy indicator.
    QProgressDialog progress(m_label, QStringLiteral("취소"), 0, int(qMax<qint64>(parts, 1)),
                             m_owner ? m_owner->window() : nullptr);
    progress.setWindowTitle(ErrorText::Title());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(int(m_settings.progressDelay.count()));
    progress.setAutoReset(false); // a cancel during the last part still counts
    progress.setValue(0);
    const quint64 stretch = m_dataSet->ReadingStretch();
    qint64 done = 0;
    for (qint64 part = 0; done < rows; ++part) {
        const int wanted = int(qMin<qint64>(m_settings.rowsPerRead, rows - done));
        const std::vector<ResultRow> read = m_dataSet->ReadRows(first + done, wanted);
        // Tested before take, so that no row of the new state reaches the caller.
        if (m_settings.stopAtNewState && m_dataSet->ReadingStretch() != stretch)
            return Outcome::StateChanged;
        if (!take(read))
            return Outcome::Cancelled;
        done += wanted;
        progress.setValue(int(part + 1)); // paints the window once the box shows
        if (progress.wasCanceled())
            return Outcome::Cancelled;
        // setValue on a modal box handles events, in which the dataset may be closed or destroyed;
        // the next read needs it open.
        if (!m_dataSet || !m_dataSet->Active())
            return Outcome::Closed;
        if (int(read.size()) < wanted) // others removed rows since they were counted
            break;
    }
    return Outcome::Complete;
}
