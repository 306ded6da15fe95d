/*
 * Gives the names of the figures looked up in a grid child's output: a fixed list of measures
 * first, then one generated name for each jump place.
 */
#include "GridKeys.h"

namespace GridKeys {

QByteArray jumpAtPlace(int place)
{
    // Places count from 0 in the code but from 1 in the name: place 0 gives "jump_at_1_ms", place
    // 8 "jump_at_9_ms".
    return "jump_at_" + QByteArray::number(place + 1) + "_ms";
}

QStringList kept()
{
    static const char *const measures[] = {
        "construct_ms", "first_rows_ms", "rss_start_kb", "rss_first_kb", "rss_last_kb", "rss_steps_kb",
        "last_ms", "last_events_ms", FirstFarJump,
        "next_start_median_ms", "next_start_max_ms", "next_start_events_median_ms",
        "prior_start_median_ms", "prior_start_max_ms", "prior_start_events_median_ms",
        "prior_end_median_ms", "prior_end_max_ms", "prior_end_events_median_ms",
        "next_end_median_ms", "next_end_max_ms", "next_end_events_median_ms",
        "scroll_median_ms", "scroll_max_ms", "jump_max_ms", "jump_median_ms", "first_button_ms",
        "first_button_max_ms",
    };
    QStringList keys;
    for (const char *key : measures)
        keys << QString::fromLatin1(key);
    for (int place = 0; place < JumpPlaces; ++place)
        keys << QString::fromLatin1(jumpAtPlace(place));
    return keys;
}

} // namespace GridKeys
